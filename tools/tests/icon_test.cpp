#include "icon.hpp"

#include <gtest/gtest.h>

namespace quorva::tools {
namespace {

TEST(DecodePngIcon, DecodesTheApplicationIconToStraightRgba) {
  auto icon = decode_png_icon(QUORVA_ICONS "/32x32.png", 32, 32);
  ASSERT_TRUE(icon) << icon.error().message;
  EXPECT_EQ(icon->width, 32u);
  EXPECT_EQ(icon->height, 32u);
  ASSERT_EQ(icon->rgba.size(), 4096u);
  // The corner lies outside the rounded square: transparent. The centre of
  // the left edge is the primary colour #526985, opaque.
  EXPECT_EQ(icon->rgba[3], 0);
  const std::size_t left = (16 * 32 + 2) * 4;
  EXPECT_EQ(icon->rgba[left + 0], 0x52);
  EXPECT_EQ(icon->rgba[left + 1], 0x69);
  EXPECT_EQ(icon->rgba[left + 2], 0x85);
  EXPECT_EQ(icon->rgba[left + 3], 0xff);
}

TEST(DecodePngIcon, RefusesAnotherSizeOrAnotherFormat) {
  auto big = decode_png_icon(QUORVA_ICONS "/128x128.png", 32, 32);
  ASSERT_FALSE(big);
  EXPECT_NE(big.error().message.find("must be 32x32 pixels, not 128x128"), std::string::npos);

  auto svg = decode_png_icon(QUORVA_ICONS "/icon.svg", 32, 32);
  ASSERT_FALSE(svg);
  EXPECT_NE(svg.error().message.find("not a PNG image"), std::string::npos);

  auto missing = decode_png_icon(QUORVA_ICONS "/none.png", 32, 32);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace quorva::tools
