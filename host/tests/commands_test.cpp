#include "commands.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(Greet, InsertsTheNameExactlyAsGiven) {
  struct Case {
    std::string name;
    std::string text;
  } cases[] = {
      {"Ann", "Hello, Ann! Welcome to Quorva Desktop."},
      {"", "Hello, ! Welcome to Quorva Desktop."},
      {"  padded  ", "Hello,   padded  ! Welcome to Quorva Desktop."},
      {"<b>\"Bob\" & 'Al'</b>", "Hello, <b>\"Bob\" & 'Al'</b>! Welcome to Quorva Desktop."},
      {"张伟 Zoë", "Hello, 张伟 Zoë! Welcome to Quorva Desktop."},
  };
  for (const auto& c : cases) EXPECT_EQ(quorva::greet(c.name), c.text);
}

TEST(Greet, JsonAnswerEscapesOnlyWhatJsonRequires) {
  const shell::Json answer = quorva::greet("<\"Zoë\">\\");
  EXPECT_EQ(answer.dump(), R"("Hello, <\"Zoë\">\\! Welcome to Quorva Desktop.")");
}

std::string manifest_version() {
  std::ifstream in(QUORVA_MANIFEST_PATH);
  return shell::Json::parse(in).at("version").get<std::string>();
}

TEST(SystemInfo, NamesTheBuildTargetAndTheManifestVersion) {
#if defined(__APPLE__)
  const std::string os = "macos";
#else
  const std::string os = "linux";
#endif
#if defined(__aarch64__)
  const std::string arch = "aarch64";
#else
  const std::string arch = "x86_64";
#endif
  const std::string expected =
      R"({"os":")" + os + R"(","arch":")" + arch + R"(","version":")" + manifest_version() + "\"}";
  const std::string first = quorva::to_json(quorva::get_system_info()).dump();
  EXPECT_EQ(first, expected);
  EXPECT_EQ(quorva::to_json(quorva::get_system_info()).dump(), first);
}

}  // namespace
