#include "web_address.hpp"

#include <cstdio>
#include <string>

namespace quorva {
namespace {

constexpr std::string_view k_only = "only http, https, mailto and tel addresses are opened";

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_lower(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != lower_word[i]) return false;
  }
  return true;
}

std::string unit_name(unsigned char c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", c);
  return buf;
}

}  // namespace

AddressParts split_address(std::string_view url) {
  AddressParts parts;
  // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) then ":".
  if (url.empty() || !is_alpha(url[0])) return parts;
  std::size_t colon = 1;
  while (colon < url.size() && url[colon] != ':') {
    const char c = url[colon];
    if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return parts;
    ++colon;
  }
  if (colon == url.size()) return parts;
  parts.scheme = url.substr(0, colon);
  parts.rest = url.substr(colon + 1);
  if (!parts.rest.starts_with("//")) return parts;
  // The authority ends where a browser ends it, at a backslash too.
  std::string_view authority = parts.rest.substr(2, parts.rest.find_first_of("/?#\\", 2) - 2);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  parts.host = authority.starts_with('[') ? authority.substr(0, authority.find(']') + 1)
                                          : authority.substr(0, authority.find(':'));
  return parts;
}

shell::Result<> check_web_address(std::string_view url) {
  // First, and in the opener's own words: such a value cannot reach a process.
  if (url.find('\0') != std::string_view::npos)
    return shell::fail("nul byte found in provided data");
  for (const char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      return shell::fail("refused an address with a control character (" + unit_name(u) + ")");
    }
  }
  const AddressParts parts = split_address(url);
  const std::string_view scheme = parts.scheme;
  if (scheme.empty()) {
    return shell::fail(
        "refused a relative address: only absolute http, https, mailto and tel "
        "addresses are opened");
  }
  if (equals_lower(scheme, "http") || equals_lower(scheme, "https")) {
    if (parts.host.empty()) {
      return shell::fail("refused an " + std::string(scheme) + " address without a host");
    }
    return {};
  }
  if (equals_lower(scheme, "mailto") || equals_lower(scheme, "tel")) {
    if (parts.rest.empty())
      return shell::fail("refused an empty " + std::string(scheme) + " address");
    return {};
  }
  return shell::fail("refused an address with the scheme \"" + std::string(scheme) +
                     "\": " + std::string(k_only));
}

}  // namespace quorva
