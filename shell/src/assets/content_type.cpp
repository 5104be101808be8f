/*
 * Maps a path to a content type by taking the last extension of its file name, lowering it and
 * searching a fixed table. The views returned point at string literals, so they outlive the path
 * passed in.
 */
#include "assets/content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace shell {

std::string_view content_type_for(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // Only the name after the last slash counts, so the dot in "/v1.2/readme" is not taken for an
  // extension.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // "app.min.JS" ends up as "js"; a name ending in a dot gives an empty extension, which matches
  // no entry.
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

}  // namespace shell
