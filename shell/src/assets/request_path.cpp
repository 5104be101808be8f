#include "assets/request_path.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>

namespace shell {
namespace {

// The path of an absolute address, still percent-encoded. Relaxed, so that
// GLib keeps a malformed escape or a backslash as it was written; a bare
// path (no scheme) is taken as it is. Relaxed GLib also reads the address as
// WebKit's own parser has already written it: dot segments resolved, tabs
// and line breaks dropped, spaces at the ends trimmed.
std::string encoded_path(std::string_view uri) {
  const std::string text(uri);
  GUri* parsed = g_uri_parse(text.c_str(),
                             GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr);
  if (!parsed) {
    // An authority GLib cannot read ("[::1", a port "99x"): the path is
    // still what follows it, so that the error text names a path.
    const std::size_t authority = text.find("://");
    if (authority == std::string::npos) return text;
    const std::size_t slash = text.find('/', authority + 3);
    return slash == std::string::npos ? std::string() : text.substr(slash);
  }
  std::string path = g_uri_get_path(parsed);
  g_uri_unref(parsed);
  return path;
}

// GLib's unescaping refuses a whole text for one malformed escape; here a
// malformed one stays as it was written, so its "%" is escaped first.
std::string percent_decode(std::string_view in) {
  std::string escaped;
  escaped.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    escaped.push_back(in[i]);
    if (in[i] == '%' &&
        !(i + 2 < in.size() && g_ascii_isxdigit(in[i + 1]) && g_ascii_isxdigit(in[i + 2]))) {
      escaped += "25";
    }
  }
  GBytes* bytes = g_uri_unescape_bytes(escaped.c_str(), -1, nullptr, nullptr);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string out(data ? data : "", size);
  g_bytes_unref(bytes);
  return out;
}

// How many bytes one U+FFFD stands for at an invalid spot: the longest start
// of a sequence that could still have become well-formed (Unicode's maximal
// subpart), else one. GLib calls a cut-short sequence partial without
// checking its second byte, which only these four leads restrict.
std::size_t maximal_subpart(const char* p, std::size_t left) {
  const auto second_fits = [&] {
    const auto lead = static_cast<unsigned char>(p[0]);
    const auto second = static_cast<unsigned char>(p[1]);
    if (lead == 0xE0) return second >= 0xA0;  // overlong
    if (lead == 0xED) return second <= 0x9F;  // a surrogate
    if (lead == 0xF0) return second >= 0x90;  // overlong
    if (lead == 0xF4) return second <= 0x8F;  // past U+10FFFF
    return true;
  };
  for (std::size_t n = std::min<std::size_t>(left, 3); n > 1; --n) {
    if (g_utf8_get_char_validated(p, static_cast<gssize>(n)) == static_cast<gunichar>(-2) &&
        second_fits()) {
      return n;
    }
  }
  return 1;
}

// Invalid sequences become U+FFFD, one for each maximal subpart, as lossy
// UTF-8 decoders do. A NUL byte is U+0000, which GLib's check refuses.
std::string utf8_lossy(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  while (!in.empty()) {
    const char* end = nullptr;
    if (g_utf8_validate_len(in.data(), in.size(), &end)) {
      out.append(in);
      break;
    }
    const std::size_t valid = static_cast<std::size_t>(end - in.data());
    out.append(in.substr(0, valid));
    in.remove_prefix(valid);
    if (in.front() == '\0') {
      out.push_back('\0');
      in.remove_prefix(1);
      continue;
    }
    out += "\xEF\xBF\xBD";
    in.remove_prefix(maximal_subpart(in.data(), in.size()));
  }
  return out;
}

}  // namespace

std::string normalise_request_path(std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  std::string path = encoded_path(uri);
  if (path.ends_with('/')) path.pop_back();
  std::string decoded = utf8_lossy(percent_decode(path));
  if (decoded.starts_with('/')) decoded.erase(0, 1);
  if (decoded.empty()) decoded = "index.html";
  return decoded;
}

}  // namespace shell
