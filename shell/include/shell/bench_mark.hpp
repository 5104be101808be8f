#pragma once
// Start-up marks for bench/run's timeline: one line on standard error,
// "quorva-mark NAME[ DETAIL] MS", MS the wall clock in milliseconds since the
// epoch, so that the marks line up with the page's own (performance.timeOrigin)
// and with the moment the benchmark started the process. Only a bench build
// (QUORVA_BENCH_MARKS) writes them; in every other build the call is empty.
#include <string_view>

namespace shell {

#ifdef QUORVA_BENCH_MARKS
void bench_mark(std::string_view name, std::string_view detail = {});
#else
inline void bench_mark(std::string_view, std::string_view = {}) {}
#endif

}  // namespace shell
