#include "bench_watch.hpp"

#ifdef QUORVA_BENCH_MARKS
#include "shell/bench_mark.hpp"

namespace shell::gtk {
namespace {

void web_process_starting(WebKitWebContext*, gpointer) {
  bench_mark("web-process");
}

void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      bench_mark("load-started");
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
    case WEBKIT_LOAD_COMMITTED:
      bench_mark("load-committed");
      break;
    case WEBKIT_LOAD_FINISHED:
      bench_mark("load-finished");
      break;
  }
}

}  // namespace

void bench_watch_context(WebKitWebContext* context) {
  g_signal_connect(context, "initialize-web-extensions", G_CALLBACK(web_process_starting), nullptr);
}

void bench_watch_view(WebKitWebView* view, WebKitSettings* settings) {
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), nullptr);
}

}  // namespace shell::gtk
#endif
