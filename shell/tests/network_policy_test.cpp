#include <gtest/gtest.h>

#include "config/network_policy.hpp"

namespace {

shell::WindowSpec window(std::optional<std::string> proxy) {
  shell::WindowSpec spec;
  spec.proxy_url = std::move(proxy);
  return spec;
}

// Connections go nowhere unless the manifest names a proxy; only a
// development build's dev server is reached directly, on its own port.
TEST(ProxyRule, NowhereButTheManifestsProxyAndTheDevServer) {
  struct Case {
    std::vector<shell::WindowSpec> windows;
    std::optional<shell::Url> dev;
    std::string proxy;
    std::vector<std::string> direct;
  };
  const std::string nowhere = shell::k_proxy_to_nowhere;
  const std::vector<Case> cases = {
      {{}, std::nullopt, nowhere, {}},
      {{window(std::nullopt)}, std::nullopt, nowhere, {}},
      {{window("")}, std::nullopt, nowhere, {}},
      {{window(std::nullopt), window("socks5://10.0.0.1:1080"), window("http://other:1")},
       std::nullopt,
       "socks5://10.0.0.1:1080",
       {}},
      {{window("http://proxy:3128")},
       shell::Url{"http", "localhost", 1420, "/"},
       "http://proxy:3128",
       {"localhost:1420"}},
      {{}, shell::Url{"http", "127.0.0.1", std::nullopt, "/"}, nowhere, {"127.0.0.1"}},
      {{}, shell::Url{"http", "::1", 5173, "/"}, nowhere, {"[::1]:5173"}},
  };
  for (const Case& c : cases) {
    const shell::ProxyRule rule = shell::proxy_rule(c.windows, c.dev ? &*c.dev : nullptr);
    EXPECT_EQ(rule.proxy, c.proxy);
    EXPECT_EQ(rule.direct, c.direct) << c.proxy;
  }
}

}  // namespace
