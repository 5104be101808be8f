/*
 * Answers a request address with a file of the asset table: the address becomes a path, four
 * candidate names are tried in turn, and the first one that get delivers is returned with its type
 * and policy.
 */
#include "assets/serve.hpp"

#include "assets/content_policy.hpp"
#include "assets/content_type.hpp"
#include "assets/request_path.hpp"

#include <array>
#include <vector>

namespace shell {

std::optional<std::string> plain_answer_policy(const std::optional<std::string>& csp) {
  return csp;
}

Result<ServedAsset> serve_asset(const Assets& assets, std::string_view uri,
                                const std::optional<std::string>& csp, NonceSource nonce) {
  const std::string path = normalise_request_path(uri);
  // For "accounts" the keys are "/accounts", "/accounts.html", "/accounts/index.html" and
  // "/index.html", so an unknown path is answered with the start page when there is one.
  const std::array<std::string, 4> candidates{path, path + ".html", path + "/index.html",
                                              "index.html"};
  for (const std::string& candidate : candidates) {
    std::string key = candidate.starts_with('/') ? candidate : "/" + candidate;
    std::optional<Buffer> body = assets.get(key);
    if (!body) continue;

    ServedAsset served;
    served.content_type = content_type_for(key);
    served.body = std::move(*body);
    if (csp && served.content_type == "text/html") {
      std::vector<std::string> sources;
      for (std::string_view hash : assets.script_hashes(key)) sources.emplace_back(hash);
      if (nonce) {
        if (std::string drawn = nonce(); !drawn.empty()) sources.push_back("'nonce-" + drawn + "'");
      }
      served.content_security_policy = add_script_sources(*csp, sources);
    } else {
      served.content_security_policy = plain_answer_policy(csp);
    }
    // Moved last, because the type and the hashes are looked up by key.
    served.path = std::move(key);
    return served;
  }
  return fail("asset not found: " + path);
}

}  // namespace shell
