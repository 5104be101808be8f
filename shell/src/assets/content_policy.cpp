/*
 * Rewrites a content-security policy so that further script sources are allowed, and draws nonces
 * that can serve as such sources. The policy is split at semicolons into directives, each a list
 * of tokens with the name first; script-src is found or created, extended, and everything is
 * joined again with single spaces. Directives keep their order, and a created script-src goes
 * last.
 */
#include "assets/content_policy.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "bridge/random_bytes.hpp"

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

}  // namespace

std::string add_script_sources(std::string_view policy, std::span<const std::string> sources) {
  std::vector<std::vector<std::string>> directives;
  std::size_t start = 0;
  // start may equal size(), as after a closing semicolon; that last piece has no tokens and is
  // dropped, since named needs a front token in each directive.
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    auto tokens = split_tokens(trim(policy.substr(start, end - start)));
    if (!tokens.empty()) directives.push_back(std::move(tokens));
    start = end + 1;
  }

  auto named = [&](std::string_view name) {
    // Takes the first match, the one that counts when a policy repeats a directive.
    return std::ranges::find_if(directives,
                                [&](const auto& d) { return iequals(d.front(), name); });
  };
  auto script = named("script-src");
  if (script == directives.end()) {
    std::vector<std::string> created{"script-src"};
    if (auto fallback = named("default-src"); fallback != directives.end()) {
      // From "default-src 'self'" this makes "script-src 'self'", before the new sources are
      // added.
      created.insert(created.end(), fallback->begin() + 1, fallback->end());
    }
    directives.push_back(std::move(created));
    // push_back may move the vector's elements, so the iterator is taken anew.
    script = directives.end() - 1;
  }
  if (!sources.empty()) {
    // 'none' cannot stand beside other sources.
    std::erase_if(*script, [](const std::string& t) { return iequals(t, "'none'"); });
  }
  for (const std::string& source : sources) {
    // Compared exactly, because hashes and nonces are case-sensitive; the directive's name at the
    // front is skipped.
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

std::string make_policy_nonce() {
  std::uint8_t bytes[16];
  if (!random_bytes(bytes)) return {};
  static constexpr char k_alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string nonce;
  std::uint32_t bits = 0;
  int held = 0;
  for (const std::uint8_t byte : bytes) {
    bits = (bits << 8) | byte;
    held += 8;
    while (held >= 6) {
      held -= 6;
      nonce.push_back(k_alphabet[(bits >> held) & 63]);
    }
  }
  // 16 bytes are 128 bits: 21 characters take 126, and the last 2 are filled up with four zero
  // bits to make the 22nd.
  if (held > 0) nonce.push_back(k_alphabet[(bits << (6 - held)) & 63]);
  return nonce;
}

}  // namespace shell
