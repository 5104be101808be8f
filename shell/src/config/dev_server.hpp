#pragma once
// Development builds (QUORVA_DEV_SERVER) load the front end from its dev
// server at the manifest's devUrl, so that an edited page reloads in place.
// Only there is that origin on the allow-list beside the application's own,
// and only there is the page inspector on. Other builds never load, trust or
// reach it.
#include <string>

#include "shell/config.hpp"

namespace shell {

#ifdef QUORVA_DEV_SERVER
inline constexpr bool k_dev_server = true;
#else
inline constexpr bool k_dev_server = false;
#endif

// "http://localhost:1420": scheme, host and port, the page's origin.
std::string dev_server_origin(const Url& dev_url);

}  // namespace shell
