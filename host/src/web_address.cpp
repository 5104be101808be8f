#include "web_address.hpp"

#include <algorithm>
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

std::string unit_name(unsigned c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", c);
  return buf;
}

// A character no address needs that can make the address read as another:
// the C1 controls (U+0085 ends a line, U+009B opens a terminal sequence), the
// line and paragraph separators, and the bidirectional formatting characters
// (Unicode's Bidi_Control, the Arabic letter mark among them), which reorder
// what the user is shown. UTF-8 never holds one of these byte
// sequences inside another character, so they are matched as bytes; the
// result is the character's reason, or empty.
std::string hidden_character(std::string_view url, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return at + i < url.size() ? static_cast<unsigned char>(url[at + i]) : 0u;
  };
  if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) {
    return "a control character (" + unit_name(byte(1)) + ")";
  }
  if (byte(0) == 0xD8 && byte(1) == 0x9C)
    return "a bidirectional formatting character (" + unit_name(0x061C) + ")";
  // U+2000 to U+207F: E2, then 80 or 81, then a continuation byte.
  if (byte(0) != 0xE2 || byte(1) < 0x80 || byte(1) > 0x81 || byte(2) < 0x80 || byte(2) > 0xBF)
    return {};
  const unsigned unit = 0x2000 + ((byte(1) & 0x3Fu) << 6) + (byte(2) & 0x3Fu);
  if (unit == 0x2028 || unit == 0x2029)
    return "a line or paragraph separator (" + unit_name(unit) + ")";
  if ((unit >= 0x200E && unit <= 0x200F) || (unit >= 0x202A && unit <= 0x202E) ||
      (unit >= 0x2066 && unit <= 0x2069)) {
    return "a bidirectional formatting character (" + unit_name(unit) + ")";
  }
  return {};
}

// One %XX of a header field's name, as a mail client decodes it.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decoded_lower(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out += lower(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out += lower(text[i]);
    }
  }
  return out;
}

// Several mail clients attach the file a mailto address's attach= or
// attachment= names to the new message, and Claws Mail reads the one insert=
// names into its body: a page could send the user's files.
// Fields are split at "?" as well as "&", as some clients read them, and a
// name's leading "amp;" is dropped: Evolution skips it after an "&", so that
// an address pasted from HTML ("&amp;attach=") still names its field.
std::string file_field(std::string_view mailto) {
  const std::size_t query = mailto.find('?');
  if (query == std::string_view::npos) return {};
  std::string_view fields = mailto.substr(query + 1);
  while (!fields.empty()) {
    const std::size_t end = std::min(fields.find_first_of("&?"), fields.size());
    const std::string_view field = fields.substr(0, end);
    std::string name = decoded_lower(field.substr(0, field.find('=')));
    if (name.starts_with("amp;")) name.erase(0, 4);
    if (name == "attach" || name == "attachment" || name == "insert") return name;
    fields.remove_prefix(std::min(end + 1, fields.size()));
  }
  return {};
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
  for (std::size_t at = 0; at < url.size(); ++at) {
    if (const std::string why = hidden_character(url, at); !why.empty()) {
      return shell::fail("refused an address with " + why);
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
    if (equals_lower(scheme, "mailto")) {
      if (const std::string field = file_field(parts.rest); !field.empty()) {
        const char* what = field == "insert" ? "insert" : "attach";
        return shell::fail("refused a mailto address that names a file to " + std::string(what) +
                           " (" + field + "=)");
      }
    }
    return {};
  }
  return shell::fail("refused an address with the scheme \"" + std::string(scheme) +
                     "\": " + std::string(k_only));
}

std::string opener_address(std::string_view url) {
  std::string out(url);
  const std::size_t scheme = split_address(url).scheme.size();
  std::transform(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(scheme), out.begin(),
                 lower);
  return out;
}

}  // namespace quorva
