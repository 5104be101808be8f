// Manifest window fields that GTK's window and the web view carry out: what
// the window asks of the window manager, how it looks, and its zoom keys.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "fixture.hpp"
// Xlib's macros clash with GoogleTest's names, so it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace gtktest {
namespace {

using Json = nlohmann::json;

// The Motif hints' functions, what the window asks the window manager to
// offer; none when it asks nothing of it.
std::optional<unsigned long> motif_functions(GtkWindow* window) {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window));
  Display* x = GDK_WINDOW_XDISPLAY(gw);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<unsigned long> out;
  if (XGetWindowProperty(x, GDK_WINDOW_XID(gw), XInternAtom(x, "_MOTIF_WM_HINTS", False), 0, 5,
                         False, AnyPropertyType, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    const auto* hints = reinterpret_cast<const unsigned long*>(data);
    if (count >= 2 && (hints[0] & 1)) out = hints[1];  // flags: the functions are set
    XFree(data);
  }
  return out;
}

class WindowFieldsTest : public AppTest {};

// The window manager is asked to offer neither maximizing nor minimizing a
// window that declares so; the manifest's yes asks nothing of it, as before.
TEST_F(WindowFieldsTest, MaximizableAndMinimizableAreAskedOfTheWindowManager) {
  constexpr unsigned long resize = 2, move = 4, minimize = 8, maximize = 16, close = 32;
  struct Case {
    bool resizable, maximizable, minimizable, closable;
    std::optional<unsigned long> functions;
  };
  const Case cases[] = {
      {true, true, true, true, std::nullopt},
      {true, false, true, true, resize | move | minimize | close},
      {true, true, false, true, resize | move | maximize | close},
      {false, false, false, false, move},
  };
  std::vector<shell::WindowSpec> specs;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    shell::WindowSpec& spec = specs.emplace_back(window_spec("w" + std::to_string(i)));
    spec.resizable = cases[i].resizable;
    spec.maximizable = cases[i].maximizable;
    spec.minimizable = cases[i].minimizable;
    spec.closable = cases[i].closable;
  }
  start(context(specs));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_EQ(motif_functions(window("w" + std::to_string(i))->gtk_window()), cases[i].functions);
  }
}

// A transparent window draws on a visual with alpha, and its page on a clear
// background unless it declares a colour; an opaque one keeps the screen's
// own visual and WebKit's white.
TEST_F(WindowFieldsTest, ATransparentWindowHasAVisualWithAlphaAndAClearPage) {
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen && gtk_init_check(nullptr, nullptr)) screen = gdk_screen_get_default();
  ASSERT_TRUE(screen);
  GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
  if (!rgba) GTEST_SKIP() << "this X server has no visual with alpha";
  shell::WindowSpec clear = window_spec("clear");
  clear.transparent = true;
  shell::WindowSpec tinted = window_spec("tinted");
  tinted.transparent = true;
  tinted.background_color = shell::Color{10, 20, 30, 128};
  start(context({window_spec("opaque"), clear, tinted}));
  const auto look = [&](const char* label) {
    GdkRGBA background;
    webkit_web_view_get_background_color(view(label), &background);
    return std::pair{gtk_widget_get_visual(GTK_WIDGET(window(label)->gtk_window())) == rgba,
                     std::lround(background.alpha * 255)};
  };
  EXPECT_EQ(look("opaque"), std::pair(false, 255L));
  EXPECT_EQ(look("clear"), std::pair(true, 0L));
  EXPECT_EQ(look("tinted"), std::pair(true, 128L));
}

// theme sets the application's dark preference, which the page sees as its
// prefers-color-scheme; without one the desktop's stays.
TEST_F(WindowFieldsTest, ThemeIsThePagesColourScheme) {
  shell::WindowSpec spec = window_spec("main");
  spec.theme = shell::Theme::dark;
  start(context({spec}));
  wait_loaded(view());
  const char* dark = "return matchMedia('(prefers-color-scheme: dark)').matches;";
  EXPECT_EQ(run_js(view(), dark), Json(true));
  gboolean preferred = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &preferred,
               nullptr);
  EXPECT_TRUE(preferred);
  // The preference is the application's; a light window takes it back.
  spec.label = "light";
  spec.theme = shell::Theme::light;
  ASSERT_TRUE(state().create_window(spec));
  wait_loaded(view("light"));
  EXPECT_EQ(run_js(view("light"), dark), Json(false));
}

TEST_F(WindowFieldsTest, WithoutAThemeTheDesktopsPreferenceStays) {
  start(context({window_spec("main")}));
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  ASSERT_TRUE(state().create_window(window_spec("second")));
  wait_loaded(view("second"));
  EXPECT_EQ(run_js(view("second"), "return matchMedia('(prefers-color-scheme: dark)').matches;"),
            Json(true));
}

// Ctrl with + and - zoom the page a step, Ctrl+0 gives it back its size, when
// the manifest turns the keys on; otherwise the same keys change nothing. Real
// key presses, through XTest, to the focused window.
TEST_F(WindowFieldsTest, ZoomKeysZoomOnlyWhereTurnedOn) {
  shell::WindowSpec zooms = window_spec("zooms", true);
  zooms.zoom_hotkeys_enabled = true;
  start(context({zooms, window_spec("plain", true)}));
  Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  struct Press {
    KeySym key;
    bool shift;
    double zoom;  // where the window with the keys is afterwards
  };
  const Press presses[] = {
      {XK_equal, false, 1.1},       {XK_plus, true, 1.25}, {XK_KP_Add, false, 1.5},
      {XK_minus, false, 1.25},      {XK_0, false, 1.0},    {XK_minus, false, 0.9},
      {XK_KP_Subtract, false, 0.8},
  };
  const auto press = [&](const char* label, KeySym key, bool shift, bool control) {
    GtkWindow* win = window(label)->gtk_window();
    gtk_window_present(win);
    XSetInputFocus(x, gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(win))),
                   RevertToParent, CurrentTime);
    spin_until([&] { return gtk_window_has_toplevel_focus(win); });
    int released = 0;
    const gulong counting =
        g_signal_connect_swapped(win, "key-release-event", G_CALLBACK(+[](int* n) {
                                   ++*n;
                                   return FALSE;
                                 }),
                                 &released);
    std::vector<KeyCode> keys;
    if (control) keys.push_back(XKeysymToKeycode(x, XK_Control_L));
    if (shift) keys.push_back(XKeysymToKeycode(x, XK_Shift_L));
    keys.push_back(XKeysymToKeycode(x, key));
    for (KeyCode k : keys) XTestFakeKeyEvent(x, k, True, 0);
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) XTestFakeKeyEvent(x, *k, False, 0);
    XFlush(x);
    spin_until([&] { return released >= static_cast<int>(keys.size()); });
    g_signal_handler_disconnect(win, counting);
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(XKeysymToString(p.key));
    press("zooms", p.key, p.shift, true);
    press("plain", p.key, p.shift, true);
    EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(view("zooms")), p.zoom);
    EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(view("plain")), 1.0);
  }
  // Without Ctrl the key is the page's.
  press("zooms", XK_equal, false, false);
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(view("zooms")), 0.8);
}

}  // namespace
}  // namespace gtktest
