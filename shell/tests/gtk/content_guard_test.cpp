// What the page can ask of the user's desktop through the web view, driven
// with real X input where a person would act: the context menu, downloads,
// and print().
#include <set>

#include "context_menu.hpp"
#include "fixture.hpp"
#include "print_guard.hpp"
// Xlib's macros clash with GoogleTest's names, so it comes last.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace gtktest {
namespace {

using Json = nlohmann::json;

void settle(int ms) {
  const gint64 end = g_get_monotonic_time() + ms * 1000;
  while (g_get_monotonic_time() < end) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(5000);
  }
}

// Clicks `button` at the centre of the element `selector`; the window is at 0,0.
void click(WebKitWebView* view, const std::string& selector, unsigned button) {
  const Json at = run_js(view, "const r = document.querySelector('" + selector +
                                   "').getBoundingClientRect();"
                                   "return [Math.round(r.x + r.width / 2), "
                                   "Math.round(r.y + r.height / 2)];");
  Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  XTestFakeMotionEvent(x, -1, at[0].get<int>(), at[1].get<int>(), 0);
  XFlush(x);
  settle(100);
  XTestFakeButtonEvent(x, button, True, 0);
  XFlush(x);
  settle(50);
  XTestFakeButtonEvent(x, button, False, 0);
  XFlush(x);
}

// Presses and releases the key of `symbol`, as a person would.
void press_key(KeySym symbol) {
  Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const KeyCode code = XKeysymToKeycode(x, symbol);
  XTestFakeKeyEvent(x, code, True, 0);
  XFlush(x);
  settle(30);
  XTestFakeKeyEvent(x, code, False, 0);
  XFlush(x);
  settle(30);
}

// What was left of the menu when it would have been shown; TRUE keeps it closed.
struct MenuSeen {
  int shown = 0;
  std::vector<WebKitContextMenuAction> actions;
};
gboolean record_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                     gpointer data) {
  auto* seen = static_cast<MenuSeen*>(data);
  ++seen->shown;
  seen->actions.clear();
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    seen->actions.push_back(
        webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(l->data)));
  }
  return TRUE;
}
guint menus_asked = 0;
gboolean count_menu(GSignalInvocationHint*, guint, const GValue*, gpointer) {
  ++menus_asked;
  return TRUE;
}

class ContentGuardTest : public AppTest {
 protected:
  void show() {
    shell::WindowSpec spec = window_spec("main", true);
    spec.x = 0;
    spec.y = 0;
    start(context({spec}));
    wait_loaded(view());
    run_js(view(),
           "document.body.insertAdjacentHTML('beforeend',"
           " '<a id=\"link\" href=\"/docs\" style=\"position:fixed;left:40px;top:100px\">docs</a>"
           "<input id=\"field\" value=\"text\" style=\"position:fixed;left:40px;top:200px\">"
           "<img id=\"image\" src=\"/assets/app.css\" width=40 height=40"
           " style=\"position:fixed;left:300px;top:100px\">');"
           "return true;");
    settle(200);
  }
};

TEST_F(ContentGuardTest, TheContextMenuKeepsOnlyWhatEditingNeeds) {
  show();
  const guint signal = g_signal_lookup("context-menu", WEBKIT_TYPE_WEB_VIEW);
  const gulong hook = g_signal_add_emission_hook(signal, 0, count_menu, nullptr, nullptr);
  MenuSeen seen;
  g_signal_connect(view(), "context-menu", G_CALLBACK(record_menu), &seen);

  // A link or an image offers only opening, saving and copying addresses,
  // and reload, back and forward: nothing is left, so no menu opens.
  for (const char* target : {"#link", "#image"}) {
    SCOPED_TRACE(target);
    const guint before = menus_asked;
    const int shown = seen.shown;
    click(view(), target, 3);
    spin_until([&] { return menus_asked > before; });
    settle(100);
    EXPECT_EQ(seen.shown, shown) << "a menu opened with " << seen.actions.size() << " items";
  }

  // A text field keeps its editing items.
  click(view(), "#field", 3);
  spin_until([&] { return seen.shown > 0; });
  const std::set<WebKitContextMenuAction> got(seen.actions.begin(), seen.actions.end());
  EXPECT_TRUE(got.contains(WEBKIT_CONTEXT_MENU_ACTION_PASTE));
  EXPECT_TRUE(got.contains(WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL));
  for (WebKitContextMenuAction action : seen.actions) {
    EXPECT_TRUE(action == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION ||
                shell::gtk::keeps_menu_action(action, shell::gtk::Inspector::hidden))
        << "item " << action;
  }
  // Separators never start, end or double up.
  ASSERT_FALSE(seen.actions.empty());
  EXPECT_NE(seen.actions.front(), WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION);
  EXPECT_NE(seen.actions.back(), WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION);
  g_signal_remove_emission_hook(signal, hook);
}

