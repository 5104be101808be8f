#include "network.hpp"

#include <vector>

namespace shell::gtk {

void route_connections(WebKitWebsiteDataManager* data, const ProxyRule& rule) {
  std::vector<const char*> direct;
  for (const std::string& host : rule.direct) direct.push_back(host.c_str());
  direct.push_back(nullptr);
  // WebKit also skips its DNS prefetching while a proxy is set: the proxy
  // resolves names, not the network process.
  WebKitNetworkProxySettings* settings =
      webkit_network_proxy_settings_new(rule.proxy.c_str(), direct.data());
  webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                         settings);
  webkit_network_proxy_settings_free(settings);
}

}  // namespace shell::gtk
