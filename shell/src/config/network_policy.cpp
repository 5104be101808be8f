#include "config/network_policy.hpp"

namespace shell {

ProxyRule proxy_rule(const std::vector<WindowSpec>& windows, const Url* dev_url) {
  ProxyRule rule{k_proxy_to_nowhere, {}};
  // One web context serves every window, so the first window that names a
  // proxy names it for all.
  for (const WindowSpec& window : windows) {
    if (window.proxy_url && !window.proxy_url->empty()) {
      rule.proxy = *window.proxy_url;
      break;
    }
  }
  if (dev_url && !dev_url->host.empty()) {
    const std::string& host = dev_url->host;
    std::string direct = host.find(':') == std::string::npos ? host : "[" + host + "]";
    if (dev_url->port) direct += ":" + std::to_string(*dev_url->port);
    rule.direct.push_back(std::move(direct));
  }
  return rule;
}

}  // namespace shell
