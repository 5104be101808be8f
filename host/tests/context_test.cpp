// The compiled-in context as the shell receives it: every manifest value, the
// icon, the permission table and the asset table.
#include "app_context.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "commands.hpp"
#include "main_window_fixture.hpp"
#include "packer.hpp"
#include "shell/route.hpp"
#include "shell/window_fields.hpp"

namespace quorva {
namespace {

using shell::Json;

const shell::Context& context() {
  static const shell::Context c = build_context();
  return c;
}

TEST(Manifest, Identity) {
  const shell::Config& c = context().config;
  EXPECT_EQ(c.product_name, "Quorva Desktop");
  EXPECT_EQ(c.version, "0.0.2");
  EXPECT_EQ(c.identifier, "com.quorva.desktop");
  EXPECT_EQ(c.main_binary_name, std::nullopt);
}

TEST(Manifest, TheOneWindowWithAll63FieldsInOrder) {
  // By key: the order is the field list's, checked below.
  const std::map<std::string, Json>& expected = test::main_window_json();
  ASSERT_EQ(expected.size(), 63u);
  ASSERT_EQ(context().config.windows.size(), 1u);
  const shell::WindowSpec& w = context().config.windows[0];
  const Json actual = shell::to_json(w);
  std::vector<std::string> keys;
  for (const auto& [key, value] : actual.items()) keys.push_back(key);
  EXPECT_THAT(keys, ::testing::ElementsAreArray(shell::k_window_field_keys));
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(actual.contains(key)) << key;
    EXPECT_EQ(actual[key], value) << key;
  }
  EXPECT_EQ(w.url.kind, shell::WebviewUrl::Kind::app);
}

// Only the app's own origin, inline styles (Ant Design inserts them at run
// time), and no inline script, eval, plugin, base change or form target.
TEST(Manifest, SecurityHasAStrictPolicyAndIsOtherwiseOffOrEmpty) {
  const shell::SecurityConfig& s = context().config.security;
  const std::string strict =
      "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self'; "
      "font-src 'self'; connect-src 'self'; media-src 'self'; frame-src 'self'; child-src 'self'; "
      "worker-src 'self'; manifest-src 'self'; object-src 'none'; base-uri 'none'; "
      "form-action 'none'; frame-ancestors 'self'";
  EXPECT_EQ(s.csp, strict);
  // The dev server's page also talks to its hot-reload socket.
  std::string dev = strict;
  dev.replace(dev.find("connect-src 'self'"), 18, "connect-src 'self' ws://localhost:1420");
  EXPECT_EQ(s.dev_csp, dev);
  EXPECT_FALSE(s.freeze_prototype);
  EXPECT_EQ(s.pattern, "brownfield");
  EXPECT_FALSE(s.asset_protocol_enabled);
  EXPECT_TRUE(s.asset_protocol_scope.empty());
  EXPECT_TRUE(s.headers.empty());
  EXPECT_TRUE(s.capabilities.empty());
  EXPECT_FALSE(s.with_global_api);
  EXPECT_FALSE(s.macos_private_api);
  EXPECT_FALSE(s.tray_icon);
}

TEST(Manifest, BuildNamesALoopbackDevServerAndTheDistDirectory) {
  const shell::BuildConfig& b = context().config.build;
  EXPECT_EQ(b.dev_url.scheme, "http");
  EXPECT_THAT(b.dev_url.host, ::testing::AnyOf("localhost", "127.0.0.1", "[::1]"));
  EXPECT_EQ(b.dev_url.port, 1420);
  EXPECT_EQ(b.dev_url.path, "/");
  ASSERT_TRUE(std::holds_alternative<std::string>(b.frontend_dist));
  EXPECT_EQ(std::get<std::string>(b.frontend_dist), "../dist");
  EXPECT_EQ(b.before_dev_command, std::nullopt);
  EXPECT_EQ(b.before_build_command, std::nullopt);
  EXPECT_EQ(b.before_bundle_command, std::nullopt);
}

TEST(Manifest, Bundle) {
  const shell::BundleConfig& b = context().config.bundle;
  EXPECT_THAT(b.icons,
              ::testing::ElementsAre("icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                     "icons/icon.icns", "icons/icon.ico"));
  for (const std::string& icon : b.icons) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(QUORVA_HOST_DIR) / icon))
        << icon;
  }
  EXPECT_EQ(b.macos_minimum_system_version, "10.13");
  EXPECT_EQ(b.dmg.window_width, 660u);
  EXPECT_EQ(b.dmg.window_height, 400u);
  EXPECT_EQ(b.dmg.app_x, 180);
  EXPECT_EQ(b.dmg.app_y, 170);
  EXPECT_EQ(b.dmg.applications_link_x, 480);
  EXPECT_EQ(b.dmg.applications_link_y, 170);
  EXPECT_EQ(b.ios_minimum_system_version, "15.0");
  EXPECT_EQ(b.rpm_release, "1");
  EXPECT_EQ(b.android_min_sdk, 24u);
}

