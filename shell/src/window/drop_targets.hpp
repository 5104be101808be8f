#pragma once
// Which drops from other windows the page may have: text, as any GTK
// application takes it into an editable field. Files and addresses are never
// the page's: WebKit would load what was dropped.
#include <span>
#include <string_view>

namespace shell {

// `targets` are the formats the drag source offers ("text/plain",
// "UTF8_STRING", "text/uri-list", ...). True when one is plain text and none
// carries a file or an address, whatever else comes along (a browser's
// selection also offers text/html).
bool is_text_drop(std::span<const std::string_view> targets);

}  // namespace shell
