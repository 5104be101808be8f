#include "gtk_window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "a11y_listeners.hpp"
#include "bench_watch.hpp"
#include "bridge/page_scripts.hpp"
#include "context_menu.hpp"
#include "frame_extents.hpp"
#include "gobject.hpp"
#include "native_paint.hpp"
#include "navigation.hpp"
#include "page_life.hpp"
#include "print_guard.hpp"
#include "scheme.hpp"
#include "shell/bench_mark.hpp"
#include "web_process.hpp"
#include "web_settings.hpp"
#include "window_icon.hpp"
#include "window_keys.hpp"

namespace shell::gtk {
namespace {

int logical(double value) {
  return static_cast<int>(std::lround(value));
}

// GTK asks the window manager to drop only the close function (when the
// window is not deletable), in its own realize handler; this runs after it
// and asks for the whole set. Listed as those offered, not as GDK_FUNC_ALL
// less those taken away, the form more window managers read. Not every one
// reads the functions at all: openbox keeps its buttons whatever is asked.
struct Functions {
  bool resizable, maximizable, minimizable, closable;
};

void set_functions_cb(GtkWidget* window, gpointer data) {
  const auto* f = static_cast<const Functions*>(data);
  int on = GDK_FUNC_MOVE;
  if (f->resizable) on |= GDK_FUNC_RESIZE;
  if (f->maximizable) on |= GDK_FUNC_MAXIMIZE;
  if (f->minimizable) on |= GDK_FUNC_MINIMIZE;
  if (f->closable) on |= GDK_FUNC_CLOSE;
  gdk_window_set_functions(gtk_widget_get_window(window), static_cast<GdkWMFunction>(on));
}

void free_functions(gpointer data, GClosure*) {
  delete static_cast<Functions*>(data);
}

// App pages come from the application scheme, or from the dev server when
// there is one.
std::string page_address(const WebviewUrl& url, const std::string& dev_origin) {
  if (url.kind == WebviewUrl::Kind::external) return url.value;
  std::string_view path = url.value;
  while (path.starts_with('/')) path.remove_prefix(1);
  const std::string base = (dev_origin.empty() ? std::string(k_app_origin) : dev_origin) + "/";
  // The entry page is the root, so the page's router starts at "/".
  if (path.empty() || path == "index.html") return base;
  return base + std::string(path);
}

}  // namespace

WebViewWindow::WebViewWindow(App::State& state, std::string label)
    : state_(&state), label_(std::move(label)) {}

WebViewWindow::~WebViewWindow() {
  if (content_) {
    if (message_handler_) g_signal_handler_disconnect(content_, message_handler_);
    g_object_unref(content_);
  }
  if (window_) {
    if (destroy_handler_) g_signal_handler_disconnect(window_, destroy_handler_);
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
    g_object_unref(window_);
  }
}

Result<std::shared_ptr<WebViewWindow>> WebViewWindow::create(App::State& state,
                                                             const WindowSpec& spec) {
  std::shared_ptr<WebViewWindow> window(new WebViewWindow(state, spec.label));
  if (auto built = window->build(spec); !built) {
    window->state_ = nullptr;  // never registered, so nothing to tell
    window->close();
    return std::unexpected(built.error());
  }
  return window;
}

Result<> WebViewWindow::build(const WindowSpec& spec) {
  auto parent = find_parent(spec);
  if (!parent) return std::unexpected(parent.error());
  auto icon = icon_pixbuf(state_->context.default_window_icon);
  if (!icon) return std::unexpected(icon.error());
  GPtr<GdkPixbuf> pixbuf = adopt(*icon);
  if (auto bridge = create_content(); !bridge) return bridge;
  create_view(spec);
  guard_view(spec);
  load_page(spec);
  create_window(spec);
  declare_size_limits(spec);
  set_behaviour(spec);
  set_look(spec);
  set_initial_state(spec, *parent);
  set_icons(GTK_WINDOW(window_), pixbuf.get(), state_->context.window_icon_sizes);
  embed_view();
  connect_signals();
  present(spec);
  return {};
}

Result<GtkWindow*> WebViewWindow::find_parent(const WindowSpec& spec) const {
  if (!spec.parent) return nullptr;
  auto found = state_->find(*spec.parent);
  if (!found || !found->gtk_window()) {
    return fail("the parent window " + *spec.parent + " of window " + label_ + " does not exist");
  }
  return found->gtk_window();
}

void WebViewWindow::create_view(const WindowSpec& spec) {
  GPtr<WebKitSettings> settings = web_settings(spec, *state_);
#ifdef QUORVA_AUTOMATION
  const gboolean automation = TRUE;
#else
  const gboolean automation = FALSE;
#endif
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", state_->web_context,
                                       "user-content-manager", content_, "settings", settings.get(),
                                       "is-ephemeral", static_cast<gboolean>(spec.incognito),
                                       "is-controlled-by-automation", automation, nullptr));
  watch_web_process(view_, state_->context.assets);
  track_page_life(view_);
  restart_for_late_listeners(view_);
  bench_watch_view(view_, settings.get());
  flush_paints(GTK_WIDGET(view_));
  if (spec.background_color) {
    const Color& c = *spec.background_color;
    const GdkRGBA rgba{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
    webkit_web_view_set_background_color(view_, &rgba);
  }
}

