#include "dispatch.hpp"

#include <memory>

#include "args.hpp"
#include "commands.hpp"
#include "shell/bench_mark.hpp"
#include "shell/runtime.hpp"

namespace quorva {

namespace {

void answer_open_browser(shell::CommandRequest& request, const OpenerCommand& opener) {
  const auto url = string_arg(request.args, request.name, "url");
  if (!url) {
    request.resolver.reject(url.error().message);
    return;
  }
  if (auto opened = open_browser(*url, opener)) {
    request.resolver.resolve(nullptr);
  } else {
    request.resolver.reject(opened.error().message);
  }
}

}  // namespace

bool dispatch_command(shell::CommandRequest& request) {
  shell::bench_mark("command", request.name);
  return dispatch_command_with_opener(request, default_opener());
}

bool dispatch_command_with_opener(shell::CommandRequest& request, const OpenerCommand& opener) {
  if (request.name == "greet") {
    if (const auto name = string_arg(request.args, request.name, "name")) {
      request.resolver.resolve(greet(*name));
    } else {
      request.resolver.reject(name.error().message);
    }
    return true;
  }
  if (request.name == "get_system_info") {
    request.resolver.resolve(to_json(get_system_info()));
    return true;
  }
  if (request.name == "open_browser") {
    // The task owns the request; the runtime's queue needs a copyable callable
    // and a request is move-only, hence the shared owner.
    auto owned = std::make_shared<shell::CommandRequest>(std::move(request));
    // Queued behind the runtime's few workers, so at most that many openers
    // start at once. One whose page has gone meanwhile is dropped unstarted.
    shell::async_runtime().spawn([owned, opener] {
      if (owned->resolver.page_gone()) return;
      answer_open_browser(*owned, opener);
    });
    return true;
  }
  return false;
}

}  // namespace quorva
