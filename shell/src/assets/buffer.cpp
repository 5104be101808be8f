/*
 * Keeps a growable byte array on malloc, realloc and free with one owner at a time: moving from it
 * or releasing it leaves it empty and ready for use. size_ stays at or below capacity_, which
 * append relies on when it subtracts them.
 */
#include "shell/buffer.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace shell {

Buffer::Buffer(std::size_t capacity)
    : data_(static_cast<std::uint8_t*>(capacity ? std::malloc(capacity) : nullptr)),
      capacity_(data_ ? capacity : 0) {}

Buffer::Buffer(std::string_view text) : Buffer(text.size()) {
  append(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

Buffer::Buffer(Buffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

Buffer& Buffer::operator=(Buffer&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

Buffer::~Buffer() {
  std::free(data_);
}

bool Buffer::append(const std::uint8_t* bytes, std::size_t n) {
  if (n == 0) return true;
  if (capacity_ - size_ < n) {
    if (n > SIZE_MAX / 2 - size_) return false;
    // Doubling keeps repeated small appends cheap: a full 4096-byte buffer given 100 more bytes
    // grows to 8192, an empty one given 10 gets 64.
    const std::size_t capacity = std::max(size_ + n, std::max<std::size_t>(capacity_ * 2, 64));
    auto* grown = static_cast<std::uint8_t*>(std::realloc(data_, capacity));
    // A failed realloc leaves the old block in place, so the contents so far stay valid and owned.
    if (!grown) return false;
    data_ = grown;
    capacity_ = capacity;
  }
  std::memcpy(data_ + size_, bytes, n);
  size_ += n;
  return true;
}

// The caller takes over the block and must hand it to std::free.
std::uint8_t* Buffer::release() {
  size_ = capacity_ = 0;
  return std::exchange(data_, nullptr);
}

bool operator==(const Buffer& a, std::span<const std::uint8_t> b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace shell
