#include "scheme.hpp"

#include <libsoup/soup.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "assets/content_policy.hpp"
#include "assets/serve.hpp"
#include "bridge/page_scripts.hpp"
#include "gobject.hpp"
#include "shell/bench_mark.hpp"

namespace shell::gtk {
namespace {

struct SchemeSource {
  Assets assets;
  std::optional<std::string> csp;
  std::map<std::string, std::string> headers;
};

GInputStream* stream_of(Buffer body) {
  const std::size_t size = body.size();
  std::uint8_t* data = body.release();
  GBytes* bytes = g_bytes_new_with_free_func(data, size, std::free, data);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  return stream;
}

// The content type goes into the headers too: without it there, page code
// (fetch, XHR) sees no Content-Type at all.
void respond(WebKitURISchemeRequest* request, Buffer body, int status, const char* reason,
             const std::string& content_type, SoupMessageHeaders* headers) {
  const auto length = static_cast<gint64>(body.size());
  GPtr<GInputStream> stream = adopt(stream_of(std::move(body)));
  GPtr<WebKitURISchemeResponse> response =
      adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes them
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& source = *static_cast<const SchemeSource*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  bench_mark("request", uri ? uri : "");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // A fresh nonce for every page: one that could be guessed would be a way in.
  auto served = serve_asset(source.assets, uri ? uri : "", source.csp, make_policy_nonce);
  if (!served) {
    if (auto policy = plain_answer_policy(source.csp)) {
      soup_message_headers_replace(headers, "Content-Security-Policy", policy->c_str());
    }
    const std::string& text = served.error().message;
    respond(request, Buffer(text), 404, "Not Found", "text/plain; charset=utf-8", headers);
    return;
  }
  for (const auto& [name, value] : source.headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  if (served->content_security_policy) {
    soup_message_headers_replace(headers, "Content-Security-Policy",
                                 served->content_security_policy->c_str());
  }
  respond(request, std::move(served->body), 200, "OK", served->content_type, headers);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const Context& app) {
  auto* source = new SchemeSource{app.assets, app.config.security.csp, app.config.security.headers};
  const std::string scheme(k_app_scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, source,
                                         [](gpointer p) { delete static_cast<SchemeSource*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace shell::gtk
