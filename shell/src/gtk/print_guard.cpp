#include "print_guard.hpp"

namespace shell::gtk {
namespace {

constexpr char k_last_gesture[] = "quorva-last-gesture";
// How long after a click or key press a print() still counts as asked for.
constexpr gint64 k_gesture_window_us = G_USEC_PER_SEC;

// Only what a person does counts: a press of a mouse button, or of a key
// that is not a modifier alone (Shift, Control, ... do nothing on their
// own), each delivered by the X server rather than sent by a program.
bool is_activation(const GdkEvent* event) {
  switch (event->type) {
    case GDK_BUTTON_PRESS:
      return !event->button.send_event;
    case GDK_KEY_PRESS:
      return !event->key.send_event && !event->key.is_modifier;
    default:
      return false;
  }
}

gboolean gesture_cb(GtkWidget* view, GdkEvent* event, gpointer) {
  if (!is_activation(event)) return FALSE;
  auto* at = static_cast<gint64*>(g_object_get_data(G_OBJECT(view), k_last_gesture));
  *at = g_get_monotonic_time();
  return FALSE;
}

gboolean print_cb(WebKitWebView* view, WebKitPrintOperation*, gpointer) {
  auto* at = static_cast<gint64*>(g_object_get_data(G_OBJECT(view), k_last_gesture));
  const bool asked = *at != 0 && g_get_monotonic_time() - *at <= k_gesture_window_us;
  if (asked) *at = 0;  // one dialog per activation
  return !asked;       // TRUE: handled, so no dialog
}

}  // namespace

void print_only_on_gesture(WebKitWebView* view) {
  g_object_set_data_full(G_OBJECT(view), k_last_gesture, g_new0(gint64, 1), g_free);
  g_signal_connect(view, "button-press-event", G_CALLBACK(gesture_cb), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(gesture_cb), nullptr);
  g_signal_connect(view, "print", G_CALLBACK(print_cb), nullptr);
}

}  // namespace shell::gtk
