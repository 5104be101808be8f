#pragma once
// Every WindowSpec field as F(key, member, on_linux), in declaration order; the
// key is the member's name in the serialised form. to_json, the manifest
// reader and the context generator all walk this one list, so a field added to
// WindowSpec and here reaches each of them.
//
// `on_linux` is the table of what the window on Linux does with each field:
// `honoured`, or `ignored` (another platform's field, or one not done here),
// in which case the context generator warns when the manifest sets it to
// anything but its default.
#include <string_view>

#include "shell/config.hpp"

#define SHELL_WINDOW_FIELDS(F)                                                            \
  F("label", label, honoured)                                                             \
  F("create", create, honoured)                                                           \
  F("url", url, honoured)                                                                 \
  F("userAgent", user_agent, honoured)                                                    \
  F("dragDropEnabled", drag_drop_enabled, honoured)                                       \
  F("center", center, honoured)                                                           \
  F("x", x, honoured)                                                                     \
  F("y", y, honoured)                                                                     \
  F("width", width, honoured)                                                             \
  F("height", height, honoured)                                                           \
  F("minWidth", min_width, honoured)                                                      \
  F("minHeight", min_height, honoured)                                                    \
  F("maxWidth", max_width, honoured)                                                      \
  F("maxHeight", max_height, honoured)                                                    \
  F("preventOverflow", prevent_overflow, ignored)                                         \
  F("resizable", resizable, honoured)                                                     \
  F("maximizable", maximizable, honoured)                                                 \
  F("minimizable", minimizable, honoured)                                                 \
  F("closable", closable, honoured)                                                       \
  F("title", title, honoured)                                                             \
  F("fullscreen", fullscreen, honoured)                                                   \
  F("focus", focus, honoured)                                                             \
  F("focusable", focusable, honoured)                                                     \
  F("transparent", transparent, honoured)                                                 \
  F("maximized", maximized, honoured)                                                     \
  F("visible", visible, honoured)                                                         \
  F("decorations", decorations, honoured)                                                 \
  F("alwaysOnBottom", always_on_bottom, honoured)                                         \
  F("alwaysOnTop", always_on_top, honoured)                                               \
  F("visibleOnAllWorkspaces", visible_on_all_workspaces, honoured)                        \
  F("contentProtected", content_protected, ignored)                                       \
  F("skipTaskbar", skip_taskbar, honoured)                                                \
  F("windowClassname", window_classname, ignored)                                         \
  F("noRedirectionBitmap", no_redirection_bitmap, ignored)                                \
  F("theme", theme, honoured)                                                             \
  F("titleBarStyle", title_bar_style, ignored)                                            \
  F("trafficLightPosition", traffic_light_position, ignored)                              \
  F("hiddenTitle", hidden_title, ignored)                                                 \
  F("acceptFirstMouse", accept_first_mouse, ignored)                                      \
  F("tabbingIdentifier", tabbing_identifier, ignored)                                     \
  F("shadow", shadow, ignored)                                                            \
  F("windowEffects", window_effects, ignored)                                             \
  F("parent", parent, honoured)                                                           \
  F("additionalBrowserArgs", additional_browser_args, ignored)                            \
  F("incognito", incognito, honoured)                                                     \
  F("proxyUrl", proxy_url, honoured)                                                      \
  F("zoomHotkeysEnabled", zoom_hotkeys_enabled, honoured)                                 \
  F("browserExtensionsEnabled", browser_extensions_enabled, ignored)                      \
  F("useHttpsScheme", use_https_scheme, ignored)                                          \
  F("devtools", devtools, honoured)                                                       \
  F("backgroundColor", background_color, honoured)                                        \
  F("backgroundThrottling", background_throttling, ignored)                               \
  F("javascriptDisabled", javascript_disabled, honoured)                                  \
  F("allowLinkPreview", allow_link_preview, ignored)                                      \
  F("disableInputAccessoryView", disable_input_accessory_view, ignored)                   \
  F("dataDirectory", data_directory, ignored)                                             \
  F("dataStoreIdentifier", data_store_identifier, ignored)                                \
  F("scrollBarStyle", scroll_bar_style, ignored)                                          \
  F("limitNavigationsToAppBoundDomains", limit_navigations_to_app_bound_domains, ignored) \
  F("activityName", activity_name, ignored)                                               \
  F("createdByActivityName", created_by_activity_name, ignored)                           \
  F("requestedBySceneIdentifier", requested_by_scene_identifier, ignored)                 \
  F("generalAutofillEnabled", general_autofill_enabled, ignored)

namespace shell {

#define SHELL_WINDOW_FIELD_KEY(key, member, on_linux) key,
inline constexpr std::string_view k_window_field_keys[] = {
    SHELL_WINDOW_FIELDS(SHELL_WINDOW_FIELD_KEY)};
#undef SHELL_WINDOW_FIELD_KEY

enum class OnLinux { honoured, ignored };

struct WindowField {
  std::string_view key;
  OnLinux on_linux;
};

#define SHELL_WINDOW_FIELD_ROW(key, member, on_linux) WindowField{key, OnLinux::on_linux},
inline constexpr WindowField k_window_fields[] = {SHELL_WINDOW_FIELDS(SHELL_WINDOW_FIELD_ROW)};
#undef SHELL_WINDOW_FIELD_ROW

}  // namespace shell
