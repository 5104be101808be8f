/*
 * Folds each byte's difference and any length mismatch into one accumulator, with no early exit
 * that would show where a guess fails.
 */
#include "bridge/key_compare.hpp"

namespace shell {

bool keys_equal(std::string_view given, std::string_view expected) {
  unsigned char diff = given.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    diff |= g ^ static_cast<unsigned char>(expected[i]);
  }
  return diff == 0;
}

}  // namespace shell
