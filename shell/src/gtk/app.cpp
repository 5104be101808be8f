#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app_state.hpp"
#include "bench_watch.hpp"
#include "bridge/page_scripts.hpp"
#include "child_processes.hpp"
#include "command_line.hpp"
#include "downloads.hpp"
#include "gtk_window.hpp"
#include "instance.hpp"
#include "network.hpp"
#include "scheme.hpp"
#include "shell/bench_mark.hpp"
#include "shell/environment.hpp"
#include "shell/invoke_key.hpp"
#include "web_sandbox.hpp"

namespace shell {

struct Builder::State {
  std::string invoke_key;
  std::vector<Plugin> plugins;
  CommandHandler handler;
  SetupHook setup;
  bool process_entry = false;
};

namespace {

// The identifier names a folder under the user's data and cache directories.
Result<> check_identifier(const std::string& identifier) {
  if (identifier.empty() || identifier == "." || identifier == ".." ||
      identifier.find('/') != std::string::npos || identifier.find('\0') != std::string::npos) {
    return fail("the identifier \"" + identifier + "\" cannot name a data directory");
  }
  return {};
}

// The name the desktop knows the application by: its desktop entry, icon,
// window class and session-bus name.
std::string application_id(const Config& config) {
#ifdef QUORVA_DEV_SERVER
  // A development build runs beside an installed copy, with data of its own.
  return config.identifier + ".Devel";
#else
  return config.identifier;
#endif
}

#ifndef QUORVA_AUTOMATION
// A second launch asked for us: show the window the user already has.
void present_first_window(GApplication*, gpointer data) {
  auto* state = static_cast<App::State*>(data);
  for (const auto& window : state->windows) {
    GtkWindow* win = window->gtk_window();
    // One still hidden is being set up, and its setup shows it.
    if (win && gtk_widget_get_visible(GTK_WIDGET(win))) {
      gtk_window_present(win);
      return;
    }
  }
}
#endif

#ifdef QUORVA_AUTOMATION
WebKitWebView* automation_view(WebKitAutomationSession*, gpointer data) {
  auto* state = static_cast<App::State*>(data);
  for (const auto& window : state->windows) {
    if (window->web_view()) return window->web_view();
  }
  return nullptr;
}

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* state = static_cast<App::State*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  // Clients pass this as their browserName.
  webkit_application_info_set_name(info, state->context.package.package_name.c_str());
  const SemVer& v = state->context.package.version;
  webkit_application_info_set_version(info, static_cast<guint64>(v.major),
                                      static_cast<guint64>(v.minor), static_cast<guint64>(v.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), state);
}
#endif

constexpr const char* k_no_display = "cannot open a display: GTK could not be initialised";

// Answers --help, --version and what the app does not take, then exits; with
// no arguments, or none it needs to answer, it returns and the app starts.
void answer_process_command_line(const Context& context) {
  auto answer = gtk::answer_command_line(gtk::process_arguments(), context.package.package_name,
                                         context.config.version, context.package.description);
  if (!answer) return;
  std::fputs(answer->out.c_str(), stdout);
  std::fputs(answer->err.c_str(), stderr);
  // The process ignores SIGPIPE, so a help or version that found a full disk
  // or a closed pipe would otherwise end with 0 and no text.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n",
                 context.package.package_name.c_str(), std::strerror(error));
    std::exit(1);
  }
  std::exit(answer->status);
}

// The process's names for the desktop, then GTK on the display, drawing as
// this machine allows.
Result<> start_toolkit(const std::string& id, const std::string& product_name) {
  // The program name becomes the X11 window's instance name and the Wayland
  // app id; the class defaults to it capitalised, so it is set as well.
  g_set_prgname(id.c_str());
  // For the sound mixer and accessibility tools; GLib takes it only once.
  static const bool named = (g_set_application_name(product_name.c_str()), true);
  (void)named;
  // No arguments: the process reads none of its own.
  if (!gtk_init_check(nullptr, nullptr)) {
    return fail(k_no_display);
  }
  bench_mark("gtk-init");
  gdk_set_program_class(id.c_str());
  return {};
}

#ifndef QUORVA_AUTOMATION
// One per session: false when another instance has it, which is then asked
// to show itself. Automation runs start many side by side, each with its own
// directories, so they rely on the directory lock alone.
Result<bool> claim_session(App::State& app, const std::string& id) {
  auto instance = gtk::register_session_instance(id);
  if (!instance) return std::unexpected(instance.error());
  app.gtk_app = instance->app;
  if (!instance->alone_because.empty()) {
    std::fprintf(stderr, "%s: runs on its own: %s\n", app.context.config.product_name.c_str(),
                 instance->alone_because.c_str());
  }
  if (!instance->primary) {
    app.secondary = true;
    return false;
  }
  g_signal_connect(app.gtk_app, "activate", G_CALLBACK(present_first_window), &app);
  return true;
}
#endif

