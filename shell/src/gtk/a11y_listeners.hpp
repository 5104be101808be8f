#pragma once
// A screen reader that starts after the page's web process. A sandboxed web
// process learns which assistive technologies listen only when it starts:
// the D-Bus proxy in front of it (xdg-dbus-proxy before 0.1.6) drops the
// registry's broadcast of each new listener, so it would go on sending the
// page's events to nobody. The host is not sandboxed and hears the registry;
// when a listener comes that the view's web process does not know of, it ends
// that process and reloads the page, and the new process asks the registry.
#include <webkit2/webkit2.h>

namespace shell::gtk {

// Nothing for a view whose web processes run outside the sandbox, where they
// hear the registry themselves.
void restart_for_late_listeners(WebKitWebView* view);

}  // namespace shell::gtk
