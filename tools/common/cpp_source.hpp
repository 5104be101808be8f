#pragma once
// Helpers for writing generated C++ sources.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "shell/error.hpp"

namespace quorva::tools {

// A C++ string literal holding exactly `text`'s bytes. Non-printable bytes
// become three-digit octal escapes, which cannot swallow a following digit.
std::string cpp_string_literal(std::string_view text);

// `static constexpr std::uint8_t name[] = {...};` (a lone zero byte's array
// would be fine, but an empty one is ill-formed, so callers must not pass none).
std::string cpp_byte_array(std::string_view name, std::span<const std::uint8_t> bytes);

// Writes only when the content differs, so an unchanged output does not make
// everything that depends on it rebuild.
shell::Result<> write_file_if_changed(const std::filesystem::path& path, std::string_view content);

shell::Result<std::string> read_file(const std::filesystem::path& path);

}  // namespace quorva::tools
