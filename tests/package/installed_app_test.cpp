// The .deb as a user gets it: unpacked with dpkg-deb -x, its executable run on
// an X server with a window manager, inside a session bus of its own. Runs as
//   with-xvfb --openbox -- dbus-run-session -- installed_app_tests
// with QUORVA_PACKAGE_FILE naming the .deb.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "x_watch.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Generous: the first start of WebKit on a loaded machine can be slow.
constexpr auto k_show_limit = 30s;

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The [Desktop Entry] group's keys, untranslated ones only.
std::map<std::string, std::string> desktop_entry(const fs::path& file) {
  std::map<std::string, std::string> keys;
  std::istringstream in(read_text(file));
  bool in_group = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with('[')) {
      in_group = line == "[Desktop Entry]";
      continue;
    }
    const auto eq = line.find('=');
    if (!in_group || eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    if (key.find('[') == std::string::npos) keys[key] = line.substr(eq + 1);
  }
  return keys;
}

// One start of the unpacked executable; its output goes to a file of its own.
class Launch {
 public:
  Launch(const fs::path& binary, const fs::path& log, std::vector<std::string> prefix = {})
      : log_(log) {
    std::vector<std::string> args = std::move(prefix);
    args.push_back(binary.string());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  Launch(const Launch&) = delete;
  Launch& operator=(const Launch&) = delete;
  ~Launch() { stop(); }

  pid_t pid() const { return pid_; }

  bool running() {
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
      return false;
    }
    return true;
  }

  // The exit status, once it has exited within `limit`; -1 otherwise.
  int wait_exit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running() && std::chrono::steady_clock::now() < deadline) usleep(20'000);
    if (running() || !WIFEXITED(*status_)) return -1;
    return WEXITSTATUS(*status_);
  }

  std::string log() const { return read_text(log_); }

  void stop() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    if (wait_exit(2s) == -1 && running()) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      status_ = status;
    }
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  fs::path log_;
};

class InstalledApp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* deb = std::getenv("QUORVA_PACKAGE_FILE");
    ASSERT_NE(deb, nullptr) << "QUORVA_PACKAGE_FILE is not set";
    ASSERT_TRUE(fs::exists(deb)) << deb << " does not exist: run make package";
    char dir_template[] = "/tmp/quorva-package-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    root_ = dir_template;
    const std::string unpack = "dpkg-deb -x '" + std::string(deb) + "' '" + root_.string() + "'";
    ASSERT_EQ(std::system(unpack.c_str()), 0) << unpack;
  }
  static void TearDownTestSuite() {
    if (!root_.empty()) fs::remove_all(root_);
  }

  static fs::path binary() { return root_ / "usr/bin/quorva-desktop"; }
  static fs::path log(const std::string& name) { return root_ / (name + ".log"); }
  static std::map<std::string, std::string> entry() {
    return desktop_entry(root_ / "usr/share/applications/com.quorva.desktop.desktop");
  }

  // Starts the app and waits for its window on screen.
  Window start_shown(Launch& app) {
    const auto client = x.await_toplevel(
        app.pid(), [&] { return app.running(); }, k_show_limit);
    EXPECT_TRUE(app.running()) << app.log();
    EXPECT_TRUE(client) << "no window was shown\n" << app.log();
    return client.value_or(None);
  }

  std::vector<Window> app_windows() {
    std::vector<Window> out;
    for (Window w : x.clients()) {
      if (x.wm_class(w).second == "com.quorva.desktop") out.push_back(w);
    }
    return out;
  }

  xwatch::Watcher x;
  static inline fs::path root_;
};

TEST_F(InstalledApp, OneIdentityFromEntryToWindowAndProcess) {
  ASSERT_TRUE(x.connected()) << "no X display";
  Launch app(binary(), log("identity"));
  const Window w = start_shown(app);
  ASSERT_NE(w, None);

  const auto keys = entry();
  ASSERT_TRUE(keys.contains("StartupWMClass"));
  const std::string wm_class = keys.at("StartupWMClass");
  EXPECT_EQ(wm_class, "com.quorva.desktop");
  EXPECT_EQ(keys.at("Icon"), wm_class);
  EXPECT_EQ(x.wm_class(w), std::make_pair(wm_class, wm_class));

  // What ps, top, pgrep -x and killall match.
  std::string comm = read_text("/proc/" + std::to_string(app.pid()) + "/comm");
  EXPECT_EQ(comm, "quorva-desktop\n");

  // Several sizes, so a dock or a HiDPI switcher need not scale 32 px up.
  x.pump_until([&] { return x.icon_sizes(w).size() > 1; }, 5s);
  const auto sizes = x.icon_sizes(w);
  for (int side : {16, 32, 64, 128, 256}) {
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), xwatch::Size{side, side}), sizes.end())
        << "no " << side << " px icon among " << sizes.size();
  }
}

