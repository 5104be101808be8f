/*
 * Holds the command names of the built-in modules and turns them, with those of the plugins, into
 * a catalogue of permissions. build_catalogue passes each module's commands and defaults through
 * module_entry, which makes an allow and a deny permission per command and a "default" set naming
 * some of the allows. Built-in modules are filed under "core:" and their name, plugins under their
 * own name, and a bare "core" entry gathers the built-in defaults. The tables are constants, so
 * the spans handed out stay valid for the whole run.
 */
#include "shell/modules.hpp"

#include <algorithm>
#include <array>

namespace shell {

namespace {

using namespace std::string_view_literals;

// The sv suffix makes each table an array of string_view whose length is deduced, so a name can be
// added without changing a count. Order does not matter to the permissions, which are keyed by
// identifier.
constexpr std::array k_app{"app_hide"sv, "app_show"sv, "bundle_type"sv, "default_window_icon"sv,
                           "fetch_data_store_identifiers"sv, "identifier"sv, "name"sv,
                           "register_listener"sv, "remove_data_store"sv, "remove_listener"sv,
                           "set_app_theme"sv, "set_dock_visibility"sv, "version"sv,
                           // The shell's own version; "version" is the application's.
                           "shell_version"sv};
constexpr std::array k_event{"emit"sv, "emit_to"sv, "listen"sv, "unlisten"sv};
// A name may appear in several modules, as "new" does here and in the menu and tray tables:
// permissions are filed per module, so they do not collide.
constexpr std::array k_image{"from_bytes"sv, "from_path"sv, "new"sv, "rgba"sv, "size"sv};
constexpr std::array k_menu{"append"sv,
                            "create_default"sv,
                            "get"sv,
                            "insert"sv,
                            "is_checked"sv,
                            "is_enabled"sv,
                            "items"sv,
                            "new"sv,
                            "popup"sv,
                            "prepend"sv,
                            "remove"sv,
                            "remove_at"sv,
                            "set_accelerator"sv,
                            "set_as_app_menu"sv,
                            "set_as_help_menu_for_nsapp"sv,
                            "set_as_window_menu"sv,
                            "set_as_windows_menu_for_nsapp"sv,
                            "set_checked"sv,
                            "set_enabled"sv,
                            "set_icon"sv,
                            "set_text"sv,
                            "text"sv};
constexpr std::array k_path{"basename"sv, "dirname"sv,   "extname"sv, "is_absolute"sv,
                            "join"sv,     "normalize"sv, "resolve"sv, "resolve_directory"sv};
constexpr std::array k_resources{"close"sv};
constexpr std::array k_tray{"get_by_id"sv,
                            "new"sv,
                            "remove_by_id"sv,
                            "set_icon"sv,
                            "set_icon_as_template"sv,
                            "set_menu"sv,
                            "set_show_menu_on_left_click"sv,
                            "set_temp_dir_path"sv,
                            "set_title"sv,
                            "set_tooltip"sv,
                            "set_visible"sv};
constexpr std::array k_webview{"clear_all_browsing_data"sv,
                               "create_webview"sv,
                               "create_webview_window"sv,
                               "get_all_webviews"sv,
                               "internal_toggle_devtools"sv,
                               "print"sv,
                               "reparent"sv,
                               "set_webview_auto_resize"sv,
                               "set_webview_background_color"sv,
                               "set_webview_focus"sv,
                               "set_webview_position"sv,
                               "set_webview_size"sv,
                               "set_webview_zoom"sv,
                               "webview_close"sv,
                               "webview_hide"sv,
                               "webview_position"sv,
                               "webview_show"sv,
                               "webview_size"sv};
constexpr std::array k_window{"available_monitors"sv,
                              "center"sv,
                              "close"sv,
                              "create"sv,
                              "current_monitor"sv,
                              "cursor_position"sv,
                              "destroy"sv,
                              "get_all_windows"sv,
                              "hide"sv,
                              "inner_position"sv,
                              "inner_size"sv,
                              "internal_toggle_maximize"sv,
                              "is_always_on_top"sv,
                              "is_closable"sv,
                              "is_decorated"sv,
                              "is_enabled"sv,
                              "is_focused"sv,
                              "is_fullscreen"sv,
                              "is_maximizable"sv,
                              "is_maximized"sv,
                              "is_minimizable"sv,
                              "is_minimized"sv,
                              "is_resizable"sv,
                              "is_visible"sv,
                              "maximize"sv,
                              "minimize"sv,
                              "monitor_from_point"sv,
                              "outer_position"sv,
                              "outer_size"sv,
                              "primary_monitor"sv,
                              "request_user_attention"sv,
                              "scale_factor"sv,
                              "set_always_on_bottom"sv,
                              "set_always_on_top"sv,
                              "set_background_color"sv,
                              "set_badge_count"sv,
                              "set_badge_label"sv,
                              "set_closable"sv,
                              "set_content_protected"sv,
                              "set_cursor_grab"sv,
                              "set_cursor_icon"sv,
                              "set_cursor_position"sv,
                              "set_cursor_visible"sv,
                              "set_decorations"sv,
                              "set_effects"sv,
                              "set_enabled"sv,
                              "set_focus"sv,
                              "set_focusable"sv,
                              "set_fullscreen"sv,
                              "set_icon"sv,
                              "set_ignore_cursor_events"sv,
                              "set_max_size"sv,
                              "set_maximizable"sv,
                              "set_min_size"sv,
                              "set_minimizable"sv,
                              "set_overlay_icon"sv,
                              "set_position"sv,
                              "set_progress_bar"sv,
                              "set_resizable"sv,
                              "set_shadow"sv,
                              "set_simple_fullscreen"sv,
                              "set_size"sv,
                              "set_size_constraints"sv,
                              "set_skip_taskbar"sv,
                              "set_theme"sv,
                              "set_title"sv,
                              "set_title_bar_style"sv,
                              "set_visible_on_all_workspaces"sv,
                              "show"sv,
                              "start_dragging"sv,
                              "start_resize_dragging"sv,
                              "theme"sv,
                              "title"sv,
                              "toggle_maximize"sv,
                              "unmaximize"sv,
                              "unminimize"sv};

// The one list of built-in modules that build_catalogue walks. A new module needs a line here and
// a branch in default_commands; without the branch it still gets its permissions, but its default
// set is empty.
constexpr std::array k_modules{
    CoreModule{"app", k_app},       CoreModule{"event", k_event},
    CoreModule{"image", k_image},   CoreModule{"menu", k_menu},
    CoreModule{"path", k_path},     CoreModule{"resources", k_resources},
    CoreModule{"tray", k_tray},     CoreModule{"webview", k_webview},
    CoreModule{"window", k_window},
};

// Default sets: commands that only read state or compute, never change
// anything the user can see ("close" only releases the page's own handles).
constexpr std::array k_app_default{"version"sv, "name"sv, "identifier"sv, "shell_version"sv,
                                   "bundle_type"sv};
// Sending events, with "emit" or "emit_to", is not in the default and has to be granted by name.
constexpr std::array k_event_default{"listen"sv, "unlisten"sv};
// "from_path" is the one image command left out; a page that needs it must be granted
// allow-from-path.
constexpr std::array k_image_default{"new"sv, "from_bytes"sv, "rgba"sv, "size"sv};
// Building, changing or showing a menu is left out, "new" and "popup" included.
constexpr std::array k_menu_default{"get"sv, "items"sv, "text"sv, "is_checked"sv, "is_enabled"sv};
constexpr std::array k_resources_default{"close"sv};
// Only looking up an existing tray icon; creating, altering or removing one takes its own grant.
constexpr std::array k_tray_default{"get_by_id"sv};
constexpr std::array k_webview_default{"get_all_webviews"sv, "webview_position"sv,
                                       "webview_size"sv};
// Every name here must also be in k_window, since the default set refers to the allow permission
// made from that table. A name found only here would point at a permission that its entry does not
// have.
constexpr std::array k_window_default{"available_monitors"sv,
                                      "current_monitor"sv,
                                      "cursor_position"sv,
                                      "get_all_windows"sv,
                                      "inner_position"sv,
                                      "inner_size"sv,
                                      "is_always_on_top"sv,
                                      "is_closable"sv,
                                      "is_decorated"sv,
                                      "is_enabled"sv,
                                      "is_focused"sv,
                                      "is_fullscreen"sv,
                                      "is_maximizable"sv,
                                      "is_maximized"sv,
                                      "is_minimizable"sv,
                                      "is_minimized"sv,
                                      "is_resizable"sv,
                                      "is_visible"sv,
                                      "monitor_from_point"sv,
                                      "outer_position"sv,
                                      "outer_size"sv,
                                      "primary_monitor"sv,
                                      "scale_factor"sv,
                                      "theme"sv,
                                      "title"sv};

// Compares bare module names, without "core:". A name it does not know gives an empty span, which
// module_entry turns into a default set that grants nothing.
std::span<const std::string_view> default_commands(std::string_view module) {
  if (module == "app") return k_app_default;
  if (module == "event") return k_event_default;
  if (module == "image") return k_image_default;
  if (module == "menu") return k_menu_default;
  if (module == "path") return k_path;  // pure computation on strings
  if (module == "resources") return k_resources_default;
  if (module == "tray") return k_tray_default;
  if (module == "webview") return k_webview_default;
  if (module == "window") return k_window_default;
  return {};
}

// Permission identifiers use hyphens where commands use underscores: "get_by_id" becomes
// "get-by-id". Two commands of one module must not differ only in that character, or they would
// share an identifier and the later would replace the earlier.
std::string hyphenated(std::string_view command) {
  std::string s(command);
  std::ranges::replace(s, '_', '-');
  return s;
}

// Makes one module's entry. For the command "emit_to" it files "allow-emit-to" and "deny-emit-to";
// with the defaults "listen" and "unlisten" the set "default" holds "allow-listen" and
// "allow-unlisten". The defaults are not checked against the commands, so callers must pass names
// that occur in both.
ModuleEntry module_entry(std::span<const std::string_view> commands,
                         std::span<const std::string_view> defaults) {
  ModuleEntry entry;
  for (std::string_view c : commands) {
    const std::string allow = "allow-" + hyphenated(c);
    const std::string deny = "deny-" + hyphenated(c);
    // The identifier is hyphenated, but the command inside keeps its underscores. The first list
    // holds what is allowed and the second what is denied, so the two permissions differ only in
    // which list is filled.
    entry.permissions[allow] = Permission{allow, {std::string(c)}, {}, std::nullopt, std::nullopt};
    entry.permissions[deny] = Permission{deny, {}, {std::string(c)}, std::nullopt, std::nullopt};
  }
  // The names in the set carry no module prefix, as they refer to permissions of this same entry.
  // The set is made even without defaults and is then empty.
  PermissionSet set{"default", {}};
  for (std::string_view c : defaults) set.permissions.push_back("allow-" + hyphenated(c));
  entry.default_set = std::move(set);
  return entry;
}

}  // namespace

std::span<const CoreModule> core_modules() {
  return k_modules;
}

// Built-in modules come first, then plugins in the order given. Assigning by key means that a
// later entry with the same key replaces the earlier one whole, so plugin names need to be
// distinct from each other and from the "core" keys.
std::map<std::string, ModuleEntry> build_catalogue(std::span<const Plugin> plugins) {
  std::map<std::string, ModuleEntry> catalogue;
  PermissionSet core_default{"default", {}};
  for (const CoreModule& m : core_modules()) {
    const std::string key = "core:" + std::string(m.name);
    catalogue[key] = module_entry(m.commands, default_commands(m.name));
    // Here the reference needs its full prefix, because it points into another entry: the module
    // "app" adds "core:app:default".
    core_default.permissions.push_back(key + ":default");
  }
  // Indexing creates the "core" entry, which has no permissions of its own. Granting its default
  // reaches each built-in module's default set, and no plugin's.
  catalogue["core"].default_set = std::move(core_default);

  for (const Plugin& p : plugins) {
    ModuleEntry entry = module_entry(p.commands, p.default_commands);
    // Extras go in after the generated permissions, so an extra called "allow-x" takes the place
    // of the one made for command "x", also where the default set names it. An extra with a new
    // identifier joins the entry but not its default set.
    for (const Permission& extra : p.extra_permissions) {
      entry.permissions[extra.identifier] = extra;
    }
    catalogue[p.name] = std::move(entry);
  }
  return catalogue;
}

}  // namespace shell
