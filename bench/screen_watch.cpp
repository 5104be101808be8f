// Starts a program on the current X display and watches the screen from
// outside: it polls the root window every few milliseconds, keeps every change,
// waits until the frame has settled, then finds the dashboard's title and
// greeting card in the settled frame and reports when each first appeared
// exactly as it ends up. Also reports the PSS of the program's whole process
// tree at that moment. Prints one JSON object on stdout.
//
//   bench_screen_watch [--expect title|greeting] [--timeout S] [--interval MS]
//                      [--settle MS] [--memory-delay MS] [--save-final FILE.ppm]
//                      [--env NAME=VALUE]... -- program [args...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

struct Options {
  bool expect_greeting = false;
  double timeout_s = 30;
  int interval_ms = 4;
  int settle_ms = 1000;
  int memory_delay_ms = 0;
  std::string save_final;
  std::vector<std::string> env;
  std::vector<std::string> argv;
};

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr,
               "bench_screen_watch: %s\n"
               "usage: bench_screen_watch [--expect title|greeting] [--timeout S] "
               "[--interval MS] [--settle MS] [--memory-delay MS] [--save-final FILE.ppm] "
               "[--env NAME=VALUE]... "
               "-- program [args...]\n",
               why);
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  int i = 1;
  auto value = [&](const char* flag) -> std::string {
    if (i + 1 >= argc) usage((std::string(flag) + " needs a value").c_str());
    return argv[++i];
  };
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    } else if (a == "--expect") {
      std::string v = value("--expect");
      if (v != "title" && v != "greeting") usage("--expect takes title or greeting");
      o.expect_greeting = v == "greeting";
    } else if (a == "--timeout") {
      o.timeout_s = std::stod(value("--timeout"));
    } else if (a == "--interval") {
      o.interval_ms = std::stoi(value("--interval"));
    } else if (a == "--settle") {
      o.settle_ms = std::stoi(value("--settle"));
    } else if (a == "--memory-delay") {
      o.memory_delay_ms = std::stoi(value("--memory-delay"));
    } else if (a == "--save-final") {
      o.save_final = value("--save-final");
    } else if (a == "--env") {
      std::string v = value("--env");
      if (v.find('=') == std::string::npos) usage("--env takes NAME=VALUE");
      o.env.push_back(v);
    } else {
      usage(("unknown option " + a).c_str());
    }
  }
  for (; i < argc; ++i) o.argv.emplace_back(argv[i]);
  if (o.argv.empty()) usage("no program given");
  if (o.interval_ms < 1 || o.settle_ms < 100 || o.timeout_s <= 0) usage("bad timing option");
  return o;
}

// ---------------------------------------------------------------- the screen

