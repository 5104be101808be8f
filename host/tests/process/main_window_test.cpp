// The built quorva-desktop on a real X server with a window manager, watched
// from outside: what the user can see of the main window, how the process
// copes with closed standard streams, and that its WebKit processes end with
// it. Runs under
// with-xvfb --openbox --screen 1366x768x24.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app_process.hpp"
#include "x_watch.hpp"

namespace xwatch {
void PrintTo(const Size& s, std::ostream* out) {
  *out << s.width << "x" << s.height;
}
}  // namespace xwatch

namespace {

using namespace std::chrono_literals;
using process_test::AppProcess;
using process_test::StdStreams;
using xwatch::Size;

constexpr Size k_declared{1280, 800};
// Generous: the first start of WebKit on a loaded machine can be slow.
constexpr auto k_show_limit = 30s;

// Where the fitting rule puts a window of the declared size, from what the X
// server reports: the work area and the frame the window manager drew.
struct Placement {
  Size inner;
  int x = 0, y = 0;
};

Placement expected_placement(xwatch::Rect area, xwatch::FrameExtents frame) {
  const int margin = 16;
  const int frame_w = static_cast<int>(frame.left + frame.right);
  const int frame_h = static_cast<int>(frame.top + frame.bottom);
  const int limit_w = std::min(area.width * 9 / 10, std::max(area.width - 2 * margin, 0));
  const int limit_h = std::min(area.height * 9 / 10, std::max(area.height - 2 * margin, 0));
  Placement p;
  p.inner.width = std::max(std::min(std::max(limit_w - frame_w, 1), k_declared.width), 1);
  p.inner.height = std::max(std::min(std::max(limit_h - frame_h, 1), k_declared.height), 1);
  p.x = area.x + (area.width - (frame_w + p.inner.width)) / 2;
  p.y = area.y + (area.height - (frame_h + p.inner.height)) / 2;
  return p;
}

// The processes under `parent` that run one of WebKit's programs, by argv[0]:
// its children, and the sandboxed web process under bubblewrap's two bwraps.
std::vector<pid_t> webkit_children(pid_t parent) {
  std::map<pid_t, std::pair<pid_t, std::string>> all;  // pid: parent, program
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat"), cmdline(entry.path() / "cmdline");
    std::string line, argv0;
    if (!std::getline(stat, line) || !std::getline(cmdline, argv0, '\0')) continue;
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    all[std::stoi(line)] = {ppid, std::filesystem::path(argv0).filename().string()};
  }
  std::vector<pid_t> found;
  for (const auto& [pid, about] : all) {
    if (!about.second.starts_with("WebKit")) continue;
    pid_t up = about.first;
    while (up != parent && all.contains(up) && all[up].second == "bwrap") up = all[up].first;
    if (up == parent) found.push_back(pid);
  }
  return found;
}

// 'T' for a stopped process; 0 once it is gone.
char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  return line[line.rfind(')') + 2];
}

// Waits until the app has a window, failing if it ends first.
void await_window(xwatch::Watcher& x, AppProcess& app) {
  ASSERT_TRUE(x.connected()) << "no X display; run under scripts/with-xvfb";
  ASSERT_GT(app.pid(), 0) << "could not start " << QUORVA_APP_BINARY;
  x.pump_until([&] { return !app.running() || x.toplevel_of(app.pid()).has_value(); },
               k_show_limit);
  ASSERT_TRUE(app.running()) << "the app " << app.exit_description() << "\n" << app.log();
}

std::string describe(const std::vector<Size>& sizes) {
  std::string text;
  for (const auto& s : sizes) {
    if (!text.empty()) text += ", ";
    text += std::to_string(s.width) + "x" + std::to_string(s.height);
  }
  return text.empty() ? "none" : text;
}

}  // namespace

