#pragma once
// The web view's settings from the window's declaration and the app's state.
#include <webkit2/webkit2.h>

#include "app_state.hpp"
#include "gobject.hpp"
#include "shell/config.hpp"

namespace shell::gtk {

GPtr<WebKitSettings> web_settings(const WindowSpec& spec, const App::State& state);

}  // namespace shell::gtk
