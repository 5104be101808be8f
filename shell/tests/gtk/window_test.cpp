// Window operations on a real X screen without a window manager, in physical pixels.
#include <cstdlib>

#include "fixture.hpp"
#include "x_screen.hpp"
// Xlib's macros clash with GoogleTest's names, so it comes last.
#include <gdk/gdkx.h>

namespace gtktest {
namespace {

using shell::PhysicalPosition;
using shell::PhysicalSize;
using shell::WindowEvent;
using shell::WindowEventKind;

// The X screen with-xvfb starts.
constexpr PhysicalSize k_screen{1366, 768};

struct Events {
  std::vector<WindowEvent> seen;
  bool has(WindowEventKind kind) const {
    return std::ranges::any_of(seen, [&](const auto& e) { return e.kind == kind; });
  }
  bool moved_to(PhysicalPosition p) const {
    return std::ranges::any_of(
        seen, [&](const auto& e) { return e.kind == WindowEventKind::moved && e.position == p; });
  }
  bool resized_to(PhysicalSize s) const {
    return std::ranges::any_of(
        seen, [&](const auto& e) { return e.kind == WindowEventKind::resized && e.size == s; });
  }
};

class WindowTest : public AppTest {
 protected:
  void subscribe(Events& events) {
    ASSERT_TRUE(
        window()->on_window_event([&events](const WindowEvent& e) { events.seen.push_back(e); }));
  }
};

TEST_F(WindowTest, AHiddenWindowIsRealizedWithItsDeclaredValues) {
  start(context());
  auto w = window();
  GtkWindow* gw = w->gtk_window();
  EXPECT_TRUE(gtk_widget_get_realized(GTK_WIDGET(gw)));
  EXPECT_FALSE(gtk_widget_get_mapped(GTK_WIDGET(gw)));
  EXPECT_STREQ(gtk_window_get_title(gw), "Quorva Test");
  EXPECT_TRUE(gtk_window_get_resizable(gw));
  EXPECT_TRUE(gtk_window_get_decorated(gw));
  GdkPixbuf* icon = gtk_window_get_icon(gw);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 2);

  EXPECT_EQ(w->label(), "main");
  EXPECT_EQ(w->is_maximized(), false);
  EXPECT_EQ(w->is_fullscreen(), false);
  EXPECT_EQ(w->inner_size(), (PhysicalSize{640, 480}));
  EXPECT_EQ(w->outer_size(), (PhysicalSize{640, 480}));
  for (const auto& monitor : {w->current_monitor(), w->primary_monitor()}) {
    ASSERT_TRUE(monitor && monitor->has_value());
    EXPECT_EQ((*monitor)->work_position, (PhysicalPosition{0, 0}));
    EXPECT_EQ((*monitor)->work_size, k_screen);
    EXPECT_EQ((*monitor)->scale_factor, 1.0);
  }
  EXPECT_EQ(app->get_window("main"), w);
  EXPECT_EQ(app->get_window("other"), nullptr);
}

TEST_F(WindowTest, FittedBeforeShowingItAppearsAtTheNewSizeAndPlace) {
  start(context());
  auto w = window();
  Events events;
  subscribe(events);
  ASSERT_TRUE(w->set_min_size({300, 200}));
  ASSERT_TRUE(w->set_size({500, 400}));
  EXPECT_EQ(w->inner_size(), (PhysicalSize{500, 400})) << "a pending resize counts before mapping";
  ASSERT_TRUE(w->set_position({100, 50}));
  ASSERT_TRUE(w->show());
  spin_until([&] { return events.moved_to({100, 50}) && events.resized_to({500, 400}); });
  EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(w->gtk_window())));
  EXPECT_EQ(w->inner_size(), (PhysicalSize{500, 400}));
  EXPECT_EQ(w->outer_size(), (PhysicalSize{500, 400})) << "no window manager, no frame";
  for (const auto& e : events.seen)
    EXPECT_NE(e.size, (PhysicalSize{640, 480})) << "never at the declared size";
}

