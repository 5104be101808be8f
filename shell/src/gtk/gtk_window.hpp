#pragma once
// A declared window: a GtkWindow holding one WebKitWebView. Geometry crosses
// this interface in physical pixels; GTK works in logical ones (× scale).
// gtk_window.cpp builds the window and carries its events; its geometry is in
// window_geometry.cpp and its end of the command bridge in window_bridge.cpp.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "shell/window.hpp"
#include "window/size_hints.hpp"

namespace shell::gtk {

class WebViewWindow final : public Window, public std::enable_shared_from_this<WebViewWindow> {
 public:
  // Realized, and mapped only when the declaration is visible; starts loading its page.
  static Result<std::shared_ptr<WebViewWindow>> create(App::State& state, const WindowSpec& spec);
  ~WebViewWindow() override;

  std::string label() const override { return label_; }
  Result<bool> is_maximized() const override;
  Result<bool> is_fullscreen() const override;
  Result<std::optional<Monitor>> current_monitor() const override;
  Result<std::optional<Monitor>> primary_monitor() const override;
  Result<PhysicalSize> inner_size() const override;
  Result<PhysicalSize> outer_size() const override;
  Result<> set_min_size(PhysicalSize inner) override;
  Result<> set_size(PhysicalSize inner) override;
  Result<> set_position(PhysicalPosition outer) override;
  Result<> show() override;
  Result<> on_window_event(WindowEventHandler handler) override;

  GtkWindow* gtk_window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  WebKitWebView* web_view() const { return view_; }
  // Destroys the GTK window; later calls fail with "window {label} is closed".
  void close();

 private:
  WebViewWindow(App::State& state, std::string label);
  // The steps of create(), in order.
  Result<> build(const WindowSpec& spec);
  Result<GtkWindow*> find_parent(const WindowSpec& spec) const;
  Result<> create_content();  // the page scripts and the bridge's message handler
  void create_view(const WindowSpec& spec);
  void create_window(const WindowSpec& spec);
  void declare_size_limits(const WindowSpec& spec);
  void set_behaviour(const WindowSpec& spec);
  void set_look(const WindowSpec& spec);
  void set_initial_state(const WindowSpec& spec, GtkWindow* parent);
  void guard_view(const WindowSpec& spec);
  void load_page(const WindowSpec& spec);
  void embed_view();
  void connect_signals();
  void present(const WindowSpec& spec);  // shows or realizes
  Result<GdkWindow*> gdk_window() const;
  Result<> require_open() const;
  int scale() const;
  // Hands GTK the size limits (size_hints()) at the current scale and monitor,
  // if they changed.
  void apply_hints();
  void emit(const WindowEvent& event);
  void on_configure();
  void on_destroyed();
  Result<PhysicalPosition> outer_position() const;
  Result<PhysicalSize> window_manager_frame() const;

  static gboolean configure_cb(GtkWidget*, GdkEvent*, gpointer self);
  static void scale_cb(GObject*, GParamSpec*, gpointer self);
  static void destroy_cb(GtkWidget*, gpointer self);
  static gboolean delete_cb(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean focus_cb(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean message_cb(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                             gpointer self);
#ifdef QUORVA_AUTOMATION
  static void view_close_cb(WebKitWebView*, gpointer self);
#endif

  App::State* state_;
  std::string label_;
  GtkWidget* window_ = nullptr;                  // a reference of ours
  WebKitWebView* view_ = nullptr;                // owned by window_
  WebKitUserContentManager* content_ = nullptr;  // a reference of ours
  gulong message_handler_ = 0;
  gulong destroy_handler_ = 0;
  bool takes_focus_ = true;               // when shown
  std::optional<HintSize> declared_min_;  // logical, as declared
  std::optional<HintSize> declared_max_;
  std::optional<PhysicalSize> min_size_;  // as last set, in place of the declared one
  std::optional<SizeLimits> applied_hints_;
  std::vector<WindowEventHandler> handlers_;
  std::optional<PhysicalPosition> last_position_;
  std::optional<PhysicalSize> last_size_;
};

}  // namespace shell::gtk
