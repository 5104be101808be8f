#pragma once
// Values written into error texts.
#include <string>
#include <string_view>

namespace quorva {

// Text in double quotes, with quotes, backslashes and control characters
// escaped, so a quoted value in an error text reads unambiguously.
std::string quote_text(std::string_view text);

}  // namespace quorva
