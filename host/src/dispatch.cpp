#include "dispatch.hpp"

#include <atomic>
#include <memory>
#include <string>

#include "args.hpp"
#include "commands.hpp"
#include "shell/bench_mark.hpp"
#include "shell/runtime.hpp"
#include "web_address.hpp"

namespace quorva {

namespace {

// open_browser calls taken and not yet answered or dropped: the queue a page
// could otherwise fill without end, each call holding its whole address.
std::atomic<std::size_t> g_open_browser_taken{0};

void open_browser_later(std::shared_ptr<shell::CommandRequest> owned, std::string url,
                        const OpenerCommand& opener) {
  // Queued behind the runtime's few workers, so at most that many openers
  // start at once. One whose page has gone meanwhile is dropped unstarted.
  shell::async_runtime().spawn([owned = std::move(owned), url = std::move(url), opener] {
    // The place is given back before the answer, so a page that has its
    // answer finds the place free.
    if (owned->resolver.page_gone()) {
      g_open_browser_taken.fetch_sub(1);
      return;
    }
    auto opened = open_url(url, opener);
    g_open_browser_taken.fetch_sub(1);
    if (opened) {
      owned->resolver.resolve(nullptr);
    } else {
      owned->resolver.reject(opened.error().message);
    }
  });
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
    // Refusals need no opener, and are answered at once whatever waits.
    auto url = string_arg(request.args, request.name, "url");
    if (!url) {
      request.resolver.reject(url.error().message);
      return true;
    }
    if (auto web = check_web_address(*url); !web) {
      request.resolver.reject(web.error().message);
      return true;
    }
    if (g_open_browser_taken.fetch_add(1) >= k_open_browser_waiting) {
      g_open_browser_taken.fetch_sub(1);
      request.resolver.reject(std::string(k_opener_busy));
      return true;
    }
    // Only the address and the resolver wait; the arguments go now. The
    // runtime's queue needs a copyable callable and a request is move-only,
    // hence the shared owner.
    std::string address = opener_address(*url);
    request.args = shell::Json();
    open_browser_later(std::make_shared<shell::CommandRequest>(std::move(request)),
                       std::move(address), opener);
    return true;
  }
  return false;
}

}  // namespace quorva