TEST(MainWindow, IsShownFittedAndCentredNeverAtItsDeclaredSize) {
  xwatch::Watcher x;
  ASSERT_TRUE(x.connected()) << "no X display; run under scripts/with-xvfb --openbox";
  // openbox publishes the work area a moment after it owns the screen.
  x.pump_until([&] { return x.work_area().has_value(); }, 5s);
  const auto area = x.work_area();
  ASSERT_TRUE(area) << "no _NET_WORKAREA on the root: is openbox running?";
  ASSERT_LT(area->height, k_declared.height) << "the screen must be too small for 1280x800";

  AppProcess app(StdStreams::to_log);
  ASSERT_GT(app.pid(), 0) << "could not start " << QUORVA_APP_BINARY;

  std::optional<Window> client;
  const bool shown = x.pump_until(
      [&] {
        if (!app.running()) return true;
        client = x.toplevel_of(app.pid());
        return client.has_value() && x.frame_extents(*client).has_value();
      },
      k_show_limit);
  ASSERT_TRUE(app.running()) << "the app " << app.exit_description() << "\n" << app.log();
  ASSERT_TRUE(shown && client) << "the main window was not shown\n" << app.log();
  // The window manager may still be settling the frame; let it finish.
  x.pump_until_quiet(500ms, 5s);

  EXPECT_EQ(x.title(*client), "Quorva Desktop");

  const xwatch::Tracked* client_track = x.tracked(*client);
  ASSERT_NE(client_track, nullptr);
  const Window frame = x.frame_of(*client);
  const xwatch::Tracked* frame_track = x.tracked(frame);

  // What the user could have seen: every size the client had while it, or
  // the frame around it, was on screen.
  std::vector<Size> seen = client_track->sizes_when_mapped;
  seen.insert(seen.end(), client_track->sizes_while_mapped.begin(),
              client_track->sizes_while_mapped.end());
  // The window manager clamps a window that is too tall for the screen, so
  // a window shown unfitted keeps at least its declared width or height.
  EXPECT_TRUE(std::none_of(
      seen.begin(), seen.end(),
      [](Size s) { return s.width == k_declared.width || s.height == k_declared.height; }))
      << "shown at its declared size; sizes seen: " << describe(seen);
  if (frame_track && frame != *client) {
    EXPECT_FALSE(frame_track->sizes_when_mapped.empty()) << "the frame was never mapped";
  }

  const auto extents = x.frame_extents(*client);
  ASSERT_TRUE(extents);
  EXPECT_GT(extents->top, 0) << "openbox should draw a title bar";
  const Placement want = expected_placement(*area, *extents);
  const Size inner = x.inner_size(*client);
  const auto [inner_x, inner_y] = x.origin(*client);
  const int outer_x = inner_x - static_cast<int>(extents->left);
  const int outer_y = inner_y - static_cast<int>(extents->top);

  EXPECT_EQ(inner, want.inner) << "inner size " << inner.width << "x" << inner.height << ", want "
                               << want.inner.width << "x" << want.inner.height << " (work area "
                               << area->width << "x" << area->height << ", frame l" << extents->left
                               << " r" << extents->right << " t" << extents->top << " b"
                               << extents->bottom << ")";
  EXPECT_EQ(outer_x, want.x) << "outer position " << outer_x << "," << outer_y;
  EXPECT_EQ(outer_y, want.y) << "outer position " << outer_x << "," << outer_y;
  ASSERT_FALSE(client_track->sizes_when_mapped.empty());
  EXPECT_EQ(client_track->sizes_when_mapped.front(), inner)
      << "first shown at " << describe({client_track->sizes_when_mapped.front()})
      << ", not at its fitted size";
}

TEST(MainWindow, StartsAndShowsItsWindowWithStandardStreamsClosed) {
  xwatch::Watcher x;
  ASSERT_TRUE(x.connected()) << "no X display; run under scripts/with-xvfb";

  AppProcess app(StdStreams::closed);
  ASSERT_GT(app.pid(), 0) << "could not start " << QUORVA_APP_BINARY;

  const auto client = x.await_toplevel(
      app.pid(), [&] { return app.running(); }, k_show_limit);
  ASSERT_TRUE(app.running()) << "the app " << app.exit_description();
  ASSERT_TRUE(client) << "the main window was not shown";

  // The start-up code put /dev/null where the streams were missing, so
  // nothing else (the X connection, a pipe) can be mistaken for them.
  for (int fd = 0; fd <= 2; ++fd) {
    const auto link = "/proc/" + std::to_string(app.pid()) + "/fd/" + std::to_string(fd);
    std::error_code error;
    EXPECT_EQ(std::filesystem::read_symlink(link, error).string(), "/dev/null")
        << "descriptor " << fd << (error ? ": " + error.message() : "");
  }
  app.stop();
}

