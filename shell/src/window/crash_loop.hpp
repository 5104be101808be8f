#pragma once
// What a page gets when its web process ends: a reload, unless the process
// keeps ending, when the page is stopped for good instead of spinning.
#include <chrono>
#include <deque>

namespace shell {

class CrashLoopGuard {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Action { reload, stop, nothing };

  // This many ends within the window stop the page.
  static constexpr int k_ends = 3;
  static constexpr Clock::duration k_window = std::chrono::minutes(1);

  // reload, or stop on the end that completes a loop; nothing once stopped.
  Action on_end(Clock::time_point now);
  bool stopped() const { return stopped_; }

 private:
  std::deque<Clock::time_point> ends_;
  bool stopped_ = false;
};

}  // namespace shell
