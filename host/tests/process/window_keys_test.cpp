// Ctrl+Q and Ctrl+W typed on the keyboard of a real X server, into the real
// process's window under a window manager: the window closes as its close
// button closes it, and the process ends as it does then, with status 0.
// Runs under with-xvfb --openbox.
#include <gtest/gtest.h>
#include <unistd.h>

// After gtest: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

#include "app_process.hpp"
#include "x_watch.hpp"

namespace {

using namespace std::chrono_literals;
using process_test::AppProcess;
using process_test::StdStreams;

// Whether the X input focus is on w or inside it (GTK may focus a child).
bool focus_in(Display* display, Window w) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  while (focus != None && focus != PointerRoot) {
    if (focus == w) return true;
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, focus, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    focus = parent;
  }
  return false;
}

void press_with_control(Display* display, KeySym key) {
  const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode code = XKeysymToKeycode(display, key);
  XTestFakeKeyEvent(display, control, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XTestFakeKeyEvent(display, control, False, CurrentTime);
  XFlush(display);
}

TEST(WindowKeys, CtrlQAndCtrlWCloseTheWindowAndTheProcessEndsWithStatusZero) {
  for (const KeySym key : {XK_q, XK_w}) {
    SCOPED_TRACE(XKeysymToString(key));
    xwatch::Watcher x;
    ASSERT_TRUE(x.connected()) << "no X display; run under scripts/with-xvfb";
    Display* keyboard = XOpenDisplay(nullptr);
    ASSERT_NE(keyboard, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(keyboard, &event, &error, &major, &minor));

    AppProcess app(StdStreams::to_log);
    ASSERT_GT(app.pid(), 0) << "could not start " << QUORVA_APP_BINARY;
    const auto client = x.await_toplevel(
        app.pid(), [&] { return app.running(); }, 30s);
    ASSERT_TRUE(client) << "the main window was not shown: " << app.exit_description() << "\n"
                        << app.log();
    // The window manager gives the new window the focus, as on a desktop.
    for (int i = 0; i < 250 && !focus_in(keyboard, *client); ++i) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(focus_in(keyboard, *client)) << "the main window never had the focus";

    press_with_control(keyboard, key);
    for (int i = 0; i < 500 && app.running(); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(app.exit_description(), "exited with status 0") << app.log();
    XCloseDisplay(keyboard);
  }
}

}  // namespace
