#include "web_sandbox.hpp"

#include <cstdio>
#include <cstdlib>

#include "gobject.hpp"

namespace shell::gtk {
namespace {

// Where Debian's WebKitGTK looks for it.
constexpr char k_bwrap[] = "/usr/bin/bwrap";

}  // namespace

void drop_inspector_variables() {
#ifndef QUORVA_DEV_SERVER
  // An unauthenticated inspector on TCP runs page code and reads the bridge's key.
  g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
#ifndef QUORVA_AUTOMATION
  g_unsetenv("WEBKIT_INSPECTOR_SERVER");
#endif
#endif
}

std::string sandbox_unavailable_reason() {
  if (!g_file_test(k_bwrap, G_FILE_TEST_IS_EXECUTABLE)) {
    return std::string("bubblewrap (") + k_bwrap + ") is not installed";
  }
  // The namespaces WebKit asks bubblewrap for, and a path under /sys it binds
  // without a fallback, around a program that does nothing. Where WebKit's
  // own bwrap fails, WebKit ends the whole process.
  const char* argv[] = {k_bwrap,
                        "--ro-bind",
                        "/",
                        "/",
                        "--ro-bind",
                        "/sys/block",
                        "/sys/block",
                        "--unshare-all",
                        "--die-with-parent",
                        "--new-session",
                        "/bin/true",
                        nullptr};
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const gboolean ran =
      g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr,
                   nullptr, nullptr, &err, &status, &error);
  GChars err_text(err);
  if (!ran) {
    std::string why = std::string("bubblewrap cannot be started: ") + error->message;
    g_error_free(error);
    return why;
  }
  if (g_spawn_check_wait_status(status, nullptr)) return {};
  std::string why = err_text && *err_text.get() ? g_strstrip(err_text.get()) : "it failed";
  if (why.find('\n') != std::string::npos) why.resize(why.find('\n'));
  return "bubblewrap cannot start here (" + why + ")";
}

void sandbox_web_processes(WebKitWebContext* context) {
  if (const std::string why = sandbox_unavailable_reason(); !why.empty()) {
    std::fprintf(stderr, "[web-view] the web process runs without its sandbox: %s\n", why.c_str());
    return;
  }
  webkit_web_context_set_sandbox_enabled(context, TRUE);
}

}  // namespace shell::gtk
