#pragma once
// The bridge's per-process secret: 16 bytes from the entropy source, Z85-encoded
// into 20 printable characters. Held in memory only.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "shell/error.hpp"

namespace shell {

// ZeroMQ base-85: each 4-byte big-endian group becomes 5 characters.
// `bytes.size()` must be a multiple of 4; any other size gives "".
std::string z85_encode(std::span<const std::uint8_t> bytes);

// Reads 16 bytes with getrandom(2), in one request.
Result<std::string> make_invoke_key();

}  // namespace shell
