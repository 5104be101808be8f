#include "shell/bench_mark.hpp"

#ifdef QUORVA_BENCH_MARKS
#include <chrono>
#include <cstdio>

namespace shell {

void bench_mark(std::string_view name, std::string_view detail) {
  using namespace std::chrono;
  const double ms = duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
  // One call per line, so that marks from two threads never interleave.
  std::fprintf(stderr, "quorva-mark %.*s%s%.*s %.3f\n", static_cast<int>(name.size()), name.data(),
               detail.empty() ? "" : " ", static_cast<int>(detail.size()), detail.data(), ms);
}

}  // namespace shell
#endif
