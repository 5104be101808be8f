#pragma once
// The JSON value type of the shell's API. Object members keep their insertion
// order, so answers are written in the order they were built.
#include <nlohmann/json.hpp>

namespace shell {

using Json = nlohmann::ordered_json;

}  // namespace shell
