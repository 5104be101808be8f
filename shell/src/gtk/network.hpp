#pragma once
// The web context's network: every connection goes to the proxy of
// network_policy.hpp, so markup alone (a preconnect, a link the navigation
// policy refuses) opens none to the host it names.
#include <webkit2/webkit2.h>

#include "config/network_policy.hpp"

namespace shell::gtk {

// Before the first load. WebKit starts the network process for it at once.
void route_connections(WebKitWebsiteDataManager* data, const ProxyRule& rule);

}  // namespace shell::gtk
