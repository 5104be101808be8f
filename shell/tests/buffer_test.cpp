#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/buffer.hpp"

namespace {

TEST(Buffer, GrowsPastItsFirstCapacityKeepingEveryByte) {
  for (std::size_t first : {0u, 1u, 7u, 4096u}) {
    shell::Buffer b(first);
    std::vector<std::uint8_t> expected;
    for (int piece = 0; piece < 300; ++piece) {
      std::vector<std::uint8_t> bytes(4096 - piece, static_cast<std::uint8_t>(piece));
      ASSERT_TRUE(b.append(bytes.data(), bytes.size()));
      expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    EXPECT_TRUE(b == expected) << first;
  }
}

TEST(Buffer, MovesAndReleasesOwnership) {
  shell::Buffer a(std::string_view("hello"));
  shell::Buffer b = std::move(a);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(std::string(b.begin(), b.end()), "hello");
  const std::size_t n = b.size();
  std::uint8_t* raw = b.release();
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(std::string(raw, raw + n), "hello");
  std::free(raw);
}

}  // namespace
