#pragma once
// Writes the compiled-in context as a C++ source. It defines, in namespace
// quorva::generated: config(), package(), default_window_icon() and grants()
// (the permission table's grant maps, without the catalogue).
#include <string>

#include "manifest.hpp"
#include "shell/acl.hpp"
#include "shell/config.hpp"

namespace quorva::tools {

std::string context_source(const Manifest& manifest, const shell::PermissionTable& grants,
                           const shell::Icon& icon);

}  // namespace quorva::tools
