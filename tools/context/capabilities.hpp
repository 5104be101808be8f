#pragma once
// Capabilities, and their resolution into the permission table's grant maps.
// A capability file (host/config/capabilities/*.json) reads
//   {"identifier": "main-window", "description": "...", "windows": ["main"],
//    "permissions": ["core:window:allow-set-title", "dialog:default"]}
// where each permission is "<catalogue key>:<permission or set identifier>".
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "shell/acl.hpp"
#include "shell/error.hpp"
#include "shell/json.hpp"

namespace quorva::tools {

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> permissions;
};

shell::Result<Capability> parse_capability(const shell::Json& json);

// Every *.json file of `dir`, in file-name order; other files are ignored.
shell::Result<std::vector<Capability>> load_capabilities(const std::filesystem::path& dir);

// The four grant maps (the catalogue is left empty). `enabled` is the
// manifest's list of capability identifiers: when it is empty every
// capability applies, otherwise exactly the ones named. Unknown modules,
// permissions, windows or capability names fail instead of granting less
// than was written.
shell::Result<shell::PermissionTable> resolve_grants(
    std::span<const Capability> capabilities,
    const std::map<std::string, shell::ModuleEntry>& catalogue,
    std::span<const std::string> window_labels, std::span<const std::string> enabled);

}  // namespace quorva::tools
