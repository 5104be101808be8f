// The command bridge end to end: page script, message handler, checks, answers.
#include <algorithm>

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

constexpr const char* k_world = "quorva-bridge";

// Posts `message_js` (an expression) straight to the handler from the
// bridge's own world, where only the shell's script runs.
Json post_raw(WebKitWebView* view, const std::string& message_js) {
  return run_js(view,
                "try { return {ok: true, value: await "
                "window.webkit.messageHandlers.quorva.postMessage(" +
                    message_js + ")}; } catch (e) { return {ok: false, error: e.message}; }",
                k_world);
}

class BridgeTest : public AppTest {
 protected:
  void SetUp() override {
    start(context());
    wait_loaded(view());
  }
  const std::string& key() { return state().invoke_key; }
  std::string message(const std::string& key_js) {
    return "JSON.stringify({cmd: 'echo', " + key_js + "}) + '\\n{\"a\":1}'";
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
        "JSON.stringify({cmd: 'echo', key: " + k + ", bytes: true}) + '\\n@@@@'",
        "JSON.stringify({cmd: 'echo', key: " + k + "}) + '\\n' + '['.repeat(100000)"}) {
    const Json r = post_raw(view(), m);
    EXPECT_EQ(r.value("ok", true), false) << m;
  }
  EXPECT_TRUE(handler.calls->empty());
  EXPECT_EQ(invoke(view(), "'echo', {still: 'alive'}"),
            Json({{"ok", true}, {"value", {{"still", "alive"}}}}));
}

// The page's world has neither the key nor the handler; the key's half keeps both.
TEST_F(BridgeTest, TheKeyAndTheHandlerLiveOnlyInTheBridgesWorld) {
  const std::string k = Json(key()).dump();
  const Json page = run_js(
      view(), "const key = " + k +
                  ";"
                  "const found = [];"
                  "for (const name of Object.getOwnPropertyNames(window)) {"
                  "  try { const v = window[name]; if (typeof v === 'string' && v.includes(key)) "
                  "found.push(name); } catch (e) {}"
                  "}"
                  "const b = window.__QUORVA_BRIDGE__;"
                  "const text = JSON.stringify(b) + String(b.invoke) + "
                  "Object.getOwnPropertyNames(b).join();"
                  "window.__QUORVA_BRIDGE__ = null;"
                  "const handlers = window.webkit && window.webkit.messageHandlers;"
                  "return {found, inText: text.includes(key), inHtml: "
                  "document.documentElement.outerHTML.includes(key),"
                  " handler: typeof (handlers && handlers.quorva),"
                  " answer: await window.__QUORVA_BRIDGE__.invoke('echo', {z: 1}),"
                  " replaced: window.__QUORVA_BRIDGE__ === null};");
  EXPECT_EQ(page, Json({{"found", Json::array()},
                        {"inText", false},
                        {"inHtml", false},
                        {"handler", "undefined"},
                        {"answer", {{"z", 1}}},
                        {"replaced", false}}));
  EXPECT_EQ(run_js(view(), "return typeof window.webkit.messageHandlers.quorva;", k_world),
            "object");
}

