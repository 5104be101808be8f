/*
 * Draws 16 random bytes and writes them as a 20-character Z85 key; a failure of the source is
 * passed on as the error.
 */
#include "shell/invoke_key.hpp"

#include <cstring>

#include "bridge/invoke_key_source.hpp"

namespace shell {

namespace {
constexpr char k_z85_alphabet[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
constexpr std::size_t k_key_bytes = 16;
}  // namespace

std::string z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) return {};
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    char group[5];
    for (int j = 4; j >= 0; --j) {
      // The lowest digit comes first, so the group is filled from the back: bytes 0, 0, 0, 86 make
      // 86 = 1 * 85 + 1 and give "00011".
      group[j] = k_z85_alphabet[value % 85];
      value /= 85;
    }
    out.append(group, 5);
  }
  return out;
}

namespace detail {

Result<std::string> make_invoke_key(RandomSource source) {
  std::uint8_t bytes[k_key_bytes];
  const Result<> drawn = random_bytes(bytes, source);
  std::string key = drawn ? z85_encode(bytes) : std::string();
  // Wiped before either return, so that the raw bytes do not linger on the stack; unlike a plain
  // memset, explicit_bzero is not optimised away.
  explicit_bzero(bytes, sizeof bytes);
  if (!drawn) return std::unexpected(drawn.error());
  return key;
}

}  // namespace detail

Result<std::string> make_invoke_key() {
  return detail::make_invoke_key(&::getrandom);
}

}  // namespace shell
