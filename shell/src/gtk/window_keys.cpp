#include "window_keys.hpp"

#include <initializer_list>
#include <iterator>

namespace shell::gtk {
namespace {

gboolean close_cb(GtkAccelGroup*, GObject* window, guint, GdkModifierType, gpointer) {
  gtk_window_close(GTK_WINDOW(window));
  return TRUE;
}

// The steps of a browser's zoom, from a third to three times the page's size.
constexpr double k_zoom_steps[] = {0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0,
                                   1.1,  1.25, 1.5,  1.75, 2.0, 2.5, 3.0};

double next_zoom(double now, int direction) {
  if (direction == 0) return 1.0;
  if (direction > 0) {
    for (const double step : k_zoom_steps)
      if (step > now + 0.001) return step;
    return now;
  }
  for (auto it = std::rbegin(k_zoom_steps); it != std::rend(k_zoom_steps); ++it)
    if (*it < now - 0.001) return *it;
  return now;
}

template <int Direction>
gboolean zoom_cb(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer view) {
  auto* web_view = WEBKIT_WEB_VIEW(view);
  webkit_web_view_set_zoom_level(web_view,
                                 next_zoom(webkit_web_view_get_zoom_level(web_view), Direction));
  return TRUE;
}

}  // namespace

void add_zoom_keys(GtkWindow* window, WebKitWebView* view) {
  struct Key {
    guint key;
    GCallback callback;
  };
  const Key keys[] = {
      {GDK_KEY_plus, G_CALLBACK(zoom_cb<1>)},         {GDK_KEY_equal, G_CALLBACK(zoom_cb<1>)},
      {GDK_KEY_KP_Add, G_CALLBACK(zoom_cb<1>)},       {GDK_KEY_minus, G_CALLBACK(zoom_cb<-1>)},
      {GDK_KEY_KP_Subtract, G_CALLBACK(zoom_cb<-1>)}, {GDK_KEY_0, G_CALLBACK(zoom_cb<0>)},
      {GDK_KEY_KP_0, G_CALLBACK(zoom_cb<0>)},
  };
  GtkAccelGroup* group = gtk_accel_group_new();
  for (const Key& k : keys) {
    // The view lives as long as the window that holds the accelerators.
    gtk_accel_group_connect(group, k.key, GDK_CONTROL_MASK, GtkAccelFlags{},
                            g_cclosure_new(k.callback, view, nullptr));
  }
  gtk_window_add_accel_group(window, group);
  g_object_unref(group);
}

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
