#pragma once
// Where the web view's network connections go. The app shows only its own
// pages, which its scheme serves without a network, so every connection
// WebKit would open on markup's behalf (a preconnect, a prefetch, a link's
// speculative connection, a refused navigation) goes to a proxy: the
// manifest's proxyUrl when it sets one, else one that goes nowhere.
#include <optional>
#include <string>
#include <vector>

#include "shell/config.hpp"

namespace shell {

// Port 0 of the loopback address: nothing can listen there, so a connection
// is refused on this machine and no packet leaves it.
inline constexpr const char* k_proxy_to_nowhere = "http://127.0.0.1:0";

struct ProxyRule {
  std::string proxy;                // every connection goes through this
  std::vector<std::string> direct;  // but these hosts ("localhost:1420"), reached directly
};

// `windows`' first proxyUrl, else the proxy to nowhere. `dev_url`, in a
// development build, is the dev server, the only host reached directly
// (on its own port only, when it names one).
ProxyRule proxy_rule(const std::vector<WindowSpec>& windows, const Url* dev_url);

}  // namespace shell
