/*
 * Keeps the registry's listeners by bus name and compares events part by part, where an empty or
 * absent part means anything. Names are parsed once on entry, so all comparisons work on the same
 * normalised form. The functions outside the class hold no state; they tell whether a process
 * already covers a new listener, and whether the D-Bus proxy is recent enough.
 */
#include "window/atspi_listeners.hpp"

#include <algorithm>
#include <charconv>

namespace shell {
namespace {

bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}

// Whether `wide`'s parts, up to its first empty one, begin `event`: WebKit's
// own test of whether a listener for `wide` wants `event`.
bool within(const AtspiEvent& event, const AtspiEvent& wide) {
  // {"Object"} covers {"Object", "StateChanged"}, but not the other way round, as the narrower one
  // runs out of parts to match.
  for (std::size_t i = 0; i < wide.size() && !wide[i].empty(); ++i) {
    if (i >= event.size() || event[i] != wide[i]) return false;
  }
  return true;
}

}  // namespace

AtspiEvent parse_atspi_event(std::string_view name) {
  AtspiEvent parts;
  // Stops at two parts, so further colons stay in the detail. An empty name gives one empty part,
  // which matches every event.
  while (parts.size() < 2) {
    const auto colon = name.find(':');
    if (colon == std::string_view::npos) break;
    parts.emplace_back(name.substr(0, colon));
    name.remove_prefix(colon + 1);
  }
  parts.emplace_back(name);
  if (parts.size() == 3) {
    std::string detail;
    // Only the detail is rewritten: "MultiSelectable" becomes "multi-selectable", while the first
    // two parts keep their case.
    for (char c : parts[2]) {
      if (is_upper(c)) {
        if (!detail.empty()) detail += '-';
        detail += static_cast<char>(c - 'A' + 'a');
      } else {
        detail += c;
      }
    }
    parts[2] = std::move(detail);
  }
  return parts;
}

bool atspi_events_cover(const std::vector<AtspiEvent>& known, const AtspiEvent& wanted) {
  return std::any_of(known.begin(), known.end(),
                     [&](const AtspiEvent& k) { return within(wanted, k); });
}

// An empty kind stands for every event, Object ones included. The event needs at least one part,
// which parse_atspi_event provides.
bool web_process_sends(const AtspiEvent& event) {
  const std::string& kind = event.front();
  return kind.empty() || kind == "Object" || kind == "Document";
}

void AtspiListeners::add(std::string_view bus_name, std::string_view event) {
  auto it = by_bus_.find(bus_name);
  if (it == by_bus_.end())
    it = by_bus_.emplace(std::string(bus_name), std::vector<AtspiEvent>{}).first;
  it->second.push_back(parse_atspi_event(event));
}

void AtspiListeners::remove(std::string_view bus_name, std::string_view event) {
  const auto it = by_bus_.find(bus_name);
  if (it == by_bus_.end()) return;
  // Rather too much than too little: an event forgotten here costs at most
  // one restart more, one kept wrongly a page that stays silent.
  const AtspiEvent gone = parse_atspi_event(event);
  // Matches in both directions: removing "Object:StateChanged" drops "Object:StateChanged:Focused"
  // and also a plain "Object".
  std::erase_if(it->second, [&](const AtspiEvent& e) {
    return event.empty() || within(e, gone) || within(gone, e);
  });
  if (it->second.empty()) by_bus_.erase(it);
}

// Duplicates stay in, since two listeners may ask for the same event.
std::vector<AtspiEvent> AtspiListeners::events() const {
  std::vector<AtspiEvent> all;
  for (const auto& [bus, events] : by_bus_) all.insert(all.end(), events.begin(), events.end());
  return all;
}

bool dbus_proxy_passes_listener_broadcasts(std::string_view version_line) {
  constexpr std::string_view k_name = "xdg-dbus-proxy ";
  if (!version_line.starts_with(k_name)) return false;
  version_line.remove_prefix(k_name.size());
  int parts[3] = {0, 0, 0};
  const char* at = version_line.data();
  const char* end = at + version_line.size();
  // Three numbers joined by dots are required; whatever follows the third is ignored.
  for (int i = 0; i < 3; ++i) {
    const auto [next, ec] = std::from_chars(at, end, parts[i]);
    if (ec != std::errc{}) return false;
    at = next;
    if (i < 2) {
      if (at == end || *at != '.') return false;
      ++at;
    }
  }
  const int wanted[3] = {0, 1, 6};
  // Compared number by number, so 0.1.5 fails while 0.1.6 and 0.2.0 pass.
  return !std::lexicographical_compare(parts, parts + 3, wanted, wanted + 3);
}

}  // namespace shell
