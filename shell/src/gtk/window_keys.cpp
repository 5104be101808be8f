#include "window_keys.hpp"

#include <initializer_list>

namespace shell::gtk {
namespace {

gboolean close_cb(GtkAccelGroup*, GObject* window, guint, GdkModifierType, gpointer) {
  gtk_window_close(GTK_WINDOW(window));
  return TRUE;
}

}  // namespace

void add_window_keys(GtkWindow* window) {
  GtkAccelGroup* keys = gtk_accel_group_new();
  for (const guint key : {GDK_KEY_q, GDK_KEY_w}) {
    gtk_accel_group_connect(keys, key, GDK_CONTROL_MASK, GtkAccelFlags{},
                            g_cclosure_new(G_CALLBACK(close_cb), nullptr, nullptr));
  }
  gtk_window_add_accel_group(window, keys);
  g_object_unref(keys);  // the window holds it
}

}  // namespace shell::gtk