class RootGrabber {
 public:
  bool open(std::string& error) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
      error = "cannot open the X display (is DISPLAY set?)";
      return false;
    }
    int screen = DefaultScreen(display_);
    root_ = RootWindow(display_, screen);
    width_ = DisplayWidth(display_, screen);
    height_ = DisplayHeight(display_, screen);
    Visual* visual = DefaultVisual(display_, screen);
    int depth = DefaultDepth(display_, screen);
    if (depth != 24 && depth != 32) {
      error = "the screen must be 24 or 32 bits deep";
      return false;
    }
    if (XShmQueryExtension(display_)) {
      image_ = XShmCreateImage(display_, visual, depth, ZPixmap, nullptr, &shm_, width_, height_);
      if (image_) {
        shm_.shmid =
            shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * height_, IPC_CREAT | 0600);
        if (shm_.shmid >= 0) {
          shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
          shm_.readOnly = False;
          // Removed now so it cannot outlive us; stays usable while attached.
          XShmAttach(display_, &shm_);
          XSync(display_, False);
          shmctl(shm_.shmid, IPC_RMID, nullptr);
          use_shm_ = true;
        }
      }
    }
    if (!use_shm_ && image_) {
      XDestroyImage(image_);
      image_ = nullptr;
    }
    if (image_ && image_->bits_per_pixel != 32) {
      error = "the screen's pixels must be 32 bits wide";
      return false;
    }
    return true;
  }

  int width() const { return width_; }
  int height() const { return height_; }
  bool shm() const { return use_shm_; }

  // The root window's pixels as 0x??RRGGBB, `stride` pixels a row; valid until
  // the next grab. The top byte is padding.
  struct View {
    const std::uint32_t* base;
    std::size_t stride;
    const std::uint32_t* row(int y) const { return base + std::size_t(y) * stride; }
  };

  std::optional<View> grab() {
    if (use_shm_) {
      if (!XShmGetImage(display_, root_, image_, 0, 0, AllPlanes)) return std::nullopt;
      return view(image_);
    }
    if (fallback_) XDestroyImage(fallback_);
    fallback_ = XGetImage(display_, root_, 0, 0, width_, height_, AllPlanes, ZPixmap);
    if (!fallback_ || fallback_->bits_per_pixel != 32) return std::nullopt;
    return view(fallback_);
  }

  // A copy of the current screen, padding cleared.
  bool grab(std::vector<std::uint32_t>& out) {
    auto v = grab();
    if (!v) return false;
    out.resize(std::size_t(width_) * height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) out[std::size_t(y) * width_ + x] = v->row(y)[x] & 0xFFFFFFu;
    return true;
  }

  ~RootGrabber() {
    if (fallback_) XDestroyImage(fallback_);
    if (use_shm_) {
      XShmDetach(display_, &shm_);
      shmdt(shm_.shmaddr);
    }
    if (image_) {
      image_->data = nullptr;
      XDestroyImage(image_);
    }
    if (display_) XCloseDisplay(display_);
  }

 private:
  Display* display_ = nullptr;
  Window root_ = 0;
  int width_ = 0, height_ = 0;
  static View view(XImage* img) {
    return {reinterpret_cast<const std::uint32_t*>(img->data),
            std::size_t(img->bytes_per_line) / 4};
  }
  XImage* image_ = nullptr;
  XImage* fallback_ = nullptr;
  XShmSegmentInfo shm_{};
  bool use_shm_ = false;
};

// ------------------------------------------------------------ the change log

// One changed row of one poll: pixels [x0, x1] of row y.
struct Span {
  int y, x0, x1;
  std::size_t offset;  // into ChangeLog::pixels
};

struct Poll {
  double t_ms;  // since exec
  std::size_t first_span, span_count;
};

struct ChangeLog {
  std::vector<std::uint32_t> initial;
  std::vector<Poll> polls;
  std::vector<Span> spans;
  std::vector<std::uint32_t> pixels;
};

struct Rect {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
  bool empty() const { return x1 < x0 || y1 < y0; }
  long area() const { return empty() ? 0 : long(x1 - x0 + 1) * (y1 - y0 + 1); }
  bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  void add(int x, int y) {
    if (empty()) {
      *this = {x, y, x, y};
      return;
    }
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  Json json() const {
    return {{"x", x0}, {"y", y0}, {"width", x1 - x0 + 1}, {"height", y1 - y0 + 1}};
  }
};

// Records the rows of the screen that differ from `prev`, brings `prev` up to
// date, and returns the bounding box of the change. Reads the grabbed image in
// place: copying a whole screen every poll would halve the polling rate.
Rect record_changes(ChangeLog& log, std::vector<std::uint32_t>& prev, const RootGrabber::View& cur,
                    int width, int height, double t_ms) {
  constexpr std::uint32_t rgb = 0xFFFFFFu;
  Poll poll{t_ms, log.spans.size(), 0};
  Rect box;
  for (int y = 0; y < height; ++y) {
    std::uint32_t* a = prev.data() + std::size_t(y) * width;
    const std::uint32_t* b = cur.row(y);
    if (std::memcmp(a, b, std::size_t(width) * 4) == 0) continue;
    int x0 = 0, x1 = width - 1;
    while (x0 < width && a[x0] == (b[x0] & rgb)) ++x0;
    if (x0 == width) continue;  // only the padding differs
    while (a[x1] == (b[x1] & rgb)) --x1;
    log.spans.push_back({y, x0, x1, log.pixels.size()});
    for (int x = x0; x <= x1; ++x) {
      a[x] = b[x] & rgb;
      log.pixels.push_back(a[x]);
    }
    box.add(x0, y);
    box.add(x1, y);
  }
  poll.span_count = log.spans.size() - poll.first_span;
  if (poll.span_count) log.polls.push_back(poll);
  return box;
}

// ------------------------------------------------------- finding the regions

constexpr std::uint32_t k_page_bg = 0xF3F4F5;  // the theme's colorBgLayout
constexpr std::uint32_t k_white = 0xFFFFFF;    // colorBgContainer: cards

int channel_diff(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8)
    d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
  return d;
}
bool near(std::uint32_t a, std::uint32_t b, int tol) {
  return channel_diff(a, b) <= tol;
}
int luminance(std::uint32_t p) {
  return (299 * int((p >> 16) & 0xFF) + 587 * int((p >> 8) & 0xFF) + 114 * int(p & 0xFF)) / 1000;
}