TEST(Manifest, OnlyTheShellPluginHasSettings) {
  const auto& plugins = context().config.plugins;
  ASSERT_EQ(plugins.size(), 1u);
  EXPECT_EQ(plugins.at("shell"), Json::parse(R"({"open": true})"));
  for (const char* other : {"fs", "dialog", "store"})
    EXPECT_FALSE(plugins.contains(other)) << other;
}

TEST(Manifest, PackageMetadata) {
  const shell::PackageMetadata& p = context().package;
  EXPECT_EQ(p.name, "Quorva Desktop");
  EXPECT_EQ(p.version.major, 0u);
  EXPECT_EQ(p.version.minor, 0u);
  EXPECT_EQ(p.version.patch, 2u);
  EXPECT_EQ(p.version.pre, "");
  EXPECT_EQ(p.version.build, "");
  EXPECT_EQ(p.authors, "Quorva Team");
  EXPECT_EQ(p.description, "Quorva Desktop - Amazon Seller Tools");
  EXPECT_EQ(p.package_name, "quorva-desktop");
}

TEST(Manifest, SystemInfoReportsTheManifestVersion) {
  EXPECT_EQ(get_system_info().version, context().config.version);
  const shell::SemVer& v = context().package.version;
  EXPECT_EQ(get_system_info().version, std::to_string(v.major) + "." + std::to_string(v.minor) +
                                           "." + std::to_string(v.patch));
}

TEST(Context, DefaultWindowIconIs32By32Rgba) {
  const shell::Icon& icon = context().default_window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  EXPECT_EQ(icon.rgba.size(), 4096u);
}

TEST(Context, SameValuesOnEveryBuild) {
  const shell::Context again = build_context();
  EXPECT_EQ(shell::to_json(again.config.windows.at(0)),
            shell::to_json(context().config.windows[0]));
  EXPECT_EQ(again.default_window_icon.rgba, context().default_window_icon.rgba);
  EXPECT_EQ(again.acl.catalogue.size(), context().acl.catalogue.size());
}

// --- the permission table ----------------------------------------------------

struct Outcome {
  bool ok = false;
  Json value;
  int handled = 0;  // times the application's handler saw the request
};

Outcome route(const std::string& name) {
  auto outcome = std::make_shared<Outcome>();
  shell::CommandHandler handler = [outcome](shell::CommandRequest& request) {
    ++outcome->handled;
    request.resolver.resolve("handled");
    return true;
  };
  shell::CommandRequest request{name, Json::object(), "main", "quorva://localhost/",
                                shell::Resolver(name, [outcome](shell::Answer a) {
                                  outcome->ok = a.ok;
                                  outcome->value = std::move(a.value);
                                })};
  shell::route_request(context().acl, handler, std::move(request));
  return *outcome;
}

TEST(PermissionTable, GrantsNothing) {
  const shell::PermissionTable& acl = context().acl;
  EXPECT_TRUE(acl.allowed_commands.empty());
  EXPECT_TRUE(acl.denied_commands.empty());
  EXPECT_TRUE(acl.command_scopes.empty());
  EXPECT_TRUE(acl.global_scopes.empty());
}

