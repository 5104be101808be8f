#include "page_life.hpp"

#include <memory>

namespace shell::gtk {
namespace {

constexpr char k_page_life[] = "quorva-page-life";

using Life = std::shared_ptr<std::atomic<bool>>;

Life* life_of(WebKitWebView* view) {
  return static_cast<Life*>(g_object_get_data(G_OBJECT(view), k_page_life));
}

void next_page(WebKitWebView* view) {
  Life* life = life_of(view);
  (*life)->store(false, std::memory_order_release);
  *life = std::make_shared<std::atomic<bool>>(true);
}

// Started drops what the page asked before it began to leave; committed
// drops what it asked while it left (its pagehide and unload handlers run
// after the load has started).
void load_changed_cb(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_COMMITTED) next_page(view);
}

void terminated_cb(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  next_page(view);
}

// A closed window's page is gone too: what it asked and still waits must not
// run while the app exits.
void destroy_cb(GtkWidget* view, gpointer) {
  if (Life* life = life_of(WEBKIT_WEB_VIEW(view))) (*life)->store(false, std::memory_order_release);
}

}  // namespace

void track_page_life(WebKitWebView* view) {
  g_object_set_data_full(G_OBJECT(view), k_page_life,
                         new Life(std::make_shared<std::atomic<bool>>(true)),
                         [](gpointer p) { delete static_cast<Life*>(p); });
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed_cb), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(terminated_cb), nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(destroy_cb), nullptr);
}

PageLife current_page_life(WebKitWebView* view) {
  Life* life = life_of(view);
  return life ? *life : nullptr;
}

}  // namespace shell::gtk
