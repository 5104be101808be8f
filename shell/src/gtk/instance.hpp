#pragma once
// One instance: one process per web-data directory, and one per session.
#include <gtk/gtk.h>

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "shell/error.hpp"

namespace shell::gtk {

// Held while this process uses a set of directories. Within one process the
// same directory may be taken again (tests build several apps); another
// process that asks for it is refused until every holder here is gone.
class DirectoryLock {
 public:
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  struct Held;

 private:
  friend std::expected<std::unique_ptr<DirectoryLock>, struct LockFailure> lock_directories(
      const std::vector<std::string>& dirs);
  DirectoryLock() = default;
  std::vector<std::shared_ptr<Held>> held_;
};

// Why the directories cannot be ours: another process holds one, or one
// cannot be created, opened or written (read-only, under a file, ...).
struct LockFailure {
  enum class Kind { in_use, unusable };
  Kind kind;
  std::string message;  // names the directory
};

// Creates each directory (mode 0700), checks it can be written, and takes an
// advisory lock on it. `in_use` when another process still holds it after
// 2 s. A file system without locks is not a reason to refuse: the directory
// is then used unlocked.
std::expected<std::unique_ptr<DirectoryLock>, LockFailure> lock_directories(
    const std::vector<std::string>& dirs);

// The session's instance of the application `id`. When another process of
// this session already owns the id, `primary` is false: activating then
// asks that process to present its window. Without a session bus this
// process is the only one it can know of, and is primary.
// When the id is owned by a process that runs another program, this one runs
// on its own, primary and unregistered, and `alone_because` says why.
struct SessionInstance {
  GtkApplication* app = nullptr;  // owned
  bool primary = true;
  std::string alone_because;
};
Result<SessionInstance> register_session_instance(const std::string& id);

// From a second instance: asks the first to present itself, and waits until
// the request has left this process.
void activate_primary(GtkApplication* app);

}  // namespace shell::gtk
