#include "gtk_window.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_marks.hpp"
#include "bridge.hpp"
#include "client_decorations.hpp"
#include "context_menu.hpp"
#include "frame_extents.hpp"
#include "gobject.hpp"
#include "native_paint.hpp"
#include "navigation.hpp"
#include "page_life.hpp"
#include "page_scripts.hpp"
#include "print_guard.hpp"
#include "scheme.hpp"
#include "shell/bench_mark.hpp"
#include "web_process.hpp"
#include "window_icon.hpp"
#include "window_keys.hpp"

namespace shell::gtk {
namespace {

// X11 cannot describe a larger window; it stands in for "no maximum".
constexpr int k_unbounded = 32767;

int logical(double value) {
  return static_cast<int>(std::lround(value));
}

// Physical to logical for sizes: never 0, never more than asked.
int logical_size(std::uint32_t physical, int scale) {
  return static_cast<int>(
      std::clamp<std::uint32_t>(physical / static_cast<std::uint32_t>(scale), 1,
                                k_unbounded / static_cast<std::uint32_t>(scale)));
}

// The largest window of any use, in logical pixels: as large as all monitors
// together, or 8192 px a side where that is more (a window may outgrow a small
// screen). GDK ends the process for one wider or taller than X can describe
// (32767 px), and a web view near that needs gigabytes to draw and more than
// a GL framebuffer holds.
std::pair<int, int> largest_size(GdkDisplay* display, int scale) {
  constexpr int k_any_screen = 8192;
  GdkRectangle all{0, 0, 0, 0};
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle one;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &one);
    if (i == 0) {
      all = one;
    } else {
      gdk_rectangle_union(&all, &one, &all);
    }
  }
  const auto side = [&](int monitors) {
    return std::min(std::max(monitors, k_any_screen / scale), k_unbounded / scale);
  };
  return {side(all.width), side(all.height)};
}

// Floor, so negative coordinates round the same way as positive ones.
int logical_coordinate(std::int32_t physical, int scale) {
  return static_cast<int>(std::floor(static_cast<double>(physical) / scale));
}

std::uint32_t physical_size(int logical, int scale) {
  return static_cast<std::uint32_t>(std::max(logical, 0)) * static_cast<std::uint32_t>(scale);
}

Monitor to_monitor(GdkMonitor* monitor) {
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  const int scale = std::max(gdk_monitor_get_scale_factor(monitor), 1);
  const char* model = gdk_monitor_get_model(monitor);
  Monitor out;
  out.name = model ? model : "";
  out.work_position = {area.x * scale, area.y * scale};
  out.work_size = {physical_size(area.width, scale), physical_size(area.height, scale)};
  out.scale_factor = scale;
  return out;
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

GPtr<WebKitSettings> web_settings(const WindowSpec& spec, const App::State& state) {
  GPtr<WebKitSettings> settings = adopt(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), !spec.javascript_disabled);
  if (spec.user_agent) webkit_settings_set_user_agent(settings.get(), spec.user_agent->c_str());
  if (spec.devtools) webkit_settings_set_enable_developer_extras(settings.get(), *spec.devtools);
  apply_rendering(state.rendering, settings.get());
  // The page inspector (right click, Inspect Element) while developing.
  if (!state.dev_origin.empty()) webkit_settings_set_enable_developer_extras(settings.get(), TRUE);
  return settings;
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
  guard_view();
  load_page(spec);
  create_window(spec);
  declare_size_limits(spec);
  set_behaviour(spec);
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

Result<> WebViewWindow::create_content() {
  content_ = webkit_user_content_manager_new();
  add_page_scripts(content_, *state_);
  const std::string signal =
      std::string("script-message-with-reply-received::") + std::string(k_message_handler);
  message_handler_ = g_signal_connect(content_, signal.c_str(), G_CALLBACK(message_cb), this);
  // In the bridge's own world only: page code cannot even see the handler.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          content_, std::string(k_message_handler).c_str(), std::string(k_bridge_world).c_str())) {
    return fail("window " + label_ + ": the command bridge could not be registered");
  }
  return {};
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
    hints_.min_width = std::max(logical(spec.min_width.value_or(0)), 0);
    hints_.min_height = std::max(logical(spec.min_height.value_or(0)), 0);
    hint_mask_ |= GDK_HINT_MIN_SIZE;
  }
  if (spec.max_width || spec.max_height) {
    hints_.max_width = spec.max_width ? std::max(logical(*spec.max_width), 1) : k_unbounded;
    hints_.max_height = spec.max_height ? std::max(logical(*spec.max_height), 1) : k_unbounded;
    hint_mask_ |= GDK_HINT_MAX_SIZE;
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
}

