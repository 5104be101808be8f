// The setup hook against a fake window, the context thread, and the process
// start-up code (in child processes, since it changes process-wide state).
#include "assembly.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_window.hpp"
#include "fatal.hpp"
#include "startup.hpp"
#include "window_fit.hpp"

namespace quorva {
namespace {

using test::FakeWindow;
using ::testing::ElementsAre;

class SetupMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A work area smaller than the declared 1280 x 800, so the fit must shrink.
    window->current = shell::Monitor{"small", {0, 25}, {1366, 743}, 1.0};
    window->primary = window->current;
  }

  std::vector<std::string> operations() const {
    std::vector<std::string> out;
    for (const std::string& call : window->calls) out.push_back(call.substr(0, call.find(' ')));
    return out;
  }

  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
};

TEST_F(SetupMainWindow, FitsThenSubscribesThenShows) {
  ASSERT_TRUE(setup_main_window(window));
  EXPECT_THAT(operations(),
              ElementsAre("is_maximized", "is_fullscreen", "current_monitor", "primary_monitor",
                          "inner_size", "outer_size", "set_min_size", "set_size", "set_position",
                          // the listener's initial snapshot
                          "current_monitor", "on_window_event", "show"));
  EXPECT_TRUE(window->visible);
  // Shown already reduced, never at the declared size.
  EXPECT_LT(window->inner.height, 743u);

  ASSERT_EQ(window->handlers.size(), 1u);
  const auto* listener = window->handlers[0].target<WindowFitListener>();
  ASSERT_NE(listener, nullptr);
  ASSERT_TRUE(listener->last_monitor());
  EXPECT_EQ(listener->last_monitor()->width, 1366u);
  EXPECT_EQ(listener->last_monitor()->y, 25);
}

TEST_F(SetupMainWindow, NoWindowIsNothingToDo) {
  EXPECT_TRUE(setup_main_window(nullptr));
}

