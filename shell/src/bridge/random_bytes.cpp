#include "bridge/random_bytes.hpp"

#include <cerrno>
#include <string>
#include <system_error>

namespace shell {

Result<> random_bytes(std::span<std::uint8_t> out, RandomSource source) {
  ssize_t got;
  do {
    got = source(out.data(), out.size(), 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    return fail("entropy source failed: " +
                std::error_code(errno, std::generic_category()).message());
  }
  if (static_cast<std::size_t>(got) != out.size()) {
    // Requests this small are never cut short once the pool is ready, so a
    // short read means the source is not what it claims to be.
    return fail("entropy source returned " + std::to_string(got) + " of " +
                std::to_string(out.size()) + " bytes");
  }
  return {};
}

}  // namespace shell
