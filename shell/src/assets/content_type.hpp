#pragma once
// The content type an asset is served with, by its file name's extension.
#include <string_view>

namespace shell {

// "text/html", "text/css", "text/javascript", ...; an unknown or missing
// extension is "application/octet-stream". Case does not matter.
std::string_view content_type_for(std::string_view path);

}  // namespace shell
