#pragma once
// The keys every GTK application's window answers: Ctrl+Q and Ctrl+W close it;
// and the zoom keys, where the manifest asks for them.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace shell::gtk {

// As accelerators of the window, so they act before the focused page sees
// the key, in a text field too, as in any GTK window; and closing goes the
// way of the title bar's close button (a delete event).
void add_window_keys(GtkWindow* window);

// Ctrl with +, = or the keypad's + zooms the page in a step, with - or the
// keypad's - out a step, with 0 back to its own size; for windows whose
// manifest turns zoomHotkeysEnabled on.
void add_zoom_keys(GtkWindow* window, WebKitWebView* view);

}  // namespace shell::gtk
