// The built quorva-desktop with web-data directories it cannot use: it still
// starts and shows its window, and says in one line that web data will not
// be kept and why, instead of claiming it is already running.
// Runs under with-xvfb --openbox.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app_process.hpp"
#include "x_watch.hpp"

namespace {

using namespace std::chrono_literals;
using process_test::AppProcess;
using process_test::StdStreams;

// Sets a variable for the processes this test starts, and puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_.empty()) {
      unsetenv(name_);
    } else {
      setenv(name_, old_.c_str(), 1);
    }
  }

 private:
  const char* name_;
  std::string old_;
};

TEST(DataDirectory, AnUnusableOneIsNotAnotherInstanceAndTheAppStillRuns) {
  char pattern[] = "/tmp/quorva-data-XXXXXX";
  const std::filesystem::path scratch = mkdtemp(pattern);
  // Root may write anywhere chmod forbids, so it gets a tree no one may add to.
  const std::filesystem::path read_only = geteuid() == 0 ? "/sys" : scratch / "read-only";
  if (geteuid() != 0) {
    std::filesystem::create_directory(read_only);
    chmod(read_only.c_str(), 0500);
  }
  struct Case {
    const char* variable;
    std::string value;
    std::string says;  // the reason's start, after "web data will not be kept: "
  };
  const Case cases[] = {
      {"XDG_DATA_HOME", "/dev/null/data", "cannot create /dev/null/data/com.quorva.desktop: "},
      {"XDG_CACHE_HOME", "/dev/null/cache", "cannot create /dev/null/cache/com.quorva.desktop: "},
      {"XDG_DATA_HOME", read_only.string(),
       "cannot create " + (read_only / "com.quorva.desktop").string() + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    ScopedEnv env(c.variable, c.value);
    xwatch::Watcher x;
    ASSERT_TRUE(x.connected()) << "no X display; run under scripts/with-xvfb --openbox";
    AppProcess app(StdStreams::to_log);
    ASSERT_GT(app.pid(), 0) << "could not start " << QUORVA_APP_BINARY;
    const bool shown =
        x.pump_until([&] { return !app.running() || x.toplevel_of(app.pid()).has_value(); }, 30s);
    // The page's web process starts with the window: a failure there ends the app.
    x.pump_until_quiet(1s, 3s);
    ASSERT_TRUE(app.running()) << "the app " << app.exit_description() << "\n" << app.log();
    EXPECT_TRUE(shown) << "no window\n" << app.log();
    const std::string log = app.log();
    const std::string line = "Quorva Desktop: web data will not be kept: " + c.says;
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find("already running"), std::string::npos) << log;
  }
  chmod(read_only.c_str(), 0700);
  std::filesystem::remove_all(scratch);
}

}  // namespace