void WebViewWindow::create_window(const WindowSpec& spec) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref(window_);  // ours, so the pointer stays valid until we let go
  GtkWindow* win = GTK_WINDOW(window_);
  gtk_window_set_title(win, spec.title.c_str());
  if (spec.closable) add_window_keys(win);
  gtk_window_set_default_size(win, std::max(logical(spec.width), 1),
                              std::max(logical(spec.height), 1));
}

void WebViewWindow::declare_size_limits(const WindowSpec& spec) {
  if (spec.min_width || spec.min_height) {
    declared_min_ = HintSize{std::max(logical(spec.min_width.value_or(0)), 0),
                             std::max(logical(spec.min_height.value_or(0)), 0)};
  }
  if (spec.max_width || spec.max_height) {
    declared_max_ =
        HintSize{spec.max_width ? std::max(logical(*spec.max_width), 1) : k_unbounded_side,
                 spec.max_height ? std::max(logical(*spec.max_height), 1) : k_unbounded_side};
  }
  apply_hints();
}

// What the window manager is asked to let the user do with the window, and where it goes.
void WebViewWindow::set_behaviour(const WindowSpec& spec) {
  GtkWindow* win = GTK_WINDOW(window_);
  gtk_window_set_resizable(win, spec.resizable);
  gtk_window_set_decorated(win, spec.decorations);
  gtk_window_set_deletable(win, spec.closable);
  gtk_window_set_position(win, spec.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_gravity(win, GDK_GRAVITY_NORTH_WEST);
  if (spec.x && spec.y) gtk_window_move(win, logical(*spec.x), logical(*spec.y));
  gtk_window_set_keep_above(win, spec.always_on_top);
  gtk_window_set_keep_below(win, spec.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(win, spec.skip_taskbar);
  gtk_window_set_accept_focus(win, spec.focusable);
  gtk_window_set_focus_on_map(win, spec.focus);
  takes_focus_ = spec.focus && spec.focusable;
  if (!spec.maximizable || !spec.minimizable) {
    g_signal_connect_data(
        window_, "realize", G_CALLBACK(set_functions_cb),
        new Functions{spec.resizable, spec.maximizable, spec.minimizable, spec.closable},
        free_functions, G_CONNECT_AFTER);
  }
  if (spec.zoom_hotkeys_enabled) add_zoom_keys(win, view_);
}

// How the window looks: see-through, and light or dark.
void WebViewWindow::set_look(const WindowSpec& spec) {
  if (spec.transparent) {
    // Needs a visual with alpha, chosen before the window is realized. A
    // screen without one keeps the window opaque, with one line saying so.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_))) {
      gtk_widget_set_visual(window_, rgba);
      gtk_widget_set_app_paintable(window_, TRUE);
      if (!spec.background_color) {
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view_, &clear);
      }
    } else {
      std::fprintf(stderr, "[window] %s: the screen has no visual with alpha; it stays opaque\n",
                   label_.c_str());
    }
  }
  // GTK 3 has one such preference for the whole application, and WebKit
  // answers the page's prefers-color-scheme from it.
  if (spec.theme) {
    g_object_set(gtk_widget_get_settings(window_), "gtk-application-prefer-dark-theme",
                 static_cast<gboolean>(*spec.theme == Theme::dark), nullptr);
  }
}

void WebViewWindow::set_initial_state(const WindowSpec& spec, GtkWindow* parent) {
  GtkWindow* win = GTK_WINDOW(window_);
  if (spec.visible_on_all_workspaces) gtk_window_stick(win);
  if (spec.maximized) gtk_window_maximize(win);
  if (spec.fullscreen) gtk_window_fullscreen(win);
  if (parent) gtk_window_set_transient_for(win, parent);
}

// Before the first load: what the page may not do holds from its first request.
void WebViewWindow::guard_view(const WindowSpec& spec) {
  keep_on_app_pages(view_, state_->dev_origin);
  // Without the shell's handling, what is dropped goes to WebKit: the page's
  // own drop handlers get files and addresses, and the navigation policy
  // still keeps the window on the app's pages.
  if (!spec.drag_drop_enabled) {
    g_signal_handlers_disconnect_matched(
        view_, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
        g_signal_lookup("drag-drop", GTK_TYPE_WIDGET), 0, nullptr, nullptr,
        const_cast<char*>(k_navigation_handlers));
  }
  trim_context_menu(view_, state_->dev_origin.empty() ? Inspector::hidden : Inspector::offered);
  print_only_on_gesture(view_);
}

