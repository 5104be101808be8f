#include "dispatch.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "args.hpp"
#include "commands.hpp"
#include "shell/bench_mark.hpp"
#include "shell/runtime.hpp"
#include "web_address.hpp"

namespace quorva {

namespace {

// An open_browser call holding one of the places, from when it is taken
// until it is answered or dropped: the queue a page could otherwise fill
// without end, each call holding its whole address.
struct Place {
  std::shared_ptr<shell::CommandRequest> owned;  // empty once dropped
  std::string url;
  bool started = false;
};

std::mutex g_places_mutex;
std::vector<std::shared_ptr<Place>> g_places;

void give_back(const std::shared_ptr<Place>& place) {
  std::erase(g_places, place);
}

// Calls still waiting for a worker whose page has gone (a reload) give back
// their places and addresses now, not when a worker reaches them. Under
// g_places_mutex; the requests dropped are handed back, to end unlocked.
std::vector<std::shared_ptr<shell::CommandRequest>> drop_calls_of_gone_pages() {
  std::vector<std::shared_ptr<shell::CommandRequest>> dropped;
  std::erase_if(g_places, [&](const std::shared_ptr<Place>& place) {
    if (place->started || !place->owned->resolver.page_gone()) return false;
    dropped.push_back(std::move(place->owned));
    std::string().swap(place->url);
    return true;
  });
  return dropped;
}

void open_browser_later(std::shared_ptr<Place> place, const OpenerCommand& opener) {
  // Queued behind the runtime's few workers, so at most that many openers
  // start at once. One whose page has gone meanwhile is dropped unstarted.
  shell::async_runtime().spawn([place = std::move(place), opener] {
    std::shared_ptr<shell::CommandRequest> owned;
    std::string url;
    {
      std::lock_guard lock(g_places_mutex);
      if (!place->owned) return;  // dropped with its page; the place is back
      owned = std::move(place->owned);
      if (owned->resolver.page_gone()) {
        give_back(place);
        return;
      }
      place->started = true;
      url = std::move(place->url);
    }
    auto opened = open_browser(url, opener);
    // The place is given back before the answer, so a page that has its
    // answer finds the place free.
    {
      std::lock_guard lock(g_places_mutex);
      give_back(place);
    }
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
    std::vector<std::shared_ptr<shell::CommandRequest>> dropped;
    std::lock_guard lock(g_places_mutex);
    dropped = drop_calls_of_gone_pages();
    if (g_places.size() >= k_open_browser_waiting) {
      request.resolver.reject(k_opener_busy);
      return true;
    }
    // Only the address and the resolver wait; the arguments go now. The
    // runtime's queue needs a copyable callable and a request is move-only,
    // hence the shared owner.
    auto place = std::make_shared<Place>();
    place->url = *url;
    request.args = shell::Json();
    place->owned = std::make_shared<shell::CommandRequest>(std::move(request));
    g_places.push_back(place);
    open_browser_later(std::move(place), opener);
    return true;
  }
  return false;
}

}  // namespace quorva
