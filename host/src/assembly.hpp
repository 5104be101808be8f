#pragma once
// The application's assembly: the shell with its four plugins, the command
// handler, the setup hook and the compiled-in context.
#include <functional>
#include <memory>
#include <string_view>

#include "shell/context.hpp"
#include "shell/error.hpp"
#include "shell/window.hpp"

namespace quorva {

// Builds the application and hands the main thread to the shell's loop.
// Call on the main thread. Start-up failures are fatal.
[[noreturn]] void run();

// The setup hook's work on the window labelled "main" (null when there is
// none, which is not an error): fit it to its monitor, subscribe the
// window-fit listener (a failure there is ignored), then show it. A failed
// fit or show ends the hook with that error, and the window stays hidden.
shell::Result<> setup_main_window(std::shared_ptr<shell::Window> window);

// Runs `build` on a thread of its own with an 8 MiB stack, named
// "gen-context", and waits for it. If the thread cannot start, that is fatal;
// if `build` throws, one line goes to standard error and the process exits
// with status 101. Running out of memory aborts.
shell::Context build_context_on_thread(const std::function<shell::Context()>& build);

}  // namespace quorva
