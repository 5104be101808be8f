#include "window_icon.hpp"

#include <string>

#include "gobject.hpp"

namespace shell::gtk {
namespace {

GdkPixbuf* decode_png(std::span<const std::uint8_t> png) {
  GPtr<GdkPixbufLoader> loader = adopt(gdk_pixbuf_loader_new());
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  return pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
}

}  // namespace

Result<GdkPixbuf*> icon_pixbuf(const Icon& icon) {
  if (icon.width == 0 && icon.height == 0 && icon.rgba.empty()) return nullptr;
  const std::uint64_t expected = std::uint64_t{icon.width} * icon.height * 4;
  if (icon.width == 0 || icon.height == 0 || icon.width > 4096 || icon.height > 4096 ||
      icon.rgba.size() != expected) {
    return fail("the default window icon is " + std::to_string(icon.width) + "x" +
                std::to_string(icon.height) + " but holds " + std::to_string(icon.rgba.size()) +
                " bytes of RGBA");
  }
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

void set_icons(GtkWindow* win, GdkPixbuf* default_icon,
               const std::vector<std::span<const std::uint8_t>>& sizes) {
  std::vector<GPtr<GdkPixbuf>> decoded;
  GList* list = nullptr;
  if (default_icon) list = g_list_append(list, default_icon);
  for (const auto& png : sizes) {
    if (GdkPixbuf* pixbuf = decode_png(png)) {
      decoded.push_back(adopt(pixbuf));
      list = g_list_append(list, pixbuf);
    }
  }
  if (list) gtk_window_set_icon_list(win, list);
  g_list_free(list);
}

}  // namespace shell::gtk
