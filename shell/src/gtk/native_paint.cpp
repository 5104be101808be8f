#include "native_paint.hpp"

namespace shell::gtk {
namespace {

gboolean flush_cb(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_surface_flush(cairo_get_target(cr));
  return FALSE;
}

}  // namespace

void flush_paints(GtkWidget* view) {
  // After the view's own handler, and any child it draws, has painted.
  g_signal_connect_after(view, "draw", G_CALLBACK(flush_cb), nullptr);
}

}  // namespace shell::gtk
