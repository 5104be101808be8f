#pragma once
// The web view's right-click menu, for an app and not a browser: what
// editing needs (cut, copy, paste, select all, spelling, input methods and
// emoji) and nothing that opens, saves, reloads or navigates.
#include <webkit2/webkit2.h>

namespace shell::gtk {

enum class Inspector { hidden, offered };

// With `offered` (the development build) Inspect Element stays as well.
void trim_context_menu(WebKitWebView* view, Inspector inspector);

// Whether an item of WebKit's menu is kept; separators are tidied apart.
bool keeps_menu_action(WebKitContextMenuAction action, Inspector inspector);

}  // namespace shell::gtk
