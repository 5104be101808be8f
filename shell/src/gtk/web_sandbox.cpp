#include "web_sandbox.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <glib/gstdio.h>

#include "gobject.hpp"

namespace shell::gtk {
namespace {

// Where Debian's WebKitGTK looks for it.
constexpr char k_bwrap[] = "/usr/bin/bwrap";

#if defined(__x86_64__)
constexpr std::string_view k_machine = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view k_machine = "aarch64";
#else
#error "no machine name for this architecture"
#endif

std::string sandbox_unavailable_reason(const std::string& fonts, const std::string& font_cache) {
  if (!g_file_test(k_bwrap, G_FILE_TEST_IS_EXECUTABLE)) {
    return std::string("bubblewrap (") + k_bwrap + ") is not installed";
  }
  // WebKit binds the user's fonts and font cache into the sandbox, skipping
  // them when absent; a path that cannot even be looked up (under a file, or
  // unreadable) fails the bind, and that ends the app.
  for (const std::string& path : {fonts, font_cache}) {
    GStatBuf info;
    if (g_stat(path.c_str(), &info) != 0 && errno != ENOENT) {
      return "the sandbox cannot reach " + path + " (" + g_strerror(errno) + ")";
    }
  }
  // The namespaces WebKit asks bubblewrap for, and a path under /sys it binds
  // without a fallback, around a program that names the machine. Where
  // WebKit's own bwrap fails, WebKit ends the whole process.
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
                        "/usr/bin/uname",
                        "-m",
                        nullptr};
  // An empty environment: bubblewrap and uname need none, and the child's
  // copy must not be read while the main thread changes it.
  const char* no_environment[] = {nullptr};
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const gboolean ran =
      g_spawn_sync(nullptr, const_cast<gchar**>(argv), const_cast<gchar**>(no_environment),
                   G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status, &error);
  GChars out_text(out), err_text(err);
  if (!ran) {
    std::string why = std::string("bubblewrap cannot be started: ") + error->message;
    g_error_free(error);
    return why;
  }
  if (g_spawn_check_wait_status(status, nullptr)) {
    // Under an emulator (qemu-user) the machine's own programs run natively,
    // and WebKit's seccomp filter, written for this app's processor, kills
    // its helpers in the sandbox at their first system call.
    const std::string machine = out_text ? g_strstrip(out_text.get()) : "";
    if (machine.empty() || machine == k_machine) return {};
    return "this " + std::string(k_machine) + " build runs under an emulator on " + machine +
           ", where WebKit's seccomp filter ends the sandbox's helpers";
  }
  std::string why = err_text && *err_text.get() ? g_strstrip(err_text.get()) : "it failed";
  if (why.find('\n') != std::string::npos) why.resize(why.find('\n'));
  return "bubblewrap cannot start here (" + why + ")";
}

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

std::future<std::string> probe_sandbox() {
  // Read here, on the calling thread: GLib reads the environment for them.
  return std::async(std::launch::async, sandbox_unavailable_reason,
                    std::string(g_get_user_data_dir()) + "/fonts",
                    std::string(g_get_user_cache_dir()) + "/fontconfig");
}

void sandbox_web_processes(WebKitWebContext* context, std::future<std::string> probe) {
  if (const std::string why = probe.get(); !why.empty()) {
    std::fprintf(stderr, "[web-view] the web process runs without its sandbox: %s\n", why.c_str());
    return;
  }
  webkit_web_context_set_sandbox_enabled(context, TRUE);
}

}  // namespace shell::gtk
