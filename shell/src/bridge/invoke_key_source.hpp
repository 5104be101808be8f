#pragma once
// The invoke key's entropy source, replaceable so that tests can make it fail,
// come up short or be interrupted.
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "shell/error.hpp"

namespace shell::detail {

// Same contract as getrandom(2).
using RandomSource = ssize_t (*)(void* buffer, std::size_t length, unsigned int flags);

Result<std::string> make_invoke_key(RandomSource source);

}  // namespace shell::detail
