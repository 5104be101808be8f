#pragma once
// The GTK backend's application state. Private to the backend and its
// integration tests, which drive the main loop themselves instead of run().
#include <webkit2/webkit2.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "config/dev_server.hpp"
#include "font_config.hpp"
#include "instance.hpp"
#include "render_policy.hpp"
#include "shell/app.hpp"

namespace shell {
namespace gtk {
class WebViewWindow;
}

struct App::State {
  Context context;
  std::string invoke_key;
  std::vector<Plugin> plugins;
  CommandHandler handler;
  SetupHook setup;

  // The key's half of the bridge, for its own script world.
  std::string bridge_world_script;
  // For the page's world: the page's half of the bridge, then each plugin's.
  std::vector<std::string> page_scripts;
  WebKitWebContext* web_context = nullptr;
  gtk::RenderChoice rendering;  // for every web view, chosen once per process
  gtk::FontFileUse fonts;       // the web processes' fontconfig file
  std::vector<std::shared_ptr<gtk::WebViewWindow>> windows;  // open ones, creation order
  std::thread::id main_thread;
  // Called when the last open window is gone; run() quits the loop here.
  std::function<void()> on_last_window_closed;
  // Requests left unanswered because the page was not an application page.
  std::size_t foreign_requests = 0;
  // The dev server's origin in a development build, empty otherwise: pages
  // come from there, and it joins the allow-list (tests of the rule set it,
  // then prepare the scripts again).
  std::string dev_origin;
  // The session's instance (none in automation builds).
  GtkApplication* gtk_app = nullptr;
  // Another process of this session is the application: run() asks it to
  // present its window and ends this one.
  bool secondary = false;
  // Why this process may not run (its data is in use); run() says so and ends.
  std::string refusal;
  std::unique_ptr<gtk::DirectoryLock> directory_lock;

  explicit State(Context app_context) : context(std::move(app_context)) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State();

  // The key's half of the bridge, then the page's and each plugin's script.
  void prepare_page_scripts();
  // Creates every window whose `create` is set, then runs the setup hook once.
  Result<> start(App& app);
  Result<std::shared_ptr<gtk::WebViewWindow>> create_window(const WindowSpec& spec);
  std::shared_ptr<gtk::WebViewWindow> find(std::string_view label) const;
  // From the window itself when its GTK window is destroyed.
  void window_closed(const gtk::WebViewWindow& window);
};

// Reaches the state behind an App (the backend and its tests only).
struct AppInternals {
  static App::State& of(App& app) { return *app.state_; }
};

}  // namespace shell
