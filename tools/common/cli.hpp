#pragma once
// The build tools' command lines: "--name value" pairs, all of them required.
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quorva::tools {

// None when the form is wrong or a required name is missing.
std::optional<std::map<std::string, std::string>> parse_options(
    int argc, char** argv, std::initializer_list<std::string_view> required);

// Writes "{tool}: {message}" on standard error and gives the exit status 1.
int report_failure(std::string_view tool, std::string_view message);

}  // namespace quorva::tools
