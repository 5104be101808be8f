// The drop-target check over any list of formats a drag source could offer,
// one a line: text goes to the page only when nothing offered names a file
// or an address, however the list is ordered, repeated or spelled.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz.hpp"
#include "window/drop_targets.hpp"

namespace {

bool text_drop(const std::vector<std::string_view>& targets) {
  return shell::is_text_drop(targets);
}

std::vector<std::string_view> with(std::vector<std::string_view> targets, std::string_view more) {
  targets.push_back(more);
  return targets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> targets;
  while (!rest.empty() && targets.size() < 64) {
    const std::size_t line = rest.find('\n');
    targets.push_back(rest.substr(0, line));
    rest.remove_prefix(line == std::string_view::npos ? rest.size() : line + 1);
  }

  const bool text = text_drop(targets);
  std::vector<std::string_view> reversed(targets.rbegin(), targets.rend());
  fuzz::require(text_drop(reversed) == text, "the order of the formats does not count");
  std::vector<std::string_view> twice = targets;
  twice.insert(twice.end(), targets.begin(), targets.end());
  fuzz::require(text_drop(twice) == text, "a repeated format does not count");
  fuzz::require(text_drop(with(targets, "text/html")) == text, "text/html alone changes nothing");

  for (std::string_view address : {"text/uri-list", "TEXT/URI-LIST", "_NETSCAPE_URL",
                                   "x-special/gnome-copied-files", "application/x-kde4-urilist"}) {
    fuzz::require(!text_drop(with(targets, address)), "a file or an address is never the page's",
                  address);
    fuzz::require(!text_drop(with(with(targets, address), "text/plain")),
                  "not even beside plain text", address);
  }
  if (text) {
    fuzz::require(text_drop(with(targets, "text/plain")), "more plain text keeps a text drop");
    const bool plain = std::ranges::any_of(targets, [](std::string_view t) {
      std::string l(t);
      std::ranges::transform(l, l.begin(), [](unsigned char c) { return std::tolower(c); });
      return t == "UTF8_STRING" || t == "STRING" || t == "TEXT" || t == "COMPOUND_TEXT" ||
             l == "text/plain" || l.starts_with("text/plain;");
    });
    fuzz::require(plain, "a text drop offers plain text");
  }
  return 0;
}