struct Regions {
  Rect content, title, greeting;
  std::string problem;  // why something was not found
};

// The content area is the page's light-grey background: its widest row of
// background pixels gives the sides, the left padding column gives the height.
// The title is the first band of ink on that background; the greeting card is
// the white band right below it when it spans the whole content width (the
// statistic cards below it come four to a row, so they never do).
Regions find_regions(const std::vector<std::uint32_t>& f, int width, int height) {
  Regions r;
  auto px = [&](int x, int y) { return f[std::size_t(y) * width + x]; };
  int best_len = 0, best_y = -1, best_x0 = 0;
  for (int y = 0; y < height; ++y) {
    int run = 0;
    for (int x = 0; x < width; ++x) {
      run = near(px(x, y), k_page_bg, 2) ? run + 1 : 0;
      if (run > best_len) {
        best_len = run;
        best_y = y;
        best_x0 = x - run + 1;
      }
    }
  }
  if (best_len < 200) {
    r.problem = "no page background on screen";
    return r;
  }
  int x0 = best_x0, x1 = best_x0 + best_len - 1;
  int xc = x0 + 4;
  int y0 = best_y, y1 = best_y;
  while (y0 > 0 && near(px(xc, y0 - 1), k_page_bg, 2)) --y0;
  while (y1 + 1 < height && near(px(xc, y1 + 1), k_page_bg, 2)) ++y1;
  r.content = {x0, y0, x1, y1};

  auto ink_row = [&](int y) {
    for (int x = x0 + 1; x < x1; ++x)
      if (!near(px(x, y), k_page_bg, 6)) return true;
    return false;
  };
  int y = y0;
  while (y <= y1 && !ink_row(y)) ++y;
  if (y > y1) {
    r.problem = "the page background is empty";
    return r;
  }
  Rect title;
  int ty = y;
  for (; ty <= y1 && ink_row(ty); ++ty)
    for (int x = x0 + 1; x < x1; ++x)
      if (!near(px(x, ty), k_page_bg, 6)) title.add(x, ty);
  int content_w = x1 - x0 + 1;
  if (title.y1 - title.y0 + 1 > 80 || title.x1 - title.x0 + 1 > content_w / 2) {
    r.problem = "the first band on the page is not a title";
    return r;
  }
  r.title = title;

  int gy = ty;
  while (gy <= y1 && !ink_row(gy)) ++gy;
  if (gy > y1) return r;
  int gend = gy;
  while (gend + 1 <= y1 && ink_row(gend + 1)) ++gend;
  int widest_white = 0;
  for (int yy = gy; yy <= std::min(gend, gy + 8); ++yy) {
    int run = 0;
    for (int x = x0; x <= x1; ++x) {
      run = near(px(x, yy), k_white, 2) ? run + 1 : 0;
      widest_white = std::max(widest_white, run);
    }
  }
  bool has_text = false;
  for (int yy = gy; yy <= gend && !has_text; ++yy)
    for (int x = x0; x <= x1; ++x)
      if (luminance(px(x, yy)) < 128) {
        has_text = true;
        break;
      }
  if (widest_white * 10 >= content_w * 9 && has_text) r.greeting = {x0 + 1, gy, x1 - 1, gend};
  return r;
}

