/*
 * Decides whether a window may run a command: a grant counts only if it sits under the exact
 * command name and lists the window's label exactly.
 */
#include "shell/acl.hpp"

#include <algorithm>

namespace shell {

namespace {
const Grant* find_grant(const std::map<std::string, std::vector<Grant>>& map,
                        std::string_view command, std::string_view window) {
  auto it = map.find(std::string(command));
  if (it == map.end()) return nullptr;
  for (const Grant& g : it->second) {
    if (std::ranges::find(g.windows, window) != g.windows.end()) return &g;
  }
  return nullptr;
}
}  // namespace

const Grant* PermissionTable::allowed(std::string_view command, std::string_view window) const {
  // Denials are looked up first, so a window both denied and allowed gets null.
  if (find_grant(denied_commands, command, window)) return nullptr;
  return find_grant(allowed_commands, command, window);
}

}  // namespace shell
