#include "cpp_source.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace quorva::tools {

std::string cpp_string_literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '?':  // keeps trigraph-like sequences inert under any dialect
        out += "\\?";
        break;
      default:
        if (c >= 0x20 && c < 0x7f) {
          out += static_cast<char>(c);
        } else {
          const char digits[] = {'\\', static_cast<char>('0' + (c >> 6)),
                                 static_cast<char>('0' + ((c >> 3) & 7)),
                                 static_cast<char>('0' + (c & 7))};
          out.append(digits, sizeof digits);
        }
    }
  }
  out += '"';
  return out;
}

std::string cpp_byte_array(std::string_view name, std::span<const std::uint8_t> bytes) {
  static constexpr char k_hex[] = "0123456789abcdef";
  std::string out = "static constexpr std::uint8_t ";
  out += name;
  out += "[] = {";
  out.reserve(out.size() + bytes.size() * 6 + 64);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += (i % 20 == 0) ? "\n    " : " ";
    out += "0x";
    out += k_hex[bytes[i] >> 4];
    out += k_hex[bytes[i] & 15];
    out += ',';
  }
  out += "\n};\n";
  return out;
}

shell::Result<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return shell::fail("cannot open " + path.string() + ": " + std::strerror(errno));
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return shell::fail("cannot read " + path.string());
  return content;
}

shell::Result<> write_file_if_changed(const std::filesystem::path& path, std::string_view content) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    if (auto old = read_file(path); old && *old == content) return {};
  }
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
      return shell::fail("cannot create " + path.parent_path().string() + ": " + ec.message());
  }
  // Write beside the target and rename, so an interrupted run never leaves a
  // half-written source that a later build would compile.
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return shell::fail("cannot write " + tmp.string() + ": " + std::strerror(errno));
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) return shell::fail("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) return shell::fail("cannot rename " + tmp.string() + ": " + ec.message());
  return {};
}

}  // namespace quorva::tools
