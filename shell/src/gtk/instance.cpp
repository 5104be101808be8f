#include "instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "gobject.hpp"

namespace shell::gtk {

struct DirectoryLock::Held {
  int fd = -1;
  ~Held() {
    if (fd >= 0) ::close(fd);  // releases the lock
  }
};

namespace {

// flock() locks belong to an open file description, so a second open in this
// process would be refused by the first: holders here share one.
std::mutex g_mutex;
std::map<std::string, std::weak_ptr<DirectoryLock::Held>> g_held;

// A process that has just closed its window may still be on its way out, so
// a held lock gets a moment before it counts as taken.
bool take_lock(int fd) {
  for (int attempt = 0;; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    // No locks on this file system (some network mounts): go on unlocked.
    if (errno != EWOULDBLOCK) return true;
    if (attempt == 40) return false;
    g_usleep(50'000);
  }
}

}  // namespace

DirectoryLock::~DirectoryLock() {
  std::lock_guard lock(g_mutex);
  held_.clear();
}

std::expected<std::unique_ptr<DirectoryLock>, LockFailure> lock_directories(
    const std::vector<std::string>& dirs) {
  using Kind = LockFailure::Kind;
  const auto failed = [](Kind kind, std::string message) {
    return std::unexpected(LockFailure{kind, std::move(message)});
  };
  std::unique_ptr<DirectoryLock> out(new DirectoryLock());
  std::lock_guard lock(g_mutex);
  for (const std::string& dir : dirs) {
    GChars canonical(g_canonicalize_filename(dir.c_str(), nullptr));
    const std::string key(canonical.get());
    if (auto shared = g_held[key].lock()) {
      out->held_.push_back(std::move(shared));
      continue;
    }
    if (g_mkdir_with_parents(key.c_str(), 0700) != 0) {
      return failed(Kind::unusable, "cannot create " + key + ": " + std::strerror(errno));
    }
    // A directory that exists but cannot be written would fail later, inside WebKit.
    if (::access(key.c_str(), W_OK) != 0) {
      return failed(Kind::unusable, "cannot write to " + key + ": " + std::strerror(errno));
    }
    auto held = std::make_shared<DirectoryLock::Held>();
    held->fd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held->fd < 0) {
      return failed(Kind::unusable, "cannot open " + key + ": " + std::strerror(errno));
    }
    if (!take_lock(held->fd)) {
      return failed(Kind::in_use, "another process is already using " + key);
    }
    g_held[key] = held;
    out->held_.push_back(std::move(held));
  }
  return out;
}

namespace {

// The program a process runs: /proc's link, without the mark a replaced file
// gets (an upgrade while the app runs).
std::string program_of(const std::string& pid) {
  GChars target(g_file_read_link(("/proc/" + pid + "/exe").c_str(), nullptr));
  if (!target) return {};
  std::string path(target.get());
  constexpr std::string_view k_deleted = " (deleted)";
  if (path.ends_with(k_deleted)) path.resize(path.size() - k_deleted.size());
  return path;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Why the process that owns `id` on the bus is not this program, or empty
// when it is. Another program of the user's may register the name first;
// activating it would hand the launch, and the window, to that program.
std::string other_owner(GDBusConnection* bus, const std::string& id) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetConnectionUnixProcessID", g_variant_new("(s)", id.c_str()), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (!reply) {
    std::string why = "the bus does not say which process holds " + id + " (" +
                      (error ? error->message : "no answer") + ")";
    g_clear_error(&error);
    return why;
  }
  guint32 pid = 0;
  g_variant_get(reply, "(u)", &pid);
  g_variant_unref(reply);
  const std::string owner = std::to_string(pid);
  const std::string program = program_of(owner);
  const std::string self = program_of("self");
  if (program.empty()) {
    return id + " on the session bus is held by process " + owner +
           ", whose program cannot be read";
  }
  if (program == self || same_file("/proc/" + owner + "/exe", "/proc/self/exe")) return {};
  return id + " on the session bus is held by process " + owner + " (" + program +
         "), not by this program";
}

}  // namespace

Result<SessionInstance> register_session_instance(const std::string& id) {
  if (!g_application_id_is_valid(id.c_str())) {
    return fail("the identifier \"" + id + "\" cannot name an application on the session bus");
  }
  SessionInstance instance;
  instance.app = gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(instance.app), nullptr, &error)) {
    // The bus is there but refused us: run alone rather than not at all.
    g_warning("running without the session bus: %s", error ? error->message : "unknown error");
    g_clear_error(&error);
    return instance;
  }
  instance.primary = !g_application_get_is_remote(G_APPLICATION(instance.app));
  if (!instance.primary) {
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(instance.app));
    if (std::string why = other_owner(bus, id); !why.empty()) {
      // Alone: an application that owns no name, so the launch reaches no
      // one else and no one else reaches it. It is still registered, for its
      // startup (windows join only after it) and its bus connection. The
      // remote one is kept: GTK's, freed while registered, warns.
      static GtkApplication* const remote = instance.app;
      (void)remote;
      instance.app = gtk_application_new(id.c_str(), G_APPLICATION_NON_UNIQUE);
      if (!g_application_register(G_APPLICATION(instance.app), nullptr, &error)) {
        g_warning("running without the session bus: %s", error ? error->message : "unknown error");
        g_clear_error(&error);
      }
      instance.primary = true;
      instance.alone_because = std::move(why);
    }
  }
  return instance;
}

void activate_primary(GtkApplication* app) {
  // Carries the startup notification id or activation token, so the window
  // manager lets the first instance raise its window.
  g_application_activate(G_APPLICATION(app));
  if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app))) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
}

}  // namespace shell::gtk
