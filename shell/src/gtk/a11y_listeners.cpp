#include "a11y_listeners.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web_process.hpp"
#include "window/atspi_listeners.hpp"

namespace shell::gtk {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char k_registry[] = "org.a11y.atspi.Registry";
constexpr char k_registry_path[] = "/org/a11y/atspi/registry";
// Where WebKit runs it from.
constexpr char k_dbus_proxy[] = "/usr/bin/xdg-dbus-proxy";
// A screen reader registers its events in a burst: one restart for all of it.
constexpr guint k_settle_ms = 200;

struct View {
  WebKitWebView* view = nullptr;
  // What its web process learnt from the registry when it started.
  std::vector<AtspiEvent> known;
  // Started before the registry's first answer reached us: it learnt that.
  bool awaits_answer = false;
  std::optional<Clock::time_point> away_since;
};

enum class Proxy { unknown, asking, deaf, hears };

struct Watch {
  bool started = false;
  GDBusConnection* bus = nullptr;
  bool answered = false;
  AtspiListeners listeners;
  std::vector<std::unique_ptr<View>> views;
  guint settle = 0;
  Proxy proxy = Proxy::unknown;
};

// Lives as long as the process: views come and go, the registry stays.
Watch& watch() {
  static Watch* w = new Watch;
  return *w;
}

// Whether a listener the registry holds is one the view's process cannot serve.
bool misses_a_listener(const View& v) {
  if (v.awaits_answer) return false;
  for (const AtspiEvent& e : watch().listeners.events()) {
    if (web_process_sends(e) && !atspi_events_cover(v.known, e)) return true;
  }
  return false;
}

View* find(WebKitWebView* view) {
  for (const auto& v : watch().views) {
    if (v->view == view) return v.get();
  }
  return nullptr;
}

void restart_deaf_views();

void proxy_answered_cb(GObject* source, GAsyncResult* result, gpointer) {
  gchar* out = nullptr;
  GError* error = nullptr;
  const bool ran =
      g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &out, nullptr, &error);
  g_object_unref(source);
  if (error) g_error_free(error);
  const std::string text = ran && out ? out : "";
  g_free(out);
  const bool hears = dbus_proxy_passes_listener_broadcasts(text.substr(0, text.find('\n')));
  watch().proxy = hears ? Proxy::hears : Proxy::deaf;
  if (!hears) restart_deaf_views();
}

// Asked once, and only when a restart is due: most sessions never need it.
void ask_proxy_version() {
  watch().proxy = Proxy::asking;
  GError* error = nullptr;
  GSubprocess* proxy =
      g_subprocess_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                     G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                       &error, k_dbus_proxy, "--version", nullptr);
  if (!proxy) {
    // No proxy, no sandboxed web process to restart either; nothing is lost.
    g_error_free(error);
    watch().proxy = Proxy::deaf;
    restart_deaf_views();
    return;
  }
  g_subprocess_communicate_utf8_async(proxy, nullptr, nullptr, proxy_answered_cb, nullptr);
}

void restart_deaf_views() {
  Watch& w = watch();
  switch (w.proxy) {
    case Proxy::unknown:
      ask_proxy_version();
      return;
    case Proxy::asking:
    case Proxy::hears:
      return;
    case Proxy::deaf:
      break;
  }
  // Ending one view's process may end another's that shares it; that one is
  // reloaded from its own signal and knows the listeners by the time we get to it.
  std::vector<WebKitWebView*> views;
  for (const auto& v : w.views) views.push_back(v->view);
  for (WebKitWebView* view : views) {
    const View* v = find(view);
    if (!v || !misses_a_listener(*v)) continue;
    std::fprintf(stderr,
                 "[web-view] an assistive technology started listening after the page's web "
                 "process, which cannot hear of it in its sandbox; starting the process again\n");
    webkit_web_view_terminate_web_process(view);
  }
}

gboolean settled_cb(gpointer) {
  watch().settle = 0;
  restart_deaf_views();
  return G_SOURCE_REMOVE;
}

void listeners_changed() {
  Watch& w = watch();
  bool any = false;
  for (const auto& v : w.views) any = any || misses_a_listener(*v);
  if (!any) return;
  if (w.settle) g_source_remove(w.settle);
  w.settle = g_timeout_add(k_settle_ms, settled_cb, nullptr);
}

void registry_signal_cb(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* signal, GVariant* parameters, gpointer) {
  Watch& w = watch();
  // Until the registry's answer, which holds whatever these said.
  if (!w.answered) return;
  const gchar* bus_name = nullptr;
  const gchar* event = nullptr;
  if (g_str_equal(signal, "EventListenerRegistered") &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssas)"))) {
    g_variant_get(parameters, "(&s&s@as)", &bus_name, &event, nullptr);
    w.listeners.add(bus_name, event);
    listeners_changed();
  } else if (g_str_equal(signal, "EventListenerDeregistered") &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) {
    g_variant_get(parameters, "(&s&s)", &bus_name, &event);
    w.listeners.remove(bus_name, event);
  }
}

