#pragma once
// The end of a start-up that cannot go on: a failure with nothing to hand the
// error back to, before the shell's loop runs.
#include <string_view>

namespace quorva {

// One line on standard error naming the failure, then abort.
[[noreturn]] void fatal(std::string_view message);

}  // namespace quorva
