#pragma once
// Shared by the fuzz targets: a failed property aborts, so libFuzzer keeps the
// input that broke it and the corpus replay fails.
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void broken(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "property broken: %s: %.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

inline void require(bool holds, const char* what, std::string_view detail = {}) {
  if (!holds) broken(what, detail);
}

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
// GLib counts a NUL byte as invalid; here it is U+0000 like any other.
inline bool valid_utf8(std::string_view s) {
  for (std::size_t start = 0;;) {
    const std::size_t nul = s.find('\0', start);
    const std::string_view piece = s.substr(start, nul - start);
    if (!g_utf8_validate_len(piece.data(), piece.size(), nullptr)) return false;
    if (nul == std::string_view::npos) return true;
    start = nul + 1;
  }
}

}  // namespace fuzz