TEST_F(InstalledApp, ASecondLaunchPresentsTheFirstWindowAndExitsZero) {
  ASSERT_TRUE(x.connected()) << "no X display";
  Launch first(binary(), log("first"));
  const Window w = start_shown(first);
  ASSERT_NE(w, None);
  x.iconify(w);
  ASSERT_TRUE(x.pump_until([&] { return !x.shown(w); }, 5s)) << "openbox did not minimise it";

  Launch second(binary(), log("second"));
  EXPECT_EQ(second.wait_exit(20s), 0) << second.log();
  EXPECT_TRUE(x.pump_until([&] { return x.shown(w); }, 10s)) << "the first window stayed hidden";
  EXPECT_TRUE(first.running()) << first.log();
  x.pump_until_quiet(300ms, 2s);
  EXPECT_EQ(app_windows(), std::vector<Window>{w});
}

TEST_F(InstalledApp, AProcessOfAnotherSessionDoesNotShareTheData) {
  ASSERT_TRUE(x.connected()) << "no X display";
  Launch first(binary(), log("first"));
  ASSERT_NE(start_shown(first), None);

  // Same user directories, but a session bus of its own: it cannot reach the
  // first, and must not open the same web data.
  Launch other(binary(), log("other"), {"dbus-run-session", "--"});
  EXPECT_EQ(other.wait_exit(20s), 1) << other.log();
  EXPECT_NE(other.log().find("is already running"), std::string::npos) << other.log();
  EXPECT_TRUE(first.running()) << first.log();
  x.pump_until_quiet(300ms, 2s);
  EXPECT_EQ(app_windows().size(), 1u);
}

// Another program of the user's holds the app's id on the bus first. The
// launch must not hand itself to that program and exit as if it had shown the
// app: it says so and runs on its own.
TEST_F(InstalledApp, ANameHeldByAnotherProgramIsSaidAndTheAppRunsOnItsOwn) {
  ASSERT_TRUE(x.connected()) << "no X display";
  const fs::path squatter = root_ / "squatter.py";
  const fs::path activated = root_ / "squatter-activated";
  fs::remove(activated);
  std::ofstream(squatter) << "from gi.repository import Gio, GLib\n"
                             "app = Gio.Application(application_id='com.quorva.desktop')\n"
                             "app.connect('activate', lambda a: open('"
                          << activated.string()
                          << "', 'w').write('activated'))\n"
                             "app.hold()\n"
                             "app.register(None)\n"
                             "print('ready', flush=True)\n"
                             "GLib.MainLoop().run()\n";
  Launch holder(squatter, log("squatter"), {"/usr/bin/python3"});
  for (int i = 0; i < 250 && holder.running() && holder.log().find("ready") == std::string::npos;
       ++i)
    usleep(20'000);
  ASSERT_NE(holder.log().find("ready"), std::string::npos) << holder.log();

  Launch app(binary(), log("app"));
  EXPECT_NE(start_shown(app), None);
  EXPECT_NE(app.log().find("Quorva Desktop: runs on its own: com.quorva.desktop on the session "
                           "bus is held by process " +
                           std::to_string(holder.pid()) + " ("),
            std::string::npos)
      << app.log();
  EXPECT_FALSE(fs::exists(activated)) << "the launch activated the other program";
  EXPECT_TRUE(holder.running()) << holder.log();
  // On its own it is still a whole application: registered, so its window
  // joins it and the session bus reaches the accessibility watch, with no
  // warning from GLib or GTK on the way.
  for (const char* complaint : {"-CRITICAL **", "-WARNING **"}) {
    EXPECT_EQ(app.log().find(complaint), std::string::npos) << app.log();
  }
}

// A loopback port nothing listens on now (the kernel picks it).
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  close(fd);
  return ntohs(addr.sin_port);
}

bool listening(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return connected;
}

// WebKit would open an unauthenticated inspector on either, one that runs
// page code and can read the bridge's key.
TEST_F(InstalledApp, WebKitsInspectorVariablesOpenNoPort) {
  ASSERT_TRUE(x.connected()) << "no X display";
  const int http = free_port(), remote = free_port();
  const std::string http_at = "127.0.0.1:" + std::to_string(http);
  const std::string remote_at = "127.0.0.1:" + std::to_string(remote);
  setenv("WEBKIT_INSPECTOR_HTTP_SERVER", http_at.c_str(), 1);
  setenv("WEBKIT_INSPECTOR_SERVER", remote_at.c_str(), 1);
  Launch app(binary(), log("inspector"));
  unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  unsetenv("WEBKIT_INSPECTOR_SERVER");
  ASSERT_NE(start_shown(app), None);
  x.pump_until_quiet(500ms, 3s);
  EXPECT_FALSE(listening(http)) << "an inspector on " << http_at;
  EXPECT_FALSE(listening(remote)) << "an inspector on " << remote_at;
  EXPECT_TRUE(app.running()) << app.log();
}

}  // namespace
