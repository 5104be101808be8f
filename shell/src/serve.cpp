#include "serve.hpp"

#include "content_policy.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace shell {

namespace {

// The request's path: everything after "scheme://authority", or after
// "scheme:" when there is no authority. A bare path is taken as it is.
std::string_view uri_path(std::string_view uri) {
  std::size_t i = 0;
  if (!uri.empty() && std::isalpha(static_cast<unsigned char>(uri[0]))) {
    i = 1;
    while (i < uri.size() && (std::isalnum(static_cast<unsigned char>(uri[i])) || uri[i] == '+' ||
                              uri[i] == '-' || uri[i] == '.')) {
      ++i;
    }
    if (i == uri.size() || uri[i] != ':') return uri;
  } else {
    return uri;
  }
  std::string_view rest = uri.substr(i + 1);
  if (!rest.starts_with("//")) return rest;
  rest.remove_prefix(2);
  const std::size_t slash = rest.find('/');
  return slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Malformed escapes stay as they were written.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size()) {
      const int hi = hex_value(in[i + 1]);
      const int lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

// Invalid sequences become U+FFFD, one for each maximal subpart of an
// ill-formed sequence, as lossy UTF-8 decoders do.
std::string utf8_lossy(std::string_view in) {
  static constexpr std::string_view k_replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<unsigned char>(in[i]);
    if (lead < 0x80) {
      out.push_back(in[i++]);
      continue;
    }
    std::size_t length = 0;
    unsigned char second_lo = 0x80, second_hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) second_lo = 0xA0;  // overlong
      if (lead == 0xED) second_hi = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) second_lo = 0x90;  // overlong
      if (lead == 0xF4) second_hi = 0x8F;  // above U+10FFFF
    }
    if (length == 0) {
      out += k_replacement;
      ++i;
      continue;
    }
    std::size_t valid = 1;
    while (valid < length && i + valid < in.size()) {
      const auto c = static_cast<unsigned char>(in[i + valid]);
      const unsigned char lo = valid == 1 ? second_lo : 0x80;
      const unsigned char hi = valid == 1 ? second_hi : 0xBF;
      if (c < lo || c > hi) break;
      ++valid;
    }
    if (valid == length) {
      out.append(in.substr(i, length));
    } else {
      out += k_replacement;
    }
    i += valid;
  }
  return out;
}

std::string_view content_type_for(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  std::ranges::transform(ext, ext.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  struct Type {
    std::string_view ext, type;
  };
  static constexpr std::array<Type, 18> k_types{{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"css", "text/css"},
      // A module script is refused unless its type is JavaScript.
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"txt", "text/plain"},
      {"wasm", "application/wasm"},
  }};
  for (const Type& t : k_types) {
    if (t.ext == ext) return t.type;
  }
  return "application/octet-stream";
}

}  // namespace

std::string normalise_request_path(std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  std::string_view path = uri_path(uri);
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = utf8_lossy(percent_decode(path));
  if (decoded.starts_with('/')) decoded.erase(0, 1);
  if (decoded.empty()) decoded = "index.html";
  return decoded;
}

Result<ServedAsset> serve_asset(const Assets& assets, std::string_view uri,
                                const std::optional<std::string>& csp,
                                std::span<const std::string> script_nonces) {
  const std::string path = normalise_request_path(uri);
  const std::array<std::string, 4> candidates{path, path + ".html", path + "/index.html",
                                              "index.html"};
  for (const std::string& candidate : candidates) {
    std::string key = candidate.starts_with('/') ? candidate : "/" + candidate;
    std::optional<Buffer> body = assets.get(key);
    if (!body) continue;

    ServedAsset served;
    served.content_type = content_type_for(key);
    served.body = std::move(*body);
    if (csp && served.content_type == "text/html") {
      std::vector<std::string> sources;
      for (std::string_view hash : assets.script_hashes(key)) sources.emplace_back(hash);
      for (const std::string& nonce : script_nonces) sources.push_back("'nonce-" + nonce + "'");
      served.content_security_policy = add_script_sources(*csp, sources);
    }
    served.path = std::move(key);
    return served;
  }
  return fail("asset not found: " + path);
}

}  // namespace shell
