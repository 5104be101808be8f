#pragma once
// The application scheme's serving rules over the asset table. Platform
// independent; the GTK scheme handler only turns the result into a response.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "assets/request_path.hpp"
#include "shell/assets.hpp"
#include "shell/error.hpp"

namespace shell {

struct ServedAsset {
  std::string path;          // the table path that answered, "/index.html"
  std::string content_type;  // "text/html", "text/css", "text/javascript", ...
  Buffer body;
  std::optional<std::string> content_security_policy;  // only when a policy is configured
};

// The path itself, + ".html", + "/index.html", then "index.html"; fails with
// "asset not found: {path}". With a policy, an HTML answer carries it with the
// page's script hashes and `script_nonces` added to script-src.
Result<ServedAsset> serve_asset(const Assets& assets, std::string_view uri,
                                const std::optional<std::string>& csp,
                                std::span<const std::string> script_nonces = {});

}  // namespace shell
