// The application scheme as the real web view sees it.
#include "fixture.hpp"

namespace gtktest {
namespace {

// Page results compare as values, whatever their member order.
using Json = nlohmann::json;

Json fetch(WebKitWebView* view, const std::string& path) {
  return run_js(view, "const r = await fetch(" + Json(path).dump() +
                          ");"
                          "return {status: r.status, type: r.headers.get('content-type'),"
                          "        csp: r.headers.get('content-security-policy'),"
                          "        body: await r.text()};");
}

class SchemeTest : public AppTest {};

TEST_F(SchemeTest, EntryPageRunsItsModuleScriptAndStylesheetAtTheRoot) {
  start(context());
  wait_loaded(view());
  EXPECT_STREQ(webkit_web_view_get_uri(view()), "quorva://localhost/");
  // Either way the module settles; only then is its outcome known.
  spin_until([&] {
    return run_js(view(), "return window.moduleRan === true || window.moduleFailed === true;") ==
           true;
  });
  const Json page =
      run_js(view(),
             "return {module: window.moduleRan === true, inline: window.inlineRan === "
             "true, marker: document.documentElement.dataset.module, color: "
             "getComputedStyle(document.getElementById('root')).color, path: "
             "location.pathname, secure: window.isSecureContext};");
  EXPECT_EQ(page, Json({{"module", true},
                        {"inline", true},
                        {"marker", "loaded"},
                        {"color", "rgb(1, 2, 3)"},
                        {"path", "/"},
                        {"secure", true}}));
}

TEST_F(SchemeTest, EveryPathIsAnsweredByExactMatchOrAFallback) {
  start(context());
  wait_loaded(view());
  struct Case {
    std::string path;
    std::string type;  // a part of the content type
    std::string body;  // a part of the body
  };
  const std::string long_path = "/" + std::string(10 * 1024, 'a');
  const std::vector<Case> cases = {
      {"/", "text/html", "entry page"},
      {"/index.html?tab=2#top", "text/html", "entry page"},
      {"/accounts", "text/html", "entry page"},
      {"/accounts/", "text/html", "entry page"},
      {"/Index.html", "text/html", "entry page"},
      {"/docs", "text/html", "docs page"},
      {"/guide", "text/html", "guide page"},
      {"/guide/", "text/html", "guide page"},
      {"/assets/app.css", "text/css", "rgb(1, 2, 3)"},
      {"/assets/app.js", "javascript", "window.moduleRan"},
      {"/assets/index-gone.js", "text/html", "entry page"},
      // Hostile paths never leave the table: they all end at the entry page.
      {"/../../etc/passwd", "text/html", "entry page"},
      {"/%2e%2e/%2e%2e/etc/passwd", "text/html", "entry page"},
      {"/..%2f..%2fetc%2fpasswd", "text/html", "entry page"},
      {"/index.html%00.css", "text/html", "entry page"},
      {"/%ff%fe", "text/html", "entry page"},
      {long_path, "text/html", "entry page"},
  };
  for (const Case& c : cases) {
    const Json r = fetch(view(), c.path);
    SCOPED_TRACE(c.path.substr(0, 64));
    ASSERT_TRUE(r["type"].is_string()) << r.dump();
    EXPECT_EQ(r.value("status", 0), 200) << r.dump();
    EXPECT_NE(r.value("type", "").find(c.type), std::string::npos) << r.dump();
    EXPECT_NE(r.value("body", "").find(c.body), std::string::npos) << r.dump();
    EXPECT_TRUE(r["csp"].is_null()) << "no policy is configured";
  }
}

TEST_F(SchemeTest, WithoutAnEntryPageUnknownPathsAre404WithTheirNormalisedPath) {
  AssetTable bare(std::vector<File>{{"/assets/app.css", "p {}"}});
  auto ctx = context();
  ctx.assets = bare.assets();
  start(std::move(ctx));
  wait_loaded(view());
  // The window's own page is the error text.
  EXPECT_EQ(run_js(view(), "return document.body.innerText;"), "asset not found: index.html");
  struct Case {
    std::string path, text;
  };
  for (const Case& c : std::vector<Case>{{"/nope", "asset not found: nope"},
                                         {"/deep/er/", "asset not found: deep/er"},
                                         {"/%ff", "asset not found: \xEF\xBF\xBD"},
                                         {"/caf%C3%A9?q=1", "asset not found: caf\xC3\xA9"}}) {
    const Json r = fetch(view(), c.path);
    ASSERT_TRUE(r["type"].is_string()) << r.dump();
    EXPECT_EQ(r.value("status", 0), 404) << c.path;
    EXPECT_EQ(r.value("type", ""), "text/plain; charset=utf-8") << c.path;
    EXPECT_EQ(r.value("body", ""), c.text) << c.path;
  }
  EXPECT_EQ(fetch(view(), "/assets/app.css").value("status", 0), 200);
}

TEST_F(SchemeTest, AConfiguredPolicyIsSentWithPagesAndTheBridgeStillWorks) {
  auto ctx = context();
  ctx.config.security.csp = "default-src 'self'";
  start(std::move(ctx));
  wait_loaded(view());
  const Json html = fetch(view(), "/");
  ASSERT_TRUE(html["csp"].is_string()) << html.dump();
  const std::string policy = html["csp"].get<std::string>();
  EXPECT_NE(policy.find("default-src 'self'"), std::string::npos);
  // Every page gets a nonce of its own, and nothing else differs.
  EXPECT_NE(policy.find("'nonce-"), std::string::npos) << policy;
  const std::string again = fetch(view(), "/")["csp"].get<std::string>();
  EXPECT_NE(again, policy);
  EXPECT_EQ(again.substr(0, again.find("'nonce-")), policy.substr(0, policy.find("'nonce-")));
  // Anything else carries the policy as configured.
  EXPECT_EQ(fetch(view(), "/assets/app.css")["csp"], "default-src 'self'");
  EXPECT_EQ(fetch(view(), "/assets/app.js")["csp"], "default-src 'self'");
  // The bridge and its key are injected by the host, not by the page, so the policy leaves them be.
  EXPECT_EQ(invoke(view(), "'echo', {a: 1}"), Json({{"ok", true}, {"value", {{"a", 1}}}}));
}

// The app's stylesheet or script opened as a document anyway (the window
// refuses to go there) is held to the policy like a page: no eval, nothing
// from another origin.
TEST_F(SchemeTest, AStylesheetOrScriptShownAsADocumentIsHeldToThePolicy) {
  auto ctx = context();
  ctx.config.security.csp = "default-src 'self'";
  start(std::move(ctx));
  wait_loaded(view());
  allow_any_navigation(view());
  for (const char* uri :
       {"quorva://localhost/assets/app.css", "quorva://localhost/assets/app.js"}) {
    SCOPED_TRACE(uri);
    webkit_web_view_load_uri(view(), uri);
    wait_loaded(view());
    ASSERT_STREQ(webkit_web_view_get_uri(view()), uri);
    EXPECT_EQ(run_js(view(),
                     "const refused = [];"
                     "document.addEventListener('securitypolicyviolation',"
                     "  (v) => refused.push(v.effectiveDirective));"
                     "let e; try { e = eval('6 * 7'); } catch (x) { e = x.name; }"
                     "await fetch('http://127.0.0.1:9/').catch(() => {});"
                     "await new Promise((r) => setTimeout(r, 50));"
                     "return [e, refused];"),
              Json({"EvalError", {"script-src", "connect-src"}}));
  }
}

TEST_F(SchemeTest, WebsiteDataIsPersistentUnderTheIdentifier) {
  start(context());
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(state().web_context);
  EXPECT_FALSE(webkit_website_data_manager_is_ephemeral(data));
  EXPECT_EQ(std::string(webkit_website_data_manager_get_base_data_directory(data)),
            std::string(g_get_user_data_dir()) + "/com.quorva.gtktest");
  EXPECT_EQ(std::string(webkit_website_data_manager_get_base_cache_directory(data)),
            std::string(g_get_user_cache_dir()) + "/com.quorva.gtktest");
  wait_loaded(view());
  EXPECT_EQ(run_js(view(), "localStorage.setItem('k', 'v'); return localStorage.getItem('k');"),
            "v");
}

}  // namespace
}  // namespace gtktest
