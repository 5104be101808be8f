#include "opener.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fake_openers/fake_openers.hpp"
#include "shell/environment.hpp"

namespace {

using quorva::open_url;
using quorva::OpenerCommand;
using quorva::OptionsEnd;
using quorva::testing::FakeOpeners;
using quorva::testing::wait_until;
using namespace std::string_literals;

// No child of the test process may be left unreaped.
void expect_no_children() {
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

class Opener : public ::testing::Test {
 protected:
  FakeOpeners fakes;
};

TEST(DefaultOpener, IsThePlatformsOwn) {
  const OpenerCommand& opener = quorva::default_opener();
#if defined(__APPLE__)
  EXPECT_EQ(opener.program, "/usr/bin/open");
  EXPECT_EQ(opener.leading_args, std::vector<std::string>{"--"});
  EXPECT_EQ(opener.options_end, OptionsEnd::marked);
#else
  EXPECT_EQ(opener.program, "/usr/bin/xdg-open");
  EXPECT_TRUE(opener.leading_args.empty());
  EXPECT_EQ(opener.options_end, OptionsEnd::unmarked);
#endif
}

TEST_F(Opener, PassesTheAddressAsOneUntouchedArgument) {
  const std::string urls[] = {
      "https://example.com/path?q=1&r=2#frag",
      "",
      "with spaces and\ttabs",
      "quote\" apostrophe' backslash\\",
      "line\nbreak",
      "$(touch pwned) `touch pwned` ; touch pwned",
      "新年快乐 — ünïcødé",
      "mailto:someone@example.com",
  };
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    std::filesystem::remove(fakes.dir() / "args");
    ASSERT_TRUE(open_url(url, fakes.recorder()).has_value());
    EXPECT_EQ(fakes.recorded_args(), std::vector<std::string>{url});
  }
  EXPECT_FALSE(std::filesystem::exists(fakes.dir() / "pwned")) << "a shell read the address";
  expect_no_children();
}

TEST_F(Opener, ChildHasNullStdioAndNoneOfOurDescriptors) {
  // A descriptor without close-on-exec, as a library might leave one.
  const auto marker = fakes.dir() / "parent-only";
  std::ofstream(marker) << "x";
  const int fd = open(marker.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);

  ASSERT_TRUE(open_url("https://example.com", fakes.recorder()).has_value());
  close(fd);
  EXPECT_EQ(fakes.recorded_stdio(),
            (std::vector<std::string>{"/dev/null", "/dev/null", "/dev/null"}));
  for (const auto& target : fakes.recorded_fds()) EXPECT_NE(target, marker.string());
}

// The shell sets variables for WebKit's processes once the user's environment
// is kept; the opener starts the user's browser, which must get none of them.
TEST_F(Opener, ChildGetsTheEnvironmentAsTheProcessWasStarted) {
  setenv("QUORVA_TEST_USER_VALUE", "the user's", 1);
  unsetenv("QUORVA_TEST_SHELL_VALUE");
  shell::keep_user_environment();
  setenv("QUORVA_TEST_SHELL_VALUE", "for WebKit", 1);
  setenv("QUORVA_TEST_USER_VALUE", "changed", 1);

  ASSERT_TRUE(open_url("https://example.com", fakes.recorder()).has_value());
  unsetenv("QUORVA_TEST_SHELL_VALUE");
  const std::vector<std::string> seen = fakes.recorded_environment();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "QUORVA_TEST_USER_VALUE=the user's"), seen.end());
  for (const std::string& variable : seen) {
    EXPECT_FALSE(variable.starts_with("QUORVA_TEST_SHELL_VALUE=")) << variable;
    EXPECT_NE(variable, "QUORVA_TEST_USER_VALUE=changed");
  }
}

TEST_F(Opener, MarkedOpenerGetsItsLeadingArgumentsFirst) {
  for (const std::string url : {"-x", "--help", "https://example.com"}) {
    SCOPED_TRACE(url);
    ASSERT_TRUE(open_url(url, fakes.recorder(OptionsEnd::marked, {"--"})).has_value());
    EXPECT_EQ(fakes.recorded_args(), (std::vector<std::string>{"--", url}));
  }
}

TEST_F(Opener, RefusesBeforeStartingAnything) {
  const std::string dash_refusal =
      "refused an address beginning with \"-\": the opener would read it as an option";
  struct Case {
    std::string url;
    OptionsEnd options_end;
    std::string error;
  } cases[] = {
      {"-x", OptionsEnd::unmarked, dash_refusal},
      {"--help", OptionsEnd::unmarked, dash_refusal},
      {"-", OptionsEnd::unmarked, dash_refusal},
      {"https://a\0b"s, OptionsEnd::unmarked, "nul byte found in provided data"},
      {"\0"s, OptionsEnd::marked, "nul byte found in provided data"},
      {"-\0"s, OptionsEnd::marked, "nul byte found in provided data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.url));
    const auto result = open_url(c.url, fakes.recorder(c.options_end, {}));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, c.error);
    EXPECT_FALSE(fakes.recorded_args().has_value()) << "the opener was started";
  }
}

