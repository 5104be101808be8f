/*
 * Spawns the binary in the constructor, follows it with waitpid and ends it in the destructor,
 * which then deletes the log's directory. An exit is noticed only inside running() or stop(), so
 * exit_description() says "still running" until one of them has been called after the process
 * ended.
 */
#pragma once
// The built quorva-desktop started as a child process, with its standard
// streams in a log of its own or closed, and stopped when this goes away.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace process_test {

// With `closed` no log file is made, and log() returns an empty string.
enum class StdStreams { to_log, closed };

class AppProcess {
 public:
  // `prefix` runs before the binary, which it is handed as its last argument.
  explicit AppProcess(StdStreams streams, std::vector<std::string> prefix = {},
                      std::string binary = QUORVA_APP_BINARY) {
    char dir_template[] = "/tmp/quorva-process-XXXXXX";
    if (const char* dir = mkdtemp(dir_template)) log_path_ = std::string(dir) + "/app.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (streams == StdStreams::closed) {
      for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addclose(&actions, fd);
    } else {
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 1, log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
      // The actions run in the order added, so descriptor 2 becomes a copy of the opened log and
      // both streams share one write position.
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // As a desktop launches it: a runner in the background ignores SIGINT,
    // and the app would inherit that.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without this flag the set of default signals is ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    prefix.push_back(std::move(binary));
    std::vector<char*> argv;
    // These pointers lead into the strings of `prefix`, which must not change until the spawn is
    // done.
    for (auto& arg : prefix) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // There is no PATH search, so argv[0] must be a path. On failure pid_ is -1, which turns
    // running() and stop() into no-ops.
    if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }

  ~AppProcess() {
    stop();
    if (!log_path_.empty())
      std::filesystem::remove_all(std::filesystem::path(log_path_).parent_path());
  }

  pid_t pid() const { return pid_; }

  bool running() {
    // Once reaped, the pid may belong to another process, so it is neither waited for nor
    // signalled again.
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      status_ = status;
      return false;
    }
    return true;
  }

  std::string exit_description() const {
    if (!reaped_) return "still running";
    if (WIFEXITED(status_)) return "exited with status " + std::to_string(WEXITSTATUS(status_));
    if (WIFSIGNALED(status_)) return "ended by signal " + std::to_string(WTERMSIG(status_));
    return "ended";
  }

  std::string log() const {
    std::ifstream in(log_path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void stop() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    // Allows about two seconds (100 times 20 ms) for a normal end before SIGKILL.
    for (int i = 0; i < 100 && running(); ++i) usleep(20'000);
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      reaped_ = true;
    }
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  // Stays empty when no directory could be made; the destructor then removes nothing.
  std::string log_path_;
};

}  // namespace process_test
