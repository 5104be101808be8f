// The window's geometry: what it reads of the X server and GDK, and what it
// asks of them, in physical pixels across the interface.
#include <algorithm>
#include <cmath>

#include "client_decorations.hpp"
#include "frame_extents.hpp"
#include "gtk_window.hpp"
#include "window/size_hints.hpp"

namespace shell::gtk {
namespace {

// Floor, so negative coordinates round the same way as positive ones.
int logical_coordinate(std::int32_t physical, int scale) {
  return static_cast<int>(std::floor(static_cast<double>(physical) / scale));
}

std::uint32_t physical_size(int logical, int scale) {
  return static_cast<std::uint32_t>(std::max(logical, 0)) * static_cast<std::uint32_t>(scale);
}

// The union of every monitor of the display, in logical pixels.
HintSize all_monitors(GdkDisplay* display) {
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
  return {all.width, all.height};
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

}  // namespace

int WebViewWindow::scale() const {
  return std::max(gtk_widget_get_scale_factor(window_), 1);
}

void WebViewWindow::apply_hints() {
  SizeHintInput in;
  in.declared_min = declared_min_;
  in.declared_max = declared_max_;
  in.set_min = min_size_;
  in.scale = scale();
  in.largest = largest_window(all_monitors(gtk_widget_get_display(window_)), in.scale);
  if (in.declared_min || in.set_min) {
    if (GdkWindow* gw = gtk_widget_get_window(window_)) {
      if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gw), gw)) {
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        in.work_area = HintSize{area.width, area.height};
      }
    }
  }
  const SizeLimits limits = size_hints(in);
  if (applied_hints_ == limits) return;
  applied_hints_ = limits;
  GdkGeometry hints{};
  if (limits.min) {
    hints.min_width = limits.min->width;
    hints.min_height = limits.min->height;
  }
  hints.max_width = limits.max.width;
  hints.max_height = limits.max.height;
  const int mask = (limits.min ? GDK_HINT_MIN_SIZE : 0) | GDK_HINT_MAX_SIZE;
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
  apply_hints();
  return {};
}

Result<> WebViewWindow::set_size(PhysicalSize inner) {
  if (auto open = require_open(); !open) return open;
  const int s = scale();
  gtk_window_resize(GTK_WINDOW(window_), logical_side(inner.width, s),
                    logical_side(inner.height, s));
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

}  // namespace shell::gtk
