/*
 * Forgets ends a full minute old before counting the new one: at 0, 30 and 60 s the page still
 * reloads.
 */
#include "window/crash_loop.hpp"

namespace shell {

CrashLoopGuard::Action CrashLoopGuard::on_end(Clock::time_point now) {
  if (stopped_) return Action::nothing;
  while (!ends_.empty() && now - ends_.front() >= k_window) ends_.pop_front();
  ends_.push_back(now);
  if (static_cast<int>(ends_.size()) < k_ends) return Action::reload;
  stopped_ = true;
  return Action::stop;
}

}  // namespace shell