TEST(PermissionTable, CarriesTheCatalogueOfFourteenModules) {
  std::vector<std::string> keys;
  for (const auto& [key, entry] : context().acl.catalogue) keys.push_back(key);
  EXPECT_THAT(keys, ::testing::UnorderedElementsAre("core", "core:app", "core:event", "core:image",
                                                    "core:menu", "core:path", "core:resources",
                                                    "core:tray", "core:webview", "core:window",
                                                    "dialog", "fs", "shell", "store"));
}

// Every module command, as a page would send it.
const std::vector<std::pair<std::string, std::vector<std::string>>>& module_commands() {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> table{
      {"app",
       {"app_hide", "app_show", "bundle_type", "default_window_icon",
        "fetch_data_store_identifiers", "identifier", "name", "register_listener",
        "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility", "version",
        "shell_version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
        "set_visible"}},
      {"webview",
       {"clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
        "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
        "set_webview_background_color", "set_webview_focus", "set_webview_position",
        "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
        "webview_show", "webview_size"}},
      {"window",
       {"available_monitors",
        "center",
        "close",
        "create",
        "current_monitor",
        "cursor_position",
        "destroy",
        "get_all_windows",
        "hide",
        "inner_position",
        "inner_size",
        "internal_toggle_maximize",
        "is_always_on_top",
        "is_closable",
        "is_decorated",
        "is_enabled",
        "is_focused",
        "is_fullscreen",
        "is_maximizable",
        "is_maximized",
        "is_minimizable",
        "is_minimized",
        "is_resizable",
        "is_visible",
        "maximize",
        "minimize",
        "monitor_from_point",
        "outer_position",
        "outer_size",
        "primary_monitor",
        "request_user_attention",
        "scale_factor",
        "set_always_on_bottom",
        "set_always_on_top",
        "set_background_color",
        "set_badge_count",
        "set_badge_label",
        "set_closable",
        "set_content_protected",
        "set_cursor_grab",
        "set_cursor_icon",
        "set_cursor_position",
        "set_cursor_visible",
        "set_decorations",
        "set_effects",
        "set_enabled",
        "set_focus",
        "set_focusable",
        "set_fullscreen",
        "set_icon",
        "set_ignore_cursor_events",
        "set_max_size",
        "set_maximizable",
        "set_min_size",
        "set_minimizable",
        "set_overlay_icon",
        "set_position",
        "set_progress_bar",
        "set_resizable",
        "set_shadow",
        "set_simple_fullscreen",
        "set_size",
        "set_size_constraints",
        "set_skip_taskbar",
        "set_theme",
        "set_title",
        "set_title_bar_style",
        "set_visible_on_all_workspaces",
        "show",
        "start_dragging",
        "start_resize_dragging",
        "theme",
        "title",
        "toggle_maximize",
        "unmaximize",
        "unminimize"}},
      {"dialog", {"message", "open", "save"}},
      {"fs",
       {"copy_file",
        "create",
        "exists",
        "fstat",
        "ftruncate",
        "lstat",
        "mkdir",
        "open",
        "read",
        "read_dir",
        "read_file",
        "read_text_file",
        "read_text_file_lines",
        "read_text_file_lines_next",
        "remove",
        "rename",
        "seek",
        "size",
        "start_accessing_security_scoped_resource",
        "stat",
        "stop_accessing_security_scoped_resource",
        "truncate",
        "unwatch",
        "watch",
        "write",
        "write_file",
        "write_text_file"}},
      {"shell", {"execute", "kill", "open", "spawn", "stdin_write"}},
      {"store",
       {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload",
        "reset", "save", "set", "values"}},
  };
  return table;
}