void registry_answered_cb(GObject* source, GAsyncResult* result, gpointer) {
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  Watch& w = watch();
  // Without an answer the web processes learnt of no listener either; the
  // registry's broadcasts still say who comes.
  if (reply) {
    GVariantIter* iter = nullptr;
    g_variant_get(reply, "(a(ss))", &iter);
    const gchar* bus_name = nullptr;
    const gchar* event = nullptr;
    while (g_variant_iter_loop(iter, "(&s&s)", &bus_name, &event)) {
      w.listeners.add(bus_name, event);
    }
    g_variant_iter_free(iter);
    g_variant_unref(reply);
  }
  w.answered = true;
  // Asked before any web process could ask: what we were told, they were too.
  for (const auto& v : w.views) {
    if (v->awaits_answer) v->known = w.listeners.events();
    v->awaits_answer = false;
  }
}

// A registry that ends takes its listeners along, and one started in its place
// knows none of them: a web process started from now on learns only what the
// new one is told, so remembering the old ones would leave the page silent
// for a screen reader that asks for the same events again.
void registry_vanished_cb(GDBusConnection*, const gchar*, gpointer) {
  watch().listeners = AtspiListeners{};
}

void a11y_bus_connected_cb(GObject*, GAsyncResult* result, gpointer) {
  GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, nullptr);
  if (!bus) return;
  Watch& w = watch();
  w.bus = bus;
  for (const char* signal : {"EventListenerRegistered", "EventListenerDeregistered"}) {
    g_dbus_connection_signal_subscribe(bus, k_registry, k_registry, signal, k_registry_path,
                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, registry_signal_cb,
                                       nullptr, nullptr);
  }
  g_bus_watch_name_on_connection(bus, k_registry, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                 registry_vanished_cb, nullptr, nullptr);
  g_dbus_connection_call(bus, k_registry, k_registry_path, k_registry, "GetRegisteredEvents",
                         nullptr, G_VARIANT_TYPE("(a(ss))"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         registry_answered_cb, nullptr);
}

void connect_a11y_bus(const char* address) {
  g_dbus_connection_new_for_address(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, a11y_bus_connected_cb, nullptr);
}

void a11y_address_cb(GObject* source, GAsyncResult* result, gpointer) {
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (!reply) return;  // no accessibility bus in this session
  const gchar* address = nullptr;
  g_variant_get(reply, "(&s)", &address);
  connect_a11y_bus(address);
  g_variant_unref(reply);
}

// The accessibility bus WebKit hands its web processes: the one its variable
// names, or the session's.
void start_watching() {
  Watch& w = watch();
  w.started = true;
  if (const char* address = std::getenv("WEBKIT_A11Y_BUS_ADDRESS"); address && *address) {
    connect_a11y_bus(address);
    return;
  }
  GApplication* app = g_application_get_default();
  GDBusConnection* session = app ? g_application_get_dbus_connection(app) : nullptr;
  if (!session) return;
  g_dbus_connection_call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                         nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         a11y_address_cb, nullptr);
}

// Whatever ended it, the next process asks the registry afresh.
void terminated_cb(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  View* v = find(view);
  if (!v) return;
  Watch& w = watch();
  v->known = w.listeners.events();
  v->awaits_answer = !w.answered;
  // Ended by us: the crash watch leaves those pages alone, and they do not
  // count towards its loop.
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  v->away_since = Clock::now();
  reload_page(view);
}

void load_changed_cb(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  View* v = find(view);
  if (!v || event != WEBKIT_LOAD_FINISHED || !v->away_since) return;
  const auto away =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *v->away_since);
  v->away_since.reset();
  std::fprintf(stderr, "[web-view] the page is back, %lld ms after its web process was ended\n",
               static_cast<long long>(away.count()));
}

void view_gone_cb(gpointer, GObject* gone) {
  std::erase_if(watch().views,
                [&](const std::unique_ptr<View>& v) { return G_OBJECT(v->view) == gone; });
}

}  // namespace

void restart_for_late_listeners(WebKitWebView* view) {
  if (!webkit_web_context_get_sandbox_enabled(webkit_web_view_get_context(view))) return;
  Watch& w = watch();
  auto v = std::make_unique<View>();
  v->view = view;
  v->known = w.listeners.events();
  v->awaits_answer = !w.answered;
  w.views.push_back(std::move(v));
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(terminated_cb), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed_cb), nullptr);
  g_object_weak_ref(G_OBJECT(view), view_gone_cb, nullptr);
  if (!w.started) start_watching();
}

}  // namespace shell::gtk
