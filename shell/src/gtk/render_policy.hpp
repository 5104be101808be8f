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

// Opens the display with GTK (gtk_init_check). Without compositing nothing in
// this process draws with GL, so GTK is told to skip its GL set-up, which on
// X11 probes GLX visuals and loads Mesa's GLX driver.
bool open_display(const RenderChoice& choice);

// The web context. Without compositing nothing in this process draws with GL,
// so EGL is made to find no driver while WebKit sets up its display: that
// keeps Mesa and LLVM out of this process. The web process, which needs a GL
// display, starts later, from the environment as it was.
WebKitWebContext* create_context_without_gl(const RenderChoice& choice,
                                            WebKitWebsiteDataManager* data);

// The policy for the settings of every web view the shell creates.
void apply_rendering(const RenderChoice& choice, WebKitSettings* settings);

}  // namespace shell::gtk
