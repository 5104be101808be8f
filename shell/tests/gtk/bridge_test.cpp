// The command bridge end to end: page script, message handler, checks, answers.
#include <algorithm>

#include "bridge.hpp"
#include "fixture.hpp"

namespace gtktest {
namespace {

// Page results compare as values, whatever their member order.
using Json = nlohmann::json;

std::size_t count_lines_with(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.substr(at, end - at).find(needle) != std::string::npos) ++n;
  }
  return n;
}

// Posts `message_js` (an expression) straight to the handler, as a page could.
Json post_raw(WebKitWebView* view, const std::string& message_js) {
  return run_js(view,
                "try { return {ok: true, value: await "
                "window.webkit.messageHandlers.quorva.postMessage(" +
                    message_js + ")}; } catch (e) { return {ok: false, error: e.message}; }");
}

TEST(BridgeChecks, OnlyTheApplicationOriginCounts) {
  struct Case {
    const char* uri;
    bool ok;
  };
  for (const Case& c : {Case{"quorva://localhost/", true},
                        {"quorva://localhost/accounts?x=1#top", true},
                        {"quorva://localhost", true},
                        {"quorva://localhost:8080/", false},
                        {"quorva://user@localhost/", false},
                        {"quorva://localhost.evil/", false},
                        {"quorva://evil/", false},
                        {"quorvax://localhost/", false},
                        {"http://localhost/", false},
                        {"data:text/html,hi", false},
                        {"about:blank", false},
                        {"", false},
                        {nullptr, false}}) {
    EXPECT_EQ(shell::gtk::is_application_uri(c.uri), c.ok) << (c.uri ? c.uri : "(null)");
  }
}

TEST(BridgeChecks, KeysCompareWhole) {
  const std::string key = "0123456789abcdefghij";
  EXPECT_TRUE(shell::gtk::keys_equal(key, key));
  for (const std::string& other : std::vector<std::string>{
           "", key.substr(0, 19), key + "x", "1123456789abcdefghij", "0123456789abcdefghiJ"}) {
    EXPECT_FALSE(shell::gtk::keys_equal(other, key)) << other;
  }
}

TEST(BridgeChecks, MessagesParseStrictly) {
  auto args_of = [](const char* text) { return shell::gtk::parse_bridge_message(text); };
  auto ok = args_of(R"({"cmd":"greet","key":"k","args":{"name":"Ann"}})");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->cmd, "greet");
  EXPECT_EQ(ok->key, "k");
  EXPECT_EQ(std::get<shell::Json>(ok->args), Json({{"name", "Ann"}}));
  EXPECT_EQ(std::get<shell::Json>(args_of(R"({"cmd":"x"})")->args), Json(nullptr));
  EXPECT_EQ(args_of(R"({"cmd":"x","args":1})")->key, "");
  struct Bytes {
    const char* body;
    std::vector<std::uint8_t> bytes;
  };
  for (const Bytes& b : {Bytes{"", {}},
                         {"AQID", {1, 2, 3}},
                         {"AQI=", {1, 2}},
                         {"AQ==", {1}},
                         {"/+8A", {0xff, 0xef, 0}}}) {
    auto m = args_of((std::string(R"({"cmd":"x","bytes":")") + b.body + "\"}").c_str());
    ASSERT_TRUE(m) << b.body;
    EXPECT_EQ(std::get<shell::Bytes>(m->args), b.bytes) << b.body;
  }
  for (const char* bad :
       {"", "nope", "[]", "\"text\"", "{}", R"({"cmd":5})", R"({"key":"k"})",
        R"({"cmd":"x","bytes":5})", R"({"cmd":"x","bytes":"A"})", R"({"cmd":"x","bytes":"AQ=A"})",
        R"({"cmd":"x","bytes":"A Q=="})", R"({"cmd":"x","bytes":"===="})"}) {
    EXPECT_FALSE(args_of(bad)) << bad;
  }
}

