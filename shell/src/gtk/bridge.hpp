#pragma once
// The host side of the command bridge: one JSON string per request, posted by
// the bridge script through a script message handler with reply.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "app_state.hpp"
#include "shell/command.hpp"
#include "shell/config.hpp"
#include "shell/error.hpp"

namespace shell::gtk {

inline constexpr const char* k_message_handler = "quorva";

// Only pages of quorva://localhost/ may reach the dispatcher.
bool is_application_uri(const char* uri);

// Compares in time that depends only on the expected key's length.
bool keys_equal(std::string_view given, std::string_view expected);

struct BridgeMessage {
  std::string cmd;
  std::string key;  // empty when the message carried none
  Arguments args;
};

// {"cmd": text, "key": text, "args": any} or {"cmd", "key", "bytes": base64}.
Result<BridgeMessage> parse_bridge_message(std::string_view text);

// The bridge script with the key, the bridge pattern and the handler's name in it.
std::string bridge_script(std::string_view invoke_key, const SecurityConfig& security);

// Handles one posted message from the web view of `window_label`. Returns
// whether the reply was taken (it always is, except for foreign pages).
bool handle_script_message(App::State& state, const std::string& window_label, WebKitWebView* view,
                           JSCValue* value, WebKitScriptMessageReply* reply);

}  // namespace shell::gtk
