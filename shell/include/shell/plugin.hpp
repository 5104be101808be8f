#pragma once
// A plugin as the shell registers it: identifier, page script, the module
// commands it would answer if the permission table granted any, and what the
// permission catalogue files under its identifier.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/acl.hpp"
#include "shell/error.hpp"
#include "shell/json.hpp"

namespace shell {

struct Plugin {
  std::string name;  // "shell", "fs", "dialog", "store"
  // Injected at document start into every application page, after the bridge
  // script and the page scripts of earlier plugins. Empty when none.
  std::string_view page_script;
  std::span<const std::string_view> commands;
  // Receives the manifest's settings for this plugin (null when none).
  std::function<Result<>(const Json& settings)> initialize;
  // The commands its default permission set allows.
  std::span<const std::string_view> default_commands = {};
  // Catalogue permissions beyond each command's allow-/deny- pair (fs: path scopes).
  std::vector<Permission> extra_permissions = {};
};

}  // namespace shell
