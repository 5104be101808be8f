#pragma once
// Decodes a PNG file into straight RGBA, 8 bits per channel.
#include <cstdint>
#include <filesystem>

#include "shell/config.hpp"
#include "shell/error.hpp"

namespace quorva::tools {

// Fails unless the image is exactly width x height.
shell::Result<shell::Icon> decode_png_icon(const std::filesystem::path& file, std::uint32_t width,
                                           std::uint32_t height);

}  // namespace quorva::tools
