#pragma once
// Decoding of command arguments, with the error texts the page sees. The page
// passes either a JSON object of named arguments or a raw byte body.
#include <string>
#include <string_view>

#include "shell/command.hpp"
#include "shell/error.hpp"
#include "shell/json.hpp"

namespace quorva {

// The string argument `key` of `command`. On failure the error is
// "invalid args `{key}` for command `{command}`: {reason}". The view points
// into `args`, so it lives as long as they do.
shell::Result<std::string_view> string_arg(const shell::Arguments& args, std::string_view command,
                                           std::string_view key);

// What a decoder found where it expected something else: "integer `5`",
// "floating point `2.0`", "boolean `true`", "null", "string \"x\"",
// "sequence", "map". Only scalars are printed, so nesting depth costs nothing.
std::string describe_found(const shell::Json& value);

}  // namespace quorva
