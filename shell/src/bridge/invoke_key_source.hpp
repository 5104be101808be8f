#pragma once
// The invoke key drawn from a given entropy source (random_bytes.hpp), so that
// tests can make the source fail, come up short or be interrupted.

#include <string>

#include "bridge/random_bytes.hpp"
#include "shell/error.hpp"

namespace shell::detail {

Result<std::string> make_invoke_key(RandomSource source);

}  // namespace shell::detail
