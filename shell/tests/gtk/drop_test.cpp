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

// Spins the main loop until `done` holds or `limit_ms` pass; false then.
template <class Pred>
bool spin_for(int limit_ms, Pred done) {
  const gint64 end = g_get_monotonic_time() + gint64{limit_ms} * 1000;
  // Wakes the loop to look at the clock when nothing else happens.
  const guint tick = g_timeout_add(
      20, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool held = done();
  while (!held && g_get_monotonic_time() < end) {
    g_main_context_iteration(nullptr, TRUE);
    held = done();
  }
  g_source_remove(tick);
  return held;
}

// Each step of a drag may take this long: the page answers from its web
// process, which a loaded machine under a sanitizer makes slow.
constexpr int k_step_ms = 30'000;

// XDND is a conversation between windows over the X server: input and its
// answers need real time between them.
void settle(int ms) {
  spin_for(ms, [] { return false; });
}

guint drops = 0;
gboolean count_drop(GSignalInvocationHint*, guint, const GValue*, gpointer) {
  ++drops;
  return TRUE;
}

// What a drag waits for from the window under the pointer before it lets go.
enum class Until {
  taken,     // the window has said that it takes the drop
  answered,  // the page has had the drag and answered, taking it or not
};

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
    g_signal_connect(box, "drag-begin", G_CALLBACK(drag_begin), this);
    g_signal_connect(box, "drag-end", G_CALLBACK(drag_end), this);
    g_signal_connect(window_, "map-event", G_CALLBACK(mapped), this);
    gtk_widget_show_all(window_);
  }
  DragSource(const DragSource&) = delete;
  DragSource& operator=(const DragSource&) = delete;
  ~DragSource() {
    if (pressed_) {
      XTestFakeButtonEvent(x_, 1, False, 0);
      XFlush(x_);
    }
    if (context_) g_object_unref(context_);
    gtk_widget_destroy(window_);
  }

  // Presses on this window, drags to (to_x, to_y) on `target`'s window and
  // lets go once `target` has answered as `until` asks, then waits until GTK
  // has ended the drag. GTK drops only if the window under the pointer has
  // taken the drop when the button goes up, and cancels the drag otherwise;
  // the page answers from its web process, which a loaded machine makes slow.
  testing::AssertionResult drag(WebKitWebView* target, int to_x, int to_y,
                                Until until = Until::taken) {
    x_ = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    if (!spin_for(k_step_ms, [&] { return mapped_; })) {
      return testing::AssertionFailure() << "the drag source's window was never mapped";
    }
    XTestFakeMotionEvent(x_, -1, 50, 50, 0);
    XTestFakeButtonEvent(x_, 1, True, 0);
    pressed_ = true;
    XFlush(x_);
    // Past GTK's threshold while still over this window, so that the drag
    // has its grab before the pointer goes anywhere else.
    for (int dx = 10; dx <= 40; dx += 10) {
      settle(30);
      XTestFakeMotionEvent(x_, -1, 50 + dx, 50, 0);
      XFlush(x_);
    }
    if (!spin_for(k_step_ms, [&] { return context_ != nullptr; })) {
      return testing::AssertionFailure() << "no drag began from the press on the source";
    }

    // Straight there, over no other window: until the target answers, the
    // drag's action is what the window under the pointer last said.
    int received = 0;
    const gulong on_data = g_signal_connect_swapped(target, "drag-data-received",
                                                    G_CALLBACK(+[](int* n) { ++*n; }), &received);
    XTestFakeMotionEvent(x_, -1, to_x, to_y, 0);
    XFlush(x_);
    const Window target_xid =
        gdk_x11_window_get_xid(gtk_widget_get_window(gtk_widget_get_toplevel(GTK_WIDGET(target))));
    const auto over_target = [&] {
      GdkWindow* dest = gdk_drag_context_get_dest_window(context_);
      return dest && gdk_x11_window_get_xid(dest) == target_xid;
    };
    // Now and then a new position, in case GTK held one back while it
    // waited for an answer to the last.
    gint64 next_nudge = g_get_monotonic_time() + 200'000;
    int nudges = 0;
    const auto nudge = [&] {
      if (g_get_monotonic_time() < next_nudge) return;
      next_nudge = g_get_monotonic_time() + 200'000;
      XTestFakeMotionEvent(x_, -1, to_x + ++nudges % 2, to_y, 0);
      XFlush(x_);
    };
    bool ready = false;
    if (until == Until::taken) {
      ready = spin_for(k_step_ms, [&] {
        nudge();
        return over_target() && gdk_drag_context_get_selected_action(context_) != 0;
      });
    } else {
      // WebKit asks for the data first and passes the drag to the page once
      // it has it; a script run after that returns behind the page's answer.
      ready = spin_for(k_step_ms, [&] {
        nudge();
        return over_target() && received > 0;
      });
      if (ready) {
        run_js(target, "return true;");
        drain_events();
      }
    }
    g_signal_handler_disconnect(target, on_data);
    if (!ready) {
      return testing::AssertionFailure()
             << "the window under (" << to_x << ", " << to_y << ") never "
             << (until == Until::taken ? "took the drop" : "had the drag's data")
             << "; the drag is over " << (over_target() ? "it" : "another window")
             << " with action " << gdk_drag_context_get_selected_action(context_);
    }
    XTestFakeButtonEvent(x_, 1, False, 0);
    pressed_ = false;
    XFlush(x_);
    if (!spin_for(k_step_ms, [&] { return ended_; })) {
      return testing::AssertionFailure() << "the drag did not end after the button went up";
    }
    return testing::AssertionSuccess();
  }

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
  static void drag_begin(GtkWidget*, GdkDragContext* context, gpointer self) {
    static_cast<DragSource*>(self)->context_ = GDK_DRAG_CONTEXT(g_object_ref(context));
  }
  static void drag_end(GtkWidget*, GdkDragContext*, gpointer self) {
    static_cast<DragSource*>(self)->ended_ = true;
  }
  static gboolean mapped(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<DragSource*>(self)->mapped_ = true;
    return FALSE;
  }

  std::string data_;
  As as_;
  GtkWidget* window_;
  Display* x_ = nullptr;
  bool mapped_ = false;
  bool pressed_ = false;
  GdkDragContext* context_ = nullptr;
  bool ended_ = false;
};

