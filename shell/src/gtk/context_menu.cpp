#include "context_menu.hpp"

#include <vector>

namespace shell::gtk {
namespace {

// Drops what is not kept, then any separator at either end or after another.
void trim(WebKitContextMenu* menu, Inspector inspector) {
  std::vector<WebKitContextMenuItem*> drop;
  bool after_item = false;
  WebKitContextMenuItem* pending_separator = nullptr;
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    if (webkit_context_menu_item_is_separator(item)) {
      if (!after_item || pending_separator) {
        drop.push_back(item);
      } else {
        pending_separator = item;
      }
      continue;
    }
    if (!keeps_menu_action(webkit_context_menu_item_get_stock_action(item), inspector)) {
      drop.push_back(item);
      continue;
    }
    after_item = true;
    pending_separator = nullptr;
  }
  if (pending_separator) drop.push_back(pending_separator);
  for (WebKitContextMenuItem* item : drop) webkit_context_menu_remove(menu, item);
}

gboolean context_menu_cb(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer data) {
  trim(menu, static_cast<Inspector>(GPOINTER_TO_INT(data)));
  // Nothing left: no menu at all rather than an empty one.
  return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace

bool keeps_menu_action(WebKitContextMenuAction action, Inspector inspector) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
      return true;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return inspector == Inspector::offered;
    default:
      return false;
  }
}

void trim_context_menu(WebKitWebView* view, Inspector inspector) {
  g_signal_connect(view, "context-menu", G_CALLBACK(context_menu_cb),
                   GINT_TO_POINTER(static_cast<int>(inspector)));
}

}  // namespace shell::gtk
