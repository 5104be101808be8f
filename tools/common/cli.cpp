#include "cli.hpp"

#include <cstdio>

namespace quorva::tools {

std::optional<std::map<std::string, std::string>> parse_options(
    int argc, char** argv, std::initializer_list<std::string_view> required) {
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; i += 2) {
    const std::string_view key = argv[i];
    if (i + 1 >= argc || !key.starts_with("--")) return std::nullopt;
    options[std::string(key.substr(2))] = argv[i + 1];
  }
  for (std::string_view name : required) {
    if (!options.contains(std::string(name))) return std::nullopt;
  }
  return options;
}

int report_failure(std::string_view tool, std::string_view message) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tool.size()), tool.data(),
               static_cast<int>(message.size()), message.data());
  return 1;
}

}  // namespace quorva::tools