class DropTest : public AppTest {};

TEST_F(DropTest, AFileOrAddressDroppedFromOutsideNeverReplacesThePage) {
  shell::WindowSpec spec = window_spec("main", true);
  spec.x = 200;
  spec.y = 0;
  start(context({spec}));
  wait_loaded(view());
  const guint drag_drop = g_signal_lookup("drag-drop", GTK_TYPE_WIDGET);
  const gulong hook = g_signal_add_emission_hook(drag_drop, 0, count_drop, nullptr, nullptr);

  for (const std::string uri :
       {"file:///etc/hostname", "http://127.0.0.1:9/away", "quorva://localhost/accounts"}) {
    SCOPED_TRACE(uri);
    DragSource source(uri);
    run_js(view(), "window.marker = 'kept'; return true;");
    const guint before = drops;
    ASSERT_TRUE(source.drag(view(), 500, 300));
    EXPECT_GT(drops, before) << "the drop never reached the window";
    // Time for a load that the drop would start.
    settle(500);
    EXPECT_EQ(run_js(view(), "return [window.marker, location.href];"),
              Json({"kept", "quorva://localhost/"}));
  }

  // The same drop without the window's handlers would have replaced the page.
  g_signal_handlers_block_matched(view(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                  const_cast<char*>(shell::gtk::k_navigation_handlers));
  DragSource source("quorva://localhost/accounts");
  run_js(view(), "window.marker = 'kept'; return true;");
  ASSERT_TRUE(source.drag(view(), 500, 300));
  EXPECT_TRUE(spin_for(k_step_ms,
                       [&] {
                         return g_strcmp0(webkit_web_view_get_uri(view()),
                                          "quorva://localhost/accounts") == 0;
                       }))
      << "the unhandled drop did not load the address: " << webkit_web_view_get_uri(view());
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
  const std::string text = "https://www.amazon.com/dp/B0 商品";
  // The field covers the window, so the drop lands in it wherever the pointer ends.
  run_js(view(),
         "const field = document.createElement('input');"
         "field.placeholder = '输入 URL';"
         "field.style = 'position:fixed;left:0;top:0;width:100%;height:100%';"
         "document.body.append(field); window.marker = 'kept'; return true;");
  {
    DragSource source(text, DragSource::As::text);
    ASSERT_TRUE(source.drag(view(), 500, 300));
    EXPECT_TRUE(spin_for(k_step_ms, [&] {
      return run_js(view(), "return document.querySelector('input').value;") != Json("");
    })) << "the dropped text never reached the field";
    EXPECT_EQ(run_js(view(), "return [document.querySelector('input').value, window.marker];"),
              Json({text, "kept"}));
  }

  run_js(view(), "document.querySelector('input').remove(); return true;");
  for (const std::string& dropped : {std::string("quorva://localhost/accounts"), text}) {
    SCOPED_TRACE(dropped);
    DragSource source(dropped, DragSource::As::text);
    const Json page = run_js(view(), "return document.body.innerHTML;");
    // Nothing there takes text, so the window may refuse the drop: the drag
    // lets go once it has answered either way.
    ASSERT_TRUE(source.drag(view(), 500, 300, Until::answered));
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
  // The two load at once and either may finish first, so one wait for both.
  int loading = 2;
  for (const char* label : {"handled", "own"}) {
    g_signal_connect_swapped(view(label), "load-changed",
                             G_CALLBACK(+[](int* left, WebKitLoadEvent event) {
                               if (event == WEBKIT_LOAD_FINISHED) --*left;
                             }),
                             &loading);
  }
  const bool loaded = spin_for(k_step_ms, [&] { return loading == 0; });
  for (const char* label : {"handled", "own"}) {
    g_signal_handlers_disconnect_matched(view(label), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                         &loading);
  }
  ASSERT_TRUE(loaded) << "a window never loaded";
  // A page takes drops by cancelling dragenter and dragover.
  const char* listen =
      "window.dropped = [];"
      "document.addEventListener('dragenter', (e) => e.preventDefault());"
      "document.addEventListener('dragover', (e) => e.preventDefault());"
      "document.addEventListener('drop', (e) => {"
      "  e.preventDefault(); window.dropped.push(e.dataTransfer.getData('text/uri-list').trim()); "
      "});"
      "return true;";
  run_js(view("handled"), listen);
  run_js(view("own"), listen);
  const guint drag_drop = g_signal_lookup("drag-drop", GTK_TYPE_WIDGET);
  const gulong hook = g_signal_add_emission_hook(drag_drop, 0, count_drop, nullptr, nullptr);
  const std::string uri = "https://example.com/dropped";
  {
    DragSource source(uri);
    const guint before = drops;
    ASSERT_TRUE(source.drag(view("handled"), 400, 300));
    EXPECT_GT(drops, before) << "the drop never reached the handled window";
    // Time for the page's handler, had the drop reached it.
    settle(500);
  }
  {
    DragSource source(uri);
    const guint before = drops;
    ASSERT_TRUE(source.drag(view("own"), 900, 300));
    EXPECT_GT(drops, before) << "the drop never reached the window without the handling";
    EXPECT_TRUE(spin_for(k_step_ms, [&] {
      return run_js(view("own"), "return window.dropped.length;") != Json(0);
    })) << "the page's own drop handler never ran";
  }
  g_signal_remove_emission_hook(drag_drop, hook);
  EXPECT_EQ(run_js(view("handled"), "return [window.dropped, location.href];"),
            Json({Json::array(), "quorva://localhost/"}));
  EXPECT_EQ(run_js(view("own"), "return [window.dropped, location.href];"),
            Json({Json::array({uri}), "quorva://localhost/"}));
}

}  // namespace
}  // namespace gtktest
