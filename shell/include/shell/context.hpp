#pragma once
// The application context: everything compiled in that the shell needs to
// build the application. Read-only once built.
#include "shell/acl.hpp"
#include "shell/assets.hpp"
#include "shell/config.hpp"

namespace shell {

struct Context {
  Config config;
  PackageMetadata package;
  Icon default_window_icon;
  PermissionTable acl;
  Assets assets;
};

}  // namespace shell
