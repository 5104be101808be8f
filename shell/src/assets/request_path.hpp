#pragma once
// The path a request of the application scheme asks for, as the serving
// rules read it.
#include <string>
#include <string_view>

namespace shell {

// Query and fragment cut, one trailing "/" dropped, percent-decoded (invalid
// UTF-8 becomes U+FFFD), one leading "/" dropped; empty becomes "index.html".
// `uri` is the whole request address, "quorva://localhost/accounts?x#y".
std::string normalise_request_path(std::string_view uri);

}  // namespace shell
