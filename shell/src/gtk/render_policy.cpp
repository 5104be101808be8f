#include "render_policy.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtk/gtk.h>

#include <cstring>
#include <string_view>

namespace shell::gtk {
namespace {

bool has_extension(const char* list, std::string_view name) {
  if (!list) return false;
  for (std::string_view rest = list; !rest.empty();) {
    const auto end = rest.find(' ');
    if (rest.substr(0, end) == name) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// A render node we may open: the GPU that Mesa's hardware drivers need.
bool usable_render_node() {
  DIR* dir = opendir("/dev/dri");
  if (!dir) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, "renderD", 7) != 0) continue;
    const std::string path = std::string("/dev/dri/") + entry->d_name;
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    close(fd);
    found = true;
    break;
  }
  closedir(dir);
  return found;
}

// Asks EGL which device it would draw with. Empty when EGL cannot say.
std::string egl_device_kind() {
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!has_extension(client, "EGL_EXT_platform_base") ||
      !has_extension(client, "EGL_MESA_platform_surfaceless") ||
      !has_extension(client, "EGL_EXT_device_query"))
    return {};
  auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  auto query_display = reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(
      eglGetProcAddress("eglQueryDisplayAttribEXT"));
  auto query_device = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(
      eglGetProcAddress("eglQueryDeviceStringEXT"));
  if (!get_display || !query_display || !query_device) return {};
  EGLDisplay display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return {};
  std::string kind;
  EGLAttrib device = 0;
  if (query_display(display, EGL_DEVICE_EXT, &device) && device) {
    const char* extensions = query_device(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS);
    kind = has_extension(extensions, "EGL_MESA_device_software") ? "software" : "hardware";
  }
  eglTerminate(display);
  return kind;
}

}  // namespace

RenderChoice choose_rendering() {
  // Checked first because it is free: without a node no probe is needed.
  if (!usable_render_node()) return {true, "no usable DRM render node: GL is software"};
  const std::string kind = egl_device_kind();
  if (kind == "software") return {true, "EGL draws on Mesa's software device"};
  if (kind == "hardware") return {false, "EGL draws on a GPU"};
  return {false, "a DRM render node, and EGL cannot name its device: WebKit's default"};
}

void keep_gl_out(const RenderChoice& choice) {
  if (!choice.software_gl) return;
  // GTK's own switch, read as the display opens: it skips the GLX set-up,
  // which loads Mesa's driver and LLVM. Kept for the whole run, so that the
  // web process's GTK skips it too; that process draws with EGL, not GLX. A
  // value the user set stays theirs.
  if (!g_getenv("GDK_GL")) g_setenv("GDK_GL", "disable", TRUE);
  // libglvnd's own switches, read once, at its first call: pointed at a vendor
  // file that does not exist, this process loads no EGL driver, and WebKit's
  // display here finds none. The web process needs one (it aborts without),
  // so the switch is dropped again at once and no child inherits it. Either
  // one set by the user stays theirs.
  if (g_getenv("__EGL_VENDOR_LIBRARY_FILENAMES") || g_getenv("__EGL_VENDOR_LIBRARY_DIRS")) return;
  g_setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent", TRUE);
  (void)eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  g_unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
}

void apply_rendering(const RenderChoice& choice, WebKitSettings* settings) {
  if (choice.software_gl)
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace shell::gtk
