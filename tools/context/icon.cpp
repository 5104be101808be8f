#include "icon.hpp"

#include <png.h>

#include <cstring>
#include <string>

#include "../common/cpp_source.hpp"

namespace quorva::tools {

shell::Result<shell::Icon> decode_png_icon(const std::filesystem::path& file, std::uint32_t width,
                                           std::uint32_t height) {
  auto bytes = read_file(file);
  if (!bytes) return std::unexpected(bytes.error());

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes->data(), bytes->size())) {
    return shell::fail(file.string() + ": not a PNG image (" + image.message + ")");
  }
  if (image.width != width || image.height != height) {
    const std::string found = std::to_string(image.width) + "x" + std::to_string(image.height);
    png_image_free(&image);
    return shell::fail(file.string() + ": the icon must be " + std::to_string(width) + "x" +
                       std::to_string(height) + " pixels, not " + found);
  }
  // libpng converts any colour type, palette or bit depth to straight RGBA.
  image.format = PNG_FORMAT_RGBA;
  shell::Icon icon;
  icon.width = width;
  icon.height = height;
  icon.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    return shell::fail(file.string() + ": cannot decode (" + message + ")");
  }
  if (icon.rgba.size() != std::size_t{width} * height * 4) {
    return shell::fail(file.string() + ": decoded to an unexpected size");
  }
  return icon;
}

}  // namespace quorva::tools