// ------------------------------------------------------------ the replay

// When a region first, and finally, came to look as it does in the final frame.
struct Appearance {
  double first_ms = -1;
  double stable_ms = -1;
};

struct Tracked {
  Tracked(Rect b, long tol) : box(b), tolerance(tol) {}
  Rect box;  // empty: the whole screen
  long tolerance;
  long mismatches = 0;
  Appearance when;
};

constexpr int k_pixel_tolerance = 24;

// Replays the change log against the final frame. A pixel that still changes
// once the frame has settled (a spinning icon) is left out of every region.
void replay(const ChangeLog& log, const std::vector<std::uint32_t>& final_frame,
            const std::vector<std::uint8_t>& volatile_mask, int width,
            std::vector<Tracked>& tracked) {
  std::vector<std::uint32_t> cur = log.initial;
  auto inside = [&](const Tracked& t, int x, int y) {
    return t.box.empty() || t.box.contains(x, y);
  };
  for (std::size_t i = 0; i < cur.size(); ++i) {
    if (volatile_mask[i] || channel_diff(cur[i], final_frame[i]) <= k_pixel_tolerance) continue;
    int x = int(i % width), y = int(i / width);
    for (auto& t : tracked)
      if (inside(t, x, y)) ++t.mismatches;
  }
  auto settle = [&](double t_ms) {
    for (auto& t : tracked) {
      bool ok = t.mismatches <= t.tolerance;
      if (ok && t.when.first_ms < 0) t.when.first_ms = t_ms;
      if (ok && t.when.stable_ms < 0) t.when.stable_ms = t_ms;
      if (!ok) t.when.stable_ms = -1;
    }
  };
  settle(0);
  for (const Poll& poll : log.polls) {
    for (std::size_t s = poll.first_span; s < poll.first_span + poll.span_count; ++s) {
      const Span& span = log.spans[s];
      for (int x = span.x0; x <= span.x1; ++x) {
        std::size_t i = std::size_t(span.y) * width + x;
        std::uint32_t next = log.pixels[span.offset + (x - span.x0)];
        if (volatile_mask[i]) {
          cur[i] = next;
          continue;
        }
        bool was_bad = channel_diff(cur[i], final_frame[i]) > k_pixel_tolerance;
        bool is_bad = channel_diff(next, final_frame[i]) > k_pixel_tolerance;
        cur[i] = next;
        if (was_bad == is_bad) continue;
        for (auto& t : tracked)
          if (inside(t, x, span.y)) t.mismatches += is_bad ? 1 : -1;
      }
    }
    settle(poll.t_ms);
  }
}

// ------------------------------------------------------------ processes

std::vector<pid_t> descendants_of(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> all;  // pid, parent
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The name in parentheses may hold spaces; the fields after it do not.
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t ppid;
    if (rest >> state >> ppid) all.emplace_back(std::stoi(name), ppid);
  }
  std::vector<pid_t> out{root};
  for (std::size_t i = 0; i < out.size(); ++i)
    for (auto [pid, ppid] : all)
      if (ppid == out[i]) out.push_back(pid);
  out.erase(out.begin());
  return out;
}

std::string read_line(const std::string& path) {
  std::ifstream in(path);
  std::string s;
  std::getline(in, s);
  return s;
}

struct Memory {
  long pss = -1, rss = 0, private_kib = 0;  // KiB; pss -1 when the process has gone
};

