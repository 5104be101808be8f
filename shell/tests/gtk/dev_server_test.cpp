// The development build's front end from a dev server: what it loads and
// trusts, and that other builds do neither. A local HTTP server stands in for
// the dev server.
#include <libsoup/soup.h>

#include "bridge/page_scripts.hpp"
#include "config/dev_server.hpp"
#include "fixture.hpp"
#include "network.hpp"

namespace gtktest {
namespace {

using Json = nlohmann::json;

TEST(DevServerOrigin, OnlyTheDevUrlsSchemeHostAndPortJoinTheAllowList) {
  const std::string dev = shell::dev_server_origin({"http", "localhost", 1420, "/"});
  EXPECT_EQ(dev, "http://localhost:1420");
  struct Case {
    std::string uri;
    bool ok;
  };
  for (const Case& c : {Case{"http://localhost:1420/", true},
                        {"http://localhost:1420/accounts?x=1#top", true},
                        {"quorva://localhost/", true},
                        {"http://localhost:1421/", false},
                        {"http://localhost/", false},
                        {"https://localhost:1420/", false},
                        {"http://user@localhost:1420/", false},
                        {"http://localhost.evil:1420/", false},
                        {"http://localhost:14200/", false},
                        {"http://127.0.0.1:1420/", false},
                        {"", false}}) {
    EXPECT_EQ(shell::is_app_page(c.uri, dev), c.ok) << c.uri;
  }
  // Everywhere else the list is the application's own.
  EXPECT_FALSE(shell::is_app_page("http://localhost:1420/"));
}

void serve_page(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer requests) {
  ++*static_cast<int*>(requests);
  static constexpr std::string_view page =
      "<!doctype html><html><body><script>window.pageRan = true;</script></body></html>";
  soup_server_message_set_status(msg, 200, nullptr);
  soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_STATIC, page.data(), page.size());
}

class DevServerTest : public AppTest {
 protected:
  void SetUp() override {
    server = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server, nullptr, serve_page, &requests, nullptr);
    GError* error = nullptr;
    ASSERT_TRUE(soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error))
        << (error ? error->message : "");
    GSList* uris = soup_server_get_uris(server);
    ASSERT_NE(uris, nullptr);
    port = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  void TearDown() override {
    app.reset();
    if (server) g_object_unref(server);
  }

  // As AppTest::start, with pages from the dev server when `dev` is set.
  void start_with(bool dev) {
    auto ctx = context();
    ctx.config.build.dev_url = shell::Url{"http", "127.0.0.1", port, "/"};
    auto builder = shell::Builder::create();
    ASSERT_TRUE(builder);
    builder->invoke_handler(handler.handler());
    auto built = std::move(*builder).build(std::move(ctx));
    ASSERT_TRUE(built) << built.error().message;
    app.emplace(std::move(*built));
    if (dev) {
      // As a development build sets it up: the dev server is the one host
      // its connections reach.
      state().dev_origin = origin();
      const shell::Url& dev_url = state().context.config.build.dev_url;
      shell::gtk::route_connections(
          webkit_web_context_get_website_data_manager(state().web_context),
          shell::proxy_rule({}, &dev_url));
    }
    state().prepare_page_scripts();
    ASSERT_TRUE(state().start(*app));
    wait_loaded(view());
  }

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }

  SoupServer* server = nullptr;
  std::uint16_t port = 0;
  int requests = 0;
};

TEST_F(DevServerTest, ADevelopmentBuildLoadsTheDevServerTrustsItAndHasTheInspector) {
  start_with(true);
  EXPECT_EQ(std::string(webkit_web_view_get_uri(view())), origin() + "/");
  EXPECT_EQ(run_js(view(), "return window.pageRan === true;"), true);
  EXPECT_EQ(invoke(view(), "'echo', {from: 'dev'}"),
            Json({{"ok", true}, {"value", {{"from", "dev"}}}}));
  EXPECT_TRUE(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view())));
}

TEST_F(DevServerTest, OtherBuildsNeitherLoadNorTrustIt) {
  start_with(false);
  EXPECT_EQ(std::string(webkit_web_view_get_uri(view())), "quorva://localhost/");
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view())));

  // Loaded anyway (the window would refuse to go), it is never even asked:
  // connections go to the proxy that goes nowhere.
  allow_any_navigation(view());
  webkit_web_view_load_uri(view(), (origin() + "/").c_str());
  wait_loaded(view());
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(state().foreign_requests, 0u);
  EXPECT_TRUE(handler.calls->empty());
}

}  // namespace
}  // namespace gtktest
