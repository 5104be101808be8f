// The address rule of open_browser, over any text the page could pass as `url`.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz.hpp"
#include "web_address.hpp"

namespace {

char flip_case(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The code points of well-formed UTF-8 sequences in `s`; bytes of broken
// ones are skipped.
std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80         ? 1
                          : (b >> 5) == 6  ? 2
                          : (b >> 4) == 14 ? 3
                          : (b >> 3) == 30 ? 4
                                           : 0;
    if (n == 0 || i + n > s.size()) {
      ++i;
      continue;
    }
    char32_t cp = n == 1 ? b : b & (0x7f >> n);
    bool ok = true;
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      ok = ok && (c & 0xc0) == 0x80;
      cp = (cp << 6) | (c & 0x3f);
    }
    if (!ok) {
      ++i;
      continue;
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

bool hidden(char32_t cp) {
  return (cp >= 0x80 && cp <= 0x9f) || cp == 0x2028 || cp == 0x2029 || cp == 0x061c ||
         (cp >= 0x200e && cp <= 0x200f) || (cp >= 0x202a && cp <= 0x202e) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const auto verdict = quorva::check_web_address(url);

  if (!verdict) {
    fuzz::require(!verdict.error().message.empty(), "a refusal says why");
    fuzz::require(!fuzz::valid_utf8(url) || fuzz::valid_utf8(verdict.error().message),
                  "the refusal of a UTF-8 address is UTF-8", verdict.error().message);
  } else {
    for (const char c : url) {
      const auto u = static_cast<unsigned char>(c);
      fuzz::require(u >= 0x20 && u != 0x7f, "an accepted address holds no control character", url);
    }
    for (const char32_t cp : code_points(url)) {
      fuzz::require(!hidden(cp), "an accepted address holds no C1 control, separator or bidi mark",
                    url);
    }
    const auto colon = url.find(':');
    fuzz::require(colon != std::string_view::npos, "an accepted address has a scheme", url);
    const std::string scheme = lower(url.substr(0, colon));
    const std::string_view rest = url.substr(colon + 1);
    fuzz::require(scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel",
                  "only web and mail addresses are accepted", url);
    if (scheme == "http" || scheme == "https") {
      fuzz::require(rest.starts_with("//") && rest.size() > 2 && rest[2] != '/',
                    "an accepted web address names a host", url);
    } else {
      fuzz::require(!rest.empty(), "an accepted mail or phone address is not empty", url);
    }
    if (scheme == "mailto") {
      const std::string query = lower(rest.substr(std::min(rest.find('?'), rest.size())));
      for (const char* field : {"?attach=", "&attach=", "?attachment=", "&attachment=",
                                "&amp;attach=", "&amp;attachment=", "?insert=", "&insert="}) {
        fuzz::require(query.find(field) == std::string::npos,
                      "an accepted mail address attaches no file", url);
      }
    }
  }

  // Schemes are case-insensitive, so flipping their case changes nothing.
  std::string flipped(url);
  for (char& c : flipped) {
    if (c == ':') break;
    c = flip_case(c);
  }
  fuzz::require(quorva::check_web_address(flipped).has_value() == verdict.has_value(),
                "the scheme's case does not matter", url);
  // An option-like or padded value is never an absolute address.
  for (const char* prefix : {"-", " ", "\t"}) {
    fuzz::require(!quorva::check_web_address(prefix + std::string(url)),
                  "a leading dash or blank is refused", url);
  }
  return 0;
}
