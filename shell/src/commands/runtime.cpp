/*
 * Runs queued tasks on a fixed set of threads. spawn and the workers share one queue under one
 * mutex, and the destructor raises a flag, wakes all threads and joins them.
 */
#include "shell/runtime.hpp"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace shell {

struct AsyncRuntime::Impl {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> queue;
  bool stopping = false;
  std::vector<std::thread> threads;

  void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return stopping || !queue.empty(); });
        // Waking to an empty queue means stopping is set; tasks still queued at shutdown are run
        // before the threads leave.
        if (queue.empty()) return;
        task = std::move(queue.front());
        queue.pop_front();
      }
      // Run with the lock released, so tasks run side by side and may themselves call spawn.
      task();
    }
  }
};

AsyncRuntime::AsyncRuntime(std::size_t workers) : impl_(std::make_unique<Impl>()) {
  // Zero workers would leave every task queued for good, so at least one is started.
  workers = std::max<std::size_t>(workers, 1);
  for (std::size_t i = 0; i < workers; ++i) {
    // The raw pointer stays valid because the destructor joins every thread before impl_ is
    // released.
    impl_->threads.emplace_back([impl = impl_.get(), i] {
      // At most 15 characters, or the name is refused.
      pthread_setname_np(pthread_self(),
                         ("quorva-worker-" + std::to_string(i)).substr(0, 15).c_str());
      impl->work();
    });
  }
}

AsyncRuntime::~AsyncRuntime() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->ready.notify_all();
  for (auto& t : impl_->threads) t.join();
}

void AsyncRuntime::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->queue.push_back(std::move(task));
  }
  impl_->ready.notify_one();
}

std::size_t AsyncRuntime::workers() const {
  return impl_->threads.size();
}

AsyncRuntime& async_runtime() {
  // Enough for a few openers waiting at once; more queue behind them.
  static AsyncRuntime runtime(4);
  return runtime;
}

}  // namespace shell