// Without a window manager nobody else gives it the focus, and a page
// without focus gets no focus events (menus and selects close at once).
TEST_F(WindowTest, AShownWindowTakesTheFocusAndSoDoesItsPage) {
  start(context());
  wait_loaded(view());
  Events events;
  subscribe(events);
  ASSERT_TRUE(window()->show());
  spin_until([&] { return events.has(WindowEventKind::focused); });
  EXPECT_TRUE(gtk_window_is_active(window()->gtk_window()));
  EXPECT_EQ(gtk_window_get_focus(window()->gtk_window()), GTK_WIDGET(view()));
  // The web process hears of it a little later.
  spin_until([&] { return run_js(view(), "return document.hasFocus();") == true; });
}

TEST_F(WindowTest, AShownWindowResizesMovesAndKeepsItsMinimum) {
  start(context({window_spec("main", true)}));
  auto w = window();
  Events events;
  subscribe(events);
  spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(w->gtk_window())); });
  ASSERT_TRUE(w->set_size({700, 300}));
  spin_until([&] { return events.resized_to({700, 300}); });
  ASSERT_TRUE(w->set_position({-20, 30}));
  spin_until([&] { return events.moved_to({-20, 30}); });

  // The declared minimum is 320 x 240; a new minimum replaces it.
  ASSERT_TRUE(w->set_size({100, 100}));
  spin_until([&] { return events.resized_to({320, 240}); });
  ASSERT_TRUE(w->set_min_size({400, 350}));
  ASSERT_TRUE(w->set_size({100, 100}));
  spin_until([&] { return events.resized_to({400, 350}); });
  EXPECT_EQ(w->inner_size(), (PhysicalSize{400, 350}));
}

TEST_F(WindowTest, EveryHandlerHearsEachEventAndAClosedWindowAnswersWithErrors) {
  int closed = 0;
  start(context({window_spec("main", true), window_spec("second", false)}));
  state().on_last_window_closed = [&] { ++closed; };
  auto w = window();
  Events first, second;
  subscribe(first);
  subscribe(second);
  ASSERT_TRUE(w->set_position({40, 40}));
  spin_until([&] { return first.moved_to({40, 40}) && second.moved_to({40, 40}); });
  EXPECT_FALSE(w->on_window_event(nullptr));

  w->close();
  EXPECT_EQ(app->get_window("main"), nullptr);
  EXPECT_EQ(closed, 0) << "another window is still open";
  const std::string closed_text = "window main is closed";
  EXPECT_EQ(w->inner_size().error().message, closed_text);
  EXPECT_EQ(w->outer_size().error().message, closed_text);
  EXPECT_EQ(w->is_maximized().error().message, closed_text);
  EXPECT_EQ(w->current_monitor().error().message, closed_text);
  EXPECT_EQ(w->primary_monitor().error().message, closed_text);
  EXPECT_EQ(w->set_size({1, 1}).error().message, closed_text);
  EXPECT_EQ(w->set_min_size({1, 1}).error().message, closed_text);
  EXPECT_EQ(w->set_position({1, 1}).error().message, closed_text);
  EXPECT_EQ(w->show().error().message, closed_text);
  EXPECT_EQ(w->on_window_event([](const WindowEvent&) {}).error().message, closed_text);

  window("second")->close();
  EXPECT_EQ(closed, 1);
}

TEST_F(WindowTest, AtScaleTwoEverySizeIsInPhysicalPixels) {
  if (gdk_display_get_default()) GTEST_SKIP() << "GDK_SCALE is read when GTK starts";
  setenv("GDK_SCALE", "2", 1);
  start(context());
  auto w = window();
  EXPECT_EQ(w->inner_size(), (PhysicalSize{1280, 960}));
  auto monitor = w->current_monitor();
  ASSERT_TRUE(monitor && monitor->has_value());
  EXPECT_EQ((*monitor)->work_size, k_screen);
  EXPECT_EQ((*monitor)->scale_factor, 2.0);

  Events events;
  subscribe(events);
  ASSERT_TRUE(w->set_min_size({200, 200}));
  ASSERT_TRUE(w->set_size({800, 600}));
  ASSERT_TRUE(w->set_position({200, 100}));
  ASSERT_TRUE(w->show());
  spin_until([&] { return events.moved_to({200, 100}) && events.resized_to({800, 600}); });
  EXPECT_EQ(w->outer_size(), (PhysicalSize{800, 600}));
}