// "Download Linked File" asks WebKit for the file past every navigation
// rule; the download ends before it has a destination, so no file is made,
// replaced or removed.
TEST_F(ContentGuardTest, EveryDownloadIsCancelledBeforeItHasAFile) {
  show();
  struct Seen {
    bool created = false, failed = false, finished = false;
    std::string destination;
  } seen;
  auto* download = webkit_web_view_download_uri(view(), "quorva://localhost/docs");
  g_signal_connect(download, "created-destination",
                   G_CALLBACK(+[](WebKitDownload*, gchar*, gpointer s) {
                     static_cast<Seen*>(s)->created = true;
                   }),
                   &seen);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError*, gpointer s) {
                     static_cast<Seen*>(s)->failed = true;
                   }),
                   &seen);
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer s) {
                     static_cast<Seen*>(s)->finished = true;
                   }),
                   &seen);
  spin_until([&] { return seen.finished; });
  EXPECT_TRUE(seen.failed);
  EXPECT_FALSE(seen.created);
  EXPECT_EQ(webkit_download_get_destination(download), nullptr);
  g_object_unref(download);
}

// print() from a timer, as a frame or a loop would call it, opens nothing; a
// click that asks to print does, once. On a view of its own: WebKit never asks a
// view that automation controls to print, and test builds have automation.
TEST(PrintGuard, PrintOpensADialogOnlyForAUsersGesture) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  shell::gtk::print_only_on_gesture(view);
  int dialogs = 0;
  // After the guard: reached only when it lets a dialog open.
  g_signal_connect(view, "print",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer n) -> gboolean {
                     ++*static_cast<int*>(n);
                     return TRUE;  // no real dialog in a test
                   }),
                   &dialogs);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(view,
                            "<button id=print style='position:fixed;left:20px;top:20px'"
                            " onclick='print()'>print</button>",
                            "about:blank");
  wait_loaded(view);
  settle(300);

  run_js(view, "for (let i = 0; i < 3; ++i) { print(); } return true;");
  settle(1500);
  run_js(view, "setTimeout(() => print(), 0); return true;");
  settle(300);
  EXPECT_EQ(dialogs, 0);
  click(view, "#print", 1);
  spin_until([&] { return dialogs > 0; });
  settle(300);
  EXPECT_EQ(dialogs, 1);

  // A page that asks all the time: a modifier alone is no activation, and
  // each real one lets one dialog through, however often the page asks.
  run_js(view, "setInterval(() => print(), 50); return true;");
  for (KeySym modifier : {XK_Shift_L, XK_Control_L, XK_Alt_L, XK_Shift_R}) press_key(modifier);
  settle(1200);
  EXPECT_EQ(dialogs, 1) << "a modifier alone opened a dialog";
  press_key(XK_a);
  settle(1200);
  EXPECT_EQ(dialogs, 2) << "a key press opened other than one dialog";
  click(view, "#print", 1);
  settle(1200);
  EXPECT_EQ(dialogs, 3) << "a click opened other than one dialog";
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace gtktest