TEST_F(Opener, ReportsHowTheOpenerFailed) {
  struct Case {
    OpenerCommand opener;
    std::string url;
    std::string error;  // {program} stands for the opener's path
  } cases[] = {
      {fakes.exits(1), "https://a", "Launcher {program} \"https://a\" failed with exit status: 1"},
      {fakes.exits(255), "x", "Launcher {program} \"x\" failed with exit status: 255"},
      {fakes.kills_itself("KILL"), "x", "Launcher {program} \"x\" failed with signal: 9 (SIGKILL)"},
      {fakes.kills_itself("TERM"), "x",
       "Launcher {program} \"x\" failed with signal: 15 (SIGTERM)"},
      // Quoted arguments stay unambiguous whatever the address holds.
      {fakes.exits(2), "a\"b\\c\n",
       "Launcher {program} \"a\\\"b\\\\c\\n\" failed with exit status: 2"},
      {fakes.missing(), "x", "No such file or directory (os error 2)"},
      {fakes.not_executable(), "x", "Permission denied (os error 13)"},
  };
  auto marked = fakes.exits(1);
  marked.leading_args = {"--"};
  marked.options_end = OptionsEnd::marked;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.opener.program);
    const auto result = open_url(c.url, c.opener);
    ASSERT_FALSE(result.has_value());
    std::string expected = c.error;
    if (auto at = expected.find("{program}"); at != std::string::npos) {
      expected.replace(at, 9, "\"" + c.opener.program + "\"");
    }
    EXPECT_EQ(result.error().message, expected);
  }
  const auto result = open_url("-x", marked);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message,
            "Launcher \"" + marked.program + "\" \"--\" \"-x\" failed with exit status: 1");
  expect_no_children();
}

TEST(WaitStatus, Describes) {
  EXPECT_EQ(quorva::describe_wait_status(W_EXITCODE(3, 0)), "exit status: 3");
  EXPECT_EQ(quorva::describe_wait_status(W_EXITCODE(0, SIGKILL)), "signal: 9 (SIGKILL)");
  EXPECT_EQ(quorva::describe_wait_status(W_EXITCODE(0, SIGABRT) | WCOREFLAG),
            "signal: 6 (SIGABRT) (core dumped)");
}

std::atomic<bool> g_interrupted{false};
void note_interrupt(int) {
  g_interrupted = true;
}

// Whether thread `tid` of this process is blocked waiting for its child.
bool waiting_for_child(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  if (!(in >> number)) return false;
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll || number == SYS_wait4;
}

TEST_F(Opener, WaitResumesAfterASignalInterruptsIt) {
  // A handler without SA_RESTART makes the blocked waitpid fail with EINTR.
  struct sigaction action {};
  action.sa_handler = note_interrupt;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  std::atomic<pid_t> tid{0};
  quorva::OpenerCommand gate = fakes.gate();
  shell::Result<void> result = shell::fail("not run");
  std::thread waiter([&] {
    tid = static_cast<pid_t>(gettid());
    result = open_url("ok", gate);
  });
  fakes.wait_for_gates(1);
  wait_until([&] { return tid != 0 && waiting_for_child(tid); }, "the opener's wait");
  pthread_kill(waiter.native_handle(), SIGUSR1);
  wait_until([] { return g_interrupted.load(); }, "the signal");
  fakes.release();
  waiter.join();
  sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_TRUE(result.has_value()) << result.error().message;
  expect_no_children();
}

// xdg-open without a desktop environment runs the browser in the foreground:
// the call succeeds once the start window has passed, not when the browser
// exits, and the opener is still reaped when it ends.
TEST_F(Opener, AnOpenerStillRunningAfterItsStartWindowHasStartedTheHandler) {
  for (const char* address : {"https://ok.example/", "https://fail.example/"}) {
    OpenerCommand foreground = fakes.gate();
    foreground.start_window = std::chrono::milliseconds(200);
    const shell::Result<void> result = open_url(address, foreground);
    EXPECT_TRUE(result.has_value()) << address << ": " << result.error().message;
    fakes.release();
    // Looked at, never reaped here (WNOWAIT): only the opener's own reaper
    // may take the ended opener away.
    wait_until(
        [] {
          siginfo_t info{};
          errno = 0;
          return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
        },
        "the opener to be reaped");
    std::filesystem::remove(fakes.dir() / "release");
  }
}

}  // namespace
