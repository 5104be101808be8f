#include "web_process.hpp"

#include <cstdio>
#include <string>

#include "bridge/page_scripts.hpp"
#include "scheme.hpp"
#include "window/crash_loop.hpp"

namespace shell::gtk {
namespace {

struct Watch {
  CrashLoopGuard guard;
  bool has_stopped_page = false;
};

// The page a view shows or was asked to load, kept on the view: a load that
// fails with its process takes the view's own URI along.
constexpr char k_page_uri[] = "quorva-page-uri";

void page_uri_cb(WebKitWebView* view, GParamSpec*, gpointer) {
  const gchar* uri = webkit_web_view_get_uri(view);
  if (uri && *uri) g_object_set_data_full(G_OBJECT(view), k_page_uri, g_strdup(uri), g_free);
}

const char* why(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed or was killed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "ran out of memory";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "was ended by the application";
  }
  return "ended";
}

void terminated_cb(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  // Only we end it on purpose: to close the page, or to start it again for a
  // screen reader (a11y_listeners.cpp), which reloads the page itself.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* watch = static_cast<Watch*>(data);
  switch (watch->guard.on_end(CrashLoopGuard::Clock::now())) {
    case CrashLoopGuard::Action::reload:
      std::fprintf(stderr, "[web-view] the page's web process %s; reloading the page\n",
                   why(reason));
      reload_page(view);
      return;
    case CrashLoopGuard::Action::stop: {
      std::fprintf(stderr,
                   "[web-view] the page's web process %s, %d times within a minute; "
                   "the page is stopped and will not be reloaded\n",
                   why(reason), CrashLoopGuard::k_ends);
      const std::string stopped = std::string(k_app_origin) + k_stopped_page;
      webkit_web_view_load_uri(view, watch->has_stopped_page ? stopped.c_str() : "about:blank");
      return;
    }
    case CrashLoopGuard::Action::nothing:
      std::fprintf(stderr, "[web-view] the stopped page's web process %s\n", why(reason));
      return;
  }
}

}  // namespace

void reload_page(WebKitWebView* view) {
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view);
  const auto* uri = static_cast<const gchar*>(g_object_get_data(G_OBJECT(view), k_page_uri));
  if (!webkit_back_forward_list_get_current_item(history) && uri) {
    webkit_web_view_load_uri(view, uri);
  } else {
    webkit_web_view_reload(view);
  }
}

void watch_web_process(WebKitWebView* view, const Assets& assets) {
  g_signal_connect(view, "notify::uri", G_CALLBACK(page_uri_cb), nullptr);
  auto* watch = new Watch;
  for (const auto& [path, data] : assets.list()) {
    if (path == k_stopped_page) watch->has_stopped_page = true;
  }
  g_signal_connect_data(
      view, "web-process-terminated", G_CALLBACK(terminated_cb), watch,
      [](gpointer data, GClosure*) { delete static_cast<Watch*>(data); }, GConnectFlags{});
}

}  // namespace shell::gtk
