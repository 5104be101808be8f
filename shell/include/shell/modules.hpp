#pragma once
// The shell's built-in modules and the permission catalogue derived from them
// and from the registered plugins.
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "shell/acl.hpp"
#include "shell/plugin.hpp"

namespace shell {

struct CoreModule {
  std::string_view name;  // "app"; filed as "core:app", commands travel as "plugin:app|..."
  std::span<const std::string_view> commands;
};

// The nine built-in modules, each command list written once here.
std::span<const CoreModule> core_modules();

// 9 core entries, "core", and one entry per plugin (its own command list).
std::map<std::string, ModuleEntry> build_catalogue(std::span<const Plugin> plugins);

}  // namespace shell
