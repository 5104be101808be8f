#pragma once
// Where a request that passed the bridge's key and origin checks goes:
// module commands ("plugin:" + module + "|" + command) to the permission check,
// every other name to the application's handler.
#include "shell/acl.hpp"
#include "shell/command.hpp"

namespace shell {

// Answers every request exactly once: through the handler, or with
// "Command {name} not allowed by ACL" / "Command {name} not found".
void route_request(const PermissionTable& acl, const CommandHandler& handler,
                   CommandRequest request);

}  // namespace shell
