#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "bridge/invoke_key_source.hpp"
#include "shell/invoke_key.hpp"

namespace {

constexpr std::string_view k_alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

TEST(Z85, EncodesGroupsOfFourBytes) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string_view text;
  };
  const Case cases[] = {
      {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}, "HelloWorld"},  // ZeroMQ's vector
      {{0x00, 0x00, 0x00, 0x00}, "00000"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "%nSc0"},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "009c61o!#m2NH?C3>iWS"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::z85_encode(c.bytes), c.text);
}

TEST(Z85, RefusesSizesThatAreNotAMultipleOfFour) {
  const std::vector<std::uint8_t> odd{1, 2, 3, 4, 5};
  EXPECT_EQ(shell::z85_encode(odd), "");
}

TEST(InvokeKey, IsTwentyCharactersOfTheAlphabetAndFreshEachTime) {
  auto a = shell::make_invoke_key();
  auto b = shell::make_invoke_key();
  ASSERT_TRUE(a.has_value()) << a.error().message;
  ASSERT_TRUE(b.has_value()) << b.error().message;
  EXPECT_EQ(a->size(), 20u);
  EXPECT_EQ(a->find_first_not_of(k_alphabet), std::string::npos);
  EXPECT_NE(*a, *b);
}

// A scripted entropy source: each call takes the next step.
struct Step {
  ssize_t result;  // bytes written, or -1
  int error;       // errno when result is -1
};
std::vector<Step> g_steps;
std::vector<std::size_t> g_requests;

ssize_t scripted(void* buffer, std::size_t length, unsigned int) {
  g_requests.push_back(length);
  const Step step = g_steps.at(g_requests.size() - 1);
  if (step.result < 0) {
    errno = step.error;
    return -1;
  }
  auto* out = static_cast<std::uint8_t*>(buffer);
  for (ssize_t i = 0; i < step.result; ++i) out[i] = static_cast<std::uint8_t>(i);
  return step.result;
}

shell::Result<std::string> run_script(std::vector<Step> steps) {
  g_steps = std::move(steps);
  g_requests.clear();
  return shell::detail::make_invoke_key(&scripted);
}

TEST(InvokeKey, MakesOneRequestOfSixteenBytes) {
  auto key = run_script({{16, 0}});
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(*key, "009c61o!#m2NH?C3>iWS");
  EXPECT_EQ(g_requests, std::vector<std::size_t>{16});
}

TEST(InvokeKey, RetriesWhenInterrupted) {
  auto key = run_script({{-1, EINTR}, {-1, EINTR}, {16, 0}});
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(*key, "009c61o!#m2NH?C3>iWS");
  EXPECT_EQ(g_requests.size(), 3u);
}

TEST(InvokeKey, FailsOnErrorOrShortRead) {
  auto failed = run_script({{-1, ENOSYS}});
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().message.find("entropy source failed"), std::string::npos);
  EXPECT_EQ(g_requests.size(), 1u);  // only EINTR is retried

  auto short_read = run_script({{15, 0}});
  ASSERT_FALSE(short_read.has_value());
  EXPECT_EQ(short_read.error().message, "entropy source returned 15 of 16 bytes");
  EXPECT_EQ(g_requests.size(), 1u);  // a short read is not topped up
}

}  // namespace