// Asked for before the window is built and shown: the web process takes far
// longer to start than the window, and starts at the first load.
void WebViewWindow::load_page(const WindowSpec& spec) {
  bench_mark("load-asked");
  webkit_web_view_load_uri(view_, page_address(spec.url, state_->dev_origin).c_str());
}

void WebViewWindow::embed_view() {
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // The page is the whole window, so keyboard focus belongs to it.
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void WebViewWindow::connect_signals() {
  destroy_handler_ = g_signal_connect(window_, "destroy", G_CALLBACK(destroy_cb), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(configure_cb), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(scale_cb), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(delete_cb), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(focus_cb), this);
#ifdef QUORVA_AUTOMATION
  // The driver closes its session through the page; without this its quit fails.
  g_signal_connect(view_, "close", G_CALLBACK(view_close_cb), this);
#endif
}

void WebViewWindow::present(const WindowSpec& spec) {
  gtk_widget_show(GTK_WIDGET(view_));
  if (spec.visible) {
    gtk_widget_show(window_);
    if (takes_focus_) gtk_window_present(GTK_WINDOW(window_));
  } else {
    // Realized but not mapped: monitors and sizes can be read before anyone sees it.
    gtk_widget_realize(window_);
    request_frame_extents(gtk_widget_get_window(window_));
  }
}

void WebViewWindow::close() {
  if (window_) gtk_widget_destroy(window_);
}

Result<> WebViewWindow::require_open() const {
  if (!window_) return fail("window " + label_ + " is closed");
  return {};
}

Result<GdkWindow*> WebViewWindow::gdk_window() const {
  if (auto open = require_open(); !open) return std::unexpected(open.error());
  GdkWindow* gw = gtk_widget_get_window(window_);
  if (!gw) return fail("window " + label_ + " has no native window");
  return gw;
}

Result<> WebViewWindow::show() {
  if (auto open = require_open(); !open) return open;
  gtk_widget_show_all(window_);
  // Asked for after the map, so it works without a window manager too.
  if (takes_focus_) gtk_window_present(GTK_WINDOW(window_));
  return {};
}

Result<> WebViewWindow::on_window_event(WindowEventHandler handler) {
  if (auto open = require_open(); !open) return open;
  if (!handler) return fail("window " + label_ + ": an empty event handler");
  handlers_.push_back(std::move(handler));
  return {};
}

void WebViewWindow::emit(const WindowEvent& event) {
  // A handler may subscribe another or close the window; both stay safe.
  auto keep = shared_from_this();
  const std::vector<WindowEventHandler> handlers = handlers_;
  for (const auto& handler : handlers) handler(event);
}

void WebViewWindow::on_configure() {
  apply_hints();  // the window may be on another monitor now
  if (auto position = outer_position(); position && position != last_position_) {
    last_position_ = *position;
    emit(WindowEvent{WindowEventKind::moved, *position, {}, 1.0});
  }
  if (!window_) return;
  if (auto size = inner_size(); size && size != last_size_) {
    last_size_ = *size;
    emit(WindowEvent{WindowEventKind::resized, {}, *size, 1.0});
  }
}

void WebViewWindow::on_destroyed() {
  auto keep = shared_from_this();
  if (content_) {
    g_signal_handler_disconnect(content_, message_handler_);
    message_handler_ = 0;
    g_object_unref(content_);
    content_ = nullptr;
  }
  GtkWidget* widget = window_;
  window_ = nullptr;
  view_ = nullptr;
  App::State* state = state_;
  state_ = nullptr;
  if (state) state->window_closed(*this);
  g_object_unref(widget);
}

gboolean WebViewWindow::configure_cb(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WebViewWindow*>(self)->on_configure();
  return FALSE;
}

void WebViewWindow::scale_cb(GObject*, GParamSpec*, gpointer self) {
  auto* window = static_cast<WebViewWindow*>(self);
  if (!window->window_) return;
  window->apply_hints();
  window->emit(WindowEvent{
      WindowEventKind::scale_factor_changed, {}, {}, static_cast<double>(window->scale())});
}

void WebViewWindow::destroy_cb(GtkWidget*, gpointer self) {
  static_cast<WebViewWindow*>(self)->on_destroyed();
}

gboolean WebViewWindow::delete_cb(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WebViewWindow*>(self)->emit(
      WindowEvent{WindowEventKind::close_requested, {}, {}, 1.0});
  return FALSE;
}

gboolean WebViewWindow::focus_cb(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WebViewWindow*>(self)->emit(WindowEvent{WindowEventKind::focused, {}, {}, 1.0});
  return FALSE;
}

#ifdef QUORVA_AUTOMATION
void WebViewWindow::view_close_cb(WebKitWebView*, gpointer self) {
  static_cast<WebViewWindow*>(self)->close();
}
#endif

}  // namespace shell::gtk
