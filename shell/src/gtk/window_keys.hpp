#pragma once
// The keys every GTK application's window answers: Ctrl+Q and Ctrl+W close it.
#include <gtk/gtk.h>

namespace shell::gtk {

// As accelerators of the window, so they act before the focused page sees
// the key, in a text field too, as in any GTK window; and closing goes the
// way of the title bar's close button (a delete event).
void add_window_keys(GtkWindow* window);

}  // namespace shell::gtk
