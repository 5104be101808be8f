#include "window_fit.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_window.hpp"

namespace quorva {

void PrintTo(const WindowFit& f, std::ostream* os) {
  *os << f.width << "x" << f.height << " min " << f.min_width << "x" << f.min_height << " at "
      << f.x << "," << f.y;
}

namespace {

using test::FakeWindow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint32_t k_max = std::numeric_limits<std::uint32_t>::max();
constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();

shell::Monitor monitor(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h,
                       double scale = 1.0) {
  return {"monitor", {x, y}, {w, h}, scale};
}

std::string describe(const std::optional<MonitorArea>& a) {
  if (!a) return "none";
  std::ostringstream os;
  os << a->x << "," << a->y << " " << a->width << "x" << a->height << " @" << a->scale_factor;
  return os.str();
}

// --- compute_window_fit ---------------------------------------------------

struct FitCase {
  const char* name;
  WorkArea area;
  std::uint32_t inner_w, inner_h, outer_w, outer_h;
  double scale;
  WindowFit expected;
};

void expect_fits(const std::vector<FitCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compute_window_fit(c.area, c.inner_w, c.inner_h, c.outer_w, c.outer_h, c.scale),
              c.expected);
  }
}

TEST(ComputeWindowFit, WorkedExamples) {
  expect_fits({
      {"laptop 1366x743, shrinks",
       {0, 25, 1366, 743},
       1280,
       800,
       1280,
       828,
       1.0,
       {1229, 640, 900, 560, 68, 62}},
      {"1920x1055, size kept, centred",
       {0, 25, 1920, 1055},
       1280,
       800,
       1280,
       828,
       1.0,
       {1280, 800, 900, 560, 320, 138}},
      {"2880x1750 at scale 2",
       {0, 50, 2880, 1750},
       2560,
       1600,
       2560,
       1656,
       2.0,
       {2560, 1519, 1800, 1120, 160, 137}},
  });
}

TEST(ComputeWindowFit, UnusableScaleFactorsCountAsOne) {
  const WorkArea area{0, 25, 1366, 743};
  const WindowFit at_one{1229, 640, 900, 560, 68, 62};
  for (double scale : {0.0, -0.0, -1.0, -2.0, k_nan, -k_nan, k_inf, -k_inf}) {
    SCOPED_TRACE(scale);
    EXPECT_EQ(compute_window_fit(area, 1280, 800, 1280, 828, scale), at_one);
  }
}

