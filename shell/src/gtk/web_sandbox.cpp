#include "web_sandbox.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <glib/gstdio.h>
#include <unistd.h>

#include "gobject.hpp"

namespace shell::gtk {
namespace {

// Where Debian's WebKitGTK looks for it.
constexpr char k_bwrap[] = "/usr/bin/bwrap";
// WebKit runs the web process without its sandbox while this is set.
constexpr char k_sandbox_off[] = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";

#if defined(__x86_64__)
constexpr std::string_view k_machine = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view k_machine = "aarch64";
#else
#error "no machine name for this architecture"
#endif

// The paths WebKit's bubblewrap launcher binds with --bind-try,
// --ro-bind-try or --dev-bind-try, read from its arguments (WebKit 2.50).
// "Try" skips a path only when it does not exist: one that cannot be looked
// up (under a file, a link loop, unreadable) fails bwrap, and WebKit then
// ends the whole app. Those that depend on the environment are worked out
// from it as WebKit does; the others are the same everywhere.
constexpr const char* k_fixed_paths[] = {"/usr/share",
                                         "/usr/local/share",
                                         "/lib",
                                         "/usr/lib",
                                         "/usr/local/lib",
                                         "/lib64",
                                         "/usr/lib64",
                                         "/usr/local/lib64",
                                         "/run/systemd/journal/socket",
                                         "/run/systemd/journal/stdout",
                                         "/run/pulse",
                                         "/dev/snd",
                                         "/tmp/sndio",
                                         "/var/cache/fontconfig",
                                         "/lib64/../libexec/gstreamer-1.0/gst-plugin-scanner",
                                         "/lib64/../libexec/gstreamer-1.0/gst-ptp-helper",
                                         "/dev/dri",
                                         "/dev/mali",
                                         "/dev/mali0",
                                         "/dev/umplock",
                                         "/dev/nvidiactl",
                                         "/dev/nvidia0",
                                         "/dev/nvidia",
                                         "/dev/kgsl-3d0",
                                         "/dev/ion"};

std::string in(const char* dir, const char* name) {
  GChars path(g_build_filename(dir, name, nullptr));
  return path.get();
}

std::string parent_of(const char* path) {
  GChars dir(g_path_get_dirname(path));
  return dir.get();
}

// Every entry of a colon-separated list in `name`; false when it is unset.
bool add_list(std::vector<std::string>& paths, const char* name) {
  const char* value = g_getenv(name);
  if (!value) return false;
  char** entries = g_strsplit(value, ":", -1);
  for (char** entry = entries; *entry; ++entry) {
    if (**entry) paths.emplace_back(*entry);
  }
  g_strfreev(entries);
  return true;
}

void add_variable_or(std::vector<std::string>& paths, const char* name, const char* fallback) {
  const char* value = g_getenv(name);
  paths.emplace_back(value ? value : fallback);
}

std::vector<std::string> bound_paths() {
  std::vector<std::string> paths(std::begin(k_fixed_paths), std::end(k_fixed_paths));
  const char* home = g_get_home_dir();
  const char* config = g_get_user_config_dir();
  const char* data = g_get_user_data_dir();
  const char* cache = g_get_user_cache_dir();
  const char* runtime = g_get_user_runtime_dir();
  add_list(paths, "LD_LIBRARY_PATH");
  // The display.
  if (const char* display = g_getenv("DISPLAY"); display && display[0] == ':') {
    std::string number;
    for (const char* c = display + 1; g_ascii_isdigit(*c); ++c) number += *c;
    if (!number.empty()) paths.push_back("/tmp/.X11-unix/X" + number);
  }
  if (const char* xauthority = g_getenv("XAUTHORITY")) {
    paths.emplace_back(xauthority);
  } else {
    paths.push_back(in(home, ".Xauthority"));
  }
  if (const char* wayland = g_getenv("WAYLAND_DISPLAY")) paths.push_back(in(runtime, wayland));
  // Sound.
  if (const char* pulse = g_getenv("PULSE_SERVER")) {
    if (g_str_has_prefix(pulse, "unix:")) paths.emplace_back(pulse + 5);
  } else {
    paths.push_back(in(runtime, "pulse"));
  }
  if (const char* pulse_config = g_getenv("PULSE_CLIENTCONFIG")) paths.emplace_back(pulse_config);
  paths.push_back(in(config, "pulse"));
  for (const char* name : {".pulse", ".asoundrc", ".sndio"}) paths.push_back(in(home, name));
  paths.push_back("/tmp/sndio-" + std::to_string(getuid()));
  // Fonts.
  for (const char* name : {"fontconfig", ".fonts.conf.d"}) paths.push_back(in(config, name));
  for (const char* name : {".fontconfig", ".fonts.conf", ".fonts"}) paths.push_back(in(home, name));
  paths.push_back(in(cache, "fontconfig"));
  paths.push_back(in(data, "fonts"));
  for (const char* const* dir = g_get_system_data_dirs(); *dir; ++dir) {
    paths.push_back(in(*dir, "fonts"));
  }
  // GStreamer: its plugin paths, and the directories of its registry and
  // debug files, which WebKit binds writable (the cache directory without one).
  if (!add_list(paths, "GST_PLUGIN_PATH_1_0")) add_list(paths, "GST_PLUGIN_PATH");
  if (!add_list(paths, "GST_PLUGIN_SYSTEM_PATH_1_0")) add_list(paths, "GST_PLUGIN_SYSTEM_PATH");
  const char* registry = g_getenv("GST_REGISTRY");
  paths.push_back(registry ? parent_of(registry) : cache);
  add_list(paths, "GST_PRESET_PATH");
  for (const char* name : {"GST_DEBUG_FILE", "GST_DEBUG_DUMP_DOT_DIR"}) {
    if (const char* file = g_getenv(name)) paths.push_back(parent_of(file));
  }
  add_variable_or(paths, "GST_PLUGIN_SCANNER", "/usr/libexec/gstreamer-1.0/gst-plugin-scanner");
  add_variable_or(paths, "GST_INSTALL_PLUGINS_HELPER",
                  "/usr/libexec/gstreamer-1.0/gst-install-plugins-helper");
  add_variable_or(paths, "GST_PTP_HELPER", "/usr/libexec/gstreamer-1.0/gst-ptp-helper");
  // The toolkit's settings and themes.
  paths.push_back(in(config, "gtk-3.0"));
  paths.push_back(in(data, "themes"));
  for (const char* name : {".themes", ".icons"}) paths.push_back(in(home, name));
  return paths;
}

struct ProbeInput {
  std::string switched_off;  // the variable that turns the sandbox off, when set
  std::vector<std::string> paths;
};

// Runs bubblewrap with `args` between it and "/usr/bin/uname -m": nothing
// when it ran, or why not. `machine` gets what uname printed.
std::string run_bwrap(const std::vector<const char*>& args, std::string& machine) {
  std::vector<const char*> argv{k_bwrap};
  argv.insert(argv.end(), args.begin(), args.end());
  for (const char* arg :
       {"--unshare-all", "--die-with-parent", "--new-session", "/usr/bin/uname", "-m"}) {
    argv.push_back(arg);
  }
  argv.push_back(nullptr);
  // An empty environment: bubblewrap and uname need none, and the child's
  // copy must not be read while the main thread changes it.
  const char* no_environment[] = {nullptr};
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const gboolean ran =
      g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), const_cast<gchar**>(no_environment),
                   G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status, &error);
  GChars out_text(out), err_text(err);
  if (!ran) {
    std::string why = std::string("bubblewrap cannot be started: ") + error->message;
    g_error_free(error);
    return why;
  }
  if (g_spawn_check_wait_status(status, nullptr)) {
    machine = out_text ? g_strstrip(out_text.get()) : "";
    return {};
  }
  std::string why = err_text && *err_text.get() ? g_strstrip(err_text.get()) : "it failed";
  if (why.find('\n') != std::string::npos) why.resize(why.find('\n'));
  return why;
}

