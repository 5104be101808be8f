#include "assembly.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "app_context.hpp"
#include "app_plugins.hpp"
#include "dispatch.hpp"
#include "fatal.hpp"
#include "shell/app.hpp"
#include "shell/bench_mark.hpp"
#include "window_fit.hpp"

namespace quorva {

namespace {

constexpr std::size_t k_context_stack_size = 8 * 1024 * 1024;

struct ContextJob {
  const std::function<shell::Context()>* build;
  std::optional<shell::Context> result;
  std::string error;
};

void* context_thread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  pthread_setname_np(pthread_self(), "gen-context");
  try {
    job->result.emplace((*job->build)());
  } catch (const std::bad_alloc&) {
    fatal("out of memory while building the generated context");
  } catch (const std::exception& e) {
    job->error = e.what();
  } catch (...) {
    job->error = "unknown exception";
  }
  return nullptr;
}

}  // namespace

shell::Context build_context_on_thread(const std::function<shell::Context()>& build) {
  ContextJob job{&build, std::nullopt, {}};
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0) fatal("unable to create thread with 8MiB stack");
  const bool started = pthread_attr_setstacksize(&attr, k_context_stack_size) == 0 &&
                       pthread_create(&thread, &attr, context_thread, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) fatal("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);

  if (!job.result) {
    std::fprintf(stderr, "quorva-desktop: the generated context failed during its creation: %s\n",
                 job.error.c_str());
    std::fflush(stderr);
    // No worker has started yet. Like every fatal start-up stop this cleans
    // nothing up, so _Exit: no atexit handler or static destructor runs.
    std::_Exit(101);
  }
  return std::move(*job.result);
}

shell::Result<> setup_main_window(std::shared_ptr<shell::Window> window) {
  if (!window) return {};
  if (auto fitted = fit_window_to_monitor(*window); !fitted) return fitted;
  const std::optional<MonitorArea> area = current_monitor_area(*window);
  // Without the listener the window is still usable; it just is not refitted.
  (void)window->on_window_event(WindowFitListener(window, area));
  auto shown = window->show();
  shell::bench_mark("shown");
  return shown;
}

void run() {
  auto builder = shell::Builder::create();
  if (!builder) fatal("failed to create the application builder: " + builder.error().message);
  for (shell::Plugin& plugin : app_plugins()) builder->plugin(std::move(plugin));
  builder->invoke_handler([](shell::CommandRequest& request) { return dispatch_command(request); });
  builder->setup([](shell::App& app) { return setup_main_window(app.get_window("main")); });
  // The shell answers the process's command line; the host reads none of it.
  builder->process_entry();

  shell::Context context = build_context_on_thread(build_context);
  shell::bench_mark("context");

  auto app = std::move(*builder).build(std::move(context));
  if (!app) fatal("error while running the application: " + app.error().message);
  std::move(*app).run();
}

}  // namespace quorva
