// Window operations under a real window manager (openbox), with real frames.
#include "fixture.hpp"
#include "x_screen.hpp"

namespace gtktest {
namespace {

using shell::PhysicalPosition;
using shell::PhysicalSize;
using shell::WindowEvent;
using shell::WindowEventKind;

GdkRectangle frame_of(GtkWindow* window) {
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)), &frame);
  return frame;
}

class WmWindowTest : public AppTest {
 protected:
  std::vector<WindowEvent> events;
  void subscribe() {
    ASSERT_TRUE(window()->on_window_event([this](const WindowEvent& e) { events.push_back(e); }));
  }
  bool mapped() { return gtk_widget_get_mapped(GTK_WIDGET(window()->gtk_window())); }
  bool framed() {
    auto outer = window()->outer_size();
    auto inner = window()->inner_size();
    return outer && inner && outer->height > inner->height;
  }
};

TEST_F(WmWindowTest, APlacedWindowHasItsFrameCornerWhereItWasPut) {
  start(context());
  auto w = window();
  // Before mapping, the frame is the window manager's estimate of the one it will draw.
  const PhysicalSize inner_before = w->inner_size().value();
  const PhysicalSize outer_before = w->outer_size().value();
  EXPECT_GT(outer_before.height, inner_before.height) << "a title bar, estimated before mapping";
  // Asking the server for the estimate lets the unmapped window's own configure
  // events queue up; they describe no visible size, so drain them first.
  gdk_display_sync(gdk_display_get_default());
  while (gtk_events_pending()) gtk_main_iteration();
  subscribe();
  ASSERT_TRUE(w->set_size({600, 400}));
  ASSERT_TRUE(w->set_position({200, 100}));
  ASSERT_TRUE(w->show());
  // GTK learns of its new size from the server a little after the frame is up.
  spin_until([&] {
    return mapped() && framed() && w->inner_size().value() == PhysicalSize{600, 400};
  });
  spin_until([&] {
    const GdkRectangle f = frame_of(w->gtk_window());
    return f.x == 200 && f.y == 100;
  });
  const PhysicalSize outer = *w->outer_size();
  const GdkRectangle f = frame_of(w->gtk_window());
  EXPECT_EQ(outer, (PhysicalSize{static_cast<std::uint32_t>(f.width),
                                 static_cast<std::uint32_t>(f.height)}));
  EXPECT_GT(outer.height, 400u) << "a title bar";
  EXPECT_EQ(outer.width - 600, outer_before.width - inner_before.width) << "estimate was right";
  EXPECT_EQ(outer.height - 400, outer_before.height - inner_before.height) << "estimate was right";

  // The client area sits inside the frame, below its title bar.
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(w->gtk_window())), &x, &y);
  EXPECT_GE(x, 200);
  EXPECT_GT(y, 100);
  for (const auto& e : events)
    EXPECT_NE(e.size, (PhysicalSize{640, 480})) << "never at the declared size";
}

TEST_F(WmWindowTest, MovingAShownWindowPlacesTheFrameAndReportsIt) {
  start(context({window_spec("main", true)}));
  subscribe();
  spin_until([&] { return mapped() && framed(); });
  ASSERT_TRUE(window()->set_position({300, 150}));
  spin_until([&] {
    return std::ranges::any_of(events, [](const WindowEvent& e) {
      return e.kind == WindowEventKind::moved && e.position == PhysicalPosition{300, 150};
    });
  });
  const GdkRectangle f = frame_of(window()->gtk_window());
  EXPECT_EQ(f.x, 300);
  EXPECT_EQ(f.y, 150);
}

TEST_F(WmWindowTest, MaximizedAndFullscreenAreReadFromTheWindowState) {
  start(context({window_spec("main", true)}));
  spin_until([&] { return mapped(); });
  auto w = window();
  EXPECT_EQ(w->is_maximized(), false);
  gtk_window_maximize(w->gtk_window());
  spin_until([&] { return w->is_maximized().value_or(false); });
  EXPECT_EQ(w->is_fullscreen(), false);
  gtk_window_fullscreen(w->gtk_window());
  spin_until([&] { return w->is_fullscreen().value_or(false); });
  auto monitor = w->current_monitor();
  ASSERT_TRUE(monitor && monitor->has_value());
  EXPECT_EQ((*monitor)->work_size, (PhysicalSize{1366, 768})) << "openbox here has no panels";
}

// GDK re-sends a window's logical minimum at the new scale when the scale
// changes; on a maximized window that the fit leaves alone, 900 x 560 logical
// would become 1800 x 1120 physical and grow the window past the screen.
TEST_F(WmWindowTest, AMaximizedWindowMetByAScaleChangeKeepsAMinimumThatFitsTheScreen) {
  const auto xsettings = start_with_xsettings();
  if (!xsettings) GTEST_SKIP() << "the scale must come from XSETTINGS from the start";
  auto w = window();
  spin_until([&] { return mapped(); });
  ASSERT_TRUE(w->set_min_size({900, 560}));
  gtk_window_maximize(w->gtk_window());
  spin_until([&] { return w->is_maximized().value_or(false); });
  subscribe();

  xsettings->set_scale(2);
  spin_until([&] {
    return std::ranges::any_of(events, [](const WindowEvent& e) {
      return e.kind == WindowEventKind::scale_factor_changed;
    });
  });
  const auto on_screen = [&] {
    const GdkRectangle f = frame_of(w->gtk_window());
    return f.width * 2 <= 1366 && f.height * 2 <= 768;
  };
  spin_until([&] { return x_min_size(w->gtk_window()) == PhysicalSize{900, 560} && on_screen(); });
  EXPECT_EQ(w->is_maximized(), true);
  EXPECT_EQ(w->current_monitor().value()->scale_factor, 2.0);
}

}  // namespace
}  // namespace gtktest
