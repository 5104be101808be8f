#include <gtest/gtest.h>

#include "asset_fixture.hpp"
#include "assets/serve.hpp"

namespace {

using shell::normalise_request_path;
using shell::serve_asset;

TEST(NormaliseRequestPath, CutsDecodesAndTrims) {
  struct Case {
    const char* uri;
    std::string path;
  };
  const Case cases[] = {
      {"quorva://localhost/", "index.html"},
      {"quorva://localhost", "index.html"},
      {"", "index.html"},
      {"/", "index.html"},
      {"quorva://localhost/accounts", "accounts"},
      {"quorva://localhost/accounts/", "accounts"},
      {"quorva://localhost/index.html?lang=zh#top", "index.html"},
      {"quorva://localhost/a#b?c", "a"},
      {"quorva://localhost?x=/y", "index.html"},
      {"quorva://localhost/assets/a.js", "assets/a.js"},
      // one slash at each end, no more
      {"quorva://localhost//", "index.html"},
      {"quorva://localhost/a//", "a/"},
      {"quorva://localhost//a", "/a"},
      // decoded after the trailing slash is dropped
      {"quorva://localhost/a%2F", "a/"},
      {"quorva://localhost/%2Fa", "/a"},
      {"quorva://localhost/%E4%B8%AD%e6%96%87", "中文"},
      {"quorva://localhost/a%20b", "a b"},
      // malformed escapes stay literal
      {"quorva://localhost/%zz%4%", "%zz%4%"},
      {"quorva://localhost/%4g", "%4g"},
      // as WebKit's own parser writes the address before it asks: dot
      // segments resolved, tabs and line breaks dropped, the ends trimmed
      {"quorva://localhost/a/../b", "b"},
      {"quorva://localhost/a/./b", "a/b"},
      {"quorva://localhost/../../etc/passwd", "etc/passwd"},
      {"quorva://localhost/%2e%2e/x", "x"},
      {"quorva://localhost/a/..", "index.html"},
      {"quorva://localhost/a\tb\nc", "abc"},
      {"quorva://localhost/a ", "a"},
      {"quorva://localhost/a%20", "a "},
      // an authority GLib cannot read still leaves the path after it
      {"quorva://[::1/a", "a"},
      {"quorva://localhost:99x/a/b", "a/b"},
      {"quorva://[::1", "index.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalise_request_path(c.uri), c.path) << c.uri;
}

TEST(NormaliseRequestPath, ReplacesEachMaximalInvalidUtf8SubpartOnce) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* uri;
    std::string path;
  };
  const Case cases[] = {
      {"/%ff", r},
      {"/a%80b", "a" + r + "b"},
      {"/%C3%28", r + "("},                   // lead without its continuation
      {"/%F0%9F%98", r},                      // a 4-byte sequence cut short is one subpart
      {"/%F0%9F%98%80", "\xF0\x9F\x98\x80"},  // the whole sequence is fine
      {"/%E0%80%80", r + r + r},              // overlong: E0 must be followed by A0..BF
      {"/%ED%A0%80", r + r + r},              // a surrogate
      {"/%F4%90%80%80", r + r + r + r},       // above U+10FFFF
      {"/%C0%AF", r + r},                     // C0 never starts a sequence
      {"/%E4%B8", r},
      {"/%E4%B8x", r + "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalise_request_path(c.uri), c.path) << c.uri;
}

class Serve : public ::testing::Test {
 protected:
  void SetUp() override {
    table.file("/index.html", "<html>entry</html>")
        .file("/assets/index-CNcSpzTG.css", "body{}")
        .file("/assets/index-BKYCNynj.js", "console.log(1)")
        .file("/about.html", "<html>about</html>")
        .file("/docs/index.html", "<html>docs</html>")
        .global_hash("'sha256-bundle'")
        .page_hashes("/about.html", {"'sha256-inline'"});
  }
  test::Table table;
};

TEST_F(Serve, AnswersExactPathsAndFallsBackToTheEntryPage) {
  const shell::Assets assets = table.assets();
  struct Case {
    const char* uri;
    const char* path;
    const char* type;
  };
  const Case cases[] = {
      {"quorva://localhost/", "/index.html", "text/html"},
      {"quorva://localhost", "/index.html", "text/html"},
      {"quorva://localhost/index.html?x=1#y", "/index.html", "text/html"},
      {"quorva://localhost/assets/index-CNcSpzTG.css", "/assets/index-CNcSpzTG.css", "text/css"},
      {"quorva://localhost/assets/index-BKYCNynj.js", "/assets/index-BKYCNynj.js",
       "text/javascript"},
      {"quorva://localhost/about", "/about.html", "text/html"},
      {"quorva://localhost/docs", "/docs/index.html", "text/html"},
      {"quorva://localhost/docs/", "/docs/index.html", "text/html"},
      // routes of the front end
      {"quorva://localhost/accounts", "/index.html", "text/html"},
      {"quorva://localhost/accounts/", "/index.html", "text/html"},
      {"quorva://localhost/settings?tab=proxy", "/index.html", "text/html"},
      // a script the table does not hold still falls back
      {"quorva://localhost/assets/index-missing.js", "/index.html", "text/html"},
      // matched case-sensitively, so only the last fallback answers
      {"quorva://localhost/Index.html", "/index.html", "text/html"},
      {"quorva://localhost/ASSETS/index-BKYCNynj.js", "/index.html", "text/html"},
  };
  for (const Case& c : cases) {
    auto served = serve_asset(assets, c.uri, std::nullopt);
    ASSERT_TRUE(served.has_value()) << c.uri << ": " << served.error().message;
    EXPECT_EQ(served->path, c.path) << c.uri;
    EXPECT_EQ(served->content_type, c.type) << c.uri;
    EXPECT_EQ(test::to_string(served->body), test::to_string(*assets.get(c.path))) << c.uri;
    EXPECT_FALSE(served->content_security_policy.has_value()) << c.uri;
  }
}

TEST_F(Serve, HostilePathsOnlyEverFallBack) {
  const shell::Assets assets = table.assets();
  std::string long_path = "quorva://localhost/";
  for (int i = 0; i < 20000; ++i) long_path += "../%2e%2e/";
  const std::string cases[] = {
      "quorva://localhost/../../etc/passwd",
      "quorva://localhost/%2e%2e/%2e%2e/etc/passwd",
      "quorva://localhost/assets/..%2findex.html",
      "quorva://localhost/index.html%00",
      "quorva://localhost/%00",
      "quorva://localhost/%ff%fe",
      "quorva://localhost/\\..\\index.html",
      long_path,
  };
  for (const std::string& uri : cases) {
    auto served = serve_asset(assets, uri, std::nullopt);
    ASSERT_TRUE(served.has_value()) << uri.substr(0, 80);
    EXPECT_EQ(served->path, "/index.html") << uri.substr(0, 80);
  }
}

TEST(ServeWithoutEntryPage, UnknownPathsFailWithTheNormalisedPath) {
  test::Table t;
  t.file("/assets/app.css", "body{}");
  const shell::Assets assets = t.assets();
  struct Case {
    const char* uri;
    const char* error;
  };
  const Case cases[] = {
      {"quorva://localhost/", "asset not found: index.html"},
      {"quorva://localhost/accounts/?x#y", "asset not found: accounts"},
      {"quorva://localhost/%E4%B8%AD%ff", "asset not found: 中\xEF\xBF\xBD"},
      {"quorva://localhost/Assets/app.css", "asset not found: Assets/app.css"},
  };
  for (const Case& c : cases) {
    auto served = serve_asset(assets, c.uri, std::nullopt);
    ASSERT_FALSE(served.has_value()) << c.uri;
    EXPECT_EQ(served.error().message, c.error);
  }
  EXPECT_TRUE(serve_asset(assets, "quorva://localhost/assets/app.css", std::nullopt).has_value());
}

TEST(ServeUndecodable, BrokenEntryIsTreatedAsMissing) {
  test::Table t;
  shell::Bytes broken = test::brotli("<html>entry</html>");
  broken.pop_back();
  t.stored("/index.html", broken).file("/page.html", "<html>page</html>");
  const shell::Assets assets = t.assets();
  auto root = serve_asset(assets, "quorva://localhost/", std::nullopt);
  ASSERT_FALSE(root.has_value());
  EXPECT_EQ(root.error().message, "asset not found: index.html");
  auto page = serve_asset(assets, "quorva://localhost/page", std::nullopt);
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->path, "/page.html");
}

TEST(ServeContentType, FollowsTheAnsweredFilesExtension) {
  test::Table t;
  const std::pair<const char*, const char*> files[] = {
      {"/index.html", "text/html"},
      {"/a.css", "text/css"},
      {"/a.js", "text/javascript"},
      {"/a.mjs", "text/javascript"},
      {"/a.json", "application/json"},
      {"/a.svg", "image/svg+xml"},
      {"/a.png", "image/png"},
      {"/favicon.ico", "image/x-icon"},
      {"/a.woff2", "font/woff2"},
      {"/robots.txt", "text/plain"},
      {"/A.JS", "text/javascript"},
      {"/a.bin", "application/octet-stream"},
      {"/LICENSE", "application/octet-stream"},
      {"/v1.2/notes", "application/octet-stream"},
  };
  for (const auto& [path, type] : files) t.file(path, "x");
  const shell::Assets assets = t.assets();
  for (const auto& [path, type] : files) {
    auto served = serve_asset(assets, std::string("quorva://localhost") + path, std::nullopt);
    ASSERT_TRUE(served.has_value()) << path;
    EXPECT_EQ(served->path, path);
    EXPECT_EQ(served->content_type, type) << path;
  }
}

int drawn_nonces = 0;
std::string counted_nonce() {
  ++drawn_nonces;
  return "n1";
}

TEST_F(Serve, PolicyGainsTheScriptHashesAndNonceOfHtmlAnswers) {
  const shell::Assets assets = table.assets();
  struct Case {
    const char* uri;
    const char* policy;
    const char* expected;
  };
  const Case cases[] = {
      {"quorva://localhost/", "default-src 'self'; script-src 'self'; img-src data:",
       "default-src 'self'; script-src 'self' 'sha256-bundle' 'nonce-n1'; img-src "
       "data:"},
      // a new script-src starts from default-src, which it replaces for scripts
      {"quorva://localhost/", "default-src 'self' ipc:",
       "default-src 'self' ipc:; script-src 'self' ipc: 'sha256-bundle' 'nonce-n1'"},
      {"quorva://localhost/", "img-src *;", "img-src *; script-src 'sha256-bundle' 'nonce-n1'"},
      {"quorva://localhost/", "  Script-Src   'self'  ;style-src 'unsafe-inline' ",
       "Script-Src 'self' 'sha256-bundle' 'nonce-n1'; style-src 'unsafe-inline'"},
      // 'none' cannot stand beside sources; nothing is added twice
      {"quorva://localhost/", "script-src 'none'", "script-src 'sha256-bundle' 'nonce-n1'"},
      {"quorva://localhost/", "script-src 'sha256-bundle'",
       "script-src 'sha256-bundle' 'nonce-n1'"},
      // a page's own inline hashes follow the global ones; fallbacks are HTML too
      {"quorva://localhost/about", "script-src 'self'",
       "script-src 'self' 'sha256-bundle' 'sha256-inline' 'nonce-n1'"},
      {"quorva://localhost/accounts", "script-src 'self'",
       "script-src 'self' 'sha256-bundle' 'nonce-n1'"},
  };
  for (const Case& c : cases) {
    drawn_nonces = 0;
    auto served = serve_asset(assets, c.uri, std::string(c.policy), counted_nonce);
    ASSERT_TRUE(served.has_value()) << c.uri;
    EXPECT_EQ(drawn_nonces, 1) << c.uri;
    ASSERT_TRUE(served->content_security_policy.has_value()) << c.policy;
    EXPECT_EQ(*served->content_security_policy, c.expected) << c.policy;
  }

  // A nonce that could not be drawn adds nothing.
  auto unnonced = serve_asset(assets, "quorva://localhost/", std::string("script-src 'self'"),
                              [] { return std::string(); });
  ASSERT_TRUE(unnonced.has_value());
  EXPECT_EQ(unnonced->content_security_policy, "script-src 'self' 'sha256-bundle'");
}

// A script or style sheet opened as a document, or run as a worker, is held
// to the policy as configured; no nonce is drawn for it.
TEST_F(Serve, EveryAnswerCarriesThePolicyButOnlyPagesGetNonces) {
  const shell::Assets assets = table.assets();
  const std::string policy = "default-src 'self'; script-src 'none'";
  for (const char* uri : {"quorva://localhost/assets/index-BKYCNynj.js",
                          "quorva://localhost/assets/index-CNcSpzTG.css"}) {
    drawn_nonces = 0;
    auto served = serve_asset(assets, uri, policy, counted_nonce);
    ASSERT_TRUE(served.has_value()) << uri;
    EXPECT_EQ(served->content_security_policy, policy) << uri;
    EXPECT_EQ(drawn_nonces, 0) << uri;
    EXPECT_FALSE(serve_asset(assets, uri, std::nullopt).value().content_security_policy) << uri;
  }
  EXPECT_EQ(shell::plain_answer_policy(policy), policy);
  EXPECT_EQ(shell::plain_answer_policy(std::nullopt), std::nullopt);
}

}  // namespace
