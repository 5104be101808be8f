#pragma once
// The application's command handler: matches the three command names exactly,
// decodes their arguments and answers through the request's resolver.
#include "opener.hpp"
#include "shell/command.hpp"

namespace quorva {

// True when the request was taken (answered now, or later for open_browser,
// which runs on the async runtime). False, with the request untouched, for any
// other name.
bool dispatch_command(shell::CommandRequest& request);

// The same with another opener for open_browser; tests use fake ones. A
// separate name keeps dispatch_command unambiguous where it is registered.
bool dispatch_command_with_opener(shell::CommandRequest& request, const OpenerCommand& opener);

}  // namespace quorva