// The sandbox has /dev and /proc of its own, where the same path can be a
// link (/dev/stdin, /dev/fd/…) or another process's entry (/proc/self/…):
// bwrap cannot bind over those, though they are reachable here.
bool in_sandbox_own_tree(const std::string& path) {
  GChars canonical(g_canonicalize_filename(path.c_str(), "/"));
  const std::string_view p = canonical.get();
  return p == "/dev" || p == "/proc" || p.starts_with("/dev/") || p.starts_with("/proc/");
}

std::string sandbox_unavailable_reason(const ProbeInput& input) {
  if (!input.switched_off.empty()) return input.switched_off + " is set";
  if (!g_file_test(k_bwrap, G_FILE_TEST_IS_EXECUTABLE)) {
    return std::string("bubblewrap (") + k_bwrap + ") is not installed";
  }
  // Looked up as bwrap looks up a "try" source: only a missing one is skipped.
  std::vector<const std::string*> own_tree;
  for (const std::string& path : input.paths) {
    GStatBuf info;
    if (g_stat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) continue;
      return "the sandbox cannot reach " + path + " (" + g_strerror(errno) + ")";
    }
    // WebKit's own device paths are bound on every desktop; only those the
    // environment names need the slower look.
    const bool fixed = std::find(std::begin(k_fixed_paths), std::end(k_fixed_paths), path) !=
                       std::end(k_fixed_paths);
    if (!fixed && in_sandbox_own_tree(path)) own_tree.push_back(&path);
  }
  // The namespaces WebKit asks bubblewrap for, and the paths it binds
  // without any fallback, around a program that names the machine. Where
  // WebKit's own bwrap fails, WebKit ends the whole process.
  std::vector<const char*> base;
  for (const char* path :
       {"/", "/etc", "/sys/block", "/sys/bus", "/sys/class", "/sys/dev", "/sys/devices"}) {
    for (const char* arg : {"--ro-bind", path, path}) base.push_back(arg);
  }
  std::string machine;
  if (std::string why = run_bwrap(base, machine); !why.empty()) {
    if (why.starts_with("bubblewrap cannot be started")) return why;
    return "bubblewrap cannot start here (" + why + ")";
  }
  // Under an emulator (qemu-user) the machine's own programs run natively,
  // and WebKit's seccomp filter, written for this app's processor, kills
  // its helpers in the sandbox at their first system call.
  if (!machine.empty() && machine != k_machine) {
    return "this " + std::string(k_machine) + " build runs under an emulator on " + machine +
           ", where WebKit's seccomp filter ends the sandbox's helpers";
  }
  // Bound over the sandbox's own /dev and /proc, as WebKit binds them: some
  // as written, some with their links resolved in this process first
  // (/proc/self/… becomes this app's entry, absent from the sandbox's /proc).
  for (const std::string* path : own_tree) {
    std::vector<std::string> forms{*path};
    if (char* resolved = realpath(path->c_str(), nullptr)) {
      if (*path != resolved) forms.emplace_back(resolved);
      std::free(resolved);
    }
    for (const std::string& form : forms) {
      std::vector<const char*> args = base;
      for (const char* arg :
           {"--proc", "/proc", "--dev", "/dev", "--ro-bind-try", form.c_str(), form.c_str()}) {
        args.push_back(arg);
      }
      std::string ignored;
      if (std::string why = run_bwrap(args, ignored); !why.empty()) {
        return "the sandbox cannot reach " + *path + " (" + why + ")";
      }
    }
  }
  return {};
}

}  // namespace

