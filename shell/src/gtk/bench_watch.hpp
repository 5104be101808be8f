#pragma once
// The toolkit's side of the start-up marks (shell/bench_mark.hpp): when the
// web process starts, how the main page's load goes, and the page's console
// on standard output, where its own marks arrive. Empty outside a bench build.
#include <webkit2/webkit2.h>

namespace shell::gtk {

#ifdef QUORVA_BENCH_MARKS
void bench_watch_context(WebKitWebContext* context);
void bench_watch_view(WebKitWebView* view, WebKitSettings* settings);
#else
inline void bench_watch_context(WebKitWebContext*) {}
inline void bench_watch_view(WebKitWebView*, WebKitSettings*) {}
#endif

}  // namespace shell::gtk
