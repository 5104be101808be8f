#include "literals.hpp"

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
  const auto colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0) return shell::fail(where + "no scheme");
  const std::string_view scheme = text.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0])) ||
      !std::ranges::all_of(scheme, [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
      })) {
    return shell::fail(where + "invalid scheme");
  }
  std::string_view rest = text.substr(colon + 3);
  if (rest.find_first_of("?#") != std::string_view::npos) {
    return shell::fail(where + "queries and fragments are not supported");
  }
  const auto slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? "/" : rest.substr(slash);
  if (authority.find('@') != std::string_view::npos) {
    return shell::fail(where + "user info is not supported");
  }

  std::string_view host = authority;
  std::string_view port_text;
  bool has_port = false;
  if (!authority.empty() && authority[0] == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return shell::fail(where + "unterminated IPv6 address");
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return shell::fail(where + "junk after IPv6 address");
      port_text = after.substr(1);
      has_port = true;
    }
    const std::string_view inner = host.substr(1, host.size() - 2);
    if (inner.empty() || !std::ranges::all_of(inner, [](unsigned char c) {
          return std::isxdigit(c) || c == ':' || c == '.';
        })) {
      return shell::fail(where + "invalid IPv6 address");
    }
  } else if (const auto c = authority.rfind(':'); c != std::string_view::npos) {
    host = authority.substr(0, c);
    port_text = authority.substr(c + 1);
    has_port = true;
  }
  if (host.empty()) return shell::fail(where + "no host");
  if (host[0] != '[' && !std::ranges::all_of(host, [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
      })) {
    return shell::fail(where + "invalid host");
  }

  shell::Url url;
  url.scheme = std::string(scheme);
  std::ranges::transform(url.scheme, url.scheme.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  url.host = std::string(host);
  if (has_port) {
    unsigned value = 0;
    const auto [end, ec] =
        std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
    if (port_text.empty() || !is_digits(port_text) || ec != std::errc() ||
        end != port_text.data() + port_text.size() || value > 65535) {
      return shell::fail(where + "invalid port");
    }
    url.port = static_cast<std::uint16_t>(value);
  }
  url.path = std::string(path);
  return url;
}

}  // namespace quorva::tools
