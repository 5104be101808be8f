#pragma once
// The addresses open_browser hands to the system's opener: absolute http,
// https, mailto and tel addresses, and nothing else. The opener would run
// any handler for any scheme, and read a bare path as a local file.
#include <string>
#include <string_view>

#include "shell/error.hpp"

namespace quorva {

// An address split as RFC 3986 reads it, every part a view into it. The host
// is that of a "//" authority, without user and port ("[::1]" keeps its
// brackets); empty when there is none.
struct AddressParts {
  std::string_view scheme;  // empty when the address has none, which makes it relative
  std::string_view rest;    // after the scheme's colon
  std::string_view host;
};
AddressParts split_address(std::string_view url);

// Errors, each naming the reason: "nul byte found in provided data"; a
// control character (C0, DEL and C1: CR, LF, TAB, U+0085, U+009B and the
// rest), a line or paragraph separator, or a bidirectional formatting
// character anywhere; a relative or bare address; a scheme other than the
// four; an http or https address without a host; an empty mailto or tel
// address; a mailto address whose query names attach, attachment or insert.
shell::Result<> check_web_address(std::string_view url);

// An address check_web_address passed, as the opener is handed it: the
// scheme in lower case, the rest as written. xdg-open looks its handler up by
// the scheme as written, and finds none for "HTTPS:".
std::string opener_address(std::string_view url);

}  // namespace quorva
