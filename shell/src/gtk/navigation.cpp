#include "navigation.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <string>
#include <string_view>
#include <vector>

#include "bridge/page_scripts.hpp"
#include "window/drop_targets.hpp"

namespace shell::gtk {
namespace {

constexpr char k_dev_origin_key[] = "quorva-dev-origin";
constexpr char k_html_page_key[] = "quorva-html-page";

// With the development build's dev server, when keep_on_app_pages was given one.
bool is_app_page_of(WebKitWebView* view, std::string_view uri) {
  const auto* dev = static_cast<const char*>(g_object_get_data(G_OBJECT(view), k_dev_origin_key));
  return is_app_page(uri, dev ? dev : "");
}

// WebKit cannot say which frame a navigation is for, and the application has
// no frames of its own, so every frame may load only application pages and
// the page's own srcdoc documents (a frame without an address is blank
// without asking). Nothing else is even requested: a data: document is
// another origin, able to navigate the window.
bool may_load(WebKitWebView* view, std::string_view uri) {
  return is_app_page_of(view, uri) || uri == "about:srcdoc";
}

// Only what the app serves as HTML is a document of the app's: its script,
// stylesheet or an SVG image opened in the window or a frame would be a
// document of the app's origin without the page's guards, and none of them is
// ever meant to be shown.
bool is_html(WebKitURIResponse* response) {
  const char* type = webkit_uri_response_get_mime_type(response);
  return type && g_ascii_strcasecmp(type, "text/html") == 0;
}

// The scheme's own error text ("asset not found: …"), the one thing a
// table without an entry page can show. It is text, runs nothing and, like
// every answer of the scheme, carries the policy.
bool is_error_text(WebKitURIResponse* response) {
  return webkit_uri_response_get_status_code(response) == SOUP_STATUS_NOT_FOUND;
}

// A response WebKit would save rather than show.
bool is_download(WebKitResponsePolicyDecision* response) {
  if (!webkit_response_policy_decision_is_mime_type_supported(response)) return true;
  WebKitURIResponse* r = webkit_response_policy_decision_get_response(response);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(r);
  char* disposition = nullptr;
  const bool attachment =
      headers && soup_message_headers_get_content_disposition(headers, &disposition, nullptr) &&
      g_ascii_strcasecmp(disposition, "attachment") == 0;
  g_free(disposition);
  return attachment;
}

gboolean decide_cb(WebKitWebView* view, WebKitPolicyDecision* decision,
                   WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri && may_load(view, uri)) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // The application has one window; window.open and target="_blank" get none.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (is_download(response)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      WebKitURIResponse* answer = webkit_response_policy_decision_get_response(response);
      const char* uri = webkit_uri_response_get_uri(answer);
      // Refused before it commits: the page and its state stay as they were.
      if (uri && is_app_page_of(view, uri)) {
        if (is_html(answer) || is_error_text(answer)) return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      // A frame's srcdoc document; its navigation was asked for already.
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// WebKit would show its own error page in place of the application.
gboolean load_failed_cb(WebKitWebView* view, WebKitLoadEvent, gchar* uri, GError*, gpointer) {
  return uri && !is_app_page_of(view, uri);
}

constexpr char k_last_page_key[] = "quorva-last-app-page";

// may_load lets a frame's srcdoc address through, and WebKit does not say
// whether a navigation is the window's own. In the window it is an empty
// document of no origin, without the policy or the bridge, so the window goes
// back to the app page it was on. (Load events are the window's alone.)
bool left_for_srcdoc(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri) return false;
  if (is_app_page_of(view, uri)) {
    g_object_set_data_full(G_OBJECT(view), k_last_page_key, g_strdup(uri), g_free);
    return false;
  }
  if (std::string_view(uri) != "about:srcdoc") return false;
  const auto* last = static_cast<const char*>(g_object_get_data(G_OBJECT(view), k_last_page_key));
  const std::string home = std::string(k_app_origin) + "/";
  webkit_web_view_load_uri(view, last ? last : home.c_str());
  return true;
}

// WebKit's main resource is the last one asked for, even one refused after
// its response; the committed document is the one the page runs in.
void load_changed_cb(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  if (left_for_srcdoc(view)) {
    g_object_set_data(G_OBJECT(view), k_html_page_key, nullptr);
    return;
  }
  WebKitWebResource* page = webkit_web_view_get_main_resource(view);
  WebKitURIResponse* response = page ? webkit_web_resource_get_response(page) : nullptr;
  const bool html = response && is_html(response);
  g_object_set_data(G_OBJECT(view), k_html_page_key, GINT_TO_POINTER(html ? 1 : 0));
}

bool is_text_drag(GdkDragContext* context) {
  std::vector<std::string_view> names;
  std::vector<gchar*> owned;
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next) {
    owned.push_back(gdk_atom_name(GDK_POINTER_TO_ATOM(t->data)));
    names.emplace_back(owned.back());
  }
  const bool text = is_text_drop(names);
  for (gchar* name : owned) g_free(name);
  return text;
}

// Files and addresses dragged in from outside are the window's to handle,
// not the page's: a drop that reached WebKit would load what was dropped.
// Text goes on to WebKit, which inserts it into an editable field and
// ignores it anywhere else. Drags inside the page are left to it.
gboolean drag_drop_cb(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (gtk_drag_get_source_widget(context) == view || is_text_drag(context)) return FALSE;
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

}  // namespace

void keep_on_app_pages(WebKitWebView* view, const std::string& dev_origin) {
  if (!dev_origin.empty()) {
    g_object_set_data_full(G_OBJECT(view), k_dev_origin_key, g_strdup(dev_origin.c_str()), g_free);
  }
  auto* tag = const_cast<char*>(k_navigation_handlers);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_cb), tag);
  g_signal_connect(view, "load-failed", G_CALLBACK(load_failed_cb), tag);
  g_signal_connect(view, "drag-drop", G_CALLBACK(drag_drop_cb), tag);
  // Not one of the handlers above: it stays when they are set aside.
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed_cb), nullptr);
}

bool shows_an_html_page(WebKitWebView* view) {
  return g_object_get_data(G_OBJECT(view), k_html_page_key) != nullptr;
}

}  // namespace shell::gtk
