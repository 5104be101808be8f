#pragma once
// The application manifest as the shell reads it. Sizes and positions are
// logical pixels. A field that is std::nullopt was absent from the manifest.
// Every field is read and carried; which of the window's the Linux window acts
// on is the `on_linux` column of SHELL_WINDOW_FIELDS (shell/window_fields.hpp).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/json.hpp"

namespace shell {

// A page address: a path under the application scheme, or an external URL.
struct WebviewUrl {
  enum class Kind { app, external };
  Kind kind = Kind::app;
  std::string value;  // "index.html"
};

struct OverflowMargin {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
using PreventOverflow = std::variant<bool, OverflowMargin>;

enum class Theme { light, dark };
enum class TitleBarStyle { visible, transparent, overlay };
enum class BackgroundThrottling { disabled, suspend, throttle };
enum class ScrollBarStyle { default_style, fluent_overlay };

struct LogicalPosition {
  double x = 0;
  double y = 0;
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct WindowEffects {
  std::vector<std::string> effects;
  std::optional<std::string> state;
  std::optional<double> radius;
  std::optional<Color> color;
};

// Fields in declaration order; their camelCase names are the keys of the
// serialised form (see to_json).
struct WindowSpec {
  // place and size
  std::string label;
  bool create = true;
  WebviewUrl url;
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflow> prevent_overflow;
  // window behaviour
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  bool no_redirection_bitmap = false;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::visible;
  std::optional<LogicalPosition> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  bool shadow = true;
  std::optional<WindowEffects> window_effects;
  std::optional<std::string> parent;
  // web view options
  std::optional<std::string> additional_browser_args;
  bool incognito = false;
  std::optional<std::string> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Color> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::string> data_directory;
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::default_style;
  bool limit_navigations_to_app_bound_domains = false;
  std::optional<std::string> activity_name;
  std::optional<std::string> created_by_activity_name;
  std::optional<std::string> requested_by_scene_identifier;
  bool general_autofill_enabled = true;
};

// 63 members, keys in field order.
Json to_json(const WindowSpec& spec);

struct Url {
  std::string scheme;
  std::string host;
  std::optional<std::uint16_t> port;
  std::string path;
};

struct SecurityConfig {
  std::optional<std::string> csp;      // built application
  std::optional<std::string> dev_csp;  // development runs
  bool freeze_prototype = false;
  std::string pattern = "brownfield";
  bool asset_protocol_enabled = false;
  std::vector<std::string> asset_protocol_scope;
  std::map<std::string, std::string> headers;
  std::vector<std::string> capabilities;
  bool with_global_api = false;
  bool macos_private_api = false;
  bool tray_icon = false;
};

struct BuildConfig {
  Url dev_url;
  // A directory relative to the host's sources, or a URL.
  std::variant<std::string, Url> frontend_dist;
  std::optional<std::string> before_dev_command;
  std::optional<std::string> before_build_command;
  std::optional<std::string> before_bundle_command;
};

struct DmgLayout {
  std::uint32_t window_width = 0, window_height = 0;
  std::int32_t app_x = 0, app_y = 0;
  std::int32_t applications_link_x = 0, applications_link_y = 0;
};

struct BundleConfig {
  std::vector<std::string> icons;
  std::string macos_minimum_system_version;
  DmgLayout dmg;
  std::string ios_minimum_system_version;
  std::string rpm_release;
  std::uint32_t android_min_sdk = 0;
};

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::optional<std::string> main_binary_name;
  std::vector<WindowSpec> windows;
  SecurityConfig security;
  BuildConfig build;
  BundleConfig bundle;
  std::map<std::string, Json> plugins;  // identifier -> settings
};

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;
  std::string build;
};

struct PackageMetadata {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct Icon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4
};

}  // namespace shell
