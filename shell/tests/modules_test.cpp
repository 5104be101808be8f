#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "shell/modules.hpp"
#include "shell/plugins.hpp"

namespace {

using shell::Json;

std::vector<shell::Plugin> the_plugins() {
  return {shell::plugins::shell(), shell::plugins::fs(), shell::plugins::dialog(),
          shell::plugins::store()};
}

std::string hyphenated(std::string_view c) {
  std::string s(c);
  std::ranges::replace(s, '_', '-');
  return s;
}

TEST(Catalogue, HasTheNineModulesCoreAndOneEntryPerPlugin) {
  const auto plugins = the_plugins();
  const auto catalogue = shell::build_catalogue(plugins);
  std::set<std::string> keys;
  for (const auto& [key, entry] : catalogue) keys.insert(key);
  EXPECT_EQ(keys,
            (std::set<std::string>{"core", "core:app", "core:event", "core:image", "core:menu",
                                   "core:path", "core:resources", "core:tray", "core:webview",
                                   "core:window", "dialog", "fs", "shell", "store"}));

  const shell::ModuleEntry& core = catalogue.at("core");
  EXPECT_TRUE(core.permissions.empty());
  EXPECT_TRUE(core.sets.empty());
  ASSERT_TRUE(core.default_set.has_value());
  EXPECT_EQ(core.default_set->identifier, "default");
  EXPECT_EQ(core.default_set->permissions,
            (std::vector<std::string>{
                "core:app:default", "core:event:default", "core:image:default", "core:menu:default",
                "core:path:default", "core:resources:default", "core:tray:default",
                "core:webview:default", "core:window:default"}));
  EXPECT_EQ(shell::build_catalogue({}).size(), 10u);
}

TEST(Catalogue, ModulesCarryTheirCommandLists) {
  struct Case {
    const char* key;
    std::size_t count;
    std::vector<std::string> some;
  };
  const Case cases[] = {
      {"core:app", 14, {"app_hide", "fetch_data_store_identifiers", "version", "shell_version"}},
      {"core:event", 4, {"emit", "emit_to", "listen", "unlisten"}},
      {"core:image", 5, {"from_bytes", "rgba"}},
      {"core:menu", 22, {"create_default", "set_as_windows_menu_for_nsapp", "text"}},
      {"core:path", 8, {"resolve_directory", "is_absolute"}},
      {"core:resources", 1, {"close"}},
      {"core:tray", 11, {"set_show_menu_on_left_click", "set_temp_dir_path"}},
      {"core:webview", 18, {"clear_all_browsing_data", "webview_size"}},
      {"core:window", 76, {"available_monitors", "set_size_constraints", "unminimize"}},
      {"dialog", 3, {"message", "open", "save"}},
      {"fs", 27, {"read_text_file_lines_next", "stop_accessing_security_scoped_resource"}},
      {"shell", 5, {"execute", "kill", "open", "spawn", "stdin_write"}},
      {"store", 14, {"clear", "get_store", "values"}},
  };
  std::map<std::string, std::vector<std::string>> commands;
  for (const auto& m : shell::core_modules()) {
    auto& list = commands["core:" + std::string(m.name)];
    list.assign(m.commands.begin(), m.commands.end());
  }
  for (const auto& p : the_plugins()) commands[p.name].assign(p.commands.begin(), p.commands.end());
  ASSERT_EQ(commands.size(), std::size(cases));

  for (const Case& c : cases) {
    const auto& list = commands.at(c.key);
    EXPECT_EQ(list.size(), c.count) << c.key;
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size())
        << c.key << " lists a command twice";
    for (const auto& name : c.some) {
      EXPECT_NE(std::ranges::find(list, name), list.end()) << c.key << " lacks " << name;
    }
  }
}

TEST(Catalogue, EveryCommandHasItsAllowAndDenyPermission) {
  const auto plugins = the_plugins();
  const auto catalogue = shell::build_catalogue(plugins);

  auto check = [&](const std::string& key, std::span<const std::string_view> commands) {
    const shell::ModuleEntry& entry = catalogue.at(key);
    std::size_t command_permissions = 0;
    for (const auto& [id, p] : entry.permissions) {
      EXPECT_EQ(id, p.identifier);
      if (id.starts_with("allow-") || id.starts_with("deny-")) ++command_permissions;
    }
    EXPECT_EQ(command_permissions, 2 * commands.size()) << key;
    for (std::string_view c : commands) {
      const std::string name(c);
      auto allow = entry.permissions.find("allow-" + hyphenated(c));
      auto deny = entry.permissions.find("deny-" + hyphenated(c));
      ASSERT_NE(allow, entry.permissions.end()) << key << " " << c;
      ASSERT_NE(deny, entry.permissions.end()) << key << " " << c;
      EXPECT_EQ(allow->second.commands_allow, std::vector<std::string>{name});
      EXPECT_TRUE(allow->second.commands_deny.empty());
      EXPECT_TRUE(deny->second.commands_allow.empty());
      EXPECT_EQ(deny->second.commands_deny, std::vector<std::string>{name});
    }
    // The default set names only allow- permissions of its own module.
    ASSERT_TRUE(entry.default_set.has_value()) << key;
    EXPECT_EQ(entry.default_set->identifier, "default");
    for (const std::string& id : entry.default_set->permissions) {
      EXPECT_TRUE(id.starts_with("allow-")) << key << " " << id;
      EXPECT_TRUE(entry.permissions.contains(id)) << key << " " << id;
    }
  };
  for (const auto& m : shell::core_modules()) check("core:" + std::string(m.name), m.commands);
  for (const auto& p : plugins) check(p.name, p.commands);

  // Underscores become hyphens, and only in the identifier.
  const auto& window = catalogue.at("core:window").permissions;
  EXPECT_EQ(window.at("allow-set-always-on-top").commands_allow,
            std::vector<std::string>{"set_always_on_top"});
  EXPECT_EQ(window.at("deny-internal-toggle-maximize").commands_deny,
            std::vector<std::string>{"internal_toggle_maximize"});
  EXPECT_FALSE(window.contains("allow-set_always_on_top"));
}

