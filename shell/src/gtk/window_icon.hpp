#pragma once
// The window's icons: the manifest's default icon, held as raw RGBA, and the
// PNG sizes from which the window manager picks.
#include <gtk/gtk.h>

#include <cstdint>
#include <span>
#include <vector>

#include "shell/config.hpp"
#include "shell/error.hpp"

namespace shell::gtk {

// A new pixbuf of `icon`, nothing when it is empty; fails when its size and
// its bytes disagree.
Result<GdkPixbuf*> icon_pixbuf(const Icon& icon);

// Every size we have, so the window manager picks instead of scaling. A PNG
// that does not decode is left out; the other sizes still serve.
void set_icons(GtkWindow* win, GdkPixbuf* default_icon,
               const std::vector<std::span<const std::uint8_t>>& sizes);

}  // namespace shell::gtk