struct DataDirectories {
  std::string data, cache;
};

// Persistent, not ephemeral: the window is not incognito, so its data stays.
DataDirectories data_directories(const std::string& id) {
  return {std::string(g_get_user_data_dir()) + "/" + id,
          std::string(g_get_user_cache_dir()) + "/" + id};
}

// Two processes on the same data would corrupt it, so it is locked first.
// False when another instance holds it: the app then only says so.
bool lock_web_data(App::State& app, const DataDirectories& directories) {
  auto locked = gtk::lock_directories({directories.data, directories.cache});
  if (!locked && locked.error().kind == gtk::LockFailure::Kind::in_use) {
    app.refusal =
        app.context.config.product_name + " is already running: " + locked.error().message;
    return false;
  }
  // Nowhere to keep it: the app still runs, with its web data in memory.
  if (!locked) {
    std::fprintf(stderr, "%s: web data will not be kept: %s\n",
                 app.context.config.product_name.c_str(), locked.error().message.c_str());
  } else {
    app.directory_lock = std::move(*locked);
  }
  return true;
}

Result<> initialise_plugins(const App::State& app) {
  for (const Plugin& plugin : app.plugins) {
    if (!plugin.initialize) continue;
    const auto settings = app.context.config.plugins.find(plugin.name);
    const Json none(nullptr);
    auto ok =
        plugin.initialize(settings == app.context.config.plugins.end() ? none : settings->second);
    if (!ok) return fail("plugin " + plugin.name + " failed to initialise: " + ok.error().message);
  }
  return {};
}

// Where pages come from, and the scripts they get.
void prepare_pages(App::State& app) {
  if (k_dev_server) app.dev_origin = dev_server_origin(app.context.config.build.dev_url);
  app.prepare_page_scripts();
}

// Where web data goes, where connections go, the web processes' sandbox
// and end, what pages may not do, and the scheme that serves the asset table.
void create_web_context(App::State& app, const DataDirectories& directories,
                        std::future<std::string> sandbox_probe) {
  WebKitWebsiteDataManager* data =
      app.directory_lock ? webkit_website_data_manager_new(
                               "base-data-directory", directories.data.c_str(),
                               "base-cache-directory", directories.cache.c_str(), nullptr)
                         : webkit_website_data_manager_new_ephemeral();
  gtk::end_web_processes_with_host();
  app.web_context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  gtk::sandbox_web_processes(app.web_context, std::move(sandbox_probe));
  // After the probe: the proxy settings start the network process, which
  // must not inherit the probe's pipes.
  gtk::route_connections(webkit_web_context_get_website_data_manager(app.web_context),
                         proxy_rule(app.context.config.windows,
                                    k_dev_server ? &app.context.config.build.dev_url : nullptr));
  // Without a place to keep it, nothing is built.
  if (!app.directory_lock) app.fonts.rebuild = false;
  gtk::give_font_file(app.web_context, app.fonts, app.context.assets);
  gtk::refuse_downloads(app.web_context);
  gtk::register_app_scheme(app.web_context, app.context);
  gtk::bench_watch_context(app.web_context);
  bench_mark("web-context");
#ifdef QUORVA_AUTOMATION
  webkit_web_context_set_automation_allowed(app.web_context, TRUE);
  g_signal_connect(app.web_context, "automation-started", G_CALLBACK(automation_started), &app);
#endif
}

}  // namespace

// --- App::State ---

App::State::~State() {
  on_last_window_closed = nullptr;
  const auto open = windows;
  for (const auto& window : open) window->close();
  windows.clear();
  if (web_context) g_object_unref(web_context);
  if (gtk_app) g_object_unref(gtk_app);
}

void App::State::prepare_page_scripts() {
  bridge_world_script = shell::bridge_world_script(invoke_key, dev_origin);
  page_scripts.clear();
  page_scripts.push_back(bridge_page_script(context.config.security, dev_origin));
  for (const Plugin& plugin : plugins) {
    if (!plugin.page_script.empty())
      page_scripts.push_back(plugin_page_script(plugin.page_script, dev_origin));
  }
}

Result<> App::State::start(App& app) {
  for (const WindowSpec& spec : context.config.windows) {
    if (!spec.create) continue;
    if (auto created = create_window(spec); !created) return std::unexpected(created.error());
  }
  if (setup) {
    SetupHook hook = std::move(setup);
    setup = nullptr;
    if (auto done = hook(app); !done) return done;
  }
  return {};
}

