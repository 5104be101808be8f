#pragma once
// Drives the real GTK backend inside a test: a small asset table, a recording
// command handler, and helpers that spin the main loop until a condition holds.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "gtk_window.hpp"
#include "shell/app.hpp"
#include "shell/context.hpp"
#include "x_screen.hpp"

namespace gtktest {

struct File {
  std::string path;
  std::string content;
};

// Brotli-encodes its files once; the table's spans point into this object.
class AssetTable {
 public:
  explicit AssetTable(std::vector<File> files);
  AssetTable(const AssetTable&) = delete;
  AssetTable& operator=(const AssetTable&) = delete;
  shell::Assets assets() const;

 private:
  std::vector<std::string> paths_;
  std::vector<std::vector<std::uint8_t>> data_;
  std::vector<shell::AssetEntry> entries_;
};

// An entry page with a stylesheet, a module script with crossorigin and an
// inline script, plus pages for the ".html" and "/index.html" fallbacks.
std::vector<File> site_files();

shell::WindowSpec window_spec(std::string label = "main", bool visible = false);

struct Recorded {
  std::string name;
  shell::Arguments args;
  std::string window;
  std::string page;
};

// "echo" resolves with its arguments ({"bytes": [...]} for a byte body),
// "fail" rejects with them, "later" resolves from a worker thread,
// "bad_utf8" answers with invalid UTF-8, "throws" throws; anything else is
// left to the shell.
struct Handler {
  std::shared_ptr<std::vector<Recorded>> calls = std::make_shared<std::vector<Recorded>>();
  shell::CommandHandler handler() const;
};

template <class Pred>
void spin_until(Pred done) {
  // No deadline: a hang is caught by the test runner's timeout.
  while (!done()) g_main_context_iteration(nullptr, TRUE);
}

// Lets pending events run without waiting for new ones.
void drain_events();

void wait_loaded(WebKitWebView* view);

// Runs `body` as an async function in the page (or in the named script world)
// and returns its JSON result; {"js_error": text} when it throws.
nlohmann::json run_js(WebKitWebView* view, const std::string& body, const char* world = nullptr);

// Lets the view load anything in its main frame, as the shell never does.
void allow_any_navigation(WebKitWebView* view);

// {"ok": true, "value": v} or {"ok": false, "error": e} for bridge.invoke(cmd, args...).
nlohmann::json invoke(WebKitWebView* view, const std::string& invoke_args_js);

// Collects what the process writes to its standard error while it lives.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  std::string finish();

 private:
  int saved_ = -1;
  int file_ = -1;
  bool done_ = false;
  std::string text_;
};

class AppTest : public ::testing::Test {
 protected:
  shell::Context context(std::vector<shell::WindowSpec> windows = {window_spec()});
  // Builds with the recording handler and `plugins`, then creates the windows.
  void start(shell::Context context, std::vector<shell::Plugin> plugins = {});
  shell::App::State& state() { return shell::AppInternals::of(*app); }
  std::shared_ptr<shell::gtk::WebViewWindow> window(const std::string& label = "main") {
    return state().find(label);
  }
  WebKitWebView* view(const std::string& label = "main") { return window(label)->web_view(); }
  // Starts the main window, shown, on an XSETTINGS daemon of the test's own at
  // scale 1, and waits until GDK reads it, so that the test can change the
  // scale under the window. Null when GDK's display is open already: it reads
  // the settings when it opens, so only a process's first test can.
  std::unique_ptr<XSettings> start_with_xsettings();

  AssetTable table{site_files()};
  Handler handler;
  std::optional<shell::App> app;
};

}  // namespace gtktest
