#pragma once
// The two manifest values that are parsed rather than copied: the version as
// a semantic version and the development server's address as a URL.
#include <string_view>

#include "shell/config.hpp"
#include "shell/error.hpp"

namespace quorva::tools {

// Semantic Versioning 2.0.0: MAJOR.MINOR.PATCH[-PRE][+BUILD], numeric parts
// without leading zeros and within 64 bits.
shell::Result<shell::SemVer> parse_semver(std::string_view text);

// scheme://host[:port][/path]. The path defaults to "/". User info, queries
// and fragments are refused: the record has no place for them, and dropping
// them silently would change the address.
shell::Result<shell::Url> parse_url(std::string_view text);

}  // namespace quorva::tools
