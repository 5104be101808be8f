// The generator's output for the fixture manifest, compiled into this test:
// what went in as JSON must come out of the compiled records unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "shell/acl.hpp"
#include "shell/config.hpp"

namespace quorva::generated {
shell::Config config();
shell::PackageMetadata package();
shell::Icon default_window_icon();
shell::PermissionTable grants();
}  // namespace quorva::generated

namespace quorva::tools {
namespace {

using shell::Json;

Json fixture_manifest() {
  std::ifstream in(QUORVA_FIXTURES "/manifest.json");
  return Json::parse(in);
}

TEST(GeneratedContext, EveryWindowFieldSurvivesTheRoundTrip) {
  const Json manifest = fixture_manifest();
  const shell::Config config = generated::config();
  ASSERT_EQ(config.windows.size(), manifest["windows"].size());
  for (std::size_t i = 0; i < config.windows.size(); ++i) {
    SCOPED_TRACE(i);
    const Json expected = manifest["windows"][i];
    const Json actual = shell::to_json(config.windows[i]);
    // Key by key, so a failure names the field.
    for (const auto& [key, value] : expected.items()) {
      EXPECT_EQ(actual.at(key), value) << key;
    }
    EXPECT_EQ(actual.size(), expected.size());
  }
  EXPECT_EQ(config.windows[1].url.kind, shell::WebviewUrl::Kind::external);
  EXPECT_EQ(config.windows[0].url.kind, shell::WebviewUrl::Kind::app);
}

TEST(GeneratedContext, IdentitySecurityBuildBundleAndPlugins) {
  const shell::Config c = generated::config();
  EXPECT_EQ(c.product_name, "Fixture App");
  EXPECT_EQ(c.version, "1.2.3-rc.1+build.7");
  EXPECT_EQ(c.identifier, "org.example.fixture");
  EXPECT_EQ(c.main_binary_name, "fixture-bin");

  EXPECT_EQ(c.security.csp, "default-src 'self'");
  EXPECT_EQ(c.security.dev_csp, std::nullopt);
  EXPECT_TRUE(c.security.freeze_prototype);
  EXPECT_TRUE(c.security.asset_protocol_enabled);
  EXPECT_EQ(c.security.asset_protocol_scope, std::vector<std::string>{"$APPDATA/**"});
  EXPECT_EQ(c.security.headers, (std::map<std::string, std::string>{{"X-Fixture", "yes"}}));
  EXPECT_EQ(c.security.capabilities, std::vector<std::string>{"extra-window"});
  EXPECT_TRUE(c.security.with_global_api);
  EXPECT_TRUE(c.security.macos_private_api);
  EXPECT_TRUE(c.security.tray_icon);

  EXPECT_EQ(c.build.dev_url.scheme, "https");
  EXPECT_EQ(c.build.dev_url.host, "[::1]");
  EXPECT_EQ(c.build.dev_url.port, 5173);
  EXPECT_EQ(c.build.dev_url.path, "/dev/");
  const auto* dist = std::get_if<shell::Url>(&c.build.frontend_dist);
  ASSERT_NE(dist, nullptr);
  EXPECT_EQ(dist->host, "example.com");
  EXPECT_EQ(dist->port, std::nullopt);
  EXPECT_EQ(c.build.before_dev_command, "npm run dev");
  EXPECT_EQ(c.build.before_build_command, std::nullopt);
  EXPECT_EQ(c.build.before_bundle_command, "true");

  EXPECT_EQ(c.bundle.icons, std::vector<std::string>{"icons/a.png"});
  EXPECT_EQ(c.bundle.macos_minimum_system_version, "11.0");
  EXPECT_EQ(c.bundle.dmg.window_width, 1u);
  EXPECT_EQ(c.bundle.dmg.window_height, 2u);
  EXPECT_EQ(c.bundle.dmg.app_x, -3);
  EXPECT_EQ(c.bundle.dmg.app_y, 4);
  EXPECT_EQ(c.bundle.dmg.applications_link_x, 5);
  EXPECT_EQ(c.bundle.dmg.applications_link_y, -6);
  EXPECT_EQ(c.bundle.ios_minimum_system_version, "16.1");
  EXPECT_EQ(c.bundle.rpm_release, "9");
  EXPECT_EQ(c.bundle.android_min_sdk, 30u);

  const Json manifest = fixture_manifest();
  ASSERT_EQ(c.plugins.size(), 2u);
  EXPECT_EQ(c.plugins.at("shell"), manifest["plugins"]["shell"]);
  EXPECT_EQ(c.plugins.at("store"), manifest["plugins"]["store"]);
}

TEST(GeneratedContext, PackageMetadataCarriesTheParsedVersion) {
  const shell::PackageMetadata p = generated::package();
  EXPECT_EQ(p.name, "Fixture App");
  EXPECT_EQ(p.version.major, 1u);
  EXPECT_EQ(p.version.minor, 2u);
  EXPECT_EQ(p.version.patch, 3u);
  EXPECT_EQ(p.version.pre, "rc.1");
  EXPECT_EQ(p.version.build, "build.7");
  EXPECT_EQ(p.authors, "Fixture Authors");
  EXPECT_EQ(p.description, "A fixture\nwith a newline");
  EXPECT_EQ(p.package_name, "fixture-app");
}

TEST(GeneratedContext, GrantsOfTheEnabledCapabilityOnly) {
  const shell::PermissionTable t = generated::grants();
  // "not-enabled" would grant plugin:shell|execute to main; the manifest
  // enables only "extra-window".
  EXPECT_FALSE(t.allowed_commands.contains("plugin:shell|execute"));
  for (const char* command :
       {"plugin:window|set_title", "plugin:dialog|message", "plugin:dialog|open",
        "plugin:dialog|save", "plugin:fs|read_file", "plugin:app|version", "plugin:app|name"}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(t.allowed_commands.contains(command));
    const auto& grants = t.allowed_commands.at(command);
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].windows, std::vector<std::string>{"extra"});
    EXPECT_EQ(grants[0].origin, "local");
    EXPECT_NE(t.allowed(command, "extra"), nullptr);
    EXPECT_EQ(t.allowed(command, "main"), nullptr);
  }
  EXPECT_EQ(t.denied_commands.size(), 1u);
  EXPECT_TRUE(t.denied_commands.contains("plugin:store|save"));
  EXPECT_TRUE(t.command_scopes.empty());
  ASSERT_TRUE(t.global_scopes.contains("fs"));
  EXPECT_EQ(t.global_scopes.at("fs").allow,
            (std::vector<Json>{Json{{"path", "$APPDATA"}}, Json{{"path", "$APPDATA/**"}}}));
  EXPECT_TRUE(t.catalogue.empty());
}

TEST(GeneratedContext, DefaultWindowIconIsTheDecoded32PixelIcon) {
  const shell::Icon icon = generated::default_window_icon();
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  EXPECT_EQ(icon.rgba.size(), 32u * 32u * 4u);
}

}  // namespace
}  // namespace quorva::tools