TEST(PermissionTable, TheCatalogueAllowsExactlyTheModuleCommands) {
  for (const auto& [module, commands] : module_commands()) {
    SCOPED_TRACE(module);
    const bool core =
        module != "dialog" && module != "fs" && module != "shell" && module != "store";
    const auto& entry = context().acl.catalogue.at(core ? "core:" + module : module);
    std::set<std::string> allowed;
    for (const auto& [id, permission] : entry.permissions) {
      allowed.insert(permission.commands_allow.begin(), permission.commands_allow.end());
    }
    EXPECT_EQ(allowed, std::set<std::string>(commands.begin(), commands.end()));
  }
}

TEST(PermissionTable, EveryModuleCommandIsRefusedByName) {
  for (const auto& [module, commands] : module_commands()) {
    for (const std::string& command : commands) {
      const std::string name = "plugin:" + module + "|" + command;
      SCOPED_TRACE(name);
      const Outcome o = route(name);
      EXPECT_FALSE(o.ok);
      EXPECT_EQ(o.value, Json("Command " + name + " not allowed by ACL"));
      EXPECT_EQ(o.handled, 0);
    }
  }
}

TEST(PermissionTable, ModuleNamesOutsideTheCatalogueAreRefusedTheSameWay) {
  // plugin:dialog|confirm is what the dialog plugin's confirm() replacement sends.
  for (const char* name : {"plugin:dialog|confirm", "plugin:nothing|here", "plugin:shell|",
                           "plugin:", "plugin:core:app|version", "plugin:greet"}) {
    SCOPED_TRACE(name);
    const Outcome o = route(name);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.value, Json(std::string("Command ") + name + " not allowed by ACL"));
    EXPECT_EQ(o.handled, 0);
  }
}

TEST(PermissionTable, ApplicationCommandsPassUnchecked) {
  for (const char* name : {"greet", "get_system_info", "open_browser"}) {
    SCOPED_TRACE(name);
    const Outcome o = route(name);
    EXPECT_EQ(o.handled, 1);
    EXPECT_TRUE(o.ok);
  }
}

// --- the asset table ---------------------------------------------------------

// The entry page's script holds the first screen; every other page is a
// chunk of its own that the entry script loads when that page is opened.
TEST(AssetTable, HoldsTheEntryPageOneStyleSheetAndTheScriptsItLoads) {
  std::vector<std::string> paths;
  for (const auto& [path, data] : context().assets.list()) paths.emplace_back(path);
  EXPECT_THAT(paths, ::testing::Contains("/index.html"));
  EXPECT_EQ(std::ranges::count_if(paths,
                                  [](const std::string& p) {
                                    return p.starts_with("/assets/") && p.ends_with(".css");
                                  }),
            1);
  auto page = context().assets.get("/index.html");
  ASSERT_TRUE(page);
  const std::string html(reinterpret_cast<const char*>(page->data()), page->size());
  std::vector<std::string> scripts;
  for (const auto& p : paths)
    if (p.ends_with(".js")) scripts.push_back(p);
  const auto entry = std::ranges::count_if(scripts, [&](const std::string& p) {
    return html.find("src=\"" + p + "\"") != std::string::npos;
  });
  EXPECT_EQ(entry, 1) << "the entry page loads exactly one of the table's scripts";
  for (const char* page_chunk : {"/assets/AccountsPage-", "/assets/TaskCenterPage-",
                                 "/assets/BrowserPage-", "/assets/SettingsPage-"})
    EXPECT_EQ(std::ranges::count_if(
                  scripts, [&](const std::string& p) { return p.starts_with(page_chunk); }),
              1)
        << page_chunk;
}

TEST(AssetTable, TheGlobalScriptHashesAreTheScriptsDigests) {
  std::vector<std::string> hashes;
  for (const auto& [path, data] : context().assets.list()) {
    if (!path.ends_with(".js")) continue;
    auto decoded = context().assets.get(path);
    ASSERT_TRUE(decoded) << path;
    hashes.push_back(tools::script_hash(*decoded));
  }
  const auto global = context().assets.script_hashes("/index.html");
  EXPECT_EQ(std::vector<std::string>(global.begin(), global.end()), hashes);
  EXPECT_GE(hashes.size(), 5u);  // the entry script and the four other pages
}

}  // namespace
}  // namespace quorva
