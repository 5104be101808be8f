/*
 * Decodes padded base64 strictly, collecting four 6-bit values into 24 bits and writing them out
 * as three bytes. A character outside the alphabet fails the whole text, and empty text gives no
 * bytes.
 */
#include "bridge/base64.hpp"

#include <cstdint>

namespace shell {
namespace {

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

Result<Bytes> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return fail("invalid base64 body");
  std::size_t pad = 0;
  if (!text.empty() && text.back() == '=') ++pad;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t acc = 0;
  // Only the counted padding is left out, so an "=" anywhere else reaches base64_value and is
  // refused.
  for (std::size_t i = 0; i < text.size() - pad; ++i) {
    const int v = base64_value(text[i]);
    if (v < 0) return fail("invalid base64 body");
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    if (i % 4 == 3) {
      out.push_back(static_cast<std::uint8_t>(acc >> 16));
      out.push_back(static_cast<std::uint8_t>(acc >> 8));
      out.push_back(static_cast<std::uint8_t>(acc));
      acc = 0;
    }
  }
  // The bits past the last whole byte must be zero: "QR==" is not "QQ==".
  if ((pad == 1 && (acc & 0x3)) || (pad == 2 && (acc & 0xF))) return fail("invalid base64 body");
  if (pad == 1) {
    // "QUI=" leaves 18 bits, 0x10508; shifted by 6 that is 0x414200, whose top two bytes are 0x41
    // and 0x42.
    acc <<= 6;
    out.push_back(static_cast<std::uint8_t>(acc >> 16));
    out.push_back(static_cast<std::uint8_t>(acc >> 8));
  } else if (pad == 2) {
    acc <<= 12;
    out.push_back(static_cast<std::uint8_t>(acc >> 16));
  }
  return out;
}

}  // namespace shell
