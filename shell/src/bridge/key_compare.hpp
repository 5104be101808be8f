#pragma once
// The invoke key's check: a page that could time the comparison must learn
// nothing of how much of its guess was right.
#include <string_view>

namespace shell {

// Compares in time that depends only on the expected key's length.
bool keys_equal(std::string_view given, std::string_view expected);

}  // namespace shell