void drop_unsafe_variables() {
#ifndef QUORVA_DEV_SERVER
  // An unauthenticated inspector on TCP runs page code and reads the bridge's key.
  g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
#ifndef QUORVA_AUTOMATION
  g_unsetenv("WEBKIT_INSPECTOR_SERVER");
#endif
  // Set by hand or inherited from a session, each would switch the sandbox
  // off or open it, and a desktop launch shows no line on standard error:
  // only the development build keeps them. The first turns it off whatever
  // its value; the second lets the web process be debugged (ptrace); WebKit
  // binds the directories of the last three writable into the sandbox.
  for (const char* name : {k_sandbox_off, "WEBKIT_ENABLE_DEBUG_PERMISSIONS_IN_SANDBOX",
                           "GST_REGISTRY", "GST_DEBUG_FILE", "GST_DEBUG_DUMP_DOT_DIR"}) {
    g_unsetenv(name);
  }
#endif
}

std::future<std::string> probe_sandbox() {
  // Read here, on the calling thread: GLib reads the environment for them.
  ProbeInput input{g_getenv(k_sandbox_off) ? k_sandbox_off : "", bound_paths()};
  return std::async(std::launch::async, sandbox_unavailable_reason, std::move(input));
}

void sandbox_web_processes(WebKitWebContext* context, std::future<std::string> probe) {
  if (const std::string why = probe.get(); !why.empty()) {
    std::fprintf(stderr, "[web-view] the web process runs without its sandbox: %s\n", why.c_str());
    return;
  }
  webkit_web_context_set_sandbox_enabled(context, TRUE);
}

}  // namespace shell::gtk
