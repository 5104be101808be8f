#pragma once
// How the web view draws on this machine. Compositing through a software GL
// costs far more CPU and memory than WebKit's own CPU drawing, while on a real
// GPU compositing is cheap; so the choice is made per machine, once.
#include <string>

#include <webkit2/webkit2.h>

namespace shell::gtk {

struct RenderChoice {
  bool software_gl = false;  // no GPU behind GL: draw without compositing
  std::string reason;        // what the choice rests on, for diagnostics
};

// Looks for a GPU: without a DRM render node GL can only be software; with one,
// EGL is asked whether its device is Mesa's software one.
RenderChoice choose_rendering();

// Without compositing nothing in this process draws with GL: sets what keeps
// GTK's GLX set-up out of this process and of the web process, and makes EGL
// here find no driver (Mesa and LLVM stay out of this process; the web
// process still gets its EGL display). Changes the process environment, so
// it runs before the first thread starts.
void keep_gl_out(const RenderChoice& choice);

// The policy for the settings of every web view the shell creates.
void apply_rendering(const RenderChoice& choice, WebKitSettings* settings);

}  // namespace shell::gtk
