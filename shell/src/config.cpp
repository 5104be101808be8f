#include "shell/config.hpp"

namespace shell {

namespace {

template <class T>
Json optional_json(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

template <class T, class F>
Json optional_json(const std::optional<T>& value, F convert) {
  return value ? convert(*value) : Json(nullptr);
}

Json color_json(const Color& c) {
  return Json::array({c.r, c.g, c.b, c.a});
}

Json overflow_json(const PreventOverflow& p) {
  if (const bool* on = std::get_if<bool>(&p)) return *on;
  const auto& margin = std::get<OverflowMargin>(p);
  return Json{{"width", margin.width}, {"height", margin.height}};
}

Json effects_json(const WindowEffects& e) {
  return Json{{"effects", e.effects},
              {"state", optional_json(e.state)},
              {"radius", optional_json(e.radius)},
              {"color", optional_json(e.color, color_json)}};
}

const char* theme_text(Theme t) {
  return t == Theme::light ? "light" : "dark";
}

const char* title_bar_text(TitleBarStyle s) {
  switch (s) {
    case TitleBarStyle::transparent:
      return "transparent";
    case TitleBarStyle::overlay:
      return "overlay";
    case TitleBarStyle::visible:
    default:
      return "visible";
  }
}

const char* throttling_text(BackgroundThrottling b) {
  switch (b) {
    case BackgroundThrottling::suspend:
      return "suspend";
    case BackgroundThrottling::throttle:
      return "throttle";
    case BackgroundThrottling::disabled:
    default:
      return "disabled";
  }
}

const char* scroll_bar_text(ScrollBarStyle s) {
  return s == ScrollBarStyle::fluent_overlay ? "fluentOverlay" : "default";
}

}  // namespace

Json to_json(const WindowSpec& w) {
  Json j = Json::object();
  j["label"] = w.label;
  j["create"] = w.create;
  // An application page is its path under the scheme; an external page its URL.
  j["url"] = w.url.value;
  j["userAgent"] = optional_json(w.user_agent);
  j["dragDropEnabled"] = w.drag_drop_enabled;
  j["center"] = w.center;
  j["x"] = optional_json(w.x);
  j["y"] = optional_json(w.y);
  j["width"] = w.width;
  j["height"] = w.height;
  j["minWidth"] = optional_json(w.min_width);
  j["minHeight"] = optional_json(w.min_height);
  j["maxWidth"] = optional_json(w.max_width);
  j["maxHeight"] = optional_json(w.max_height);
  j["preventOverflow"] = optional_json(w.prevent_overflow, overflow_json);
  j["resizable"] = w.resizable;
  j["maximizable"] = w.maximizable;
  j["minimizable"] = w.minimizable;
  j["closable"] = w.closable;
  j["title"] = w.title;
  j["fullscreen"] = w.fullscreen;
  j["focus"] = w.focus;
  j["focusable"] = w.focusable;
  j["transparent"] = w.transparent;
  j["maximized"] = w.maximized;
  j["visible"] = w.visible;
  j["decorations"] = w.decorations;
  j["alwaysOnBottom"] = w.always_on_bottom;
  j["alwaysOnTop"] = w.always_on_top;
  j["visibleOnAllWorkspaces"] = w.visible_on_all_workspaces;
  j["contentProtected"] = w.content_protected;
  j["skipTaskbar"] = w.skip_taskbar;
  j["windowClassname"] = optional_json(w.window_classname);
  j["noRedirectionBitmap"] = w.no_redirection_bitmap;
  j["theme"] = optional_json(w.theme, [](Theme t) { return Json(theme_text(t)); });
  j["titleBarStyle"] = title_bar_text(w.title_bar_style);
  j["trafficLightPosition"] = optional_json(w.traffic_light_position, [](const LogicalPosition& p) {
    return Json{{"x", p.x}, {"y", p.y}};
  });
  j["hiddenTitle"] = w.hidden_title;
  j["acceptFirstMouse"] = w.accept_first_mouse;
  j["tabbingIdentifier"] = optional_json(w.tabbing_identifier);
  j["shadow"] = w.shadow;
  j["windowEffects"] = optional_json(w.window_effects, effects_json);
  j["parent"] = optional_json(w.parent);
  j["additionalBrowserArgs"] = optional_json(w.additional_browser_args);
  j["incognito"] = w.incognito;
  j["proxyUrl"] = optional_json(w.proxy_url);
  j["zoomHotkeysEnabled"] = w.zoom_hotkeys_enabled;
  j["browserExtensionsEnabled"] = w.browser_extensions_enabled;
  j["useHttpsScheme"] = w.use_https_scheme;
  j["devtools"] = optional_json(w.devtools);
  j["backgroundColor"] = optional_json(w.background_color, color_json);
  j["backgroundThrottling"] = optional_json(
      w.background_throttling, [](BackgroundThrottling b) { return Json(throttling_text(b)); });
  j["javascriptDisabled"] = w.javascript_disabled;
  j["allowLinkPreview"] = w.allow_link_preview;
  j["disableInputAccessoryView"] = w.disable_input_accessory_view;
  j["dataDirectory"] = optional_json(w.data_directory);
  j["dataStoreIdentifier"] = optional_json(
      w.data_store_identifier, [](const std::array<std::uint8_t, 16>& id) { return Json(id); });
  j["scrollBarStyle"] = scroll_bar_text(w.scroll_bar_style);
  j["limitNavigationsToAppBoundDomains"] = w.limit_navigations_to_app_bound_domains;
  j["activityName"] = optional_json(w.activity_name);
  j["createdByActivityName"] = optional_json(w.created_by_activity_name);
  j["requestedBySceneIdentifier"] = optional_json(w.requested_by_scene_identifier);
  j["generalAutofillEnabled"] = w.general_autofill_enabled;
  return j;
}

}  // namespace shell
