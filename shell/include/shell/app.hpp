#pragma once
// Builder and application: the shell's entry for the host.
//   auto builder = shell::Builder::create();       // makes the invoke key
//   builder->plugin(...).invoke_handler(...).setup(...).process_entry();
//   auto app = std::move(*builder).build(context);  // plugins initialised
//   app->run();                                      // never returns
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "shell/command.hpp"
#include "shell/context.hpp"
#include "shell/error.hpp"
#include "shell/plugin.hpp"
#include "shell/window.hpp"

namespace shell {

class App;
using SetupHook = std::function<Result<>(App&)>;

class Builder {
 public:
  // Fails only when the entropy source fails.
  static Result<Builder> create();

  Builder& plugin(Plugin plugin);
  Builder& invoke_handler(CommandHandler handler);
  Builder& setup(SetupHook hook);
  // The app is this process's own, not one that a test or benchmark builds
  // among arguments of its own. build() then first answers the process's
  // command line as GTK programs do (--help, --version; an unknown option or
  // an address is refused), exiting with 0 or 2 before a display is needed;
  // and where no display can be opened it writes one line and exits with 1,
  // as gtk_init() does, rather than returning the error.
  Builder& process_entry();
  // Sets up the shell's facilities and initialises the plugins in order.
  Result<App> build(Context context) &&;

  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;
  ~Builder();

 private:
  Builder();
  struct State;
  std::unique_ptr<State> state_;
};

class App {
 public:
  // Runs the main loop on the calling (main) thread. When the loop is ready
  // the declared windows are created, then the setup hook runs once. A failure
  // there is fatal. The process ends inside the loop.
  [[noreturn]] void run() &&;

  // The window with that label, or nullptr.
  std::shared_ptr<Window> get_window(std::string_view label) const;

  App(App&&) noexcept;
  App& operator=(App&&) noexcept;
  ~App();

  struct State;

 private:
  friend class Builder;
  friend struct AppInternals;  // the backend's private access, for its tests
  explicit App(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace shell
