#include "window/size_hints.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace shell {
void PrintTo(const HintSize& s, std::ostream* os) {
  *os << s.width << "x" << s.height;
}
void PrintTo(const SizeLimits& l, std::ostream* os) {
  *os << "min ";
  if (l.min) {
    PrintTo(*l.min, os);
  } else {
    *os << "none";
  }
  *os << ", max ";
  PrintTo(l.max, os);
}
}  // namespace shell

namespace {

using shell::HintSize;
using shell::k_unbounded_side;
using shell::PhysicalSize;
using shell::SizeHintInput;
using shell::SizeLimits;

constexpr HintSize k_screen{1366, 768};
constexpr HintSize k_largest{8192, 8192};

TEST(SizeHints, TheMinimumFitsTheMonitorAndNoLimitPassesTheLargestWindow) {
  struct Case {
    const char* what;
    SizeHintInput in;
    SizeLimits out;
  };
  const Case cases[] = {
      {"nothing declared: no minimum, the largest window as the maximum",
       {std::nullopt, std::nullopt, std::nullopt, 1, k_screen, k_largest},
       {std::nullopt, k_largest}},
      {"a declared minimum that fits",
       {HintSize{900, 560}, std::nullopt, std::nullopt, 1, k_screen, k_largest},
       {HintSize{900, 560}, k_largest}},
      {"a declared minimum larger than the work area is held to it",
       {HintSize{1600, 900}, std::nullopt, std::nullopt, 1, k_screen, k_largest},
       {k_screen, k_largest}},
      {"without a monitor only the largest window holds it",
       {HintSize{9000, 100}, std::nullopt, std::nullopt, 1, std::nullopt, k_largest},
       {HintSize{8192, 100}, k_largest}},
      {"an empty work area still leaves a minimum of 1",
       {HintSize{900, 560}, std::nullopt, std::nullopt, 1, HintSize{0, 0}, k_largest},
       {HintSize{1, 1}, k_largest}},
      {"the host's minimum replaces the declared one, in physical pixels",
       {HintSize{400, 300}, std::nullopt, PhysicalSize{1800, 1120}, 2, HintSize{683, 384},
        HintSize{4096, 4096}},
       {HintSize{683, 384}, HintSize{4096, 4096}}},
      {"the host's minimum alone, kept in physical pixels at scale 2",
       {std::nullopt, std::nullopt, PhysicalSize{900, 560}, 2, HintSize{683, 384},
        HintSize{4096, 4096}},
       {HintSize{450, 280}, HintSize{4096, 4096}}},
      {"a host's minimum of 0 is 1",
       {std::nullopt, std::nullopt, PhysicalSize{0, 0}, 1, k_screen, k_largest},
       {HintSize{1, 1}, k_largest}},
      {"a declared maximum, one side missing",
       {std::nullopt, HintSize{1000, k_unbounded_side}, std::nullopt, 1, k_screen, k_largest},
       {std::nullopt, HintSize{1000, 8192}}},
      {"a declared maximum past the largest window is held to it",
       {std::nullopt, HintSize{20000, 600}, std::nullopt, 1, k_screen, k_largest},
       {std::nullopt, HintSize{8192, 600}}},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::size_hints(c.in), c.out) << c.what;
}

TEST(SizeHints, TheLargestWindowCoversEveryMonitorAndStaysWithinX) {
  struct Case {
    HintSize monitors;
    int scale;
    HintSize largest;
  };
  const Case cases[] = {
      {{1366, 768}, 1, {8192, 8192}},                                // a small screen: 8192 a side
      {{10000, 5000}, 1, {10000, 8192}},                             // monitors wider than that
      {{40000, 800}, 1, {32767, 8192}},                              // never past what X describes
      {{1366, 768}, 2, {4096, 4096}},                                // logical pixels at scale 2
      {{40000, 800}, 2, {16383, 4096}},  {{0, 0}, 1, {8192, 8192}},  // no monitor at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::largest_window(c.monitors, c.scale), c.largest)
        << c.monitors.width << "x" << c.monitors.height << " at " << c.scale;
  }
  EXPECT_EQ(shell::logical_side(1801, 2), 900);
  EXPECT_EQ(shell::logical_side(0, 1), 1);
  EXPECT_EQ(shell::logical_side(4294967295u, 2), 16383);
}

}  // namespace
