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

// Draws a fresh script nonce for one HTML answer; "" when none could be drawn.
using NonceSource = std::string (*)();

// The path itself, + ".html", + "/index.html", then "index.html"; fails with
// "asset not found: {path}". With a policy, every answer carries it: an HTML
// answer with the page's script hashes and one nonce from `nonce` (drawn for
// HTML answers only) added to script-src, any other answer as configured, so
// that a script or stylesheet opened as a document or run as a worker is held
// to it too.
Result<ServedAsset> serve_asset(const Assets& assets, std::string_view uri,
                                const std::optional<std::string>& csp, NonceSource nonce = nullptr);

// The policy of an answer that is not a page (an error, a script, a style
// sheet): the configured one as it is.
std::optional<std::string> plain_answer_policy(const std::optional<std::string>& csp);

}  // namespace shell