Result<std::shared_ptr<gtk::WebViewWindow>> App::State::create_window(const WindowSpec& spec) {
  if (spec.label.empty()) return fail("a window needs a label");
  if (find(spec.label)) return fail("a window labelled " + spec.label + " already exists");
  auto window = gtk::WebViewWindow::create(*this, spec);
  if (!window) return fail("creating window " + spec.label + " failed: " + window.error().message);
  if (gtk_app) gtk_window_set_application((*window)->gtk_window(), gtk_app);
  windows.push_back(*window);
  return window;
}

std::shared_ptr<gtk::WebViewWindow> App::State::find(std::string_view label) const {
  for (const auto& window : windows) {
    if (window->label() == label) return window;
  }
  return nullptr;
}

void App::State::window_closed(const gtk::WebViewWindow& window) {
  std::erase_if(windows, [&](const auto& w) { return w.get() == &window; });
  if (windows.empty() && on_last_window_closed) on_last_window_closed();
}

// --- Builder ---

Builder::Builder() : state_(std::make_unique<State>()) {}
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;
Builder::~Builder() = default;

Result<Builder> Builder::create() {
  auto key = make_invoke_key();
  if (!key) return std::unexpected(key.error());
  Builder builder;
  builder.state_->invoke_key = std::move(*key);
  return builder;
}

Builder& Builder::plugin(Plugin plugin) {
  state_->plugins.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  state_->handler = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  state_->setup = std::move(hook);
  return *this;
}

Builder& Builder::process_entry() {
  state_->process_entry = true;
  return *this;
}

Result<App> Builder::build(Context context) && {
  const std::string& program = context.package.package_name;
  if (state_->process_entry) answer_process_command_line(context);
  if (auto ok = check_identifier(context.config.identifier); !ok)
    return std::unexpected(ok.error());
  // The environment is settled here, before the first thread starts (the
  // sandbox probe, then GDBus's worker): GLib's setenv is unsafe once another
  // thread may read it. Programs started for the user get it as it came.
  keep_user_environment();
  gtk::drop_unsafe_variables();
  // Before the display opens, which depends on it.
  const gtk::RenderChoice rendering = gtk::choose_rendering();
  gtk::keep_gl_out(rendering);
  const std::string id = application_id(context.config);
  const DataDirectories directories = data_directories(id);
  // A development build's pages change under it; the file follows the table's.
  gtk::FontFileUse fonts;
  if (!k_dev_server) fonts = gtk::use_font_file(directories.cache);

  auto sandbox_probe = gtk::probe_sandbox();
  if (auto started = start_toolkit(id, context.config.product_name); !started) {
    if (state_->process_entry && started.error().message == k_no_display) {
      // The user's environment, not a fault of ours: no abort, so no core
      // dump or crash report, for what is only a wrong place to start the app.
      std::fprintf(stderr, "%s: %s\n", program.c_str(), k_no_display);
      std::exit(1);
    }
    return std::unexpected(started.error());
  }

  // What the builder gathered goes to the application.
  auto app = std::make_unique<App::State>(std::move(context));
  app->main_thread = std::this_thread::get_id();
  app->invoke_key = std::move(state_->invoke_key);
  app->plugins = std::move(state_->plugins);
  app->handler = std::move(state_->handler);
  app->setup = std::move(state_->setup);
  app->rendering = rendering;
  app->fonts = std::move(fonts);

#ifndef QUORVA_AUTOMATION
  auto first = claim_session(*app, id);
  if (!first) return std::unexpected(first.error());
  if (!*first) return App(std::move(app));
#endif
  if (!lock_web_data(*app, directories)) return App(std::move(app));
  if (auto ok = initialise_plugins(*app); !ok) return std::unexpected(ok.error());
  prepare_pages(*app);
  create_web_context(*app, directories, std::move(sandbox_probe));
  return App(std::move(app));
}

// --- App ---

App::App(std::unique_ptr<State> state) : state_(std::move(state)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

std::shared_ptr<Window> App::get_window(std::string_view label) const {
  return state_ ? state_->find(label) : nullptr;
}

void App::run() && {
  if (state_->secondary) {
    gtk::activate_primary(state_->gtk_app);
    std::exit(0);
  }
  if (!state_->refusal.empty()) {
    std::fprintf(stderr, "%s\n", state_->refusal.c_str());
    std::exit(1);
  }
  state_->on_last_window_closed = [] { gtk_main_quit(); };
  // Ahead of every event source: requests already waiting on sockets (an
  // automation session asking for the web view) must find the windows made.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto& app = *static_cast<App*>(data);
        if (auto ready = app.state_->start(app); !ready) {
          std::fprintf(stderr, "error while setting up the application: %s\n",
                       ready.error().message.c_str());
          std::abort();
        }
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  gtk_main();
  std::exit(0);
}

}  // namespace shell
