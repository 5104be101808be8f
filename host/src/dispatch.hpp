#pragma once
// The application's command handler: matches the three command names exactly,
// decodes their arguments and answers through the request's resolver.
#include <cstddef>
#include <string>

#include "opener.hpp"
#include "shell/command.hpp"

namespace quorva {

// At most this many open_browser calls wait for the opener or run it; one
// more is refused at once with k_opener_busy until one of them is answered.
// The runtime runs 4 at a time, each for its 2 s start window at most.
inline constexpr std::size_t k_open_browser_waiting = 16;
inline const std::string k_opener_busy =
    "the opener is busy: " + std::to_string(k_open_browser_waiting) +
    " addresses are already waiting to open; try again once they have";

// True when the request was taken (answered now, or later for open_browser,
// which runs on the async runtime). False, with the request untouched, for any
// other name.
bool dispatch_command(shell::CommandRequest& request);

// The same with another opener for open_browser; tests use fake ones. A
// separate name keeps dispatch_command unambiguous where it is registered.
bool dispatch_command_with_opener(shell::CommandRequest& request, const OpenerCommand& opener);

}  // namespace quorva
