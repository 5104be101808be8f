// The rule for "the application's own page" (is_app_page, written_origin),
// over any address a document could have: whatever follows the origin is
// the app's page, and nothing but the origin itself decides it.
#include <glib.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/page_scripts.hpp"
#include "fuzz.hpp"

namespace {

constexpr std::string_view k_dev_origin = "http://localhost:1420";

// GLib's own reading of an address the rule admits: the same scheme, host
// and port, and no user. Relaxed and still encoded, so that it reads as
// much as it can; an address it cannot read at all is not compared.
void agrees_with_glib(std::string_view uri, std::string_view origin) {
  const std::string text(uri);
  GUri* parsed = g_uri_parse(text.c_str(),
                             GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr);
  if (!parsed) return;
  const bool dev = origin == k_dev_origin;
  const char* host = g_uri_get_host(parsed);
  fuzz::require(g_strcmp0(g_uri_get_scheme(parsed), dev ? "http" : "quorva") == 0,
                "GLib reads the same scheme", uri);
  fuzz::require(g_strcmp0(host, "localhost") == 0, "GLib reads the same host", uri);
  fuzz::require(g_uri_get_userinfo(parsed) == nullptr, "GLib reads no user", uri);
  fuzz::require(g_uri_get_port(parsed) == (dev ? 1420 : -1), "GLib reads the same port", uri);
  g_uri_unref(parsed);
}

void check(std::string_view uri, std::string_view dev_origin) {
  const auto origin = shell::written_origin(uri);
  if (origin) {
    fuzz::require(uri.starts_with(*origin), "the written origin starts the address", uri);
    const std::size_t scheme_end = origin->find("://");
    fuzz::require(scheme_end != std::string_view::npos, "the written origin has its ://", uri);
    fuzz::require(origin->find_first_of("/?#", scheme_end + 3) == std::string_view::npos,
                  "the written origin holds no path, query or fragment", uri);
    fuzz::require(origin->size() == uri.size() ||
                      std::string_view("/?#").find(uri[origin->size()]) != std::string_view::npos,
                  "the written origin ends at the end, a /, ? or #", uri);
  } else {
    fuzz::require(uri.find("://") == std::string_view::npos, "only an address without :// has none",
                  uri);
  }

  const bool app = shell::is_app_page(uri, dev_origin);
  const bool own = origin && *origin == shell::k_app_origin;
  const bool dev = origin && !dev_origin.empty() && *origin == dev_origin;
  fuzz::require(app == (own || dev), "a page of the app's is one of its origin", uri);
  if (app) agrees_with_glib(uri, *origin);
  if (dev_origin.empty()) {
    fuzz::require(!shell::is_app_page(std::string(k_dev_origin) + "/"), "no dev server outside it");
  }

  // Whatever follows an allowed origin and a separator is the app's page:
  // bare "%", "%FF", "%00", spaces, another "://".
  for (std::string_view allowed : {shell::k_app_origin, dev_origin}) {
    if (allowed.empty()) continue;
    for (const char separator : {'/', '?', '#'}) {
      const std::string page = std::string(allowed) + separator + std::string(uri);
      fuzz::require(shell::is_app_page(page, dev_origin), "any path, query or fragment", page);
    }
    // And nothing else that begins with it: another port, user or host.
    const std::string longer = std::string(allowed) + std::string(uri);
    const bool continues = uri.empty() || std::string_view("/?#").find(uri[0]) != std::string::npos;
    fuzz::require(shell::is_app_page(longer, dev_origin) == continues,
                  "an origin followed by anything but a separator is another", longer);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks a build with or without the dev server.
  const std::string_view uri(reinterpret_cast<const char*>(data + 1), size - 1);
  check(uri, (data[0] & 1) ? k_dev_origin : std::string_view());
  return 0;
}
