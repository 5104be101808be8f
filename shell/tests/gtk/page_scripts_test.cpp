// The page scripts the shell injects: the bridge first, then each plugin's,
// in registration order, only into application pages.
#include "bridge/page_scripts.hpp"
#include "fixture.hpp"
#include "shell/plugins.hpp"

namespace gtktest {
namespace {

using Json = nlohmann::json;

void count_signal(gpointer counter) {
  ++*static_cast<int*>(counter);
}

shell::Plugin scripted(std::string name, std::string_view script) {
  shell::Plugin p;
  p.name = std::move(name);
  p.page_script = script;
  return p;
}

class PageScriptTest : public AppTest {};

TEST_F(PageScriptTest, BridgeComesFirstThenPluginsInOrderOnlyOnApplicationPages) {
  static constexpr std::string_view a =
      "window.order = (window.order || []).concat(['a:' + typeof window.__QUORVA_BRIDGE__]);";
  static constexpr std::string_view b = "window.order = (window.order || []).concat(['b']);";
  start(context(), {scripted("a", a), scripted("none", ""), scripted("b", b)});
  wait_loaded(view());
  // Both ran before the page's own inline script.
  EXPECT_EQ(run_js(view(), "return {order: window.order, inline: window.inlineRan};"),
            Json({{"order", {"a:object", "b"}}, {"inline", true}}));

  allow_any_navigation(view());
  webkit_web_view_load_html(view(), "<p>other</p>", "http://example.invalid/");
  wait_loaded(view());
  EXPECT_EQ(run_js(view(), "return [typeof window.order, typeof window.__QUORVA_BRIDGE__];"),
            Json({"undefined", "undefined"}));
}

TEST_F(PageScriptTest, IframesGetNoBridge) {
  start(context());
  wait_loaded(view());
  const Json r = run_js(view(),
                        "const f = document.createElement('iframe');"
                        "f.src = '/docs';"
                        "await new Promise(r => { f.onload = r; document.body.appendChild(f); });"
                        "return typeof f.contentWindow.__QUORVA_BRIDGE__;");
  EXPECT_EQ(r, "undefined");
}

class PluginScriptTest : public AppTest {
 protected:
  void SetUp() override {
    start(context(), {shell::plugins::shell(), shell::plugins::fs(), shell::plugins::dialog(),
                      shell::plugins::store()});
    wait_loaded(view());
    g_signal_connect_swapped(view(), "script-dialog", G_CALLBACK(count_signal), &dialogs);
    g_signal_connect_swapped(view(), "create", G_CALLBACK(count_signal), &new_views);
  }
  int dialogs = 0;
  int new_views = 0;
};

TEST_F(PluginScriptTest, AlertShowsNothingAndConfirmRejects) {
  const Json r = run_js(view(),
                        "const shown = window.alert('hello');"
                        "let confirmed;"
                        "try { confirmed = {ok: true, value: await window.confirm('sure?')}; }"
                        "catch (e) { confirmed = {ok: false, error: e}; }"
                        "return {alert: shown === undefined ? 'undefined' : shown, confirmed};");
  EXPECT_EQ(
      r, Json({{"alert", "undefined"},
               {"confirmed",
                {{"ok", false}, {"error", "Command plugin:dialog|confirm not allowed by ACL"}}}}));
  run_js(view(), "return true;");
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(handler.calls->empty());
}

TEST_F(PluginScriptTest, ABlankHttpsLinkOpensNothingAndDoesNotNavigate) {
  int decisions = 0;
  g_signal_connect_swapped(view(), "decide-policy", G_CALLBACK(count_signal), &decisions);
  // The plugin's listener goes on at DOMContentLoaded. WebKitGTK 2.54 (Debian
  // 13) may report the load finished while the document is still
  // "interactive", before that event, so the click waits for the load event.
  const Json r = run_js(view(),
                        "if (document.readyState !== 'complete')"
                        "  await new Promise(r => addEventListener('load', r, {once: true}));"
                        "const a = document.createElement('a');"
                        "a.href = 'https://example.com/'; a.target = '_blank';"
                        "a.innerHTML = '<span id=\"inner\">open</span>';"
                        "document.body.appendChild(a);"
                        "const click = new MouseEvent('click', {bubbles: true, cancelable: true});"
                        "document.getElementById('inner').dispatchEvent(click);"
                        "return click.defaultPrevented;");
  EXPECT_EQ(r, true) << "the shell plugin takes the click";
  // Round trips through the page: a navigation or new window would have been asked for by now.
  for (int i = 0; i < 3; ++i) run_js(view(), "await new Promise(r => setTimeout(r, 0)); return 1;");
  EXPECT_STREQ(webkit_web_view_get_uri(view()), "quorva://localhost/");
  EXPECT_EQ(decisions, 0);
  EXPECT_EQ(new_views, 0);
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(handler.calls->empty());

  // A link of the page's own is left alone, and its navigation is asked for.
  run_js(view(),
         "const a = document.createElement('a'); a.href = '/docs';"
         "document.body.appendChild(a); a.click(); return 1;");
  spin_until([&] { return decisions > 0; });
}

// The page's half and the host decide "the app's own page" with one rule:
// the JS the page runs gives is_app_page's answer on every address.
TEST(AppPageRule, ThePagesHalfAndTheHostAgree) {
  const std::vector<std::string> uris = {"quorva://localhost/",
                                         "quorva://localhost",
                                         "quorva://localhost/#50%%20off",
                                         "quorva://localhost/accounts?q=100%",
                                         "quorva://localhost/x?q=%FF",
                                         "quorva://localhost/a%00b",
                                         "quorva://localhost/a b",
                                         "quorva://localhost?x://evil/",
                                         "quorva://localhost#@evil/",
                                         "quorva://localhost:99/",
                                         "quorva://localhost:/",
                                         "quorva://u@localhost/",
                                         "quorva://localhost@evil/",
                                         "quorva://localhost\\evil/",
                                         "quorva://LOCALHOST/",
                                         "quorva://localhost./",
                                         "QUORVA://localhost/",
                                         "quorva:localhost/",
                                         "quorva:/localhost/",
                                         "data:text/html,quorva://localhost/",
                                         "about:blank",
                                         "",
                                         "http://localhost:1420/x?%",
                                         "http://localhost:14200/",
                                         "http://u@localhost:1420/"};
  for (const std::string& dev : {std::string(), std::string("http://localhost:1420")}) {
    Json expected = Json::array();
    for (const std::string& uri : uris) expected.push_back(shell::is_app_page(uri, dev));
    gtk_init_check(nullptr, nullptr);
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    g_object_ref_sink(view);
    webkit_web_view_load_html(view, "<p>rule</p>", "http://example.invalid/");
    wait_loaded(view);
    const Json got = run_js(view, "const test = " + shell::app_page_test(dev) + "; return " +
                                      Json(uris).dump() + ".map(test);");
    g_object_unref(view);
    EXPECT_EQ(got, expected) << "dev origin: " << dev;
  }
}

}  // namespace
}  // namespace gtktest
