// no_more_namespaces PROGRAM [ARG...]: runs PROGRAM as nobody in a user
// namespace of its own that may make no further ones, as on a system that
// allows no unprivileged user namespaces. Needs root. The process keeps its
// id (PROGRAM replaces this one), so a window's _NET_WM_PID still names it.
//
// The namespace maps root and nobody, so that root inside may set the
// namespace's limit to 0 and then become nobody, who has no capabilities
// there: bubblewrap, run as nobody, must make a user namespace and cannot.
#include <grp.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

int fail(const char* what) {
  std::perror(what);
  return 125;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: no_more_namespaces PROGRAM [ARG...]\n");
    return 125;
  }
  int unshared[2];
  if (pipe(unshared) != 0) return fail("pipe");
  const pid_t self = getpid();
  // The maps must be written from the parent namespace, by a process that
  // stays there: a child forked before the unshare.
  const pid_t mapper = fork();
  if (mapper < 0) return fail("fork");
  if (mapper == 0) {
    close(unshared[1]);
    char go = 0;
    if (read(unshared[0], &go, 1) != 1) _exit(1);
    const std::string proc = "/proc/" + std::to_string(self);
    const bool mapped = write_file(proc + "/uid_map", "0 0 1\n65534 65534 1\n") &&
                        write_file(proc + "/gid_map", "0 0 1\n65534 65534 1\n");
    _exit(mapped ? 0 : 1);
  }
  close(unshared[0]);
  if (unshare(CLONE_NEWUSER) != 0) return fail("unshare");
  if (write(unshared[1], "g", 1) != 1) return fail("write");
  int status = 0;
  if (waitpid(mapper, &status, 0) != mapper || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "no_more_namespaces: the user namespace's maps were not written\n");
    return 125;
  }
  if (!write_file("/proc/sys/user/max_user_namespaces", "0\n")) return fail("max_user_namespaces");
  if (setgroups(0, nullptr) != 0) return fail("setgroups");
  if (setresgid(65534, 65534, 65534) != 0) return fail("setresgid");
  if (setresuid(65534, 65534, 65534) != 0) return fail("setresuid");
  execv(argv[1], argv + 1);
  return fail(argv[1]);
}
