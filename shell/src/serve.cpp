#include "serve.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "content_type.hpp"

namespace shell {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::vector<std::string> split_tokens(std::string_view s) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    const std::size_t start = i;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i > start) tokens.emplace_back(s.substr(start, i - start));
  }
  return tokens;
}

// Adds `sources` to the policy's script-src. A policy without one gets a
// script-src seeded from default-src, because a new script-src replaces
// default-src for scripts and must not take away what it allowed.
std::string add_script_sources(std::string_view policy, const std::vector<std::string>& sources) {
  std::vector<std::vector<std::string>> directives;
  std::size_t start = 0;
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    auto tokens = split_tokens(trim(policy.substr(start, end - start)));
    if (!tokens.empty()) directives.push_back(std::move(tokens));
    start = end + 1;
  }

  auto named = [&](std::string_view name) {
    return std::ranges::find_if(directives,
                                [&](const auto& d) { return iequals(d.front(), name); });
  };
  auto script = named("script-src");
  if (script == directives.end()) {
    std::vector<std::string> created{"script-src"};
    if (auto fallback = named("default-src"); fallback != directives.end()) {
      created.insert(created.end(), fallback->begin() + 1, fallback->end());
    }
    directives.push_back(std::move(created));
    script = directives.end() - 1;
  }
  if (!sources.empty()) {
    // 'none' cannot stand beside other sources.
    std::erase_if(*script, [](const std::string& t) { return iequals(t, "'none'"); });
  }
  for (const std::string& source : sources) {
    if (std::ranges::find(script->begin() + 1, script->end(), source) == script->end()) {
      script->push_back(source);
    }
  }

  std::string out;
  for (const auto& directive : directives) {
    if (!out.empty()) out += "; ";
    for (std::size_t i = 0; i < directive.size(); ++i) {
      if (i) out += ' ';
      out += directive[i];
    }
  }
  return out;
}

}  // namespace

Result<ServedAsset> serve_asset(const Assets& assets, std::string_view uri,
                                const std::optional<std::string>& csp,
                                std::span<const std::string> script_nonces) {
  const std::string path = normalise_request_path(uri);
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
      for (const std::string& nonce : script_nonces) sources.push_back("'nonce-" + nonce + "'");
      served.content_security_policy = add_script_sources(*csp, sources);
    }
    served.path = std::move(key);
    return served;
  }
  return fail("asset not found: " + path);
}

}  // namespace shell
