#include "bridge/page_scripts.hpp"

#include <optional>
#include <vector>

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
  std::vector<std::string_view> origins{k_app_origin};
  if (!dev_origin.empty()) origins.push_back(dev_origin);
  return origins;
}

std::string fill(std::string_view source, std::string_view dev_origin) {
  std::string script(source);
  replace_all(script, "__QUORVA_APP_PAGE__", app_page_test(dev_origin));
  replace_all(script, "__QUORVA_HELLO__", literal(k_hello));
  return script;
}

}  // namespace

// Read as text, not parsed: a strict parser refuses addresses the browser
// writes (a bare "%" in a fragment), and the page's half has no parser of
// ours. An authority ends at the first "/", "?" or "#", so the text before it
// is all that decides the origin.
std::optional<std::string_view> written_origin(std::string_view uri) {
  const std::size_t scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  return uri.substr(0, uri.find_first_of("/?#", scheme_end + 3));
}

bool is_app_page(std::string_view uri, std::string_view dev_origin) {
  const std::optional<std::string_view> origin = written_origin(uri);
  if (!origin) return false;
  for (std::string_view allowed_origin : allowed(dev_origin)) {
    if (*origin == allowed_origin) return true;
  }
  return false;
}

// written_origin and is_app_page above, step for step. The characters it
// looks for are ASCII, so UTF-16 units and bytes of UTF-8 find the same
// places. It runs at document start, before any page code could replace a
// built-in it calls.
std::string app_page_test(std::string_view dev_origin) {
  Json origins = Json::array();
  for (std::string_view origin : allowed(dev_origin)) origins.push_back(std::string(origin));
  return "(function (href) {"
         " const origins = " +
         origins.dump() +
         ";"
         " const schemeEnd = href.indexOf('://');"
         " if (schemeEnd < 0) return false;"
         " let end = href.length;"
         " for (let i = schemeEnd + 3; i < href.length; ++i) {"
         "  const c = href.charAt(i);"
         "  if (c === '/' || c === '?' || c === '#') { end = i; break; }"
         " }"
         " return origins.indexOf(href.slice(0, end)) >= 0;"
         "})";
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
  return "if (" + app_page_test(dev_origin) +
         "(String(location.href)) && document.contentType === 'text/html') {\n" +
         std::string(source) + "\n}\n";
}

}  // namespace shell
