#include "shell/invoke_key.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <system_error>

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
  ssize_t got;
  do {
    got = source(bytes, sizeof bytes, 0);
  } while (got < 0 && errno == EINTR);
  const int error = errno;
  std::string key = got == static_cast<ssize_t>(sizeof bytes) ? z85_encode(bytes) : std::string();
  explicit_bzero(bytes, sizeof bytes);
  if (got < 0) {
    return fail("entropy source failed: " +
                std::error_code(error, std::generic_category()).message());
  }
  if (static_cast<std::size_t>(got) != sizeof bytes) {
    // Requests this small are never cut short once the pool is ready, so a
    // short read means the source is not what it claims to be.
    return fail("entropy source returned " + std::to_string(got) + " of " +
                std::to_string(sizeof bytes) + " bytes");
  }
  return key;
}

}  // namespace detail

Result<std::string> make_invoke_key() {
  return detail::make_invoke_key(&::getrandom);
}

}  // namespace shell
