#include "literals.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

namespace quorva::tools {

namespace {

bool is_digits(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, [](unsigned char c) { return std::isdigit(c); });
}

bool is_identifier(std::string_view s) {
  return !s.empty() &&
         std::ranges::all_of(s, [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = s.find(sep, start);
    parts.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

shell::Result<std::uint64_t> numeric(std::string_view part, std::string_view what,
                                     std::string_view text) {
  const std::string where = "invalid version \"" + std::string(text) + "\": ";
  if (!is_digits(part)) return shell::fail(where + std::string(what) + " is not a number");
  if (part.size() > 1 && part[0] == '0') {
    return shell::fail(where + std::string(what) + " has a leading zero");
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc() || end != part.data() + part.size()) {
    return shell::fail(where + std::string(what) + " is out of range");
  }
  return value;
}

}  // namespace

shell::Result<shell::SemVer> parse_semver(std::string_view text) {
  const std::string where = "invalid version \"" + std::string(text) + "\": ";
  std::string_view core = text;
  std::string_view pre, build;
  bool has_pre = false, has_build = false;
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    build = core.substr(plus + 1);
    core = core.substr(0, plus);
    has_build = true;
  }
  if (const auto dash = core.find('-'); dash != std::string_view::npos) {
    pre = core.substr(dash + 1);
    core = core.substr(0, dash);
    has_pre = true;
  }
  const auto parts = split(core, '.');
  if (parts.size() != 3) return shell::fail(where + "expected MAJOR.MINOR.PATCH");

  shell::SemVer v;
  auto major = numeric(parts[0], "major", text);
  if (!major) return std::unexpected(major.error());
  auto minor = numeric(parts[1], "minor", text);
  if (!minor) return std::unexpected(minor.error());
  auto patch = numeric(parts[2], "patch", text);
  if (!patch) return std::unexpected(patch.error());
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;

  if (has_pre) {
    for (std::string_view id : split(pre, '.')) {
      if (!is_identifier(id)) return shell::fail(where + "empty or invalid pre-release identifier");
      if (is_digits(id) && id.size() > 1 && id[0] == '0') {
        return shell::fail(where + "numeric pre-release identifier has a leading zero");
      }
    }
    v.pre = std::string(pre);
  }
  if (has_build) {
    for (std::string_view id : split(build, '.')) {
      if (!is_identifier(id)) return shell::fail(where + "empty or invalid build identifier");
    }
    v.build = std::string(build);
  }
  return v;
}

shell::Result<shell::Url> parse_url(std::string_view text) {
  const std::string where = "invalid URL \"" + std::string(text) + "\": ";
  // GLib would read "localhost:1420" as the scheme "localhost".
  if (text.find("://") == std::string_view::npos) return shell::fail(where + "no scheme");
  GError* error = nullptr;
  GUri* parsed = g_uri_parse(std::string(text).c_str(), G_URI_FLAGS_NONE, &error);
  if (!parsed) {
    std::string reason = error->message;
    g_error_free(error);
    return shell::fail(where + reason);
  }
  const std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
  const bool has_user = g_uri_get_userinfo(parsed) != nullptr;
  const bool has_rest = g_uri_get_query(parsed) || g_uri_get_fragment(parsed);
  shell::Url url;
  url.scheme = g_uri_get_scheme(parsed);  // lower case
  url.path = *g_uri_get_path(parsed) ? g_uri_get_path(parsed) : "/";
  if (g_uri_get_port(parsed) >= 0) url.port = static_cast<std::uint16_t>(g_uri_get_port(parsed));
  g_uri_unref(parsed);

  if (has_rest) return shell::fail(where + "queries and fragments are not supported");
  if (has_user) return shell::fail(where + "user info is not supported");
  if (host.empty()) return shell::fail(where + "no host");
  // GLib takes "host:" for no port at all, and any bytes for a name.
  const std::string_view authority = text.substr(text.find("://") + 3);
  if (!url.port && authority.substr(0, authority.find('/')).ends_with(':')) {
    return shell::fail(where + "invalid port");
  }
  if (host.find(':') != std::string::npos) {
    url.host = "[" + host + "]";
  } else if (std::ranges::all_of(host, [](unsigned char c) {
               return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
             })) {
    url.host = host;
  } else {
    return shell::fail(where + "invalid host");
  }
  return url;
}

}  // namespace quorva::tools