// PSS splits each shared page among the processes that map it, so it moves
// with whatever else runs; RSS and private memory are kept beside it.
Memory memory_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  Memory m;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    long value;
    if (!(fields >> key >> value)) continue;  // the header line
    if (key == "Pss:")
      m.pss = value;
    else if (key == "Rss:")
      m.rss = value;
    else if (key == "Private_Clean:" || key == "Private_Dirty:")
      m.private_kib += value;
  }
  return m;
}

void end_tree(pid_t child) {
  auto pids = descendants_of(getpid());
  for (pid_t p : pids) kill(p, SIGTERM);
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < deadline) {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    if (descendants_of(getpid()).empty()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (pid_t p : descendants_of(getpid())) kill(p, SIGKILL);
  while (waitpid(-1, nullptr, 0) > 0) {
  }
  (void)child;
}

bool save_ppm(const std::string& path, const std::vector<std::uint32_t>& f, int width, int height) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  std::vector<char> row(std::size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = f[std::size_t(y) * width + x];
      row[x * 3] = char(p >> 16);
      row[x * 3 + 1] = char(p >> 8);
      row[x * 3 + 2] = char(p);
    }
    out.write(row.data(), row.size());
  }
  return bool(out);
}

double round1(double v) {
  return v < 0 ? v : std::round(v * 10) / 10;
}
Json ms_or_null(double v) {
  return v < 0 ? Json(nullptr) : Json(round1(v));
}

}  // namespace

