// Starts a program on the current X display and watches the screen from
// outside: it polls the root window every few milliseconds, keeps every change,
// waits until the frame has settled, then finds the dashboard's title and
// greeting card in the settled frame and reports when each first appeared
// exactly as it ends up. Also reports the private dirty memory of the
// program's whole process tree at that moment and, with --idle, the CPU the
// tree uses while the screen sits idle. Prints one JSON object on stdout.
//
//   bench_screen_watch [--expect title|greeting] [--timeout S] [--interval MS]
//                      [--settle MS] [--memory-delay MS] [--idle MS]
//                      [--idle-warmup MS] [--save-final FILE.ppm]
//                      [--env NAME=VALUE]... -- program [args...]
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "screen/grabber.hpp"
#include "screen/options.hpp"
#include "screen/process_tree.hpp"
#include "screen/regions.hpp"
#include "screen/replay.hpp"

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

double round1(double v) {
  return v < 0 ? v : std::round(v * 10) / 10;
}
Json ms_or_null(double v) {
  return v < 0 ? Json(nullptr) : Json(round1(v));
}
double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Forks and execs the program in a session of its own; the error when exec fails.
std::string launch(const Options& opt, pid_t& child) {
  int exec_pipe[2];
  if (pipe2(exec_pipe, O_CLOEXEC) != 0) return "pipe failed";
  child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    setsid();
    for (const auto& e : opt.env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (auto& a : const_cast<Options&>(opt).argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    int err = errno;
    (void)!write(exec_pipe[1], &err, sizeof err);
    _exit(127);
  }
  close(exec_pipe[1]);
  int exec_errno = 0;
  const bool failed = read(exec_pipe[0], &exec_errno, sizeof exec_errno) == sizeof exec_errno;
  close(exec_pipe[0]);
  if (!failed) return {};
  waitpid(child, nullptr, 0);
  return "cannot start " + opt.argv[0] + ": " + std::strerror(exec_errno);
}

struct Watch {
  ChangeLog log;
  Frame last;  // the screen as last polled
  Regions regions;
  double last_big_ms = 0, settled_at_ms = -1, watched_ms = 0;
  long polls = 0;
  std::string child_gone, error;
};

// Polls until the screen has settled showing what is expected, the child
// ends, or the time runs out. A poll that changes fewer pixels than a 64 px
// square holds does not count as movement: a spinning icon keeps changing
// that many, drawn with compositing or without.
void watch_until_settled(const Options& opt, RootGrabber& screen, pid_t child, Clock::time_point t0,
                         Watch& w) {
  constexpr long k_big_change = 64 * 64;
  const int width = screen.width(), height = screen.height();
  double last_look_ms = -1e9;
  auto next = Clock::now();
  while (true) {
    auto t_grab = Clock::now();
    auto cur = screen.grab();
    if (!cur) {
      w.error = "cannot read the screen";
      return;
    }
    ++w.polls;
    double t_ms = ms_between(t0, t_grab);
    if (record_changes(w.log, w.last, *cur, width, height, t_ms).pixels > k_big_change)
      w.last_big_ms = t_ms;
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      w.child_gone = WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                       : "ended by signal " + std::to_string(WTERMSIG(status));
      break;
    }
    if (t_ms - w.last_big_ms >= opt.settle_ms && t_ms - last_look_ms >= 200) {
      last_look_ms = t_ms;
      w.regions = find_regions(w.last, width, height);
      if (!w.regions.title.empty() && (!opt.expect_greeting || !w.regions.greeting.empty())) {
        w.settled_at_ms = t_ms;
        break;
      }
    }
    if (t_ms > opt.timeout_s * 1000) break;
    next += std::chrono::milliseconds(opt.interval_ms);
    auto now = Clock::now();
    if (next < now) next = now;
    std::this_thread::sleep_until(next);
  }
  w.watched_ms = ms_between(t0, Clock::now());
}

// Why nothing settled, in words.
std::string unsettled_reason(const Options& opt, const Watch& w, int width, int height) {
  if (!w.child_gone.empty()) return opt.argv[0] + " " + w.child_gone;
  std::string why = "nothing settled within " + std::to_string(int(opt.timeout_s)) + " s";
  Regions last = find_regions(w.last, width, height);
  if (!last.problem.empty())
    why += " (" + last.problem + ")";
  else if (last.title.empty())
    why += " (no title)";
  else if (opt.expect_greeting && last.greeting.empty())
    why += " (no greeting card)";
  return why;
}

// The whole tree's memory, process by process, and when each process started
// after the program itself (to the clock tick).
Json tree_memory(pid_t child, Json& out) {
  Json procs = Json::array();
  Memory total{0, 0, 0};
  const long tick = sysconf(_SC_CLK_TCK);
  const long child_start = start_ticks_of(child);
  for (pid_t p : descendants_of(getpid())) {
    Memory m = memory_of(p);
    if (m.private_dirty < 0) continue;
    total.private_dirty += m.private_dirty;
    total.pss += m.pss;
    total.rss += m.rss;
    procs.push_back(
        {{"pid", p},
         {"name", read_line("/proc/" + std::to_string(p) + "/comm")},
         {"private_dirty_kib", m.private_dirty},
         {"pss_kib", m.pss},
         {"rss_kib", m.rss},
         {"type", process_type_of(p)},
         {"started_ms", child_start < 0 ? Json(nullptr)
                                        : Json(1000.0 * double(start_ticks_of(p) - child_start) /
                                               double(tick))}});
  }
  out["private_dirty_kib"] = total.private_dirty;
  out["pss_kib"] = total.pss;
  out["rss_kib"] = total.rss;
  return procs;
}

