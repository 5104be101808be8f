// add_script_sources over any policy text, with sources as the shell adds
// them (hashes and nonces: single tokens). The input is the policy, a NUL
// byte, then one source a line.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/content_policy.hpp"
#include "fuzz.hpp"

namespace {

using Directive = std::vector<std::string>;

bool space(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A policy as a browser splits it: directives at ";", tokens at white space.
std::vector<Directive> directives_of(std::string_view policy) {
  std::vector<Directive> out;
  std::size_t start = 0;
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    Directive tokens;
    std::string token;
    for (const char c : policy.substr(start, end - start)) {
      if (space(c)) {
        if (!token.empty()) tokens.push_back(std::move(token));
        token.clear();
      } else {
        token.push_back(c);
      }
    }
    if (!token.empty()) tokens.push_back(std::move(token));
    if (!tokens.empty()) out.push_back(std::move(tokens));
    start = end + 1;
  }
  return out;
}

std::size_t script_src(const std::vector<Directive>& directives) {
  for (std::size_t i = 0; i < directives.size(); ++i) {
    if (lower(directives[i].front()) == "script-src") return i;
  }
  return directives.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view policy = input.substr(0, nul);
  std::vector<std::string> sources;
  if (nul != std::string_view::npos) {
    std::string_view rest = input.substr(nul + 1);
    while (!rest.empty()) {
      const std::size_t line = rest.find('\n');
      std::string source(rest.substr(0, line));
      rest.remove_prefix(line == std::string_view::npos ? rest.size() : line + 1);
      // What the shell adds is one source: a token without white space, ";"
      // or ",", and never 'none'.
      bool token = !source.empty() && lower(source) != "'none'";
      for (const char c : source) token = token && !space(c) && c != ';' && c != ',';
      if (token) sources.push_back(std::move(source));
    }
  }

  const std::string out = shell::add_script_sources(policy, sources);
  const std::vector<Directive> before = directives_of(policy);
  const std::vector<Directive> after = directives_of(out);
  std::string written;
  for (const Directive& directive : after) {
    if (!written.empty()) written += "; ";
    for (std::size_t i = 0; i < directive.size(); ++i) written += (i ? " " : "") + directive[i];
  }
  fuzz::require(written == out, "the result is written in one form: \"; \" and one space", out);
  fuzz::require(out.empty() || (!space(out.front()) && !space(out.back())),
                "the result has no white space at its ends", out);

  const std::size_t old_script = script_src(before);
  const std::size_t script = script_src(after);
  fuzz::require(script < after.size(), "the result has a script-src", out);
  fuzz::require(after.size() == before.size() + (old_script == before.size() ? 1 : 0),
                "one directive is added only when there was no script-src", out);
  fuzz::require(script == (old_script < before.size() ? old_script : before.size()),
                "script-src keeps its place, or comes last", out);
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (i != old_script) {
      fuzz::require(after[i] == before[i], "every other directive is kept as it was", out);
    }
  }
  const Directive& got = after[script];
  for (const std::string& source : sources) {
    std::size_t seen = 0;
    for (std::size_t i = 1; i < got.size(); ++i) seen += got[i] == source ? 1 : 0;
    fuzz::require(seen >= 1, "every source is in script-src", source);
  }
  if (!sources.empty()) {
    for (std::size_t i = 1; i < got.size(); ++i) {
      fuzz::require(lower(got[i]) != "'none'", "'none' gives way to the sources", out);
    }
  }
  if (old_script < before.size()) {
    // What was there stays, but 'none'.
    for (std::size_t i = 1; i < before[old_script].size(); ++i) {
      const std::string& token = before[old_script][i];
      if (!sources.empty() && lower(token) == "'none'") continue;
      bool kept = false;
      for (std::size_t j = 1; j < got.size(); ++j) kept = kept || got[j] == token;
      fuzz::require(kept, "script-src keeps what it allowed", token);
    }
  }
  fuzz::require(shell::add_script_sources(out, sources) == out, "adding again changes nothing",
                out);
  return 0;
}