int main(int argc, char** argv) {
  Options opt = parse(argc, argv);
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

  ChangeLog log;
  std::vector<std::uint32_t> prev;
  if (!screen.grab(log.initial)) return fail("cannot read the screen");
  prev = log.initial;

  int exec_pipe[2];
  if (pipe2(exec_pipe, O_CLOEXEC) != 0) return fail("pipe failed");
  const auto t0 = Clock::now();
  pid_t child = fork();
  if (child < 0) return fail("fork failed");
  if (child == 0) {
    setsid();
    for (const auto& e : opt.env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (auto& a : opt.argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    int err = errno;
    (void)!write(exec_pipe[1], &err, sizeof err);
    _exit(127);
  }
  close(exec_pipe[1]);
  int exec_errno = 0;
  if (read(exec_pipe[0], &exec_errno, sizeof exec_errno) == sizeof exec_errno) {
    close(exec_pipe[0]);
    waitpid(child, nullptr, 0);
    return fail("cannot start " + opt.argv[0] + ": " + std::strerror(exec_errno));
  }
  close(exec_pipe[0]);

  auto since = [&](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - t0).count();
  };
  // A change larger than this (a 64 px square) means the page is still moving;
  // smaller ones are a spinning icon.
  constexpr long k_big_change = 64 * 64;
  double last_big_ms = 0, last_look_ms = -1e9, settled_at_ms = -1;
  Regions regions;
  std::string child_gone;
  long polls = 0;
  auto next = Clock::now();
  while (true) {
    auto t_grab = Clock::now();
    auto cur = screen.grab();
    if (!cur) {
      end_tree(child);
      return fail("cannot read the screen");
    }
    ++polls;
    double t_ms = since(t_grab);
    Rect changed = record_changes(log, prev, *cur, w, h, t_ms);
    if (changed.area() > k_big_change) last_big_ms = t_ms;

    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      child_gone = WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                     : "ended by signal " + std::to_string(WTERMSIG(status));
      break;
    }
    if (t_ms - last_big_ms >= opt.settle_ms && t_ms - last_look_ms >= 200) {
      last_look_ms = t_ms;
      regions = find_regions(prev, w, h);
      bool found = !regions.title.empty() && (!opt.expect_greeting || !regions.greeting.empty());
      if (found) {
        settled_at_ms = t_ms;
        break;
      }
    }
    if (t_ms > opt.timeout_s * 1000) break;
    next += std::chrono::milliseconds(opt.interval_ms);
    auto now = Clock::now();
    if (next < now) next = now;
    std::this_thread::sleep_until(next);
  }
  double watched_ms = since(Clock::now());

  // Memory first, while the tree is still whole and the page still settled.
  if (settled_at_ms >= 0 && opt.memory_delay_ms > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(opt.memory_delay_ms));
  Json procs = Json::array();
  Memory total{0, 0, 0};
  for (pid_t p : descendants_of(getpid())) {
    Memory m = memory_of(p);
    if (m.pss < 0) continue;
    total.pss += m.pss;
    total.rss += m.rss;
    total.private_kib += m.private_kib;
    procs.push_back({{"pid", p},
                     {"name", read_line("/proc/" + std::to_string(p) + "/comm")},
                     {"pss_kib", m.pss},
                     {"rss_kib", m.rss},
                     {"private_kib", m.private_kib}});
  }
  end_tree(child);

  out["ok"] = settled_at_ms >= 0;
  if (!opt.save_final.empty()) save_ppm(opt.save_final, prev, w, h);
  if (settled_at_ms < 0) {
    std::string why = !child_gone.empty()
                          ? opt.argv[0] + " " + child_gone
                          : "nothing settled within " + std::to_string(int(opt.timeout_s)) + " s";
    if (child_gone.empty()) {
      Regions last = find_regions(prev, w, h);
      if (!last.problem.empty())
        why += " (" + last.problem + ")";
      else if (last.title.empty())
        why += " (no title)";
      else if (opt.expect_greeting && last.greeting.empty())
        why += " (no greeting card)";
    }
    out["error"] = why;
    out["polls"] = polls;
    std::printf("%s\n", out.dump().c_str());
    return 1;
  }

  // Pixels that still changed while the frame counted as settled.
  std::vector<std::uint8_t> volatile_mask(std::size_t(w) * h, 0);
  for (const Poll& poll : log.polls) {
    if (poll.t_ms <= last_big_ms) continue;
    for (std::size_t s = poll.first_span; s < poll.first_span + poll.span_count; ++s) {
      const Span& span = log.spans[s];
      for (int x = span.x0; x <= span.x1; ++x) volatile_mask[std::size_t(span.y) * w + x] = 1;
    }
  }
  // A region matches when at most 0.2 % of its pixels differ from the final
  // frame; the whole screen when at most 0.05 % do.
  std::vector<Tracked> tracked;
  tracked.emplace_back(Rect{}, long(w) * h / 2000);
  tracked.emplace_back(regions.title, std::max(1L, regions.title.area() / 500));
  if (!regions.greeting.empty())
    tracked.emplace_back(regions.greeting, std::max(1L, regions.greeting.area() / 500));
  replay(log, prev, volatile_mask, w, tracked);

  out["title_ms"] = ms_or_null(tracked[1].when.first_ms);
  out["title_stable_ms"] = ms_or_null(tracked[1].when.stable_ms);
  out["greeting_ms"] =
      regions.greeting.empty() ? Json(nullptr) : ms_or_null(tracked[2].when.first_ms);
  out["greeting_stable_ms"] =
      regions.greeting.empty() ? Json(nullptr) : ms_or_null(tracked[2].when.stable_ms);
  out["frame_complete_ms"] = ms_or_null(tracked[0].when.stable_ms);
  out["settled_at_ms"] = round1(settled_at_ms);
  out["pss_kib"] = total.pss;
  out["rss_kib"] = total.rss;
  out["private_kib"] = total.private_kib;
  out["processes"] = procs;
  out["polls"] = polls;
  out["poll_interval_ms"] = round1(watched_ms / std::max(1L, polls));
  out["screen"] = std::to_string(w) + "x" + std::to_string(h);
  out["shm"] = screen.shm();
  out["content_box"] = regions.content.json();
  out["title_box"] = regions.title.json();
  out["greeting_box"] = regions.greeting.empty() ? Json(nullptr) : regions.greeting.json();
  std::printf("%s\n", out.dump().c_str());
  return 0;
}
