#pragma once
// A page outlives its web process: when the process ends unasked (crash, kill,
// out of memory) the page is reloaded, and a page that keeps losing it gets the
// stopped page instead of another reload.
#include <webkit2/webkit2.h>

#include "shell/assets.hpp"

namespace shell::gtk {

// The page the front end ships for a page that was stopped, if the table holds it.
inline constexpr const char* k_stopped_page = "/stopped.html";

void watch_web_process(WebKitWebView* view, const Assets& assets);

// Brings a watched view's page back after its web process ended. Ended before
// its first page committed, the view has nothing to reload and would stay
// blank: then the page it was loading is asked for again.
void reload_page(WebKitWebView* view);

}  // namespace shell::gtk