void WebViewWindow::set_initial_state(const WindowSpec& spec, GtkWindow* parent) {
  GtkWindow* win = GTK_WINDOW(window_);
  if (spec.visible_on_all_workspaces) gtk_window_stick(win);
  if (spec.maximized) gtk_window_maximize(win);
  if (spec.fullscreen) gtk_window_fullscreen(win);
  if (parent) gtk_window_set_transient_for(win, parent);
}

// Before the first load: what the page may not do holds from its first request.
void WebViewWindow::guard_view() {
  keep_on_app_pages(view_, state_->dev_origin);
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

int WebViewWindow::scale() const {
  return std::max(gtk_widget_get_scale_factor(window_), 1);
}

void WebViewWindow::apply_hints() {
  GdkGeometry hints = hints_;
  if (hint_mask_ & GDK_HINT_MIN_SIZE) {
    const int s = scale();
    // Asked for in physical pixels, so it is kept in them when the scale changes.
    if (min_size_) {
      hints.min_width = logical_size(min_size_->width, s);
      hints.min_height = logical_size(min_size_->height, s);
    }
    // Never more than the monitor's work area: a scale change or a smaller
    // monitor must not push the window, maximized or not, past the screen.
    if (GdkWindow* gw = gtk_widget_get_window(window_)) {
      if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gw), gw)) {
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        hints.min_width = std::min(hints.min_width, std::max(area.width, 1));
        hints.min_height = std::min(hints.min_height, std::max(area.height, 1));
      }
    }
  }
  // No size, minimum or maximum goes past the largest window of any use,
  // whoever asks (automation too).
  const auto [most_width, most_height] = largest_size(gtk_widget_get_display(window_), scale());
  if (!(hint_mask_ & GDK_HINT_MAX_SIZE)) {
    hints.max_width = most_width;
    hints.max_height = most_height;
  }
  hints.max_width = std::min(hints.max_width, most_width);
  hints.max_height = std::min(hints.max_height, most_height);
  hints.min_width = std::min(hints.min_width, most_width);
  hints.min_height = std::min(hints.min_height, most_height);
  const int mask = hint_mask_ | GDK_HINT_MAX_SIZE;
  const auto same = [](const GdkGeometry& a, const GdkGeometry& b) {
    return a.min_width == b.min_width && a.min_height == b.min_height &&
           a.max_width == b.max_width && a.max_height == b.max_height;
  };
  if (applied_mask_ == mask && same(applied_hints_, hints)) return;
  applied_hints_ = hints;
  applied_mask_ = mask;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints,
                                static_cast<GdkWindowHints>(mask));
}

