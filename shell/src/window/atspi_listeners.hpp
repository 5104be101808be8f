#pragma once
// The accessibility registry's event listeners, as WebKit's web process
// matches them: it sends an event only when some listener it knows of asked
// for it or for a wider kind. A sandboxed web process learns the listeners
// once, when it starts, where the D-Bus proxy drops the registry's later
// broadcasts; the host hears them all and tells when the process has to be
// started again to learn them.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// "Object:StateChanged:Focused" as {"Object", "StateChanged", "focused"}:
// at most three parts, the detail in WebKit's dashed lower case.
using AtspiEvent = std::vector<std::string>;
AtspiEvent parse_atspi_event(std::string_view name);

// Whether a process that knows the listeners `known` sends everything a
// listener for `wanted` asks for: one of them is as wide or wider.
bool atspi_events_cover(const std::vector<AtspiEvent>& known, const AtspiEvent& wanted);

// Whether a web process ever sends events of that kind: it sends only Object
// and Document events, so a listener of the window's, the mouse's or the
// keyboard's (a screen reader's mouse review) is served by the host alone.
bool web_process_sends(const AtspiEvent& event);

// What the registry holds now, kept from its answer and its broadcasts.
class AtspiListeners {
 public:
  void add(std::string_view bus_name, std::string_view event);
  // An empty event: every event of that listener (it left the bus).
  void remove(std::string_view bus_name, std::string_view event);
  // What a process that asks the registry now learns.
  std::vector<AtspiEvent> events() const;

 private:
  std::map<std::string, std::vector<AtspiEvent>, std::less<>> by_bus_;
};

// From the first line `xdg-dbus-proxy --version` prints: whether that proxy
// passes the registry's broadcasts to a sandboxed web process with WebKit's own
// rule, which needs 0.1.6 or later (broadcasts without talk permission).
bool dbus_proxy_passes_listener_broadcasts(std::string_view version_line);

}  // namespace shell
