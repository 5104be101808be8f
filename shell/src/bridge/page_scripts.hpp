#pragma once
// Which documents get the bridge, and the scripts injected into them.
//
// The bridge has two halves. The key's half runs in its own script world,
// where page code can reach none of its objects; it alone posts to the host.
// The page's half defines window.__QUORVA_BRIDGE__ and hands it requests,
// without the key, as events on a detached Text node that only the two
// halves hold. Both run at document start, in the top frame of application
// pages only.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/config.hpp"

namespace shell {

// The script world of the key's half, and its message handler's name.
inline constexpr std::string_view k_bridge_world = "quorva-bridge";
inline constexpr std::string_view k_message_handler = "quorva";

// The largest message the key's half posts: header, newline and body, in
// bytes of UTF-8. Larger requests are refused in the page.
inline constexpr std::size_t k_message_limit = 16 * 1024 * 1024;

// The application's origin, spelled here only. Its scheme serves the asset
// table, and it is the allow-list: the only origin whose top-level documents
// get the bridge, the plugins' page scripts and the window's navigations.
inline constexpr std::string_view k_app_origin = "quorva://localhost";
inline constexpr std::string_view k_app_scheme = k_app_origin.substr(0, k_app_origin.find(':'));

// Every function below also takes `dev_origin`, the dev server's origin
// ("http://localhost:1420"), which a development build adds to the list.
// Empty, as everywhere else, it adds nothing.

// The origin as `uri` writes it: everything before the first "/", "?" or "#"
// that follows its "://" ("quorva://localhost" of
// "quorva://localhost/accounts?q=100%#x"), or nothing without a "://".
// Whatever comes after it is path, query or fragment, and never changes it.
std::optional<std::string_view> written_origin(std::string_view uri);

// Whether `uri` is a page of an allowed origin: its written origin is one of
// them, exactly and case-sensitively, so another port, user, host or host
// spelling never counts, and any path, query or fragment does (a bare "%",
// "%FF", "%00", spaces). The page's half decides with the same rule, written
// in JS by app_page_test below.
bool is_app_page(std::string_view uri, std::string_view dev_origin = {});

// The same rule as a JS function expression over an href (location.href):
// `(function (href) { ... })`, true for an application page.
std::string app_page_test(std::string_view dev_origin = {});

// The key's half, with the key in it.
std::string bridge_world_script(std::string_view invoke_key, std::string_view dev_origin = {});

// The page's half, with the security settings it reports and applies.
std::string bridge_page_script(const SecurityConfig& security, std::string_view dev_origin = {});

// A plugin's page script, run only when the document is an application page.
std::string plugin_page_script(std::string_view source, std::string_view dev_origin = {});

}  // namespace shell
