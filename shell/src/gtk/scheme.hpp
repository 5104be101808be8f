#pragma once
// The application scheme (k_app_scheme): every request of it is answered
// from the asset table.
#include <webkit2/webkit2.h>

#include "shell/context.hpp"

namespace shell::gtk {

// Registers the scheme on `context` (secure and CORS-enabled, not local).
// Serves from a copy of what it needs, so late requests never outlive it.
void register_app_scheme(WebKitWebContext* context, const Context& app);

}  // namespace shell::gtk
