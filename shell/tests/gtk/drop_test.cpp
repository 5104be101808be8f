// Files, addresses and text dropped onto the window from another window, as a
// user drags them, with real X input: the page stays, and only text reaches a
// field.
#include "fixture.hpp"
#include "navigation.hpp"
// Xlib's macros clash with GoogleTest's names, so it comes last.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace gtktest {
namespace {

using Json = nlohmann::json;

// A small window whose label drags out `data`: as text/uri-list, or as the
// text targets a GtkEntry offers.
class DragSource {
 public:
  enum class As { uri, text };
  explicit DragSource(std::string data, As as = As::uri) : data_(std::move(data)), as_(as) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 100, 100);
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
    gtk_container_add(GTK_CONTAINER(window_), box);
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
    if (as_ == As::uri) {
      gtk_drag_source_add_uri_targets(box);
    } else {
      gtk_drag_source_add_text_targets(box);
    }
    g_signal_connect(box, "drag-data-get", G_CALLBACK(data_get), this);
    gtk_widget_show_all(window_);
  }
  ~DragSource() { gtk_widget_destroy(window_); }

 private:
  static void data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                       gpointer self) {
    const auto* source = static_cast<DragSource*>(self);
    if (source->as_ == As::text) {
      gtk_selection_data_set_text(data, source->data_.c_str(), -1);
      return;
    }
    gchar* uris[] = {const_cast<gchar*>(source->data_.c_str()), nullptr};
    gtk_selection_data_set_uris(data, uris);
  }
  std::string data_;
  As as_;
  GtkWidget* window_;
};

// XDND is a conversation between windows over the X server: input and its
// answers need real time between them.
void settle(int ms) {
  const gint64 end = g_get_monotonic_time() + ms * 1000;
  while (g_get_monotonic_time() < end) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(5000);
  }
}

guint drops = 0;
gboolean count_drop(GSignalInvocationHint*, guint, const GValue*, gpointer) {
  ++drops;
  return TRUE;
}

// Presses at (from_x, from_y), moves to (to_x, to_y) and lets go.
void drag(Display* x, int from_x, int from_y, int to_x, int to_y) {
  XTestFakeMotionEvent(x, -1, from_x, from_y, 0);
  XFlush(x);
  settle(100);
  XTestFakeButtonEvent(x, 1, True, 0);
  XFlush(x);
  settle(100);
  for (int step = 1; step <= 20; ++step) {
    XTestFakeMotionEvent(x, -1, from_x + (to_x - from_x) * step / 20,
                         from_y + (to_y - from_y) * step / 20, 0);
    XFlush(x);
    settle(30);
  }
  settle(200);
  XTestFakeButtonEvent(x, 1, False, 0);
  XFlush(x);
}

class DropTest : public AppTest {};

