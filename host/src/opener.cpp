#include "opener.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <thread>

#include "quote_text.hpp"
#include "shell/environment.hpp"

namespace quorva {

namespace {

constexpr std::string_view k_leading_dash_refused =
    "refused an address beginning with \"-\": the opener would read it as an option";

bool has_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

std::string command_line(const std::vector<std::string>& argv) {
  std::string out;
  for (const auto& arg : argv) {
    if (!out.empty()) out += ' ';
    out += quote_text(arg);
  }
  return out;
}

// Owns the spawn attributes for one launch.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  bool actions_ready = false;
  bool attr_ready = false;

  ~SpawnSetup() {
    if (actions_ready) posix_spawn_file_actions_destroy(&actions);
    if (attr_ready) posix_spawnattr_destroy(&attr);
  }

  int prepare() {
    if (int rc = posix_spawn_file_actions_init(&actions)) return rc;
    actions_ready = true;
    if (int rc = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0))
      return rc;
    if (int rc =
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0))
      return rc;
    if (int rc =
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0))
      return rc;
    // The opener may start a long-lived browser; it must not inherit our
    // sockets and pipes that happen to lack close-on-exec.
    if (int rc = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1)) return rc;

    if (int rc = posix_spawnattr_init(&attr)) return rc;
    attr_ready = true;
    // The process ignores SIGPIPE, and an ignored signal survives exec; the
    // opener gets the default, and a clear mask whatever thread starts it.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t mask;
    sigemptyset(&mask);
    if (int rc = posix_spawnattr_setsigdefault(&attr, &defaults)) return rc;
    if (int rc = posix_spawnattr_setsigmask(&attr, &mask)) return rc;
    return posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
};

// Waits for the child until it exits (its wait status) or `window` has
// passed (nothing). Errors are errno values.
struct Waited {
  std::optional<int> status;
  int error = 0;
};

Waited wait_blocking(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) == -1) {
    if (errno != EINTR) return {std::nullopt, errno};
  }
  return {status, 0};
}

Waited wait_within(pid_t pid, std::chrono::milliseconds window) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return wait_blocking(pid);  // a kernel without pidfds: wait it out
  const auto deadline = std::chrono::steady_clock::now() + window;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    ::close(fd);
    if (ready > 0) return wait_blocking(pid);
    if (ready < 0) return {std::nullopt, errno};
    return {};
  }
}

// Nobody waits for its answer; the thread only keeps it from staying a zombie.
void reap_later(pid_t pid) {
  std::thread([pid] { wait_blocking(pid); }).detach();
}

}  // namespace

const OpenerCommand& default_opener() {
#if defined(__APPLE__)
  static const OpenerCommand opener{"/usr/bin/open", {"--"}, OptionsEnd::marked};
#elif defined(__linux__)
  static const OpenerCommand opener{"/usr/bin/xdg-open", {}, OptionsEnd::unmarked};
#else
#error "no system opener for this platform"
#endif
  return opener;
}

std::string os_error_text(int error_number) {
  char buf[256];
  // GNU strerror_r: returns the text, which may or may not be in buf.
  const char* text = strerror_r(error_number, buf, sizeof buf);
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

std::string describe_wait_status(int status) {
  if (WIFEXITED(status)) return "exit status: " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    std::string out = "signal: " + std::to_string(sig);
    if (const char* name = sigabbrev_np(sig)) out += std::string(" (SIG") + name + ")";
    if (WCOREDUMP(status)) out += " (core dumped)";
    return out;
  }
  return "unrecognised wait status: " + std::to_string(status);
}

shell::Result<void> open_url(std::string_view url, const OpenerCommand& opener) {
  if (has_nul(url) || has_nul(opener.program))
    return shell::fail("nul byte found in provided data");
  for (const auto& arg : opener.leading_args) {
    if (has_nul(arg)) return shell::fail("nul byte found in provided data");
  }
  if (opener.options_end == OptionsEnd::unmarked && url.starts_with('-')) {
    return shell::fail(std::string(k_leading_dash_refused));
  }

  std::vector<std::string> args;
  args.reserve(opener.leading_args.size() + 2);
  args.push_back(opener.program);
  args.insert(args.end(), opener.leading_args.begin(), opener.leading_args.end());
  args.emplace_back(url);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  if (int rc = setup.prepare()) return shell::fail(os_error_text(rc));

  pid_t pid = 0;
  // posix_spawn reports failure, including a failed exec, as its result. The
  // user's environment: what the shell set for WebKit's processes stays there.
  if (int rc = posix_spawn(&pid, opener.program.c_str(), &setup.actions, &setup.attr, argv.data(),
                           shell::user_environment())) {
    return shell::fail(os_error_text(rc));
  }

  const Waited waited = wait_within(pid, opener.start_window);
  if (waited.error) {
    reap_later(pid);
    return shell::fail(os_error_text(waited.error));
  }
  if (!waited.status) {
    reap_later(pid);
    return {};
  }
  const int status = *waited.status;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  return shell::fail("Launcher " + command_line(args) + " failed with " +
                     describe_wait_status(status));
}

}  // namespace quorva
