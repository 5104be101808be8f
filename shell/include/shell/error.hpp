#pragma once
// Failures cross the shell's API as values, never as exceptions.
#include <expected>
#include <string>

namespace shell {

struct Error {
  std::string message;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected(Error{std::move(message)});
}

}  // namespace shell
