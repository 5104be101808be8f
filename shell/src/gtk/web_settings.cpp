/*
 * Builds a new settings object for one window from its declaration, the app's rendering choice and
 * whether a development origin is set.
 */
#include "web_settings.hpp"

#include "render_policy.hpp"

namespace shell::gtk {

GPtr<WebKitSettings> web_settings(const WindowSpec& spec, const App::State& state) {
  GPtr<WebKitSettings> settings = adopt(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), !spec.javascript_disabled);
  if (spec.user_agent) webkit_settings_set_user_agent(settings.get(), spec.user_agent->c_str());
  // Left unset, WebKit's default stands. A declared false still ends up on with a development
  // origin, because that check runs later.
  if (spec.devtools) webkit_settings_set_enable_developer_extras(settings.get(), *spec.devtools);
  apply_rendering(state.rendering, settings.get());
  // The page inspector (right click, Inspect Element) while developing.
  if (!state.dev_origin.empty()) webkit_settings_set_enable_developer_extras(settings.get(), TRUE);
  return settings;
}

}  // namespace shell::gtk
