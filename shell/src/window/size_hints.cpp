/*
 * Turns declared and requested sizes into the limits given to GTK, in logical pixels.
 */
#include "window/size_hints.hpp"

#include <algorithm>

namespace shell {

int logical_side(std::uint32_t physical, int scale) {
  const auto s = static_cast<std::uint32_t>(std::max(scale, 1));
  // Rounds down but never below 1: at scale 2, 101 becomes 50 and 0 becomes 1.
  return static_cast<int>(std::clamp<std::uint32_t>(physical / s, 1, k_unbounded_side / s));
}

HintSize largest_window(HintSize monitors, int scale) {
  constexpr int k_any_screen = 8192;
  scale = std::max(scale, 1);
  const auto side = [&](int all) {
    // Small monitors don't lower the limit below 8192 physical pixels: at scale 2 a 1920 wide
    // display still allows 4096.
    return std::min(std::max(all, k_any_screen / scale), k_unbounded_side / scale);
  };
  return {side(monitors.width), side(monitors.height)};
}

SizeLimits size_hints(const SizeHintInput& in) {
  SizeLimits out;
  if (in.declared_min || in.set_min) {
    HintSize min = in.declared_min.value_or(HintSize{});
    if (in.set_min) {
      // A minimum set at run time replaces the declared one entirely; the work area and the
      // largest size then cap either.
      min = {logical_side(in.set_min->width, in.scale), logical_side(in.set_min->height, in.scale)};
    }
    if (in.work_area) {
      min.width = std::min(min.width, std::max(in.work_area->width, 1));
      min.height = std::min(min.height, std::max(in.work_area->height, 1));
    }
    min.width = std::min(min.width, in.largest.width);
    min.height = std::min(min.height, in.largest.height);
    out.min = min;
  }
  const HintSize max = in.declared_max.value_or(in.largest);
  out.max = {std::min(max.width, in.largest.width), std::min(max.height, in.largest.height)};
  return out;
}

}  // namespace shell
