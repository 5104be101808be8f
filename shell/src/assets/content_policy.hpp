#pragma once
// The content-security policy an HTML answer carries: the manifest's policy
// with the page's script hashes and the shell's nonces added to script-src.
#include <span>
#include <string>
#include <string_view>

namespace shell {

// Adds `sources` to the policy's script-src. A policy without one gets a
// script-src seeded from default-src, because a new script-src replaces
// default-src for scripts and must not take away what it allowed. Nothing is
// added twice, and 'none' gives way to the first source.
std::string add_script_sources(std::string_view policy, std::span<const std::string> sources);

// A fresh nonce for one response: 16 bytes from the entropy source in
// base64url, or "" when the source fails (then no nonce is added).
std::string make_policy_nonce();

}  // namespace shell
