// The direct JSON reader and string writer against the general library, which
// is the reference for what they must accept and produce.
#include "bridge/json_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::Json;
using shell::read_json;

TEST(JsonText, ReadsWhatTheParserReads) {
  for (const std::string& text :
       std::vector<std::string>{"null",
                                "true",
                                "false",
                                "0",
                                "-0",
                                "12",
                                "-7",
                                "1.5",
                                "-1e3",
                                "2E+2",
                                "1e-2",
                                "18446744073709551615",
                                "18446744073709551616",
                                "-9223372036854775808",
                                R"("")",
                                R"("a\"b\\c\/d\b\f\n\r\t")",
                                R"("\u0000\u00e9\u4e2d")",
                                "\"Quorva 用户 \xF0\x9F\x98\x80\"",
                                " \t\r\n[ 1 , {\"a\" : [ ] } , \"x\" ] \n",
                                R"({"a":1,"b":2,"a":3})",
                                R"({"z":{},"y":[[],[{}]]})",
                                "[" + std::string(200, '[') + std::string(201, ']')}) {
    const auto fast = read_json(text);
    ASSERT_TRUE(fast) << text;
    EXPECT_EQ(*fast, Json::parse(text)) << text;
    EXPECT_EQ(fast->dump(), Json::parse(text).dump()) << text;  // types and member order
  }
  // A repeated name keeps its first place and its last value.
  EXPECT_EQ(read_json(R"({"a":1,"b":2,"a":3})")->dump(), R"({"a":3,"b":2})");
}

TEST(JsonText, RefusesWhatIsNotStrictJson) {
  for (const std::string& text :
       std::vector<std::string>{"",
                                " ",
                                "nul",
                                "True",
                                "[1,]",
                                "{\"a\":1,}",
                                "{a:1}",
                                "{'a':1}",
                                "[1 2]",
                                "01",
                                "-",
                                "1.",
                                ".5",
                                "1e",
                                "+1",
                                "NaN",
                                "\"a",
                                "\"\\x\"",
                                "\"\\u12\"",
                                "\"\\u12g4\"",
                                "\"tab\there\"",
                                "\"\xff\"",
                                "\"\xc0\xaf\"",
                                "\"\xed\xa0\x80\"",
                                "\"\xf4\x90\x80\x80\"",
                                "\"\xe4\xb8\"",
                                "[] []",
                                "/* */ 1",
                                "\xEF\xBB\xBF{}",
                                std::string(300, '[') + std::string(300, ']')}) {
    EXPECT_FALSE(read_json(text)) << text;
  }
}

TEST(JsonText, LoneSurrogatesReadAsReplacementCharacters) {
  EXPECT_EQ(*read_json(R"("a\ud800b\udc00\ud83d\ude00\ud83d")"), "a\uFFFDb\uFFFD\U0001F600\uFFFD");
  EXPECT_EQ(*read_json(R"("\ud800\u0041")"), "\uFFFDA");
}

TEST(JsonText, WritesStringsAsDumpDoes) {
  std::string all;
  for (int c = 0; c < 0x80; ++c) all.push_back(static_cast<char>(c));
  for (const std::string& text :
       {std::string(), all, std::string("Quorva 用户 \xF0\x9F\x98\x80 \xc2\xa0"),
        std::string(70000, 'x')}) {
    std::string out = "prefix";
    ASSERT_TRUE(shell::write_json_string(out, text));
    EXPECT_EQ(out, "prefix" + Json(text).dump());
  }
  for (const char* bad : {"\xff", "a\xc3", "\xed\xa0\x80", "\xc0\x80"}) {
    std::string out = "kept";
    EXPECT_FALSE(shell::write_json_string(out, bad)) << bad;
    EXPECT_EQ(out, "kept");
  }
}

}  // namespace
