#pragma once
// Direct JSON text reading and writing for the bridge's large strings, where
// the general library's byte-at-a-time lexer and writer cost the most.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shell/json.hpp"

namespace shell {

// Strict JSON (no comments, no trailing commas, well-formed UTF-8) with
// unpaired surrogate escapes read as U+FFFD. Empty when the text is not such
// a document or uses what this reader leaves to the general parser (a byte
// order mark, very deep nesting): the caller then parses it the slow way.
std::optional<Json> read_json(std::string_view text);

// A \uXXXX escape at `at` (its backslash), read with the low half that
// follows a high surrogate: the code point, and the length of the escape
// (12 for a pair, else 6). A surrogate without its other half is U+FFFD, and
// `lone`. Length 0 when no \u and four hex digits start at `at`. Both JSON
// paths read \u escapes here: read_json and without_lone_surrogates.
struct UnicodeEscape {
  char32_t code_point = 0;
  std::size_t length = 0;
  bool lone = false;
};
UnicodeEscape unicode_escape(std::string_view text, std::size_t at);

// `json` with every \uXXXX escape of an unpaired surrogate written as \ufffd
// (the same length); the text unchanged when there is none. What read_json
// leaves to the general parser goes through this first, since that parser
// refuses unpaired surrogates.
std::string without_lone_surrogates(std::string_view json);

// `text` as a JSON string literal appended to `out`, raw UTF-8 kept as it is.
// False, with `out` as it was, when `text` is not well-formed UTF-8.
bool write_json_string(std::string& out, std::string_view text);

}  // namespace shell
