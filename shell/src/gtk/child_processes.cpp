#include "child_processes.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace shell::gtk {
namespace {

// Everything below runs inside the SIGABRT handler too: only system calls,
// no allocation, no stdio.

// "/proc/<pid>/<leaf>" into `out`, which holds at least 64 bytes.
void proc_path(char* out, const char* pid, const char* leaf) {
  char* p = out;
  for (const char* s = "/proc/"; *s;) *p++ = *s++;
  for (const char* s = pid; *s;) *p++ = *s++;
  *p++ = '/';
  for (const char* s = leaf; *s;) *p++ = *s++;
  *p = '\0';
}

// Reads at most size - 1 bytes and ends them with a NUL; the count read.
ssize_t read_small(const char* path, char* buffer, size_t size) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t n = ::read(fd, buffer, size - 1);
  ::close(fd);
  buffer[n > 0 ? n : 0] = '\0';
  return n;
}

// The parent pid from "/proc/<pid>/stat": "pid (comm) state ppid ...", where
// comm may hold spaces and parentheses.
long parent_of(const char* pid) {
  char path[64], stat[512];
  proc_path(path, pid, "stat");
  const ssize_t n = read_small(path, stat, sizeof stat);
  if (n <= 0) return -1;
  const char* close = nullptr;
  for (ssize_t i = 0; i < n; ++i) {
    if (stat[i] == ')') close = stat + i;
  }
  if (!close || close + 4 >= stat + n) return -1;
  long parent = 0;
  for (const char* p = close + 4; *p >= '0' && *p <= '9'; ++p) parent = parent * 10 + (*p - '0');
  return parent;
}

// The program's file name in a NUL-separated command line.
const char* base_name(const char* program) {
  const char* name = program;
  for (const char* p = program; *p; ++p) {
    if (*p == '/') name = p + 1;
  }
  return name;
}

enum class Program { other, webkit, sandboxed_webkit };

// By argv[0]: a process's comm follows its main thread's name. The sandbox's
// bubblewrap runs "bwrap ... -- /path/WebKitWebProcess ...".
Program program_of(const char* pid) {
  char path[64], cmdline[1024];
  proc_path(path, pid, "cmdline");
  const ssize_t n = read_small(path, cmdline, sizeof cmdline);
  if (n <= 0) return Program::other;
  const char* name = base_name(cmdline);
  if (std::strncmp(name, "WebKit", 6) == 0) return Program::webkit;
  if (std::strcmp(name, "bwrap") != 0) return Program::other;
  for (const char* arg = cmdline; arg < cmdline + n; arg += std::strlen(arg) + 1) {
    if (std::strcmp(arg, "--") != 0) continue;
    const char* program = arg + 3;
    if (program < cmdline + n && std::strncmp(base_name(program), "WebKit", 6) == 0)
      return Program::sandboxed_webkit;
    return Program::other;
  }
  return Program::other;
}

struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

// Then the signal's own default action, so whoever sent it sees it end the
// process. The exit hooks do not run: they would find nothing left to kill.
void end_by(int sig) {
  kill_web_processes();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// SIGTERM, SIGINT and SIGHUP ask the process to end: the main loop takes them
// at its next turn, outside any handler.
gboolean on_end_request(gpointer sig) {
  end_by(GPOINTER_TO_INT(sig));
  return G_SOURCE_REMOVE;
}

bool has_default_action(int sig) {
  struct sigaction current {};
  if (::sigaction(sig, nullptr, &current) != 0) return false;
  return !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
}

}  // namespace

namespace {

// Kills the children of `parent` that run WebKit, or (`all`) every child. A
// sandboxed one goes with the bwrap under it first: that one is the init of
// the sandbox's pid namespace, and its end ends everything inside, stopped
// processes included.
void kill_children(long parent, bool all) {
  const int dir = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  alignas(LinuxDirent64) char buffer[4096];
  for (long n; (n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer)) > 0;) {
    for (long at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (*name < '1' || *name > '9') continue;
      if (parent_of(name) != parent) continue;
      const Program program = all ? Program::webkit : program_of(name);
      if (program == Program::other) continue;
      long pid = 0;
      for (const char* p = name; *p; ++p) pid = pid * 10 + (*p - '0');
      if (program == Program::sandboxed_webkit) kill_children(pid, true);
      ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
  }
  ::close(dir);
}

}  // namespace

void kill_web_processes() {
  const int saved_errno = errno;
  kill_children(::getpid(), false);
  errno = saved_errno;
}

void end_web_processes_with_host() {
  static std::once_flag once;
  std::call_once(once, [] {
    // exit() may be called from any thread, even with the main loop's locks
    // held, so the exit hook keeps to plain system calls.
    std::atexit(kill_web_processes);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      if (has_default_action(sig)) g_unix_signal_add(sig, on_end_request, GINT_TO_POINTER(sig));
    }
    // SIGABRT says the process is broken: it may come from any thread, holding
    // any lock, and the main loop never turns again. So the work is done right
    // in the handler, with nothing but system calls.
    if (has_default_action(SIGABRT)) {
      struct sigaction action {};
      action.sa_handler = end_by;
      sigemptyset(&action.sa_mask);
      ::sigaction(SIGABRT, &action, nullptr);
    }
  });
}

}  // namespace shell::gtk
