#include "bridge/page_scripts.hpp"

#include <glib.h>

#include <iterator>
#include <memory>
#include <optional>

#include "shell/json.hpp"

namespace shell::js {
extern const std::string_view k_bridge;
extern const std::string_view k_bridge_world;
}  // namespace shell::js

namespace shell {
namespace {

// The events between the two halves are this and names beginning with it.
constexpr std::string_view k_hello = "quorva-bridge";

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// JSON text is a valid JS literal, so no value can break out of it.
std::string literal(std::string_view text) {
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<std::string_view> allowed(std::string_view dev_origin) {
  std::vector<std::string_view> origins(std::begin(k_app_origins), std::end(k_app_origins));
  if (!dev_origin.empty()) origins.push_back(dev_origin);
  return origins;
}

// The same rule as is_app_page, as a JS function expression over an href
// (location.href, which the browser writes as GLib does).
std::string app_page_test(std::string_view dev_origin) {
  Json origins = Json::array();
  for (std::string_view origin : allowed(dev_origin)) origins.push_back(std::string(origin));
  return "(function (href) {"
         " const origins = " +
         origins.dump() +
         ";"
         " for (let i = 0; i < origins.length; ++i) {"
         "  const o = origins[i];"
         "  if (href === o) return true;"
         "  if (href.length > o.length && href.startsWith(o) &&"
         "      '/?#'.indexOf(href.charAt(o.length)) >= 0) return true;"
         " }"
         " return false;"
         "})";
}

using UriPtr = std::unique_ptr<GUri, decltype(&g_uri_unref)>;

UriPtr parse_uri(std::string_view text) {
  return UriPtr(g_uri_parse(std::string(text).c_str(), G_URI_FLAGS_NONE, nullptr), g_uri_unref);
}

// A host as an address writes it: an IPv6 address in brackets.
std::string written_host(const char* host) {
  const std::string h(host);
  return h.find(':') == std::string::npos ? h : "[" + h + "]";
}

// The origin of `uri` exactly as it is written there ("quorva://localhost"
// of "quorva://localhost/accounts?x"), or nothing when GLib finds no host or
// the text spells it another way than GLib writes it: an upper-case scheme,
// an empty port.
std::optional<std::string> written_origin(std::string_view uri) {
  const UriPtr parsed = parse_uri(uri);
  if (!parsed || !g_uri_get_host(parsed.get())) return std::nullopt;
  gchar* joined =
      g_uri_join(G_URI_FLAGS_NONE, g_uri_get_scheme(parsed.get()), g_uri_get_userinfo(parsed.get()),
                 g_uri_get_host(parsed.get()), g_uri_get_port(parsed.get()), "", nullptr, nullptr);
  std::string origin(joined);
  g_free(joined);
  if (!uri.starts_with(origin)) return std::nullopt;
  if (uri.size() > origin.size() &&
      std::string_view("/?#").find(uri[origin.size()]) == std::string_view::npos) {
    return std::nullopt;
  }
  return origin;
}

std::string fill(std::string_view source, std::string_view dev_origin) {
  std::string script(source);
  replace_all(script, "__QUORVA_APP_PAGE__", app_page_test(dev_origin));
  replace_all(script, "__QUORVA_HELLO__", literal(k_hello));
  return script;
}

}  // namespace

bool is_app_page(std::string_view uri, std::string_view dev_origin) {
  const std::optional<std::string> origin = written_origin(uri);
  if (!origin) return false;
  for (std::string_view allowed_origin : allowed(dev_origin)) {
    if (*origin == allowed_origin) return true;
  }
  return false;
}

std::vector<std::string> app_url_patterns(std::string_view dev_origin) {
  std::vector<std::string> patterns;
  for (std::string_view origin : allowed(dev_origin)) {
    // A pattern names no port: "http://localhost:1420" becomes "http://localhost/*".
    const UriPtr parsed = parse_uri(origin);
    if (!parsed || !g_uri_get_host(parsed.get())) continue;
    patterns.push_back(std::string(g_uri_get_scheme(parsed.get())) + "://" +
                       written_host(g_uri_get_host(parsed.get())) + "/*");
  }
  return patterns;
}

std::string bridge_world_script(std::string_view invoke_key, std::string_view dev_origin) {
  std::string script = fill(js::k_bridge_world, dev_origin);
  replace_all(script, "__QUORVA_HANDLER__", k_message_handler);
  replace_all(script, "__QUORVA_MESSAGE_LIMIT__", std::to_string(k_message_limit));
  // Last, so that nothing filled in later could be taken from the key.
  replace_all(script, "__QUORVA_INVOKE_KEY__", literal(invoke_key));
  return script;
}

std::string bridge_page_script(const SecurityConfig& security, std::string_view dev_origin) {
  std::string script = fill(js::k_bridge, dev_origin);
  replace_all(script, "__QUORVA_PATTERN__", literal(security.pattern));
  replace_all(script, "__QUORVA_FREEZE_PROTOTYPE__", security.freeze_prototype ? "true" : "false");
  return script;
}

std::string plugin_page_script(std::string_view source, std::string_view dev_origin) {
  return "if (" + app_page_test(dev_origin) + "(String(location.href))) {\n" + std::string(source) +
         "\n}\n";
}

}  // namespace shell