// Pages of other origins in the same window (which the window itself never
// loads): no bridge, or one that refuses; and no answer from the host.
TEST_F(BridgeTest, AForeignPageGetsNoBridgeAndNoAnswer) {
  allow_any_navigation(view());
  const std::string absent = "absent";
  // WebKit drops the user from the document's own address, so the page
  // cannot tell; the host can, and answers nothing.
  const std::string refused =
      "rejected the command bridge answers only the application's own pages";
  struct Page {
    std::string uri;  // loaded as a URI, or as HTML with this base when `html` is set
    bool html;
    const std::string& outcome;
  };
  const std::vector<Page> pages = {{"http://example.invalid/", true, absent},
                                   {"data:text/html,<p>data page</p>", false, absent},
                                   {"about:blank", false, absent},
                                   // Served by the scheme, but not the application's origin.
                                   {"quorva://elsewhere/", false, absent},
                                   {"quorva://localhost:99/", false, absent},
                                   {"quorva://u@localhost/", false, refused},
                                   {"quorva://LOCALHOST/", false, absent},
                                   {"quorva://localhost./", false, absent}};
  std::size_t unanswered = 0;
  for (const Page& page : pages) {
    SCOPED_TRACE(page.uri);
    if (page.html) {
      webkit_web_view_load_html(view(), "<p>foreign</p>", page.uri.c_str());
    } else {
      webkit_web_view_load_uri(view(), page.uri.c_str());
    }
    wait_loaded(view());
    EXPECT_EQ(run_js(view(),
                     "const b = window.__QUORVA_BRIDGE__;"
                     "if (!b) return 'absent';"
                     "try { return 'resolved ' + JSON.stringify(await b.invoke('echo', {a: 1})); }"
                     "catch (e) { return 'rejected ' + e; }"),
              page.outcome);
    if (&page.outcome == &refused) ++unanswered;
    // Even a post from the bridge's world, with the key, is left unanswered.
    const Json r = post_raw(view(), message("key: " + Json(key()).dump() + ","));
    ++unanswered;
    EXPECT_EQ(state().foreign_requests, unanswered);
    EXPECT_EQ(r, Json({{"ok", true}})) << "settled with undefined, and nothing of the host's";
  }
  EXPECT_TRUE(handler.calls->empty());
}

// The app's own stylesheet or script shown as a document (the window would
// refuse to go there): no bridge in the page, and the host answers nothing
// even a keyed post from the bridge's world, because it was not served as HTML.
TEST_F(BridgeTest, OnlyDocumentsServedAsHtmlGetTheBridgeAndAnAnswer) {
  allow_any_navigation(view());
  std::size_t unanswered = 0;
  for (const char* uri :
       {"quorva://localhost/assets/app.css", "quorva://localhost/assets/app.js"}) {
    SCOPED_TRACE(uri);
    webkit_web_view_load_uri(view(), uri);
    wait_loaded(view());
    ASSERT_STREQ(webkit_web_view_get_uri(view()), uri);
    EXPECT_EQ(run_js(view(),
                     "return [document.contentType === 'text/html',"
                     " typeof window.__QUORVA_BRIDGE__];"),
              Json({false, "undefined"}));
    const Json r = post_raw(view(), message("key: " + Json(key()).dump() + ","));
    EXPECT_EQ(r, Json({{"ok", true}})) << "settled with undefined, and nothing of the host's";
    EXPECT_EQ(state().foreign_requests, ++unanswered);
  }
  EXPECT_TRUE(handler.calls->empty());
  // Back on a page it served as HTML, the same post is answered.
  webkit_web_view_load_uri(view(), "quorva://localhost/docs");
  wait_loaded(view());
  EXPECT_EQ(invoke(view(), "'echo', {back: true}"),
            Json({{"ok", true}, {"value", {{"back", true}}}}));
}

// The host's own bound, for a post that got past the key's half: a text of
// more UTF-16 units than the limit is refused before it is copied out of
// JavaScriptCore, and one of fewer units but more bytes of UTF-8 once it is.
TEST_F(BridgeTest, TheHostRefusesAnOversizedPostItself) {
  const std::string limit = std::to_string(16 * 1024 * 1024);
  const std::string head = "JSON.stringify({cmd: 'echo', key: " + Json(key()).dump() + "}) + '\\n'";
  const Json refused = {
      {"ok", false}, {"error", Json("the request is larger than the command bridge takes").dump()}};
  for (const std::string& body :
       {"'a'.repeat(" + limit + ")", "'\\u20ac'.repeat(" + limit + " / 3 + 1)"}) {
    EXPECT_EQ(post_raw(view(), head + " + " + body), refused) << body;
  }
  EXPECT_TRUE(handler.calls->empty());
  EXPECT_EQ(invoke(view(), "'echo', {still: 'alive'}"),
            Json({{"ok", true}, {"value", {{"still", "alive"}}}}));
}

}  // namespace
}  // namespace gtktest
