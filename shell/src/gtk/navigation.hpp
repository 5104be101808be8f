#pragma once
// Keeps a web view on the application: the main frame never leaves its
// pages, no new window is ever opened, and nothing dropped from outside
// replaces the page.
#include <webkit2/webkit2.h>

#include <string>

namespace shell::gtk {

// `dev_origin` is the development build's dev server (empty elsewhere).
void keep_on_app_pages(WebKitWebView* view, const std::string& dev_origin = {});

// Whether the document the view shows now (the one last committed) was
// served as HTML. Known once keep_on_app_pages watches the view; a refused
// navigation commits nothing, so it never changes the answer.
bool shows_an_html_page(WebKitWebView* view);

// The user data of those signal handlers, by which they can be found again.
inline constexpr char k_navigation_handlers[] = "keep-on-app-pages";

}  // namespace shell::gtk
