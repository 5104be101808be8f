#pragma once
// Direct JSON text reading and writing for the bridge's large strings, where
// the general library's byte-at-a-time lexer and writer cost the most.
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

// `text` as a JSON string literal appended to `out`, raw UTF-8 kept as it is.
// False, with `out` as it was, when `text` is not well-formed UTF-8.
bool write_json_string(std::string& out, std::string_view text);

}  // namespace shell
