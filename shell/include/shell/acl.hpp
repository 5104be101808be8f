#pragma once
// The permission table: the modules' catalogue of permissions, and the grants
// resolved from the application's capabilities. Module commands are named
// "plugin:" + module + "|" + command.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.hpp"

namespace shell {

struct Permission {
  std::string identifier;
  std::vector<std::string> commands_allow;
  std::vector<std::string> commands_deny;
  std::optional<std::vector<Json>> scope_allow;
  std::optional<std::vector<Json>> scope_deny;
};

struct PermissionSet {
  std::string identifier;
  std::vector<std::string> permissions;
};

struct ModuleEntry {
  std::optional<PermissionSet> default_set;  // identifier "default"
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> sets;
};

struct ScopeValues {
  std::vector<Json> allow;
  std::vector<Json> deny;
};

// One capability's grant of a command.
struct Grant {
  std::vector<std::string> windows;  // window labels
  std::string origin;                // "local" or a remote URL pattern
  std::optional<std::size_t> scope_id;
};

struct PermissionTable {
  std::map<std::string, std::vector<Grant>> allowed_commands;
  std::map<std::string, std::vector<Grant>> denied_commands;
  std::map<std::size_t, ScopeValues> command_scopes;
  std::map<std::string, ScopeValues> global_scopes;
  std::map<std::string, ModuleEntry> catalogue;  // "core:app", ..., "shell"

  // The grant that lets window `window` run module command `command`, or
  // nullptr. A matching deny wins over any allow.
  const Grant* allowed(std::string_view command, std::string_view window) const;
};

}  // namespace shell
