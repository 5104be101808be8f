#pragma once
// print() opens a modal dialog that stops the page, its calls to the host
// included. Only a person asks to print: a dialog opens only within a second
// of a real activation in the view (a mouse button, or a key that is not a
// modifier alone), and one activation opens at most one dialog, whatever a
// page's timer calls meanwhile. WebKitGTK's print signal names neither the
// frame that called nor whether a gesture was under way, so this is the
// host's own count.
#include <webkit2/webkit2.h>

namespace shell::gtk {

void print_only_on_gesture(WebKitWebView* view);

}  // namespace shell::gtk