Result<bool> WebViewWindow::is_maximized() const {
  auto gw = gdk_window();
  if (!gw) return std::unexpected(gw.error());
  return (gdk_window_get_state(*gw) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}

Result<bool> WebViewWindow::is_fullscreen() const {
  auto gw = gdk_window();
  if (!gw) return std::unexpected(gw.error());
  return (gdk_window_get_state(*gw) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

Result<std::optional<Monitor>> WebViewWindow::current_monitor() const {
  auto gw = gdk_window();
  if (!gw) return std::unexpected(gw.error());
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(*gw), *gw);
  if (!monitor) return std::optional<Monitor>();
  return std::optional<Monitor>(to_monitor(monitor));
}

Result<std::optional<Monitor>> WebViewWindow::primary_monitor() const {
  if (auto open = require_open(); !open) return std::unexpected(open.error());
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // X servers without a primary output (Xvfb among them) still have a first one.
  if (!monitor && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::optional<Monitor>();
  return std::optional<Monitor>(to_monitor(monitor));
}

Result<PhysicalSize> WebViewWindow::inner_size() const {
  if (auto open = require_open(); !open) return std::unexpected(open.error());
  int width = 0, height = 0;
  // Before mapping this is the size GTK will ask for, pending resizes included.
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  const int s = scale();
  return PhysicalSize{physical_size(width, s), physical_size(height, s)};
}

Result<PhysicalSize> WebViewWindow::outer_size() const {
  auto inner = inner_size();
  if (!inner) return inner;
  auto frame = window_manager_frame();
  if (!frame) return std::unexpected(frame.error());
  // A title bar GTK draws itself comes on top of whatever the window manager adds.
  const std::uint32_t title_bar =
      physical_size(client_title_bar_height(GTK_WINDOW(window_)), scale());
  return PhysicalSize{inner->width + frame->width, inner->height + frame->height + title_bar};
}

Result<PhysicalSize> WebViewWindow::window_manager_frame() const {
  auto gw = gdk_window();
  if (!gw) return std::unexpected(gw.error());
  if (!gtk_widget_get_mapped(window_)) {
    // Without a window manager that offers an estimate there is no frame yet.
    return estimated_frame(*gw);
  }
  // Frame and client geometry both come from the X server at this moment, so
  // their difference is the decoration alone even while a resize is in flight.
  GdkRectangle frame;
  gdk_window_get_frame_extents(*gw, &frame);
  int x = 0, y = 0, width = 0, height = 0;
  gdk_window_get_geometry(*gw, &x, &y, &width, &height);
  const int s = scale();
  return PhysicalSize{physical_size(frame.width - width, s),
                      physical_size(frame.height - height, s)};
}

Result<PhysicalPosition> WebViewWindow::outer_position() const {
  auto gw = gdk_window();
  if (!gw) return std::unexpected(gw.error());
  GdkRectangle frame;
  gdk_window_get_frame_extents(*gw, &frame);
  const int s = scale();
  return PhysicalPosition{frame.x * s, frame.y * s};
}

Result<> WebViewWindow::set_min_size(PhysicalSize inner) {
  if (auto open = require_open(); !open) return open;
  min_size_ = inner;
  hint_mask_ |= GDK_HINT_MIN_SIZE;
  apply_hints();
  return {};
}

Result<> WebViewWindow::set_size(PhysicalSize inner) {
  if (auto open = require_open(); !open) return open;
  const int s = scale();
  gtk_window_resize(GTK_WINDOW(window_), logical_size(inner.width, s),
                    logical_size(inner.height, s));
  return {};
}

Result<> WebViewWindow::set_position(PhysicalPosition outer) {
  if (auto open = require_open(); !open) return open;
  // A Wayland compositor places its windows and ignores any position asked for.
  if (!places_own_windows(gtk_widget_get_display(window_))) return {};
  const int s = scale();
  // With north-west gravity the window manager puts the frame's corner there.
  gtk_window_set_gravity(GTK_WINDOW(window_), GDK_GRAVITY_NORTH_WEST);
  gtk_window_move(GTK_WINDOW(window_), logical_coordinate(outer.x, s),
                  logical_coordinate(outer.y, s));
  return {};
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

gboolean WebViewWindow::message_cb(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self) {
  auto* window = static_cast<WebViewWindow*>(self);
  if (!window->state_ || !window->view_) return FALSE;
  return handle_script_message(*window->state_, window->label_, window->view_, value, reply);
}

#ifdef QUORVA_AUTOMATION
void WebViewWindow::view_close_cb(WebKitWebView*, gpointer self) {
  static_cast<WebViewWindow*>(self)->close();
}
#endif

}  // namespace shell::gtk
