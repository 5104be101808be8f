#include "capabilities.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorva::tools {
namespace {

using shell::Json;

shell::Permission allow(std::string id, std::vector<std::string> commands) {
  return {std::move(id), std::move(commands), {}, std::nullopt, std::nullopt};
}

// A catalogue shaped like the shell's: built-in modules under "core:" with a
// "core" entry gathering their defaults, and a plugin with path scopes.
std::map<std::string, shell::ModuleEntry> catalogue() {
  std::map<std::string, shell::ModuleEntry> c;
  auto& window = c["core:window"];
  window.permissions["allow-set-title"] = allow("allow-set-title", {"set_title"});
  window.permissions["allow-title"] = allow("allow-title", {"title"});
  window.permissions["deny-close"] = {"deny-close", {}, {"close"}, std::nullopt, std::nullopt};
  window.default_set = shell::PermissionSet{"default", {"allow-title"}};
  window.sets["titles"] = shell::PermissionSet{"titles", {"allow-title", "allow-set-title"}};
  c["core"].default_set = shell::PermissionSet{"default", {"core:window:default"}};
  auto& fs = c["fs"];
  fs.permissions["allow-read"] = {"allow-read",
                                  {"read"},
                                  {},
                                  std::vector<Json>{Json{{"path", "$APPDATA/*"}}},
                                  std::vector<Json>{Json{{"path", "$APPDATA/secret"}}}};
  fs.permissions["scope-home"] = {
      "scope-home", {}, {}, std::vector<Json>{Json{{"path", "$HOME"}}}, std::nullopt};
  return c;
}

const std::vector<std::string> k_labels{"main", "other"};

shell::Result<shell::PermissionTable> resolve(std::vector<Capability> caps,
                                              std::vector<std::string> enabled = {}) {
  return resolve_grants(caps, catalogue(), k_labels, enabled);
}

std::vector<std::string> keys(const std::map<std::string, std::vector<shell::Grant>>& m) {
  std::vector<std::string> out;
  for (const auto& [k, v] : m) out.push_back(k);
  return out;
}

TEST(ResolveGrants, NoCapabilitiesGrantNothing) {
  auto t = resolve({});
  ASSERT_TRUE(t) << t.error().message;
  EXPECT_TRUE(t->allowed_commands.empty());
  EXPECT_TRUE(t->denied_commands.empty());
  EXPECT_TRUE(t->command_scopes.empty());
  EXPECT_TRUE(t->global_scopes.empty());
  EXPECT_TRUE(t->catalogue.empty());
}

TEST(ResolveGrants, PermissionsSetsAndDefaultsBecomeCommandKeys) {
  struct Case {
    const char* permission;
    std::vector<std::string> allowed;
    std::vector<std::string> denied;
  };
  const Case cases[] = {
      {"core:window:allow-set-title", {"plugin:window|set_title"}, {}},
      {"core:window:deny-close", {}, {"plugin:window|close"}},
      {"core:window:default", {"plugin:window|title"}, {}},
      {"core:window:titles", {"plugin:window|set_title", "plugin:window|title"}, {}},
      // The "core" set names its members by full reference.
      {"core:default", {"plugin:window|title"}, {}},
      {"fs:allow-read", {"plugin:fs|read"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.permission);
    auto t = resolve({{"cap", {"main"}, {c.permission}}});
    ASSERT_TRUE(t) << t.error().message;
    EXPECT_EQ(keys(t->allowed_commands), c.allowed);
    EXPECT_EQ(keys(t->denied_commands), c.denied);
    for (const auto& [command, grants] : t->allowed_commands) {
      ASSERT_EQ(grants.size(), 1u);
      EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"});
      EXPECT_EQ(grants[0].origin, "local");
    }
  }
}

TEST(ResolveGrants, ScopesAttachToTheirGrantOrToTheWholeModule) {
  auto t = resolve({{"cap", {"main", "other"}, {"fs:allow-read", "fs:scope-home"}}});
  ASSERT_TRUE(t) << t.error().message;
  const auto& grants = t->allowed_commands.at("plugin:fs|read");
  ASSERT_EQ(grants.size(), 1u);
  EXPECT_EQ(grants[0].windows, (std::vector<std::string>{"main", "other"}));
  ASSERT_TRUE(grants[0].scope_id);
  const auto& scope = t->command_scopes.at(*grants[0].scope_id);
  EXPECT_EQ(scope.allow, std::vector<Json>{Json({{"path", "$APPDATA/*"}})});
  EXPECT_EQ(scope.deny, std::vector<Json>{Json({{"path", "$APPDATA/secret"}})});
  EXPECT_EQ(t->global_scopes.at("fs").allow, std::vector<Json>{Json({{"path", "$HOME"}})});
}

TEST(ResolveGrants, SharedMembersAreGrantedOncePerCapability) {
  auto t = resolve({{"a", {"main"}, {"core:window:titles", "core:window:default", "core:default"}},
                    {"b", {"other"}, {"core:window:allow-title"}}});
  ASSERT_TRUE(t) << t.error().message;
  const auto& grants = t->allowed_commands.at("plugin:window|title");
  ASSERT_EQ(grants.size(), 2u);
  EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"});
  EXPECT_EQ(grants[1].windows, std::vector<std::string>{"other"});
}

TEST(ResolveGrants, OnlyTheEnabledCapabilitiesApplyWhenTheManifestNamesThem) {
  auto t = resolve({{"a", {"main"}, {"core:window:allow-title"}},
                    {"b", {"main"}, {"core:window:allow-set-title"}}},
                   {"b"});
  ASSERT_TRUE(t) << t.error().message;
  EXPECT_EQ(keys(t->allowed_commands), std::vector<std::string>{"plugin:window|set_title"});
}

TEST(ResolveGrants, RefusesWhatItCannotResolve) {
  struct Case {
    const char* name;
    std::vector<Capability> caps;
    std::vector<std::string> enabled;
    const char* expected;
  };
  const Case cases[] = {
      {"unknown module",
       {{"c", {"main"}, {"core:wndow:allow-title"}}},
       {},
       "capability \"c\": unknown module \"core:wndow\""},
      {"unknown permission",
       {{"c", {"main"}, {"core:window:allow-fly"}}},
       {},
       "unknown permission \"core:window:allow-fly\""},
      {"no default set", {{"c", {"main"}, {"fs:default"}}}, {}, "module \"fs\" has no default set"},
      {"not a reference",
       {{"c", {"main"}, {"allow-title"}}},
       {},
       "not of the form module:identifier"},
      {"trailing colon", {{"c", {"main"}, {"core:window:"}}}, {}, "not of the form"},
      {"unknown window",
       {{"c", {"mian"}, {"core:window:allow-title"}}},
       {},
       "no window is labelled \"mian\""},
      {"duplicate identifier", {{"c", {"main"}, {}}, {"c", {"other"}, {}}}, {}, "defined twice"},
      {"enabled but undefined", {{"c", {"main"}, {}}}, {"d"}, "capability \"d\" is not defined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = resolve(c.caps, c.enabled);
    ASSERT_FALSE(t);
    EXPECT_NE(t.error().message.find(c.expected), std::string::npos) << t.error().message;
  }
}

TEST(ParseCapability, ChecksItsShape) {
  struct Case {
    const char* json;
    const char* expected;  // empty: valid
  };
  const Case cases[] = {
      {R"({"identifier":"c","windows":["main"],"permissions":[]})", ""},
      {R"({"identifier":"c","description":"d","windows":["main"],"permissions":["a:b"]})", ""},
      {R"({"windows":["main"],"permissions":[]})", "\"identifier\" must be a non-empty string"},
      {R"({"identifier":"c","permissions":[]})", "missing \"windows\""},
      {R"({"identifier":"c","windows":[],"permissions":[]})", "names no window"},
      {R"({"identifier":"c","windows":["main"],"permissions":"a:b"})", "must be an array"},
      {R"({"identifier":"c","windows":["main"],"permissions":[1]})", "non-empty strings"},
      {R"({"identifier":"c","windows":["main"],"permissions":[],"remote":{}})",
       "unknown key \"remote\""},
      {R"([])", "must be an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto cap = parse_capability(Json::parse(c.json));
    if (*c.expected == '\0') {
      EXPECT_TRUE(cap) << cap.error().message;
    } else {
      ASSERT_FALSE(cap);
      EXPECT_NE(cap.error().message.find(c.expected), std::string::npos) << cap.error().message;
    }
  }
}

TEST(LoadCapabilities, ReadsTheJsonFilesOfADirectoryInNameOrder) {
  auto caps = load_capabilities(QUORVA_FIXTURES "/capabilities");
  ASSERT_TRUE(caps) << caps.error().message;
  ASSERT_EQ(caps->size(), 2u);  // notes.txt is not read
  EXPECT_EQ((*caps)[0].identifier, "extra-window");
  EXPECT_EQ((*caps)[1].identifier, "not-enabled");

  auto missing = load_capabilities(QUORVA_FIXTURES "/no-such-dir");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("is not a directory"), std::string::npos);
}

}  // namespace
}  // namespace quorva::tools
