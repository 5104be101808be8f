#pragma once
// Which page a web view shows, as a flag that requests carry: a new load of
// the main frame, or the end of its web process, clears the flag of the page
// before it.
#include <webkit2/webkit2.h>

#include "shell/command.hpp"

namespace shell::gtk {

void track_page_life(WebKitWebView* view);

// The flag of the page shown now (never null once tracked).
PageLife current_page_life(WebKitWebView* view);

}  // namespace shell::gtk