class BridgeTest : public AppTest {
 protected:
  void SetUp() override {
    start(context());
    wait_loaded(view());
  }
  const std::string& key() { return state().invoke_key; }
  std::string message(const std::string& key_js) {
    return "JSON.stringify({cmd: 'echo', " + key_js + " args: {a: 1}})";
  }
};

TEST_F(BridgeTest, AnswersArriveAsTheirJsonValues) {
  struct Case {
    std::string call;
    Json expected;
  };
  const Json ok = true, no = false;
  const std::vector<Case> cases = {
      {"'echo', {name: 'Ann'}", {{"ok", ok}, {"value", {{"name", "Ann"}}}}},
      {"'echo'", {{"ok", ok}, {"value", Json::object()}}},
      {"'echo', null", {{"ok", ok}, {"value", nullptr}}},
      {"'echo', {t: 'quotes \" <b> 世界 😀'}",
       {{"ok", ok}, {"value", {{"t", "quotes \" <b> 世界 😀"}}}}},
      // Maps become objects, nested bytes become arrays of numbers.
      {"'echo', new Map([['a', 1], ['m', new Map([['b', 2]])]])",
       {{"ok", ok}, {"value", {{"a", 1}, {"m", {{"b", 2}}}}}}},
      {"'echo', {u: new Uint8Array([1, 2, 255]), b: new Uint8Array([7, 8]).buffer}",
       {{"ok", ok}, {"value", {{"u", {1, 2, 255}}, {"b", {7, 8}}}}}},
      // Arrays, ArrayBuffers and typed arrays travel as a raw byte body.
      {"'echo', [1, 2, 3]", {{"ok", ok}, {"value", {{"bytes", {1, 2, 3}}}}}},
      {"'echo', []", {{"ok", ok}, {"value", {{"bytes", Json::array()}}}}},
      {"'echo', new Uint8Array([0, 128, 255])",
       {{"ok", ok}, {"value", {{"bytes", {0, 128, 255}}}}}},
      {"'echo', new Uint8Array([9, 8, 7]).buffer", {{"ok", ok}, {"value", {{"bytes", {9, 8, 7}}}}}},
      {"'echo', new Uint8Array([1, 2, 3, 4, 5]).subarray(1, 3)",
       {{"ok", ok}, {"value", {{"bytes", {2, 3}}}}}},
      {"'echo', new Uint16Array([0x0102])", {{"ok", ok}, {"value", {{"bytes", {2, 1}}}}}},
      // Failures reject with the plain value, not an Error.
      {"'fail', {code: 7, why: 'nope'}", {{"ok", no}, {"error", {{"code", 7}, {"why", "nope"}}}}},
      {"'fail', {text: 'Error: x'}", {{"ok", no}, {"error", {{"text", "Error: x"}}}}},
      {"'nope'", {{"ok", no}, {"error", "Command nope not found"}}},
      {"'Echo'", {{"ok", no}, {"error", "Command Echo not found"}}},
      {"'later'", {{"ok", ok}, {"value", "from a worker"}}},
      // A faulty handler costs its own request, not the host.
      {"'bad_utf8'", {{"ok", ok}, {"value", "caf\uFFFD"}}},
      {"'throws'", {{"ok", no}, {"error", "Command throws was dropped without an answer"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(invoke(view(), c.call), c.expected) << c.call;

  ASSERT_FALSE(handler.calls->empty());
  EXPECT_EQ(handler.calls->front().window, "main");
  EXPECT_EQ(handler.calls->front().page, "quorva://localhost/");
}

TEST_F(BridgeTest, ConcurrentCallsEachSettleWithTheirOwnAnswer) {
  const Json r = run_js(view(),
                        "const calls = [];"
                        "for (let i = 0; i < 300; ++i) {"
                        "  const cmd = i % 3 === 0 ? 'later' : i % 3 === 1 ? 'echo' : 'fail';"
                        "  calls.push(window.__QUORVA_BRIDGE__.invoke(cmd, {i}).then("
                        "      v => (cmd === 'later' ? v === 'from a worker' : v.i === i),"
                        "      e => cmd === 'fail' && e.i === i));"
                        "}"
                        "return (await Promise.all(calls)).every(x => x);");
  EXPECT_EQ(r, true);
  EXPECT_EQ(handler.calls->size(), 300u);
}

TEST_F(BridgeTest, LargeByteBodiesArriveWhole) {
  const Json r =
      run_js(view(),
             "const v = await window.__QUORVA_BRIDGE__.invoke('echo',"
             "    new Uint8Array(1 << 20).map((_, i) => i % 251));"
             "return v.bytes.length === (1 << 20) && v.bytes.every((b, i) => b === i % 251);");
  EXPECT_EQ(r, true);
}

TEST_F(BridgeTest, ModuleCommandsAreRefusedByTheAclBeforeTheHandler) {
  for (const std::string name :
       {"plugin:shell|open", "plugin:dialog|message", "plugin:fs|read_file", "plugin:window|close",
        "plugin:store|set", "plugin:nope|nothing"}) {
    EXPECT_EQ(invoke(view(), Json(name).dump() + ", {path: 'https://example.com'}"),
              Json({{"ok", false}, {"error", "Command " + name + " not allowed by ACL"}}));
  }
  EXPECT_TRUE(handler.calls->empty());
}

TEST_F(BridgeTest, AWrongOrMissingKeyNeverReachesTheHandler) {
  std::string wrong_last = key();
  wrong_last.back() = wrong_last.back() == 'a' ? 'b' : 'a';
  const std::vector<std::string> keys = {"key: 'AAAAAAAAAAAAAAAAAAAA',",
                                         "",  // missing
                                         "key: null,",
                                         "key: " + Json(wrong_last).dump() + ",",
                                         "key: " + Json(key() + "x").dump() + ",",
                                         "key: " + Json(key().substr(0, 10)).dump() + ","};
  StderrCapture err;
  for (const std::string& k : keys) {
    EXPECT_EQ(post_raw(view(), message(k)),
              Json({{"ok", false}, {"error", "\"invalid invoke key\""}}))
        << k;
  }
  const std::string text = err.finish();
  EXPECT_TRUE(handler.calls->empty());
  EXPECT_EQ(count_lines_with(text, "[bridge]"), keys.size()) << text;
  EXPECT_EQ(text.find(key()), std::string::npos);
  EXPECT_EQ(text.find(key().substr(0, 10)), std::string::npos);
  EXPECT_EQ(text.find("AAAAAAAAAA"), std::string::npos);
  EXPECT_EQ(text.find(wrong_last), std::string::npos);

  // The same message with the right key gets through, so the key alone decided.
  EXPECT_EQ(post_raw(view(), message("key: " + Json(key()).dump() + ",")),
            Json({{"ok", true}, {"value", "{\"a\":1}"}}));
  EXPECT_EQ(handler.calls->size(), 1u);
}

TEST_F(BridgeTest, MalformedMessagesAreRefusedAndTheHostCarriesOn) {
  const std::string k = Json(key()).dump();
  for (const std::string& m :
       {std::string("42"), std::string("{cmd: 'echo', key: " + k + "}"), std::string("'not json'"),
        std::string("'[]'"), std::string("'{\"cmd\": 5}'"),
        "JSON.stringify({cmd: 'echo', key: " + k + ", bytes: '@@@@'})",
        "JSON.stringify({cmd: 'echo', key: " + k + ", bytes: 5})",
        std::string("'['.repeat(100000)")}) {
    const Json r = post_raw(view(), m);
    EXPECT_EQ(r.value("ok", true), false) << m;
  }
  EXPECT_TRUE(handler.calls->empty());
  EXPECT_EQ(invoke(view(), "'echo', {still: 'alive'}"),
            Json({{"ok", true}, {"value", {{"still", "alive"}}}}));
}

TEST_F(BridgeTest, ThePageCannotReadTheKey) {
  const std::string k = Json(key()).dump();
  const Json r = run_js(
      view(),
      "const key = " + k +
          ";"
          "const found = [];"
          "for (const name of Object.getOwnPropertyNames(window)) {"
          "  try { const v = window[name]; if (typeof v === 'string' && v.includes(key)) "
          "found.push(name); }"
          "  catch (e) {}"
          "}"
          "const b = window.__QUORVA_BRIDGE__;"
          "const text = JSON.stringify(b) + String(b.invoke) + "
          "Object.getOwnPropertyNames(b).join();"
          "window.__QUORVA_BRIDGE__ = null;"
          // Replacing what the bridge uses, after the fact, shows nothing either.
          "let seen = '';"
          "JSON.stringify = (v) => { seen += String(v && v.key); return '{}'; };"
          "const h = window.webkit.messageHandlers.quorva;"
          "const post = h.postMessage;"
          "try { h.postMessage = (m) => { seen += m; return post.call(h, m); }; } catch (e) {}"
          "const answer = await window.__QUORVA_BRIDGE__.invoke('echo', {z: 1});"
          "return {found, inText: text.includes(key), inHtml: "
          "document.documentElement.outerHTML.includes(key), seen: seen.includes(key), answer,"
          "replaced: window.__QUORVA_BRIDGE__ === null};");
  EXPECT_EQ(r, Json({{"found", Json::array()},
                     {"inText", false},
                     {"inHtml", false},
                     {"seen", false},
                     {"answer", {{"z", 1}}},
                     {"replaced", false}}));
}

// Pages of other origins in the same window: no bridge, and no answer.
TEST_F(BridgeTest, AForeignPageGetsNoAnswerEvenWithTheKey) {
  struct Page {
    std::string uri;  // loaded as a URI, or as HTML with this base when `html` is set
    bool html;
    bool has_bridge;
  };
  const std::vector<Page> pages = {{"http://example.invalid/", true, false},
                                   {"data:text/html,<p>data page</p>", false, false},
                                   {"about:blank", false, false},
                                   // Served by the scheme, but not the application's origin.
                                   {"quorva://elsewhere/", false, true}};
  std::size_t refused = 0;
  for (const Page& page : pages) {
    SCOPED_TRACE(page.uri);
    if (page.html) {
      webkit_web_view_load_html(view(), "<p>foreign</p>", page.uri.c_str());
    } else {
      webkit_web_view_load_uri(view(), page.uri.c_str());
    }
    wait_loaded(view());
    EXPECT_EQ(run_js(view(), "return typeof window.__QUORVA_BRIDGE__;"),
              page.has_bridge ? "object" : "undefined");
    const std::string send = page.has_bridge
                                 ? "window.__QUORVA_BRIDGE__.invoke('echo', {a: 1})"
                                 : "window.webkit.messageHandlers.quorva.postMessage(" +
                                       message("key: " + Json(key()).dump() + ",") + ")";
    run_js(view(), "window.outcome = 'pending';" + send +
                       ".then(v => { window.outcome = 'resolved ' + JSON.stringify(v); },"
                       "      e => { window.outcome = 'rejected ' + (e && e.message !== undefined "
                       "? e.message : JSON.stringify(e)); });"
                       "return true;");
    ++refused;
    spin_until([&] { return state().foreign_requests == refused; });
    // One more round trip through the page: any answer would have come before it.
    run_js(view(), "await new Promise(r => setTimeout(r, 0)); return true;");
    const Json outcome = run_js(view(), "return window.outcome;");
    // WebKit settles an unclaimed message with undefined; the host adds nothing.
    EXPECT_TRUE(outcome == "pending" || outcome == "resolved undefined" ||
                outcome.get<std::string>().starts_with("rejected "))
        << outcome.dump();
    EXPECT_EQ(outcome.get<std::string>().find("a\":1"), std::string::npos) << outcome.dump();
    EXPECT_EQ(outcome.get<std::string>().find("not found"), std::string::npos) << outcome.dump();
  }
  EXPECT_TRUE(handler.calls->empty());
}

}  // namespace
}  // namespace gtktest
