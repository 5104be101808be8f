#include "shell/route.hpp"

namespace shell {

void route_request(const PermissionTable& acl, const CommandHandler& handler,
                   CommandRequest request) {
  const std::string name = request.name;
  if (name.starts_with("plugin:")) {
    // No plugin answers commands of its own, so a granted module command
    // would end as not found below; with no grants it never gets that far.
    if (!acl.allowed(name, request.window_label)) {
      request.resolver.reject("Command " + name + " not allowed by ACL");
      return;
    }
  } else if (handler && handler(request)) {
    return;
  }
  if (request.resolver.pending()) request.resolver.reject("Command " + name + " not found");
}

}  // namespace shell