TEST_F(DropTest, AFileOrAddressDroppedFromOutsideNeverReplacesThePage) {
  shell::WindowSpec spec = window_spec("main", true);
  spec.x = 200;
  spec.y = 0;
  start(context({spec}));
  wait_loaded(view());
  Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const guint drag_drop = g_signal_lookup("drag-drop", GTK_TYPE_WIDGET);
  const gulong hook = g_signal_add_emission_hook(drag_drop, 0, count_drop, nullptr, nullptr);

  for (const std::string uri :
       {"file:///etc/hostname", "http://127.0.0.1:9/away", "quorva://localhost/accounts"}) {
    SCOPED_TRACE(uri);
    DragSource source(uri);
    settle(200);
    run_js(view(), "window.marker = 'kept'; return true;");
    const guint before = drops;
    drag(x, 50, 50, 500, 300);
    spin_until([&] { return drops > before; });
    // Time for a load that the drop would start.
    settle(500);
    EXPECT_EQ(run_js(view(), "return [window.marker, location.href];"),
              Json({"kept", "quorva://localhost/"}));
  }

  // The same drop without the window's handlers would have replaced the page.
  g_signal_handlers_block_matched(view(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                  const_cast<char*>(shell::gtk::k_navigation_handlers));
  DragSource source("quorva://localhost/accounts");
  settle(200);
  run_js(view(), "window.marker = 'kept'; return true;");
  drag(x, 50, 50, 500, 300);
  spin_until([&] {
    return g_strcmp0(webkit_web_view_get_uri(view()), "quorva://localhost/accounts") == 0;
  });
  g_signal_remove_emission_hook(drag_drop, hook);
}

// The browser page's quick-launch field (快速启动) takes a dropped address as
// its text, as a GtkEntry would; dropped anywhere else, text changes nothing.
TEST_F(DropTest, TextDroppedOntoAFieldIsInsertedAndElsewhereChangesNothing) {
  shell::WindowSpec spec = window_spec("main", true);
  spec.x = 200;
  spec.y = 0;
  start(context({spec}));
  wait_loaded(view());
  Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const std::string text = "https://www.amazon.com/dp/B0 商品";
  // The field covers the window, so the drop lands in it wherever the pointer ends.
  run_js(view(),
         "const field = document.createElement('input');"
         "field.placeholder = '输入 URL';"
         "field.style = 'position:fixed;left:0;top:0;width:100%;height:100%';"
         "document.body.append(field); window.marker = 'kept'; return true;");
  {
    DragSource source(text, DragSource::As::text);
    settle(200);
    drag(x, 50, 50, 500, 300);
    spin_until([&] {
      return run_js(view(), "return document.querySelector('input').value;") != Json("");
    });
    EXPECT_EQ(run_js(view(), "return [document.querySelector('input').value, window.marker];"),
              Json({text, "kept"}));
  }

  run_js(view(), "document.querySelector('input').remove(); return true;");
  for (const std::string& dropped : {std::string("quorva://localhost/accounts"), text}) {
    SCOPED_TRACE(dropped);
    DragSource source(dropped, DragSource::As::text);
    settle(200);
    const Json page = run_js(view(), "return document.body.innerHTML;");
    drag(x, 50, 50, 500, 300);
    // Time for a load or an insertion that the drop would start.
    settle(800);
    EXPECT_EQ(run_js(view(), "return [window.marker, location.href, document.body.innerHTML];"),
              Json({"kept", "quorva://localhost/", page}));
  }
}

// Without the shell's handling (dragDropEnabled off) a dropped address goes to
// WebKit, so the page's own drop handler gets it; with it, the page never does.
TEST_F(DropTest, WithoutTheShellsHandlingThePagesOwnDropHandlerGetsTheAddress) {
  shell::WindowSpec handled = window_spec("handled", true);
  handled.x = 200;
  handled.y = 0;
  handled.width = 400;
  shell::WindowSpec own = handled;
  own.label = "own";
  own.x = 700;
  own.drag_drop_enabled = false;
  start(context({handled, own}));
  wait_loaded(view("handled"));
  wait_loaded(view("own"));
  const char* listen =
      "window.dropped = [];"
      "document.addEventListener('dragover', (e) => e.preventDefault());"
      "document.addEventListener('drop', (e) => {"
      "  e.preventDefault(); window.dropped.push(e.dataTransfer.getData('text/uri-list').trim()); "
      "});"
      "return true;";
  run_js(view("handled"), listen);
  run_js(view("own"), listen);
  Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const guint drag_drop = g_signal_lookup("drag-drop", GTK_TYPE_WIDGET);
  const gulong hook = g_signal_add_emission_hook(drag_drop, 0, count_drop, nullptr, nullptr);
  const std::string uri = "https://example.com/dropped";
  for (const auto& [label, to_x] : {std::pair{"handled", 400}, std::pair{"own", 900}}) {
    SCOPED_TRACE(label);
    DragSource source(uri);
    settle(200);
    const guint before = drops;
    drag(x, 50, 50, to_x, 300);
    spin_until([&] { return drops > before; });
    settle(500);
  }
  g_signal_remove_emission_hook(drag_drop, hook);
  EXPECT_EQ(run_js(view("handled"), "return [window.dropped, location.href];"),
            Json({Json::array(), "quorva://localhost/"}));
  EXPECT_EQ(run_js(view("own"), "return [window.dropped, location.href];"),
            Json({Json::array({uri}), "quorva://localhost/"}));
}

}  // namespace
}  // namespace gtktest