TEST(Catalogue, FsScopesCoverTwentyFiveDirectoriesThreeWays) {
  const auto plugins = the_plugins();
  const auto catalogue = shell::build_catalogue(plugins);
  const char* dirs[] = {"$AUDIO",    "$CACHE",    "$CONFIG",    "$DATA",    "$LOCALDATA",
                        "$DESKTOP",  "$DOCUMENT", "$DOWNLOAD",  "$EXE",     "$FONT",
                        "$HOME",     "$PICTURE",  "$PUBLIC",    "$RUNTIME", "$TEMPLATE",
                        "$VIDEO",    "$RESOURCE", "$APPCONFIG", "$APPDATA", "$APPLOCALDATA",
                        "$APPCACHE", "$APPLOG",   "$TEMP",      "$LOG",     "$APP"};
  ASSERT_EQ(std::size(dirs), 25u);
  std::set<std::string> expected;
  for (const char* d : dirs) {
    for (const char* suffix : {"", "/*", "/**"}) expected.insert(std::string(d) + suffix);
  }

  std::set<std::string> paths;
  for (const auto& [key, entry] : catalogue) {
    for (const auto& [id, p] : entry.permissions) {
      if (key != "fs") {
        EXPECT_FALSE(p.scope_allow || p.scope_deny) << key << " " << id;
        continue;
      }
      if (!p.scope_allow) continue;
      EXPECT_TRUE(id.starts_with("scope-")) << id;
      for (const Json& v : *p.scope_allow) paths.insert(v.at("path").get<std::string>());
    }
  }
  EXPECT_EQ(paths, expected);

  const auto& fs = catalogue.at("fs").permissions;
  auto scope_paths = [&](const std::string& id) {
    std::vector<std::string> out;
    for (const Json& v : fs.at(id).scope_allow.value()) out.push_back(v.at("path"));
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(scope_paths("scope-appdata"), (V{"$APPDATA", "$APPDATA/*"}));
  EXPECT_EQ(scope_paths("scope-appdata-recursive"), (V{"$APPDATA", "$APPDATA/**"}));
  EXPECT_EQ(scope_paths("scope-applocaldata-index"), (V{"$APPLOCALDATA"}));
}

TEST(Plugins, IdentifiersAndPageScripts) {
  const auto plugins = the_plugins();
  ASSERT_EQ(plugins.size(), 4u);
  EXPECT_EQ(plugins[0].name, "shell");
  EXPECT_EQ(plugins[1].name, "fs");
  EXPECT_EQ(plugins[2].name, "dialog");
  EXPECT_EQ(plugins[3].name, "store");
  EXPECT_NE(plugins[0].page_script.find("plugin:shell|open"), std::string_view::npos);
  EXPECT_TRUE(plugins[1].page_script.empty());
  EXPECT_NE(plugins[2].page_script.find("plugin:dialog|message"), std::string_view::npos);
  EXPECT_NE(plugins[2].page_script.find("plugin:dialog|confirm"), std::string_view::npos);
  EXPECT_TRUE(plugins[3].page_script.empty());
  for (const auto& p : plugins) {
    ASSERT_TRUE(p.initialize) << p.name;
    EXPECT_TRUE(p.initialize(nullptr).has_value()) << p.name;
  }
}

TEST(Plugins, ShellSettingsAreValidated) {
  const shell::Plugin plugin = shell::plugins::shell();
  struct Case {
    Json settings;
    bool ok;
  };
  const Case cases[] = {
      {nullptr, true},
      {Json::object(), true},
      {{{"open", true}}, true},
      {{{"open", false}}, true},
      {{{"open", "^https://example\\.com/"}}, true},
      {{{"open", "(unclosed"}}, false},
      {{{"open", 1}}, false},
      {{{"open", nullptr}}, false},
      {{{"opne", true}}, false},
      {"open", false},
      {Json::array({true}), false},
  };
  for (const Case& c : cases) {
    auto result = plugin.initialize(c.settings);
    EXPECT_EQ(result.has_value(), c.ok) << c.settings.dump();
    if (!result) {
      EXPECT_TRUE(result.error().message.starts_with("shell plugin: ")) << result.error().message;
    }
  }
}

}  // namespace
