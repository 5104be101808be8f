// What the host reads from a posted request, before any check of the key.
#include "bridge/bridge_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/base64.hpp"
#include "bridge/key_compare.hpp"
#include "bridge/page_scripts.hpp"

namespace {

using shell::Json;
using shell::parse_bridge_message;

std::string request(std::string header, std::string body) {
  return header + "\n" + body;
}

TEST(BridgeMessage, HeaderAndBodyParse) {
  auto ok = parse_bridge_message(request(R"({"cmd":"greet","key":"k"})", R"({"name":"Ann"})"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->cmd, "greet");
  EXPECT_EQ(ok->key, "k");
  EXPECT_EQ(std::get<Json>(ok->args), Json({{"name", "Ann"}}));
  // No body is null; no key is an empty one, which the key check refuses.
  EXPECT_EQ(std::get<Json>(parse_bridge_message(request(R"({"cmd":"x"})", ""))->args),
            Json(nullptr));
  EXPECT_EQ(parse_bridge_message(request(R"({"cmd":"x","key":5})", "1"))->key, "");
  // The body is data: what looks like header members in it stays in the arguments.
  auto inner = parse_bridge_message(request(R"({"cmd":"x","key":"k"})", R"({"key":"other"})"));
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->key, "k");
}

TEST(BridgeMessage, LoneSurrogatesBecomeReplacementCharacters) {
  struct Case {
    const char* body;  // a JSON string, as the page's stringify writes it
    std::string text;
  };
  for (const Case& c : {Case{R"("a\ud800b")", "a\uFFFDb"},
                        {R"("\udfff")", "\uFFFD"},
                        {R"("\uD83D\uDE00")", "\U0001F600"},  // a real pair stays one
                        {R"("\ud83d\ud83d\ude00")", "\uFFFD\U0001F600"},
                        {R"("\ude00\ud83d")", "\uFFFD\uFFFD"},
                        {R"("x\ud800")", "x\uFFFD"},
                        {R"("\\ud800")", "\\ud800"},  // an escaped backslash, not an escape
                        {R"("\\\ud800")", "\\\uFFFD"},
                        {R"("\u00e9\n")", "\u00e9\n"}}) {
    // The direct reader, then the general parser's path, which a byte order
    // mark (the direct reader leaves it to that parser) takes.
    for (const char* bom : {"", "\xEF\xBB\xBF"}) {
      auto m = parse_bridge_message(
          request(R"({"cmd":"greet","key":"k"})", bom + std::string(R"({"name":)") + c.body + "}"));
      ASSERT_TRUE(m) << c.body << (*bom ? " after a byte order mark" : "");
      EXPECT_EQ(std::get<Json>(m->args).at("name"), c.text)
          << c.body << (*bom ? " after a byte order mark" : "");
    }
  }
  auto cmd = parse_bridge_message(request(R"({"cmd":"g\udc00","key":"k"})", "{}"));
  ASSERT_TRUE(cmd);
  EXPECT_EQ(cmd->cmd, "g\uFFFD");
}

TEST(BridgeMessage, ByteBodiesAreStrictBase64) {
  struct Case {
    const char* body;
    std::vector<std::uint8_t> bytes;
  };
  for (const Case& b : {Case{"", {}},
                        {"AQID", {1, 2, 3}},
                        {"AQI=", {1, 2}},
                        {"AQ==", {1}},
                        {"/+8A", {0xff, 0xef, 0}}}) {
    auto m = parse_bridge_message(request(R"({"cmd":"x","key":"k","bytes":true})", b.body));
    ASSERT_TRUE(m) << b.body;
    EXPECT_EQ(std::get<shell::Bytes>(m->args), b.bytes) << b.body;
  }
  for (const char* bad :
       {"A", "AQ=A", "A Q==", "====", "AQ==\n", "AQ-_", "AQ=", "QQ==QQ==", "QR==", "AQJ="}) {
    EXPECT_FALSE(shell::decode_base64(bad)) << bad;
  }
}

TEST(BridgeMessage, MalformedRequestsAreRefused) {
  for (const std::string& bad : std::vector<std::string>{
           "", "nope", R"({"cmd":"x"})",  // no line feed
           request("[]", "{}"), request("\"text\"", "{}"), request("{}", "{}"),
           request(R"({"cmd":5})", "{}"), request(R"({"key":"k"})", "{}"),
           request(R"({"cmd":"x"})", "{"), request(R"({"cmd":"x"})", "{} {}"),
           request(R"({"cmd":"x"})", "1,\"key\":\"k\""),
           request(R"({"cmd":"x","bytes":"AQID"})", "AQID"),
           request(R"({"cmd":"x","bytes":true})", "@@@@"), request(R"({"cmd":"x"})", "\"\xff\""),
           request(R"({"cmd":"x"})", std::string(100000, '['))}) {
    EXPECT_FALSE(parse_bridge_message(bad)) << bad.substr(0, 40);
  }
}

TEST(BridgeMessage, KeysCompareWhole) {
  const std::string key = "0123456789abcdefghij";
  EXPECT_TRUE(shell::keys_equal(key, key));
  for (const std::string& other : std::vector<std::string>{
           "", key.substr(0, 19), key + "x", "1123456789abcdefghij", "0123456789abcdefghiJ"}) {
    EXPECT_FALSE(shell::keys_equal(other, key)) << other;
  }
}

TEST(AppPages, OnlyTheApplicationOriginCounts) {
  struct Case {
    const char* uri;
    bool ok;
  };
  for (const Case& c : {Case{"quorva://localhost/", true},
                        {"quorva://localhost/accounts?x=1#top", true},
                        {"quorva://localhost", true},
                        {"quorva://localhost?x", true},
                        // whatever the path, query or fragment holds
                        {"quorva://localhost/#50%%20off", true},
                        {"quorva://localhost/accounts?q=100%", true},
                        {"quorva://localhost/x?q=%FF", true},
                        {"quorva://localhost/a%00b c", true},
                        {"quorva://localhost/%", true},
                        {"quorva://localhost?x://evil/", true},
                        {"quorva://localhost#@evil/", true},
                        {"quorva://localhost\\evil/", false},
                        {"quorva:localhost/", false},
                        {"quorva://localhost:99/", false},
                        {"quorva://localhost:/", false},
                        {"quorva://u@localhost/", false},
                        {"quorva://localhost@evil/", false},
                        {"quorva://LOCALHOST/", false},
                        {"quorva://localhost./", false},
                        {"quorva://localhost.evil/", false},
                        {"quorva://evil/", false},
                        {"quorvax://localhost/", false},
                        {"QUORVA://localhost/", false},
                        {"http://localhost/", false},
                        {"data:text/html,quorva://localhost/", false},
                        {"about:blank", false},
                        {"", false}}) {
    EXPECT_EQ(shell::is_app_page(c.uri), c.ok) << c.uri;
  }
  EXPECT_EQ(shell::written_origin("quorva://localhost?x://evil/#y"), "quorva://localhost");
  EXPECT_EQ(shell::written_origin("quorva://u@evil:1"), "quorva://u@evil:1");
  EXPECT_EQ(shell::written_origin("about:blank"), std::nullopt);
}

TEST(PageScripts, TheKeyIsOnlyInTheBridgeWorldsScript) {
  const std::string key = "0123456789abcdefghij";
  const shell::SecurityConfig security;
  const std::string world = shell::bridge_world_script(key);
  const std::string page = shell::bridge_page_script(security);
  EXPECT_NE(world.find("\"" + key + "\""), std::string::npos);
  EXPECT_EQ(page.find(key), std::string::npos);
  EXPECT_NE(page.find("\"brownfield\""), std::string::npos);
  for (const std::string& script : {world, page, shell::plugin_page_script("x();")}) {
    for (const char* placeholder :
         {"__QUORVA_INVOKE_KEY__", "__QUORVA_APP_PAGE__", "__QUORVA_HELLO__", "__QUORVA_HANDLER__",
          "__QUORVA_PATTERN__", "__QUORVA_FREEZE_PROTOTYPE__"}) {
      EXPECT_EQ(script.find(placeholder), std::string::npos) << placeholder;
    }
    EXPECT_NE(script.find("[\"quorva://localhost\"]"), std::string::npos);
  }
}

}  // namespace