TEST(ComputeWindowFit, EdgesOfTheArithmetic) {
  const std::int32_t i32_max = std::numeric_limits<std::int32_t>::max();
  expect_fits({
      // Each axis alone no larger than twice the margin: 1 pixel, never 0.
      {"area exactly twice the margin",
       {10, 20, 32, 32},
       1280,
       800,
       1280,
       800,
       1.0,
       {1, 1, 1, 1, 10 + 15, 20 + 15}},
      {"empty area", {0, 0, 0, 0}, 1280, 800, 1280, 828, 1.0, {1, 1, 1, 1, 0, 0}},
      {"narrow only", {0, 0, 20, 1000}, 1280, 800, 1280, 800, 1.0, {1, 800, 1, 560, 9, 100}},
      {"zero-sized window still gets 1",
       {0, 0, 1000, 1000},
       0,
       0,
       0,
       0,
       1.0,
       {1, 1, 1, 1, 499, 499}},
      // The frame alone is larger than the area: the window sits at the corner.
      {"frame larger than area", {5, 7, 50, 50}, 100, 100, 300, 300, 1.0, {1, 1, 1, 1, 5, 7}},
      // 9/10 of the largest area must not wrap.
      {"largest area",
       {0, 0, k_max, k_max},
       k_max,
       k_max,
       k_max,
       k_max,
       1.0,
       {3865470565, 3865470565, 900, 560, 214748365, 214748365}},
      // Outer smaller than inner means no frame.
      {"outer below inner",
       {0, 25, 1366, 743},
       1280,
       800,
       10,
       10,
       1.0,
       {1229, 668, 900, 560, 68, 62}},
      {"monitor above and left of the primary",
       {-1920, -1080, 1920, 1080},
       1280,
       800,
       1280,
       828,
       1.0,
       {1280, 800, 900, 560, -1920 + 320, -1080 + 126}},
      // Adding the half to the corner wraps at 32 bits instead of saturating.
      {"corner near the end of the coordinate space",
       {i32_max - 49, 0, 200, 200},
       100,
       100,
       100,
       100,
       1.0,
       {100, 100, 100, 100, std::numeric_limits<std::int32_t>::min(), 50}},
      // A huge but finite scale saturates the margin, leaving no room at all.
      {"huge finite scale",
       {0, 0, 3840, 2160},
       1280,
       800,
       1280,
       828,
       1e300,
       {1, 1, 1, 1, 1919, 1065}},
      {"largest finite scale",
       {0, 0, 3840, 2160},
       1280,
       800,
       1280,
       828,
       std::numeric_limits<double>::max(),
       {1, 1, 1, 1, 1919, 1065}},
      // margin 16/32 = 0.5 rounds away from zero to 1: 10 - 2 = 8 beats 9/10 of 10.
      {"half a pixel of margin rounds up",
       {0, 0, 10, 10},
       100,
       100,
       100,
       100,
       1.0 / 32,
       {8, 8, 8, 8, 1, 1}},
      // Just below a half rounds down to no margin; 9/10 of 10 is the limit then.
      {"just under half a pixel rounds down",
       {0, 0, 10, 10},
       100,
       100,
       100,
       100,
       std::nextafter(1.0 / 32, 0.0),
       {9, 9, 9, 9, 0, 0}},
      // 560/32 = 17.5 rounds to 18, 900/32 = 28.125 to 28.
      {"minimum bounds round too",
       {0, 0, 1000, 1000},
       100,
       100,
       100,
       100,
       1.0 / 32,
       {100, 100, 28, 18, 450, 450}},
  });
}

// --- compute_logical_window_fit ------------------------------------------

// At a whole scale the fit is made in logical pixels, so each value is a
// multiple of the scale: the window can take it exactly and stays centred.
TEST(ComputeLogicalWindowFit, WholeScalesFitOnTheLogicalGrid) {
  for (const auto& c : std::vector<FitCase>{
           // 1575 - 56 = 1519 is odd: one logical pixel less, and centred for it.
           {"2880x1750 at scale 2",
            {0, 50, 2880, 1750},
            2560,
            1600,
            2560,
            1656,
            2.0,
            {2560, 1518, 1800, 1120, 160, 138}},
           // A 1366x768 screen turned to scale 2 under a window of 1229x691 logical
           // pixels: 9/10 of it is 1229x691 physical, which no logical size gives.
           {"odd physical share at scale 2",
            {0, 0, 1366, 768},
            2458,
            1382,
            2458,
            1382,
            2.0,
            {1228, 690, 1228, 690, 68, 38}},
           // Only whole logical pixels inside the area count; an odd frame rounds up.
           {"odd corner and frame",
            {3, -3, 2000, 1000},
            1280,
            800,
            1280,
            857,
            2.0,
            {1280, 800, 1280, 800, 362, 68}},
           {"scale 3",
            {0, 0, 3000, 2000},
            4000,
            4000,
            4000,
            4000,
            3.0,
            {2700, 1797, 2700, 1680, 150, 99}},
       }) {
    SCOPED_TRACE(c.name);
    const WindowFit fit =
        compute_logical_window_fit(c.area, c.inner_w, c.inner_h, c.outer_w, c.outer_h, c.scale);
    EXPECT_EQ(fit, c.expected);
    const auto s = static_cast<std::int64_t>(c.scale);
    for (std::int64_t v :
         {std::int64_t{fit.width}, std::int64_t{fit.height}, std::int64_t{fit.min_width},
          std::int64_t{fit.min_height}, std::int64_t{fit.x}, std::int64_t{fit.y}}) {
      EXPECT_EQ(v % s, 0) << v;
    }
  }
}

