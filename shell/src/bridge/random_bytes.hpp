#pragma once
// Secrets drawn from the kernel's entropy pool: the invoke key and the pages'
// policy nonces. The source is replaceable so that tests can make it fail,
// come up short or be interrupted.
#include <sys/random.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/error.hpp"

namespace shell {

// Same contract as getrandom(2).
using RandomSource = ssize_t (*)(void* buffer, std::size_t length, unsigned int flags);

// Fills `out` in one request, asked again only when a signal interrupts it.
// Fails naming the source's error, or how many bytes a short read gave.
Result<> random_bytes(std::span<std::uint8_t> out, RandomSource source = &::getrandom);

}  // namespace shell