// GTK takes whole logical pixels: an odd size at scale 2 loses its last
// physical pixel rather than gain one, and a minimum is held to the screen.
TEST_F(WindowTest, AtScaleTwoAnOddSizeRoundsDownAndNoMinimumExceedsTheScreen) {
  if (gdk_display_get_default()) GTEST_SKIP() << "GDK_SCALE is read when GTK starts";
  setenv("GDK_SCALE", "2", 1);
  start(context({window_spec("main", true)}));
  auto w = window();
  Events events;
  subscribe(events);
  spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(w->gtk_window())); });
  // GTK hands hints to the server when it next lays the window out.
  ASSERT_TRUE(w->set_min_size({901, 561}));
  spin_until([&] { return x_min_size(w->gtk_window()) == PhysicalSize{900, 560}; });
  ASSERT_TRUE(w->set_size({1229, 691}));
  spin_until([&] { return events.resized_to({1228, 690}); });
  EXPECT_EQ(w->inner_size(), (PhysicalSize{1228, 690}));

  ASSERT_TRUE(w->set_min_size({5000, 5000}));
  spin_until([&] { return x_min_size(w->gtk_window()) == k_screen; });
  spin_until([&] { return events.resized_to(k_screen); });
}

std::vector<std::uint8_t> png_of_size(int side) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
  gdk_pixbuf_fill(pixbuf, 0x526985ff);
  gchar* data = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &data, &size, "png", nullptr, nullptr);
  std::vector<std::uint8_t> bytes(data, data + size);
  g_free(data);
  g_object_unref(pixbuf);
  return bytes;
}

TEST_F(WindowTest, TheWindowCarriesTheApplicationsIdAndEveryIconSize) {
  const auto big = png_of_size(64);
  const auto bigger = png_of_size(128);
  const std::vector<std::uint8_t> broken{0x89, 'P', 'N', 'G', 1, 2, 3};
  auto ctx = context({window_spec("main", true)});
  ctx.window_icon_sizes = {big, broken, bigger};
  start(std::move(ctx));
  GtkWindow* win = window()->gtk_window();
  spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(win)); });

  // The Wayland app id is the program name; on X11 both halves of WM_CLASS.
  EXPECT_STREQ(g_get_prgname(), "com.quorva.gtktest");
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(gdk_x11_get_default_xdisplay(),
                            gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(win))), &hint));
  EXPECT_STREQ(hint.res_name, "com.quorva.gtktest");
  EXPECT_STREQ(hint.res_class, "com.quorva.gtktest");
  XFree(hint.res_name);
  XFree(hint.res_class);

  // The compiled-in default, then each size that decodes.
  GList* icons = gtk_window_get_icon_list(win);
  std::vector<int> sides;
  for (GList* i = icons; i; i = i->next) sides.push_back(gdk_pixbuf_get_width(GDK_PIXBUF(i->data)));
  g_list_free(icons);
  EXPECT_EQ(sides, (std::vector<int>{2, 64, 128}));
}

TEST_F(WindowTest, AScaleChangeOfTheScreenReachesTheHandlers) {
  const auto xsettings = start_with_xsettings();
  if (!xsettings) GTEST_SKIP() << "the scale must come from XSETTINGS from the start";
  auto w = window();
  Events events;
  subscribe(events);
  spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(w->gtk_window())); });
  xsettings->set_scale(2);
  spin_until([&] { return events.has(WindowEventKind::scale_factor_changed); });
  const auto it =
      std::ranges::find(events.seen, WindowEventKind::scale_factor_changed, &WindowEvent::kind);
  EXPECT_EQ(it->scale_factor, 2.0);
  EXPECT_EQ(w->inner_size(), (PhysicalSize{1280, 960}));
  EXPECT_EQ(w->current_monitor().value()->scale_factor, 2.0);
}

}  // namespace
}  // namespace gtktest
