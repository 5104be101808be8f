#include "fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace quorva {

void fatal(std::string_view message) {
  std::fprintf(stderr, "quorva-desktop: %.*s\n", static_cast<int>(message.size()), message.data());
  std::abort();
}

}  // namespace quorva
