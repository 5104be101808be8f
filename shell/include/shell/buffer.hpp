#pragma once
// A byte buffer on the C heap that grows with realloc. Large blocks then grow
// in place (the kernel remaps their pages) instead of being copied, which is
// what decoding an entry of unknown size into a growing buffer needs.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace shell {

class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(std::size_t capacity);
  explicit Buffer(std::string_view text);
  Buffer(Buffer&& other) noexcept;
  Buffer& operator=(Buffer&& other) noexcept;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer();

  // Appends, growing by doubling; false when memory runs out.
  bool append(const std::uint8_t* bytes, std::size_t n);

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::uint8_t* begin() const { return data_; }
  const std::uint8_t* end() const { return data_ + size_; }
  std::uint8_t operator[](std::size_t i) const { return data_[i]; }
  operator std::span<const std::uint8_t>() const { return {data_, size_}; }

  // Gives the block to a C owner, which frees it with free().
  std::uint8_t* release();

  friend bool operator==(const Buffer& a, std::span<const std::uint8_t> b);
  friend bool operator==(const Buffer& a, const std::vector<std::uint8_t>& b) {
    return a == std::span<const std::uint8_t>(b);
  }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace shell
