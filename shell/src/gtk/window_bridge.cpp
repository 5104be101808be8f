// The window's end of the command bridge: the page scripts, and the message
// handler registered in the bridge's script world.
#include <string>

#include "bridge.hpp"
#include "bridge/page_scripts.hpp"
#include "gtk_window.hpp"

namespace shell::gtk {

Result<> WebViewWindow::create_content() {
  content_ = webkit_user_content_manager_new();
  add_page_scripts(content_, *state_);
  const std::string signal =
      std::string("script-message-with-reply-received::") + std::string(k_message_handler);
  message_handler_ = g_signal_connect(content_, signal.c_str(), G_CALLBACK(message_cb), this);
  // In the bridge's own world only: page code cannot even see the handler.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          content_, std::string(k_message_handler).c_str(), std::string(k_bridge_world).c_str())) {
    return fail("window " + label_ + ": the command bridge could not be registered");
  }
  return {};
}

gboolean WebViewWindow::message_cb(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self) {
  auto* window = static_cast<WebViewWindow*>(self);
  if (!window->state_ || !window->view_) return FALSE;
  return handle_script_message(*window->state_, window->label_, window->view_, value, reply);
}

}  // namespace shell::gtk
