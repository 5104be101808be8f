#pragma once
// Keeps the web view's drawing on screen when its GdkWindow is a native X
// window of its own.
//
// An input method may ask for the X window id of the view's GdkWindow (GTK's
// XIM module does, for XCreateIC), and asking makes that GdkWindow native.
// GDK paints a native child window straight onto the window's own cairo-xlib
// surface instead of through a fresh buffer, and never flushes that surface.
// Drawing without compositing, WebKit paints its page as an image; cairo-xlib
// uploads an image through a shared-memory copy that reaches the window only
// when the surface is flushed. So from the first such paint on, nothing the
// view draws shows until a resize gives the window a new surface.
#include <gtk/gtk.h>

namespace shell::gtk {

// Flushes the view's cairo target after every draw, as GDK does itself after
// painting through a buffer. Costs nothing when there is nothing to flush.
void flush_paints(GtkWidget* view);

}  // namespace shell::gtk