// Stopped stand in for busy: a web process stuck in a runaway page would not
// notice its host's end either.
TEST(MainWindow, EndingTheAppEndsItsWebKitProcessesEvenBusyOnes) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    xwatch::Watcher x;
    AppProcess app(StdStreams::to_log);
    ASSERT_NO_FATAL_FAILURE(await_window(x, app));
    const std::vector<pid_t> children = webkit_children(app.pid());
    ASSERT_FALSE(children.empty());
    for (pid_t child : children) kill(child, SIGSTOP);

    kill(app.pid(), sig);
    for (int i = 0; i < 250 && app.running(); ++i) usleep(20'000);
    EXPECT_FALSE(app.running());
    // Ended by the signal itself, as without a handler.
    EXPECT_EQ(app.exit_description(), "ended by signal " + std::to_string(sig));
    for (pid_t child : children) {
      // Killed: gone, or a zombie until its new parent reaps it. A killed
      // process still runs while the kernel takes its memory down, which on
      // a loaded machine can outlast its host's exit.
      char state = process_state(child);
      for (int i = 0; i < 100 && state == 'R'; ++i) {
        usleep(20'000);
        state = process_state(child);
      }
      EXPECT_TRUE(state == 0 || state == 'Z') << "process " << child << " left in state " << state;
      kill(child, SIGKILL);
    }
  }
}

// Without a GPU nothing in the host draws with GL, so it must not pay for
// Mesa's driver and LLVM, while the web process, which needs a GL display,
// still gets one and draws the page.
TEST(MainWindow, WithoutAGpuTheHostLoadsNoGlDriverAndThePageStillRuns) {
  std::error_code no_dri;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", no_dri)) {
    if (!entry.path().filename().string().starts_with("renderD")) continue;
    const int fd = open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    close(fd);
    GTEST_SKIP() << "this machine has a GPU render node";
  }
  xwatch::Watcher x;
  AppProcess app(StdStreams::to_log);
  ASSERT_NO_FATAL_FAILURE(await_window(x, app));
  // A web process without a GL display aborts at once, and is restarted.
  x.pump_until_quiet(1s, 3s);
  EXPECT_FALSE(webkit_children(app.pid()).empty());
  EXPECT_EQ(app.log().find("web process crashed"), std::string::npos) << app.log();

  const std::string self = "/proc/" + std::to_string(app.pid());
  std::ifstream maps(self + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    for (const char* driver : {"libEGL_mesa", "libGLX_mesa", "_dri.so", "libLLVM"})
      EXPECT_EQ(line.find(driver), std::string::npos) << "the host maps " << line;
  }
  // EGL's switch was the host's own, for its own set-up: no process it starts
  // inherits it. GTK's is the web process's too: its GTK skips GLX as well.
  bool web_process_seen = false;
  for (pid_t child : webkit_children(app.pid())) {
    const std::string proc = "/proc/" + std::to_string(child);
    std::string argv0;
    std::ifstream cmdline(proc + "/cmdline");
    std::getline(cmdline, argv0, '\0');
    std::ifstream environ(proc + "/environ");
    std::vector<std::string> variables;
    for (std::string v; std::getline(environ, v, '\0');) variables.push_back(v);
    for (const std::string& variable : variables)
      EXPECT_FALSE(variable.starts_with("__EGL_VENDOR_LIBRARY_FILENAMES=")) << variable;
    if (!argv0.ends_with("WebKitWebProcess")) continue;
    web_process_seen = true;
    ASSERT_FALSE(variables.empty()) << "cannot read the environment of " << argv0;
    if (!std::getenv("GDK_GL")) {
      EXPECT_NE(std::find(variables.begin(), variables.end(), "GDK_GL=disable"), variables.end());
    }
  }
  EXPECT_TRUE(web_process_seen);
  app.stop();
}
