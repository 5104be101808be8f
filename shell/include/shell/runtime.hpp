#pragma once
// The shell's async runtime: a fixed pool of worker threads for commands that
// block (opening an address waits for a child process). Tasks share nothing and
// nothing waits for them; answers go back through their request's resolver.
#include <cstddef>
#include <functional>
#include <memory>

namespace shell {

class AsyncRuntime {
 public:
  explicit AsyncRuntime(std::size_t workers);
  ~AsyncRuntime();  // finishes queued tasks, then joins the workers
  AsyncRuntime(const AsyncRuntime&) = delete;
  AsyncRuntime& operator=(const AsyncRuntime&) = delete;

  void spawn(std::function<void()> task);
  std::size_t workers() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The process's runtime, started on first use with a fixed number of workers.
AsyncRuntime& async_runtime();

}  // namespace shell
