#pragma once
// Reads the application manifest (host/config/manifest.json) into the shell's
// records. Every object is checked for unknown keys, so a misspelt setting
// fails the build instead of silently taking its default.
#include <string>
#include <vector>

#include "shell/config.hpp"
#include "shell/error.hpp"
#include "shell/json.hpp"

namespace quorva::tools {

struct Manifest {
  shell::Config config;
  shell::PackageMetadata package;  // name and version come from the identity
};

shell::Result<Manifest> parse_manifest(const shell::Json& manifest);

// "LABEL.key" for each field that the Linux window ignores (the `ignored`
// rows of SHELL_WINDOW_FIELDS) and a window sets to other than its default,
// in window and field order.
std::vector<std::string> ignored_window_fields(const shell::Config& config);

}  // namespace quorva::tools
