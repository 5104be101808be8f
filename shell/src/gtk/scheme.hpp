#pragma once
// The application scheme: every quorva:// request is answered from the asset table.
#include <webkit2/webkit2.h>

#include "shell/context.hpp"

namespace shell::gtk {

inline constexpr const char* k_scheme = "quorva";
inline constexpr const char* k_app_origin = "quorva://localhost/";

// Registers the scheme on `context` (secure and CORS-enabled, not local).
// Serves from a copy of what it needs, so late requests never outlive it.
void register_app_scheme(WebKitWebContext* context, const Context& app);

}  // namespace shell::gtk
