#include "shell/plugins.hpp"

#include <array>
#include <cctype>
#include <regex>

namespace shell::js {
extern const std::string_view k_plugin_shell;
extern const std::string_view k_plugin_dialog;
}  // namespace shell::js

namespace shell::plugins {

namespace {

using namespace std::string_view_literals;

constexpr std::array k_shell_commands{"execute"sv, "kill"sv, "open"sv, "spawn"sv, "stdin_write"sv};
// Opening is bounded by the plugin's own pattern; running programs is not.
constexpr std::array k_shell_default{"open"sv};

constexpr std::array k_fs_commands{"copy_file"sv,
                                   "create"sv,
                                   "exists"sv,
                                   "fstat"sv,
                                   "ftruncate"sv,
                                   "lstat"sv,
                                   "mkdir"sv,
                                   "open"sv,
                                   "read"sv,
                                   "read_dir"sv,
                                   "read_file"sv,
                                   "read_text_file"sv,
                                   "read_text_file_lines"sv,
                                   "read_text_file_lines_next"sv,
                                   "remove"sv,
                                   "rename"sv,
                                   "seek"sv,
                                   "size"sv,
                                   "start_accessing_security_scoped_resource"sv,
                                   "stat"sv,
                                   "stop_accessing_security_scoped_resource"sv,
                                   "truncate"sv,
                                   "unwatch"sv,
                                   "watch"sv,
                                   "write"sv,
                                   "write_file"sv,
                                   "write_text_file"sv};
// Reading only, and still only within a granted scope.
constexpr std::array k_fs_default{"exists"sv,
                                  "fstat"sv,
                                  "lstat"sv,
                                  "stat"sv,
                                  "size"sv,
                                  "read_dir"sv,
                                  "read_file"sv,
                                  "read_text_file"sv,
                                  "read_text_file_lines"sv,
                                  "read_text_file_lines_next"sv};

constexpr std::array k_fs_base_dirs{
    "$AUDIO"sv,    "$CACHE"sv,    "$CONFIG"sv,    "$DATA"sv,    "$LOCALDATA"sv,
    "$DESKTOP"sv,  "$DOCUMENT"sv, "$DOWNLOAD"sv,  "$EXE"sv,     "$FONT"sv,
    "$HOME"sv,     "$PICTURE"sv,  "$PUBLIC"sv,    "$RUNTIME"sv, "$TEMPLATE"sv,
    "$VIDEO"sv,    "$RESOURCE"sv, "$APPCONFIG"sv, "$APPDATA"sv, "$APPLOCALDATA"sv,
    "$APPCACHE"sv, "$APPLOG"sv,   "$TEMP"sv,      "$LOG"sv,     "$APP"sv};
static_assert(k_fs_base_dirs.size() == 25);

constexpr std::array k_dialog_commands{"message"sv, "open"sv, "save"sv};
// Every dialog is answered by the user, who sees what is asked.
constexpr std::array k_dialog_default{"message"sv, "open"sv, "save"sv};

constexpr std::array k_store_commands{"clear"sv, "delete"sv, "entries"sv, "get"sv,   "get_store"sv,
                                      "has"sv,   "keys"sv,   "length"sv,  "load"sv,  "reload"sv,
                                      "reset"sv, "save"sv,   "set"sv,     "values"sv};
constexpr std::array k_store_default{"entries"sv, "get"sv,  "get_store"sv, "has"sv,   "keys"sv,
                                     "length"sv,  "load"sv, "reload"sv,    "values"sv};

// "scope-appdata": the directory and its direct children;
// "scope-appdata-recursive": the directory and everything below it;
// "scope-appdata-index": the directory itself only.
std::vector<Permission> fs_scopes() {
  std::vector<Permission> scopes;
  scopes.reserve(k_fs_base_dirs.size() * 3);
  for (std::string_view dir : k_fs_base_dirs) {
    std::string name = "scope-";
    for (char c : dir.substr(1))
      name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    const std::string var(dir);
    auto scope = [](std::string id, std::vector<std::string> paths) {
      std::vector<Json> allow;
      for (auto& p : paths) allow.push_back(Json{{"path", std::move(p)}});
      return Permission{std::move(id), {}, {}, std::move(allow), std::nullopt};
    };
    scopes.push_back(scope(name + "-index", {var}));
    scopes.push_back(scope(name, {var, var + "/*"}));
    scopes.push_back(scope(name + "-recursive", {var, var + "/**"}));
  }
  return scopes;
}

// A mailto: or tel: address, or an http or https URL.
constexpr const char* k_default_open_pattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// Settings: none, or an object whose "open" is true (the default pattern),
// false (no opening), or a regular expression of its own. The pattern would
// scope the plugin's own open command; no page is granted that command, so it
// is only checked here, where a bad value stops the start instead of lying
// unread.
Result<> initialize_shell(const Json& settings) {
  if (settings.is_null()) return {};
  if (!settings.is_object()) return fail("shell plugin: settings must be an object");
  for (const auto& [key, value] : settings.items()) {
    if (key != "open") return fail("shell plugin: unknown setting \"" + key + "\"");
  }
  auto open = settings.find("open");
  if (open == settings.end() || (open->is_boolean() && !open->get<bool>())) return {};
  std::string pattern;
  if (open->is_boolean()) {
    pattern = k_default_open_pattern;
  } else if (open->is_string()) {
    pattern = open->get<std::string>();
  } else {
    return fail("shell plugin: \"open\" must be true, false or a regular expression");
  }
  try {
    std::regex compiled(pattern, std::regex::ECMAScript);
  } catch (const std::regex_error& e) {
    return fail("shell plugin: \"open\" is not a valid regular expression: " +
                std::string(e.what()));
  }
  return {};
}

Result<> no_settings(const Json&) {
  return {};
}

}  // namespace

Plugin shell() {
  return Plugin{"shell", js::k_plugin_shell, k_shell_commands, initialize_shell, k_shell_default};
}

Plugin fs() {
  return Plugin{"fs", {}, k_fs_commands, no_settings, k_fs_default, fs_scopes()};
}

Plugin dialog() {
  return Plugin{"dialog", js::k_plugin_dialog, k_dialog_commands, no_settings, k_dialog_default};
}

// Stores would be written as JSON indented by two spaces; with no command
// granted none is ever written.
Plugin store() {
  return Plugin{"store", {}, k_store_commands, no_settings, k_store_default};
}

}  // namespace shell::plugins
