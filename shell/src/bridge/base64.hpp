#pragma once
// Byte bodies of bridge requests. Ours rather than GLib's: g_base64_decode
// skips what is not of the alphabet and takes missing padding, and a request
// that is not exactly base64 is refused.
#include <string_view>

#include "shell/command.hpp"
#include "shell/error.hpp"

namespace shell {

// Standard alphabet with padding, nothing else: no whitespace, no stray
// characters, no missing padding.
Result<Bytes> decode_base64(std::string_view text);

}  // namespace shell
