// The built quorva-desktop where bubblewrap cannot make the web process's
// sandbox: it says so in one line and runs, where WebKit left alone would
// end the whole app when its own bwrap failed. Runs under
// with-xvfb --openbox, as root: the app is started as nobody in a user
// namespace of its own that may make no further ones.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app_process.hpp"
#include "x_watch.hpp"

namespace {

using namespace std::chrono_literals;
using process_test::AppProcess;
using process_test::StdStreams;
namespace fs = std::filesystem;

TEST(Sandbox, WhereBubblewrapCannotStartTheAppSaysSoAndRuns) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to start the app as nobody";
  for (const char* tool : {"/usr/bin/setpriv", "/usr/bin/unshare", "/usr/bin/bwrap"}) {
    if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  // Nobody, in a user namespace of its own that may make no further ones.
  const std::vector<std::string> confined = {
      "/usr/bin/setpriv",
      "--reuid=65534",
      "--regid=65534",
      "--clear-groups",
      "/usr/bin/unshare",
      "-U",
      "-r",
      "/bin/sh",
      "-c",
      "echo 0 > /proc/sys/user/max_user_namespaces && exec \"$0\" \"$@\""};
  // The kernel decides whether bubblewrap fails there; where it does not,
  // there is nothing for this test to see.
  {
    std::vector<std::string> argv = confined;
    for (const char* arg :
         {"/usr/bin/bwrap", "--ro-bind", "/", "/", "--ro-bind", "/sys/block", "/sys/block",
          "--unshare-all", "--die-with-parent", "--new-session", "/bin/true"})
      argv.emplace_back(arg);
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t probe = -1;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&probe, args[0], &quiet, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    ASSERT_EQ(waitpid(probe, &status, 0), probe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
      GTEST_SKIP() << "bubblewrap works even as nobody without user namespaces here";
  }

  char pattern[] = "/tmp/quorva-sandbox-XXXXXX";
  const fs::path scratch = mkdtemp(pattern);
  std::vector<std::pair<const char*, std::string>> saved;
  for (const char* name :
       {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
    const fs::path dir = scratch / name;
    fs::create_directory(dir);
    ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    const char* old = std::getenv(name);
    saved.emplace_back(name, old ? old : "");
    setenv(name, dir.c_str(), 1);
  }
  chmod(scratch.c_str(), 0755);
  // Nobody may not reach the build tree (a clone in a private directory).
  const fs::path app_copy = scratch / "quorva-desktop";
  fs::copy_file(QUORVA_APP_BINARY, app_copy);

  xwatch::Watcher x;
  ASSERT_TRUE(x.connected()) << "no X display; run under scripts/with-xvfb --openbox";
  AppProcess app(StdStreams::to_log, confined, app_copy.string());
  for (const auto& [name, value] : saved) {
    if (value.empty()) {
      unsetenv(name);
    } else {
      setenv(name, value.c_str(), 1);
    }
  }
  ASSERT_GT(app.pid(), 0);
  const bool shown =
      x.pump_until([&] { return !app.running() || x.toplevel_of(app.pid()).has_value(); }, 30s);
  // The page's web process starts with the window; WebKit's failure would end us here.
  x.pump_until_quiet(1s, 3s);
  EXPECT_TRUE(app.running()) << "the app " << app.exit_description() << "\n" << app.log();
  EXPECT_TRUE(shown) << "no window\n" << app.log();
  const std::string log = app.log();
  EXPECT_NE(log.find("[web-view] the web process runs without its sandbox: bubblewrap cannot "
                     "start here (bwrap: "),
            std::string::npos)
      << log;
  app.stop();
  fs::remove_all(scratch);
}

}  // namespace
