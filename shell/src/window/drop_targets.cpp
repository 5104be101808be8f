#include "window/drop_targets.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace shell {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The X11 text atoms, and text/plain with or without a charset.
bool is_plain_text(std::string_view target) {
  static constexpr std::array<std::string_view, 4> k_atoms{"UTF8_STRING", "STRING", "TEXT",
                                                           "COMPOUND_TEXT"};
  if (std::ranges::find(k_atoms, target) != k_atoms.end()) return true;
  const std::string t = lower(target);
  return t == "text/plain" || t.starts_with("text/plain;");
}

// text/uri-list, _NETSCAPE_URL, text/x-moz-url, the file managers' copied
// files (x-special/gnome-copied-files, application/x-kde4-urilist) and the like.
bool names_a_file_or_address(std::string_view target) {
  const std::string t = lower(target);
  return t.find("uri") != std::string::npos || t.find("url") != std::string::npos ||
         t.starts_with("x-special/") || t.find("file") != std::string::npos;
}

}  // namespace

bool is_text_drop(std::span<const std::string_view> targets) {
  return std::ranges::any_of(targets, is_plain_text) &&
         std::ranges::none_of(targets, names_a_file_or_address);
}

}  // namespace shell