long tree_cpu_ticks() {
  long ticks = 0;
  for (pid_t p : descendants_of(getpid())) ticks += cpu_ticks_of(p);
  return ticks;
}

// CPU of the whole tree while the settled screen sits, as a percentage of one
// core, and how often the screen still changed (polled every 10 ms): a sign
// that the spinning icon still turns.
void measure_idle(const Options& opt, RootGrabber& screen, Frame prev, Json& out) {
  std::this_thread::sleep_for(std::chrono::milliseconds(opt.idle_warmup_ms));
  const long tick = sysconf(_SC_CLK_TCK);
  const auto start = Clock::now();
  const long before = tree_cpu_ticks();
  long changed_polls = 0;
  while (ms_between(start, Clock::now()) < opt.idle_ms) {
    if (auto cur = screen.grab()) {
      ChangeLog scratch;
      if (record_changes(scratch, prev, *cur, screen.width(), screen.height(), 0).pixels > 0)
        ++changed_polls;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const long after = tree_cpu_ticks();
  const double seconds = ms_between(start, Clock::now()) / 1000;
  out["idle_cpu_percent"] = round1(100.0 * double(after - before) / double(tick) / seconds);
  out["idle_s"] = round1(seconds);
  out["idle_screen_changes_per_s"] = round1(double(changed_polls) / seconds);
}

// When the title, the greeting and the whole frame first looked as they end up.
void report_appearance(const Watch& w, int width, int height, Json& out) {
  auto moving = moving_pixels(w.log, width, height, w.last_big_ms);
  // A region matches when at most 0.2 % of its pixels differ from the final
  // frame; the whole screen when at most 0.05 % do.
  std::vector<Tracked> tracked;
  tracked.emplace_back(Rect{}, long(width) * height / 2000);
  tracked.emplace_back(w.regions.title, std::max(1L, w.regions.title.area() / 500));
  const bool greeting = !w.regions.greeting.empty();
  if (greeting)
    tracked.emplace_back(w.regions.greeting, std::max(1L, w.regions.greeting.area() / 500));
  replay(w.log, w.last, moving, width, tracked);
  out["title_ms"] = ms_or_null(tracked[1].when.first_ms);
  out["title_stable_ms"] = ms_or_null(tracked[1].when.stable_ms);
  out["greeting_ms"] = greeting ? ms_or_null(tracked[2].when.first_ms) : Json(nullptr);
  out["greeting_stable_ms"] = greeting ? ms_or_null(tracked[2].when.stable_ms) : Json(nullptr);
  out["frame_complete_ms"] = ms_or_null(tracked[0].when.stable_ms);
  out["settled_at_ms"] = round1(w.settled_at_ms);
}

}  // namespace

int main(int argc, char** argv) {
  Options opt = parse_options(argc, argv);
  Json out;
  auto fail = [&](const std::string& why) {
    out["ok"] = false;
    out["error"] = why;
    std::printf("%s\n", out.dump().c_str());
    return 1;
  };

  RootGrabber screen;
  std::string error;
  if (!screen.open(error)) return fail(error);
  const int w = screen.width(), h = screen.height();
  // Orphaned WebKit and Chromium helpers come back to us, so the whole tree
  // can be measured and ended by pid.
  prctl(PR_SET_CHILD_SUBREAPER, 1);

  Watch watch;
  if (!screen.grab(watch.log.initial)) return fail("cannot read the screen");
  watch.last = watch.log.initial;
  const auto t0 = Clock::now();
  // The wall clock at the same moment: the program's own start-up marks
  // (bench builds) are written on it.
  out["exec_epoch_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  pid_t child = -1;
  if (auto failed = launch(opt, child); !failed.empty()) return fail(failed);

  watch_until_settled(opt, screen, child, t0, watch);
  if (!watch.error.empty()) {
    end_tree();
    return fail(watch.error);
  }
  const bool settled = watch.settled_at_ms >= 0;
  // Memory first, while the tree is still whole and the page still settled.
  if (settled && opt.memory_delay_ms > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(opt.memory_delay_ms));
  Json procs = tree_memory(child, out);
  if (settled && opt.idle_ms > 0) measure_idle(opt, screen, watch.last, out);
  end_tree();

  out["ok"] = settled;
  if (!opt.save_final.empty()) save_ppm(opt.save_final, watch.last, w, h);
  if (!settled) {
    out["error"] = unsettled_reason(opt, watch, w, h);
    out["polls"] = watch.polls;
    std::printf("%s\n", out.dump().c_str());
    return 1;
  }
  report_appearance(watch, w, h, out);
  out["processes"] = procs;
  out["polls"] = watch.polls;
  out["poll_interval_ms"] = round1(watch.watched_ms / std::max(1L, watch.polls));
  out["screen"] = std::to_string(w) + "x" + std::to_string(h);
  out["shm"] = screen.shm();
  out["content_box"] = watch.regions.content.json();
  out["title_box"] = watch.regions.title.json();
  out["greeting_box"] =
      watch.regions.greeting.empty() ? Json(nullptr) : watch.regions.greeting.json();
  std::printf("%s\n", out.dump().c_str());
  return 0;
}
