// Where the web view's connections go: a manifest's proxyUrl is the proxy
// for every one of them. (Without one they go nowhere: DevServerTest and
// the hostile end-to-end table show it.) A local HTTP server stands in for
// the proxy.
#include <libsoup/soup.h>

#include "fixture.hpp"

namespace gtktest {
namespace {

using Json = nlohmann::json;

void answer_as_proxy(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*,
                     gpointer asked) {
  char* uri = g_uri_to_string(soup_server_message_get_uri(msg));
  static_cast<std::vector<std::string>*>(asked)->push_back(uri);
  g_free(uri);
  static constexpr std::string_view page = "<!doctype html><p id=\"via\">through the proxy</p>";
  soup_server_message_set_status(msg, 200, nullptr);
  soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_STATIC, page.data(), page.size());
}

class NetworkTest : public AppTest {
 protected:
  void TearDown() override {
    app.reset();
    if (proxy) g_object_unref(proxy);
  }
  std::vector<std::string> asked;
  SoupServer* proxy = nullptr;
};

TEST_F(NetworkTest, TheManifestsProxyCarriesEveryConnection) {
  proxy = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(proxy, nullptr, answer_as_proxy, &asked, nullptr);
  GError* error = nullptr;
  ASSERT_TRUE(soup_server_listen_local(proxy, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error))
      << (error ? error->message : "");
  GSList* uris = soup_server_get_uris(proxy);
  ASSERT_NE(uris, nullptr);
  const int port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  shell::WindowSpec spec = window_spec();
  spec.proxy_url = "http://127.0.0.1:" + std::to_string(port);
  start(context({spec}));
  wait_loaded(view());
  allow_any_navigation(view());
  webkit_web_view_load_uri(view(), "http://example.invalid/page");
  wait_loaded(view());
  EXPECT_EQ(asked, std::vector<std::string>{"http://example.invalid/page"});
  EXPECT_EQ(run_js(view(), "return document.getElementById('via')?.textContent ?? null;"),
            "through the proxy");
}

}  // namespace
}  // namespace gtktest
