#include "window/crash_loop.hpp"

#include <gtest/gtest.h>

namespace {

using shell::CrashLoopGuard;
using Action = CrashLoopGuard::Action;
using std::chrono::seconds;

TEST(CrashLoopGuard, ThreeEndsWithinAMinuteStopForGoodSpreadOnesKeepReloading) {
  const auto t0 = CrashLoopGuard::Clock::time_point{} + std::chrono::hours(1);
  struct Case {
    const char* name;
    std::vector<seconds> ends;
    std::vector<Action> expected;
  };
  const Case cases[] = {
      {"one end", {seconds(0)}, {Action::reload}},
      {"three quick ends",
       {seconds(0), seconds(1), seconds(2)},
       {Action::reload, Action::reload, Action::stop}},
      {"the third just inside the minute",
       {seconds(0), seconds(30), seconds(59)},
       {Action::reload, Action::reload, Action::stop}},
      {"the first has left the window",
       {seconds(0), seconds(30), seconds(60), seconds(89)},
       {Action::reload, Action::reload, Action::reload, Action::stop}},
      {"one an hour",
       {seconds(0), seconds(3600), seconds(7200), seconds(10800)},
       {Action::reload, Action::reload, Action::reload, Action::reload}},
      {"after stopping nothing more happens",
       {seconds(0), seconds(1), seconds(2), seconds(500)},
       {Action::reload, Action::reload, Action::stop, Action::nothing}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrashLoopGuard guard;
    std::vector<Action> got;
    for (seconds at : c.ends) got.push_back(guard.on_end(t0 + at));
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(guard.stopped(), c.expected.back() != Action::reload);
  }
}

}  // namespace
