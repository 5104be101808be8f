/*
 * Builds the scripts injected into pages by filling __QUORVA_...__ placeholders in embedded
 * sources, and decides which addresses count as the app's own. One list of origins, from
 * allowed(), feeds the C++ test, the JS test and the URL patterns, so the three stay in step. Both
 * bridge scripts pass through fill() first for what they share, then get their own values.
 */
#include "page_scripts.hpp"

#include <iterator>

#include "shell/json.hpp"

namespace shell::js {
extern const std::string_view k_bridge;
extern const std::string_view k_bridge_world;
}  // namespace shell::js

namespace shell {
namespace {

// The events between the two halves are this and names beginning with it.
constexpr std::string_view k_hello = "quorva-bridge";

// The search resumes after the inserted text, so a value that contains the placeholder is neither
// expanded again nor able to loop forever.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// JSON text is a valid JS literal, so no value can break out of it.
std::string literal(std::string_view text) {
  // The replace handler turns invalid UTF-8 into U+FFFD, where the default one would throw.
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The views borrow from dev_origin, so the list must not outlive it. An empty dev_origin has to
// stay out: as an origin it would match an empty address and any that begins with a slash.
std::vector<std::string_view> allowed(std::string_view dev_origin) {
  std::vector<std::string_view> origins(std::begin(k_app_origins), std::end(k_app_origins));
  if (!dev_origin.empty()) origins.push_back(dev_origin);
  return origins;
}

// The same rule as is_app_page, as a JS function expression over an href.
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

// The placeholders common to both halves of the bridge; each half then receives the same hello
// name and the same page test.
std::string fill(std::string_view source, std::string_view dev_origin) {
  std::string script(source);
  replace_all(script, "__QUORVA_APP_PAGE__", app_page_test(dev_origin));
  replace_all(script, "__QUORVA_HELLO__", literal(k_hello));
  return script;
}

}  // namespace

bool is_app_page(std::string_view uri, std::string_view dev_origin) {
  for (std::string_view origin : allowed(dev_origin)) {
    if (uri == origin) return true;
    if (uri.size() > origin.size() && uri.starts_with(origin)) {
      const char next = uri[origin.size()];
      if (next == '/' || next == '?' || next == '#') return true;
    }
  }
  return false;
}

std::vector<std::string> app_url_patterns(std::string_view dev_origin) {
  std::vector<std::string> patterns;
  for (std::string_view origin : allowed(dev_origin)) {
    // A pattern names no port: "http://localhost:1420" becomes "http://localhost/*".
    const std::size_t host = origin.find("://");
    // The search starts behind "://", or it would stop at the scheme's own colon and leave just
    // "http". Without a port it finds nothing, and substr keeps the whole origin.
    const std::size_t port = origin.find(':', host == std::string_view::npos ? 0 : host + 3);
    patterns.push_back(std::string(origin.substr(0, port)) + "/*");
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

// The source runs inside a block, so its let, const and class declarations are not visible to
// other scripts. The newline before the closing brace keeps a final // comment from swallowing it.
std::string plugin_page_script(std::string_view source, std::string_view dev_origin) {
  return "if (" + app_page_test(dev_origin) + "(String(location.href))) {\n" + std::string(source) +
         "\n}\n";
}

}  // namespace shell