TEST(ComputeLogicalWindowFit, OtherScalesFitAsInPhysicalPixels) {
  const WorkArea area{0, 25, 1366, 743};
  for (double scale : {1.0, 1.5, 2.5, 0.0, k_nan, k_inf, 17.0, 1e300}) {
    SCOPED_TRACE(scale);
    EXPECT_EQ(compute_logical_window_fit(area, 1280, 800, 1280, 828, scale),
              compute_window_fit(area, 1280, 800, 1280, 828, scale));
  }
}

TEST(RoundToPixels, HalvesAwayFromZeroThenSaturates) {
  struct Case {
    double in;
    std::uint32_t out;
  };
  const Case cases[] = {
      {0.5, 1},
      {1.5, 2},
      {2.5, 3},
      {0.49999999999999994, 0},
      {900.0, 900},
      {0.0, 0},
      {-0.4, 0},
      {-0.5, 0},
      {-1e300, 0},
      {k_nan, 0},
      {-k_inf, 0},
      {4294967294.4, 4294967294},
      {4294967294.5, k_max},
      {4294967295.0, k_max},
      {4294967295.5, k_max},  // rounds to 2^32, which saturates
      {1e300, k_max},
      {k_inf, k_max},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(round_to_pixels(c.in), c.out);
  }
}

// --- fit_window_to_monitor ------------------------------------------------

// The first worked example: 1280x800 with a 28 px title bar on a 1366x743 area.
FakeWindow laptop_window() {
  FakeWindow w;
  w.inner = {1280, 800};
  w.frame = {0, 28};
  w.position = {3, 4};
  w.min_size = {640, 400};
  w.current = monitor(0, 25, 1366, 743);
  w.primary = monitor(0, 0, 3840, 2160);
  return w;
}

const std::vector<std::string> k_full_fit = {
    "is_maximized", "is_fullscreen",        "current_monitor",   "primary_monitor",    "inner_size",
    "outer_size",   "set_min_size 900x560", "set_size 1229x640", "set_position 68,62",
};

TEST(FitWindowToMonitor, QueriesThenChangesInOrder) {
  FakeWindow w = laptop_window();
  ASSERT_TRUE(fit_window_to_monitor(w));
  EXPECT_EQ(w.calls, k_full_fit);
  EXPECT_EQ(w.inner, (shell::PhysicalSize{1229, 640}));
  EXPECT_EQ(w.min_size, (shell::PhysicalSize{900, 560}));
  EXPECT_EQ(w.position, (shell::PhysicalPosition{68, 62}));
}

TEST(FitWindowToMonitor, SizeSetOnlyWhenItDiffersPositionAlways) {
  FakeWindow w = laptop_window();
  w.current = monitor(0, 25, 1920, 1055);
  ASSERT_TRUE(fit_window_to_monitor(w));
  EXPECT_THAT(w.calls_of("set_size"), IsEmpty());
  EXPECT_THAT(w.calls_of("set_position"), ElementsAre("set_position 320,138"));

  // A second fit after a shrink finds nothing to resize but still centres.
  FakeWindow again = laptop_window();
  ASSERT_TRUE(fit_window_to_monitor(again));
  again.calls.clear();
  again.position = {0, 0};
  ASSERT_TRUE(fit_window_to_monitor(again));
  EXPECT_THAT(again.calls_of("set_size"), IsEmpty());
  EXPECT_EQ(again.position, (shell::PhysicalPosition{68, 62}));

  // One axis differing is enough to resize.
  FakeWindow tall = laptop_window();
  tall.current = monitor(0, 0, 1920, 800);
  ASSERT_TRUE(fit_window_to_monitor(tall));
  EXPECT_THAT(tall.calls_of("set_size"), ElementsAre("set_size 1280x692"));
}

