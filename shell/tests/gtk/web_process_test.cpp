// The page's web process ended from outside, as a crash or the OOM killer would.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <gmock/gmock.h>

#include "fixture.hpp"

namespace gtktest {
namespace {

struct ProcessStat {
  std::string comm;
  char state = 0;
  pid_t parent = 0;
};

std::optional<ProcessStat> stat_of(const std::filesystem::path& dir) {
  std::ifstream stat(dir / "stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // "pid (comm) state ppid ...", where comm may hold spaces.
  const auto open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  ProcessStat out;
  out.comm = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 2));
  rest >> out.state >> out.parent;
  return out;
}

// Processes of ours whose command is WebKit's web process: children, or
// grandchildren under the sandbox's bubblewrap.
std::vector<pid_t> web_processes() {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const auto stat = stat_of(entry.path());
    if (!stat || !stat->comm.starts_with("WebKitWebProces") || stat->state == 'Z') continue;
    // bubblewrap runs it as the child of a bwrap of its own, under another.
    pid_t parent = stat->parent;
    for (auto up = stat_of("/proc/" + std::to_string(parent));
         parent != getpid() && up && up->comm == "bwrap";
         up = stat_of("/proc/" + std::to_string(parent))) {
      parent = up->parent;
    }
    if (parent != getpid()) continue;
    found.push_back(std::stoi(entry.path().filename().string()));
  }
  return found;
}

void count_end(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer ends) {
  ++*static_cast<int*>(ends);
}

class WebProcessTest : public AppTest {
 protected:
  // Kills the page's web process and waits until WebKit has told the view.
  void kill_web_process() {
    const auto before = web_processes();
    ASSERT_EQ(before.size(), 1u);
    const int seen = ends;
    ASSERT_EQ(kill(before[0], SIGKILL), 0);
    spin_until([&] { return ends > seen; });
  }
  bool answers() {
    return invoke(view(), "'echo', {n: 1}") ==
           nlohmann::json::parse(R"({"ok": true, "value": {"n": 1}})");
  }
  int ends = 0;
};

TEST_F(WebProcessTest, AKilledPageComesBackTwiceThenTheThirdEndInAMinuteStopsIt) {
  start(context());
  wait_loaded(view());
  g_signal_connect(view(), "web-process-terminated", G_CALLBACK(count_end), &ends);
  ASSERT_TRUE(answers());
  StderrCapture err;

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    const auto killed = std::chrono::steady_clock::now();
    kill_web_process();
    wait_loaded(view());
    EXPECT_TRUE(answers());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - killed);
    RecordProperty("kill_to_answer_ms_" + std::to_string(round), std::to_string(ms.count()));
    std::printf("kill to answer: %lld ms\n", static_cast<long long>(ms.count()));
    EXPECT_EQ(run_js(view(), "return document.getElementById('root').textContent"), "entry page");
  }

  kill_web_process();
  wait_loaded(view());
  EXPECT_STREQ(webkit_web_view_get_uri(view()), "quorva://localhost/stopped.html");
  EXPECT_EQ(run_js(view(), "return document.body.textContent"), "stopped page");

  // The stopped page's own end is not answered with a reload.
  kill_web_process();
  drain_events();
  EXPECT_FALSE(webkit_web_view_is_loading(view()));

  std::istringstream lines(err.finish());
  std::vector<std::string> said;
  // The sandboxed web process's own GLib warnings (no accessibility bus
  // under Xvfb) share the stream, as "** (WebKitWebProcess:PID)" or, where
  // WebKit gives it no program name (2.54, Debian 13), "** (process:PID)":
  // only this process's lines count.
  const std::string ours = ":" + std::to_string(getpid()) + "):";
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || (line.starts_with("** (") && line.find(ours) == std::string::npos))
      continue;
    said.push_back(line);
  }
  ASSERT_EQ(said.size(), 4u);
  for (const auto& line : said) EXPECT_TRUE(line.starts_with("[web-view] ")) << line;
  EXPECT_THAT(said[0], ::testing::HasSubstr("crashed or was killed; reloading"));
  EXPECT_THAT(said[2], ::testing::HasSubstr("will not be reloaded"));
}

struct EndAt {
  // Before any load event when empty: as the process is still starting.
  std::optional<WebKitLoadEvent> when;
  bool kill = false;
  bool done = false;
};

void end(WebKitWebView* view, EndAt& at) {
  at.done = true;
  if (!at.kill) {
    webkit_web_view_terminate_web_process(view);
    return;
  }
  for (pid_t pid : web_processes()) kill(pid, SIGKILL);
}

void end_at_cb(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* at = static_cast<EndAt*>(data);
  if (!at->done && event == at->when) end(view, *at);
}

// Ended on purpose (to learn of a late screen reader) or killed at any stage
// of the first load, the page still comes back: before anything committed
// there is nothing to reload.
TEST_F(WebProcessTest, AnEndDuringTheFirstLoadStillBringsThePageBack) {
  const EndAt cases[] = {
      {std::nullopt, false},       {WEBKIT_LOAD_STARTED, false},  {WEBKIT_LOAD_COMMITTED, false},
      {WEBKIT_LOAD_STARTED, true}, {WEBKIT_LOAD_COMMITTED, true},
  };
  for (EndAt at : cases) {
    SCOPED_TRACE(std::string(at.kill ? "killed" : "ended on purpose") + " at load event " +
                 (at.when ? std::to_string(*at.when) : "none yet"));
    app.reset();
    start(context());
    const gulong id = g_signal_connect(view(), "load-changed", G_CALLBACK(end_at_cb), &at);
    if (!at.when) end(view(), at);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool back = false;
    while (!back && std::chrono::steady_clock::now() < deadline) {
      drain_events();
      back = at.done && !webkit_web_view_is_loading(view()) &&
             run_js(view(), "return document.getElementById('root')?.textContent ?? null") ==
                 "entry page";
      if (!back) g_usleep(20000);
    }
    g_signal_handler_disconnect(view(), id);
    EXPECT_TRUE(at.done);
    EXPECT_TRUE(back) << "shows " << (webkit_web_view_get_uri(view()) ?: "(nothing)");
  }
}

}  // namespace
}  // namespace gtktest
