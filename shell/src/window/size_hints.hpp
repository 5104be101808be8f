#pragma once
// The size limits a window hands the window manager, decided without the
// toolkit: what the manifest declared, what the host set since, the monitor
// and the scale. All sizes here are logical pixels but the host's minimum,
// which it sets in physical ones.
#include <cstdint>
#include <optional>

#include "shell/window.hpp"

namespace shell {

// X11 cannot describe a larger window; it stands in for "no maximum".
inline constexpr int k_unbounded_side = 32767;

struct HintSize {
  int width = 0;
  int height = 0;
  bool operator==(const HintSize&) const = default;
};

struct SizeLimits {
  std::optional<HintSize> min;  // none: no minimum is asked for
  HintSize max;                 // always asked for
  bool operator==(const SizeLimits&) const = default;
};

struct SizeHintInput {
  std::optional<HintSize> declared_min;  // the manifest's, a missing side 0
  std::optional<HintSize> declared_max;  // a missing side k_unbounded_side
  // Set by the host in physical pixels, in place of the declared minimum, and
  // kept in physical pixels when the scale changes.
  std::optional<PhysicalSize> set_min;
  int scale = 1;
  std::optional<HintSize> work_area;  // of the window's monitor, when it has one
  HintSize largest;                   // largest_window() of the display
};

// The minimum never exceeds the monitor's work area, so that a scale change
// or a smaller monitor cannot push the window, maximized or not, off the
// screen; no minimum or maximum exceeds the largest window of any use.
SizeLimits size_hints(const SizeHintInput& in);

// The largest window of any use: as large as all monitors together
// (`monitors`, their union), or 8192 px a side where that is more (a window
// may outgrow a small screen). GDK ends the process for one wider or taller
// than X can describe, and a web view near that size needs gigabytes to draw
// and more than a GL framebuffer holds.
HintSize largest_window(HintSize monitors, int scale);

// Physical to logical for sizes: never 0, never more than X can describe.
int logical_side(std::uint32_t physical, int scale);

}  // namespace shell
