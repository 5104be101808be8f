// The built quorva-desktop and the web process's sandbox, watched from
// outside. Where bubblewrap cannot make the sandbox (no user namespaces, or a
// path WebKit binds into it that cannot be reached) the app says so in one
// line and runs, where WebKit left alone would end the whole app when its own
// bwrap failed. The variable that switches the sandbox off leaves it on.
// Runs under with-xvfb --openbox, as root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app_process.hpp"
#include "x_watch.hpp"

namespace {

using namespace std::chrono_literals;
using process_test::AppProcess;
using process_test::StdStreams;
namespace fs = std::filesystem;

constexpr char k_without[] = "[web-view] the web process runs without its sandbox: ";
// A path that cannot be looked up: its parent is a file.
constexpr char k_under_a_file[] = "/etc/passwd/x";

// A scratch home and XDG directories for the processes this test starts;
// the variables are put back when it goes.
class ScratchHome {
 public:
  explicit ScratchHome(uid_t owner = 0) {
    char pattern[] = "/tmp/quorva-sandbox-XXXXXX";
    root_ = mkdtemp(pattern);
    chmod(root_.c_str(), 0755);
    for (const char* name :
         {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
      const fs::path dir = root_ / name;
      fs::create_directory(dir);
      chmod(dir.c_str(), 0700);
      if (owner != 0 && chown(dir.c_str(), owner, owner) != 0) ADD_FAILURE() << "chown " << dir;
      set(name, dir.string());
    }
  }
  ~ScratchHome() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    fs::remove_all(root_);
  }
  const fs::path& root() const { return root_; }
  fs::path dir(const char* name) const { return root_ / name; }
  void set(const std::string& name, const std::string& value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  fs::path root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// Starts the app, waits for its window and for the page's web process to
// have started with it (a failure there ends the app), and hands it back.
void start_and_settle(AppProcess& app, xwatch::Watcher& x) {
  ASSERT_GT(app.pid(), 0);
  const bool shown =
      x.pump_until([&] { return !app.running() || x.toplevel_of(app.pid()).has_value(); }, 30s);
  x.pump_until_quiet(1s, 3s);
  ASSERT_TRUE(app.running()) << "the app " << app.exit_description() << "\n" << app.log();
  EXPECT_TRUE(shown) << "no window\n" << app.log();
}

// The processes below `ancestor` that run WebKit's web process.
std::vector<pid_t> web_processes_under(pid_t ancestor) {
  std::map<pid_t, pid_t> parent;
  std::map<pid_t, std::string> name;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string id = entry.path().filename();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    parent[std::stoi(id)] = ppid;
    name[std::stoi(id)] = stat.substr(open + 1, close - open - 1);
  }
  std::vector<pid_t> found;
  for (const auto& [pid, comm] : name) {
    if (comm != "WebKitWebProces") continue;
    for (pid_t up = parent[pid]; up > 1; up = parent[up]) {
      if (up == ancestor) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

std::string status_field(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(field + ":")) {
      const auto value = line.find_first_not_of(" \t", field.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  }
  return "";
}

int run_quietly(const std::vector<std::string>& command) {
  std::vector<std::string> argv = command;
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const int rc = posix_spawn(&pid, args[0], &quiet, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Sandbox, WhereBubblewrapCannotStartTheAppSaysSoAndRuns) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to start the app as nobody";
  if (!fs::exists("/usr/bin/bwrap")) GTEST_SKIP() << "/usr/bin/bwrap is not installed";
  // Nobody, in a user namespace of its own that may make no further ones:
  // bubblewrap fails there on every kernel, as it does where unprivileged
  // user namespaces are off.
  const std::vector<std::string> confined = {QUORVA_NO_MORE_NAMESPACES};
  {
    std::vector<std::string> bwrap = confined;
    for (const char* arg : {"/usr/bin/bwrap", "--ro-bind", "/", "/", "--unshare-all",
                            "--die-with-parent", "--new-session", "/bin/true"})
      bwrap.emplace_back(arg);
    ASSERT_NE(run_quietly(bwrap), 0) << "bubblewrap still makes its namespaces as confined";
  }

  const ScratchHome home(65534);
  // Nobody may not reach the build tree (a clone in a private directory).
  const fs::path app_copy = home.root() / "quorva-desktop";
  fs::copy_file(QUORVA_APP_BINARY, app_copy);

  xwatch::Watcher x;
  ASSERT_TRUE(x.connected()) << "no X display; run under scripts/with-xvfb --openbox";
  AppProcess app(StdStreams::to_log, confined, app_copy.string());
  start_and_settle(app, x);
  const std::string log = app.log();
  EXPECT_NE(log.find(std::string(k_without) + "bubblewrap cannot start here (bwrap: "),
            std::string::npos)
      << log;
}

// One path WebKit binds into the sandbox, made one that cannot be looked up.
struct Unbindable {
  const char* name;
  // Makes it so in the scratch home; answers the path the app must name.
  std::function<std::string(ScratchHome&)> make;
};

std::string link_under_a_file(const fs::path& path) {
  fs::create_directories(path.parent_path());
  fs::create_symlink(k_under_a_file, path);
  return path.string();
}

std::string in_dir(ScratchHome& home, const char* variable, const char* name) {
  return link_under_a_file(home.dir(variable) / name);
}

const Unbindable k_unbindable[] = {
    {"HomeFonts", [](ScratchHome& h) { return in_dir(h, "HOME", ".fonts"); }},
    {"HomeIcons", [](ScratchHome& h) { return in_dir(h, "HOME", ".icons"); }},
    {"HomeThemes", [](ScratchHome& h) { return in_dir(h, "HOME", ".themes"); }},
    {"Asoundrc", [](ScratchHome& h) { return in_dir(h, "HOME", ".asoundrc"); }},
    {"HomePulse", [](ScratchHome& h) { return in_dir(h, "HOME", ".pulse"); }},
    {"DataFonts", [](ScratchHome& h) { return in_dir(h, "XDG_DATA_HOME", "fonts"); }},
    {"FontCache", [](ScratchHome& h) { return in_dir(h, "XDG_CACHE_HOME", "fontconfig"); }},
    {"GtkSettings", [](ScratchHome& h) { return in_dir(h, "XDG_CONFIG_HOME", "gtk-3.0"); }},
    {"RuntimeDirIsAFile",
     [](ScratchHome& h) {
       const fs::path file = h.root() / "runtime-file";
       std::ofstream(file) << "not a directory";
       h.set("XDG_RUNTIME_DIR", file.string());
       return (file / "").string();
     }},
    {"LinkLoop",
     [](ScratchHome& h) {
       const fs::path loop = h.dir("HOME") / ".fonts.conf";
       fs::create_symlink(loop, loop);
       return loop.string();
     }},
    {"XauthorityVariable",
     [](ScratchHome& h) {
       h.set("XAUTHORITY", k_under_a_file);
       return std::string(k_under_a_file);
     }},
    // Reachable here, but inside the sandbox's own /dev and /proc the same
    // path is a link (stdin, as XAUTHORITY=<(…) gives /dev/fd/63) or another
    // process's entry, and bwrap cannot bind over it.
    {"XauthorityStdin",
     [](ScratchHome& h) {
       h.set("XAUTHORITY", "/dev/stdin");
       return std::string("/dev/stdin");
     }},
    {"PulseConfigInProcSelf",
     [](ScratchHome& h) {
       h.set("PULSE_CLIENTCONFIG", "/proc/self/status");
       return std::string("/proc/self/status");
     }},
};

void PrintTo(const Unbindable& path, std::ostream* out) {
  *out << path.name;
}

class SandboxPath : public ::testing::TestWithParam<Unbindable> {};

TEST_P(SandboxPath, OneThatCannotBeBoundIsSaidAndTheAppRuns) {
  if (!fs::exists("/usr/bin/bwrap")) GTEST_SKIP() << "/usr/bin/bwrap is not installed";
  ScratchHome home;
  const std::string path = GetParam().make(home);
  xwatch::Watcher x;
  ASSERT_TRUE(x.connected()) << "no X display; run under scripts/with-xvfb --openbox";
  AppProcess app(StdStreams::to_log);
  start_and_settle(app, x);
  const std::string log = app.log();
  EXPECT_NE(log.find(std::string(k_without) + "the sandbox cannot reach " + path),
            std::string::npos)
      << log;
}

INSTANTIATE_TEST_SUITE_P(WebKitBinds, SandboxPath, ::testing::ValuesIn(k_unbindable),
                         [](const auto& info) { return std::string(info.param.name); });

// Set empty or not, WebKit would run the web process unconfined; the app's
// web process is still in its sandbox, and nothing says otherwise.
class SandboxSwitch : public ::testing::TestWithParam<const char*> {};

TEST_P(SandboxSwitch, TheSwitchVariableLeavesTheWebProcessSandboxed) {
  if (!fs::exists("/usr/bin/bwrap")) GTEST_SKIP() << "/usr/bin/bwrap is not installed";
  if (run_quietly({"/usr/bin/bwrap", "--ro-bind", "/", "/", "--unshare-all", "/bin/true"}) != 0)
    GTEST_SKIP() << "bubblewrap cannot make its namespaces here";
  ScratchHome home;
  home.set("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", GetParam());
  xwatch::Watcher x;
  ASSERT_TRUE(x.connected()) << "no X display; run under scripts/with-xvfb --openbox";
  AppProcess app(StdStreams::to_log);
  start_and_settle(app, x);
  std::vector<pid_t> web;
  for (int i = 0; i < 100 && web.empty(); ++i) {
    web = web_processes_under(app.pid());
    if (web.empty()) std::this_thread::sleep_for(100ms);
  }
  ASSERT_FALSE(web.empty()) << "no web process\n" << app.log();
  for (const pid_t pid : web) {
    EXPECT_EQ(status_field(pid, "NoNewPrivs"), "1") << pid;
    EXPECT_EQ(status_field(pid, "Seccomp"), "2") << pid << " (2 is a filter)";
  }
  EXPECT_EQ(app.log().find(k_without), std::string::npos) << app.log();
}

INSTANTIATE_TEST_SUITE_P(WebKitVariable, SandboxSwitch, ::testing::Values("1", ""),
                         [](const auto& info) {
                           return std::string(*info.param ? "One" : "Empty");
                         });

}  // namespace
