#pragma once
// print() opens a modal dialog that stops the page, its calls to the host
// included. Only a person asks to print: a dialog opens only just after a
// click or a key press in the window, never for a page's or a frame's timer.
#include <webkit2/webkit2.h>

namespace shell::gtk {

void print_only_on_gesture(WebKitWebView* view);

}  // namespace shell::gtk