TEST(FitWindowToMonitor, AtScaleTwoSetsWholeLogicalPixels) {
  FakeWindow w;
  w.inner = {2458, 1382};
  w.current = monitor(0, 0, 1366, 768, 2.0);
  ASSERT_TRUE(fit_window_to_monitor(w));
  EXPECT_THAT(w.calls_of("set_min_size"), ElementsAre("set_min_size 1228x690"));
  EXPECT_THAT(w.calls_of("set_size"), ElementsAre("set_size 1228x690"));
  EXPECT_THAT(w.calls_of("set_position"), ElementsAre("set_position 68,38"));
}

TEST(FitWindowToMonitor, MaximizedOrFullScreenIsLeftAlone) {
  struct Case {
    const char* name;
    bool maximized, fullscreen;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"maximized", true, false, {"is_maximized"}},
      {"full screen", false, true, {"is_maximized", "is_fullscreen"}},
      {"both", true, true, {"is_maximized"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWindow w = laptop_window();
    w.maximized = c.maximized;
    w.fullscreen = c.fullscreen;
    ASSERT_TRUE(fit_window_to_monitor(w));
    EXPECT_EQ(w.calls, c.calls);
    EXPECT_EQ(w.inner, (shell::PhysicalSize{1280, 800}));
    EXPECT_EQ(w.min_size, (shell::PhysicalSize{640, 400}));
    EXPECT_EQ(w.position, (shell::PhysicalPosition{3, 4}));
  }
}

TEST(FitWindowToMonitor, AsksBothMonitorsAndPrefersTheCurrentOne) {
  struct Case {
    const char* name;
    std::optional<shell::Monitor> current, primary;
    std::vector<std::string> position_calls;
  };
  const Case cases[] = {
      {"current wins",
       monitor(0, 25, 1366, 743),
       monitor(2000, 0, 1920, 1080),
       {"set_position 68,62"}},
      {"primary when no current",
       std::nullopt,
       monitor(2000, 0, 1920, 1080),
       {"set_position 2320,126"}},
      {"neither: nothing changes", std::nullopt, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWindow w = laptop_window();
    w.current = c.current;
    w.primary = c.primary;
    ASSERT_TRUE(fit_window_to_monitor(w));
    EXPECT_THAT(std::vector(w.calls.begin(), w.calls.begin() + 4),
                ElementsAre("is_maximized", "is_fullscreen", "current_monitor", "primary_monitor"));
    EXPECT_EQ(w.calls_of("set_position"), c.position_calls);
  }
  FakeWindow none = laptop_window();
  // Each reset on its own: a chained assignment would copy one empty optional
  // into the other, and GCC 14 then sees its unset string as read.
  none.current.reset();
  none.primary.reset();
  ASSERT_TRUE(fit_window_to_monitor(none));
  EXPECT_EQ(none.calls.size(), 4u);
  EXPECT_EQ(none.min_size, (shell::PhysicalSize{640, 400}));
}

TEST(FitWindowToMonitor, FirstErrorEndsTheFitAndKeepsEarlierChanges) {
  struct Case {
    const char* operation;
    std::size_t calls_made;  // prefix of k_full_fit, including the failing one
    shell::PhysicalSize inner, min_size;
  };
  const shell::PhysicalSize declared{1280, 800}, fitted{1229, 640};
  const shell::PhysicalSize old_min{640, 400}, new_min{900, 560};
  const Case cases[] = {
      {"is_maximized", 1, declared, old_min},
      {"is_fullscreen", 2, declared, old_min},
      {"current_monitor", 3, declared, old_min},
      // A failing primary query fails the fit even though a current monitor is known.
      {"primary_monitor", 4, declared, old_min},
      {"inner_size", 5, declared, old_min},
      {"outer_size", 6, declared, old_min},
      {"set_min_size", 7, declared, old_min},
      {"set_size", 8, declared, new_min},
      {"set_position", 9, fitted, new_min},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    FakeWindow w = laptop_window();
    w.fail(c.operation, std::string(c.operation) + " broke");
    const auto result = fit_window_to_monitor(w);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, std::string(c.operation) + " broke");
    EXPECT_EQ(w.calls, std::vector(k_full_fit.begin(), k_full_fit.begin() + c.calls_made));
    EXPECT_EQ(w.inner, c.inner);
    EXPECT_EQ(w.min_size, c.min_size);
    EXPECT_EQ(w.position, (shell::PhysicalPosition{3, 4}));
  }
}

TEST(FitWindowToMonitor, FrameSmallerThanNothingCountsAsNone) {
  FakeWindow w = laptop_window();
  w.outer = shell::PhysicalSize{100, 100};
  ASSERT_TRUE(fit_window_to_monitor(w));
  EXPECT_THAT(w.calls_of("set_size"), ElementsAre("set_size 1229x668"));
  EXPECT_EQ(w.position, (shell::PhysicalPosition{68, 62}));
}

// --- current_monitor_area -------------------------------------------------

TEST(CurrentMonitorArea, FallsBackToPrimaryAndSwallowsErrors) {
  struct Case {
    const char* name;
    std::optional<shell::Monitor> current, primary;
    const char* failing;  // operations that fail, space separated
    std::string expected;
    std::vector<std::string> calls;
  };
  const auto cur = monitor(-1280, 40, 1280, 984, 1.5);
  const auto pri = monitor(0, 0, 2880, 1750, 2.0);
  const Case cases[] = {
      {"current", cur, pri, "", "-1280,40 1280x984 @1.5", {"current_monitor"}},
      {"no current",
       std::nullopt,
       pri,
       "",
       "0,0 2880x1750 @2",
       {"current_monitor", "primary_monitor"}},
      {"current fails",
       cur,
       pri,
       "current_monitor",
       "0,0 2880x1750 @2",
       {"current_monitor", "primary_monitor"}},
      {"neither", std::nullopt, std::nullopt, "", "none", {"current_monitor", "primary_monitor"}},
      {"both fail",
       cur,
       pri,
       "current_monitor primary_monitor",
       "none",
       {"current_monitor", "primary_monitor"}},
      {"no current, primary fails",
       std::nullopt,
       pri,
       "primary_monitor",
       "none",
       {"current_monitor", "primary_monitor"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWindow w;
    w.current = c.current;
    w.primary = c.primary;
    std::istringstream failing(c.failing);
    for (std::string op; failing >> op;) w.fail(op, "no monitor");
    EXPECT_EQ(describe(current_monitor_area(w)), c.expected);
    EXPECT_EQ(w.calls, c.calls);
  }
}

// --- WindowFitListener ----------------------------------------------------

class ListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    *window = laptop_window();
    ASSERT_TRUE(fit_window_to_monitor(*window));
    listener.emplace(window, current_monitor_area(*window));
    // Subscribed as a copy, the way the setup hook hands it over.
    ASSERT_TRUE(window->on_window_event(*listener));
    window->calls.clear();
  }

  std::size_t fits() const { return window->calls_of("set_position").size(); }

  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
  std::optional<WindowFitListener> listener;
  const shell::Monitor second = monitor(1366, 0, 1920, 1055);
};

TEST_F(ListenerTest, MoveOnTheSameMonitorDoesNotFit) {
  window->fire_moved(80, 70);
  window->fire_moved(90, 75);
  EXPECT_THAT(window->calls, ElementsAre("current_monitor", "current_monitor"));
}

TEST_F(ListenerTest, MoveToAnotherMonitorFitsOnceAndCentresThere) {
  window->current = second;
  window->fire_moved(1400, 10);
  ASSERT_EQ(fits(), 1u);
  // Already shrunk to 1229x640 at start, and never enlarged again.
  EXPECT_EQ(window->position, (shell::PhysicalPosition{1366 + 345, 193}));
  EXPECT_EQ(describe(listener->last_monitor()), "1366,0 1920x1055 @1");

  // The move event caused by that fit's own repositioning finds the same monitor.
  window->fire_moved(window->position.x, window->position.y);
  EXPECT_EQ(fits(), 1u);
}

TEST_F(ListenerTest, ScaleFactorChangeAlwaysFits) {
  window->fire_scale_factor_changed(1.0);
  window->fire_scale_factor_changed(1.0);
  EXPECT_EQ(fits(), 2u);
}

TEST_F(ListenerTest, ResizeAndOtherEventsAreIgnored) {
  window->current = second;  // would count as a change if anything looked
  window->fire_resized(800, 600);
  window->fire({shell::WindowEventKind::focused, {}, {}, 1.0});
  window->fire({shell::WindowEventKind::close_requested, {}, {}, 1.0});
  EXPECT_THAT(window->calls, IsEmpty());
  EXPECT_EQ(describe(listener->last_monitor()), "0,25 1366x743 @1");
}

TEST_F(ListenerTest, WhatCountsAsAnotherMonitor) {
  struct Case {
    const char* name;
    shell::Monitor before, after;
    bool fits;
  };
  const auto base = monitor(0, 25, 1366, 743, 1.0);
  auto with = [&](auto change) {
    auto m = base;
    change(m);
    return m;
  };
  const Case cases[] = {
      {"same", base, base, false},
      {"only the name differs", base, with([](auto& m) { m.name = "other"; }), false},
      {"x", base, with([](auto& m) { m.work_position.x = 1; }), true},
      {"y", base, with([](auto& m) { m.work_position.y = 0; }), true},
      {"width", base, with([](auto& m) { m.work_size.width = 1920; }), true},
      {"height", base, with([](auto& m) { m.work_size.height = 744; }), true},
      {"scale", base, with([](auto& m) { m.scale_factor = 2.0; }), true},
      // Compared bit for bit: -0.0 differs from 0.0, and the same NaN does not differ.
      {"zero to negative zero", with([](auto& m) { m.scale_factor = 0.0; }),
       with([](auto& m) { m.scale_factor = -0.0; }), true},
      {"same NaN", with([](auto& m) { m.scale_factor = k_nan; }),
       with([](auto& m) { m.scale_factor = k_nan; }), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window->current = c.before;
    window->fire_scale_factor_changed(1.0);  // resets last_monitor to `before`
    window->calls.clear();
    window->current = c.after;
    window->fire_moved(0, 0);
    EXPECT_EQ(fits(), c.fits ? 1u : 0u);
  }
}

TEST_F(ListenerTest, LostMonitorIsRememberedAsNone) {
  window->current = std::nullopt;
  window->primary = std::nullopt;
  window->fire_moved(5, 5);
  EXPECT_EQ(fits(), 0u);
  EXPECT_EQ(describe(listener->last_monitor()), "none");

  // The same monitor coming back is a change from none.
  window->current = monitor(0, 25, 1366, 743);
  window->fire_moved(5, 5);
  EXPECT_EQ(fits(), 1u);
  EXPECT_EQ(describe(listener->last_monitor()), "0,25 1366x743 @1");
}

TEST_F(ListenerTest, FailingFitWritesOneLineAndTheNextEventRetries) {
  window->fail("inner_size", "inner size unavailable");
  window->current = second;
  ::testing::internal::CaptureStderr();
  window->fire_moved(1400, 10);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[window-fit] inner size unavailable\n");
  EXPECT_EQ(fits(), 0u);

  ::testing::internal::CaptureStderr();
  window->fire_scale_factor_changed(1.0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[window-fit] inner size unavailable\n");

  window->errors.clear();
  ::testing::internal::CaptureStderr();
  window->fire_scale_factor_changed(1.0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(fits(), 1u);
}

TEST_F(ListenerTest, WindowReleasedByTheShellIsLeftAlone) {
  std::weak_ptr<FakeWindow> watch = window;
  window->current = second;
  window.reset();
  // Neither the listener nor its subscribed copy keeps the window alive.
  EXPECT_TRUE(watch.expired());
  (*listener)({shell::WindowEventKind::scale_factor_changed, {}, {}, 2.0});
  EXPECT_EQ(describe(listener->last_monitor()), "0,25 1366x743 @1");
}

}  // namespace
}  // namespace quorva