TEST_F(SetupMainWindow, FailuresEndTheHookExceptASubscription) {
  struct Case {
    const char* failing;
    bool ok;
    bool shown;
    bool subscribed;
  };
  const Case cases[] = {
      {"inner_size", false, false, false},   {"is_maximized", false, false, false},
      {"set_position", false, false, false}, {"on_window_event", true, true, false},
      {"show", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    window = std::make_shared<FakeWindow>();
    SetUp();
    window->fail(c.failing, std::string(c.failing) + " broke");
    const auto result = setup_main_window(window);
    EXPECT_EQ(result.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(result.error().message, std::string(c.failing) + " broke");
    }
    EXPECT_EQ(window->visible, c.shown);
    EXPECT_EQ(window->calls_of("show").size(),
              c.shown || c.failing == std::string("show") ? 1u : 0u);
    EXPECT_EQ(window->handlers.size(), c.subscribed ? 1u : 0u);
  }
}

// --- the context thread ------------------------------------------------------

TEST(BuildContextOnThread, RunsOnANamedThreadWithAnEightMebibyteStack) {
  std::string name;
  std::size_t stack = 0;
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  shell::Context context = build_context_on_thread([&] {
    char buf[16] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    name = buf;
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    other_thread = !pthread_equal(caller, pthread_self());
    shell::Context c{{}, {}, {}, {}, shell::Assets({}, {}), {}};
    c.config.product_name = "from the thread";
    return c;
  });
  EXPECT_EQ(context.config.product_name, "from the thread");
  EXPECT_TRUE(other_thread);
  EXPECT_EQ(name, "gen-context");
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(BuildContextOnThread, AFailureExitsWithStatus101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(build_context_on_thread([]() -> shell::Context { throw std::runtime_error("boom"); }),
              ::testing::ExitedWithCode(101),
              "the generated context failed during its creation: boom");
}

TEST(Fatal, WritesOneLineAndAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(fatal("unable to create thread with 8MiB stack"), ::testing::KilledBySignal(SIGABRT),
              "^quorva-desktop: unable to create thread with 8MiB stack\n$");
}

// --- start-up ----------------------------------------------------------------

// Exits 0 when descriptor `fd` is /dev/null, open read-write.
bool is_dev_null_rw(int fd) {
  struct stat s {
  }, null{};
  if (fstat(fd, &s) != 0 || stat("/dev/null", &null) != 0) return false;
  return S_ISCHR(s.st_mode) && s.st_rdev == null.st_rdev &&
         (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
}

TEST(Startup, ClosedStandardDescriptorsAreReopenedOnDevNull) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Which of 0, 1, 2 are closed at start; the open ones must stay as they were.
  const std::vector<std::vector<int>> cases{{0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}};
  for (const auto& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    EXPECT_EXIT(
        {
          int pipe_fds[2];
          if (pipe(pipe_fds) != 0) _exit(10);
          // Give every open standard descriptor a recognisable pipe end.
          for (int fd = 0; fd <= 2; ++fd) dup2(pipe_fds[1], fd);
          for (int fd : closed) close(fd);
          reopen_closed_standard_descriptors();
          for (int fd = 0; fd <= 2; ++fd) {
            const bool was_closed = std::find(closed.begin(), closed.end(), fd) != closed.end();
            struct stat s {};
            if (fstat(fd, &s) != 0) _exit(20 + fd);
            if (was_closed ? !is_dev_null_rw(fd) : !S_ISFIFO(s.st_mode)) _exit(30 + fd);
          }
          // The next descriptor goes past the standard ones.
          if (open("/dev/null", O_RDONLY) <= 2) _exit(40);
          _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(Startup, PrepareProcessIgnoresSigpipeAndKeepsTheProcessName) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        char before[16] = {};
        pthread_getname_np(pthread_self(), before, sizeof before);
        prepare_process();
        struct sigaction sa {};
        sigaction(SIGPIPE, nullptr, &sa);
        if (sa.sa_handler != SIG_IGN) _exit(1);
        int fds[2];
        if (pipe(fds) != 0) _exit(2);
        close(fds[0]);
        // Without SIG_IGN this write would kill the process.
        if (write(fds[1], "x", 1) != -1 || errno != EPIPE) _exit(3);
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        // Naming the main thread would rename the process for ps and pgrep.
        _exit(std::strcmp(name, before) == 0 ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

bool segv_handler_preinstalled() {
  struct sigaction sa {};
  sigaction(SIGSEGV, nullptr, &sa);
  return (sa.sa_flags & SA_SIGINFO) || sa.sa_handler != SIG_DFL;
}

// Deep enough to exhaust any stack; the bound only keeps the compiler from
// calling it infinite.
[[gnu::noinline]] int recurse(unsigned depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == ~0u) return frame[0];
  return recurse(depth + 1) + frame[0];
}

TEST(Startup, MainThreadStackOverflowIsReportedThenKillsBySignal) {
  if (segv_handler_preinstalled()) GTEST_SKIP() << "a sanitizer owns SIGSEGV here";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        install_stack_overflow_handler();
        recurse(0);
      },
      ::testing::KilledBySignal(SIGSEGV), "thread 'main' has overflowed its stack");
}

TEST(Startup, OtherFaultsNameTheSignal) {
  if (segv_handler_preinstalled()) GTEST_SKIP() << "a sanitizer owns SIGSEGV here";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        install_stack_overflow_handler();
        raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "^quorva-desktop: fatal signal SIGSEGV\n$");
  EXPECT_EXIT(
      {
        install_stack_overflow_handler();
        raise(SIGBUS);
      },
      ::testing::KilledBySignal(SIGBUS), "^quorva-desktop: fatal signal SIGBUS\n$");
}

TEST(Startup, AnExistingHandlerIsLeftInPlace) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        struct sigaction mine {};
        mine.sa_handler = [](int) { _exit(7); };
        sigaction(SIGSEGV, &mine, nullptr);
        install_stack_overflow_handler();
        raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace quorva
