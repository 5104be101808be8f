#include "manifest.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorva::tools {
namespace {

using shell::Json;

Json minimal() {
  return Json::parse(R"({
    "productName": "P", "version": "1.0.0", "identifier": "org.example.p",
    "package": {"authors": "A", "description": "D", "packageName": "p"},
    "windows": [{"label": "main"}],
    "build": {"devUrl": "http://localhost:1420/", "frontendDist": "../dist"}
  })");
}

TEST(ParseManifest, MinimalManifestTakesTheRecordDefaults) {
  auto m = parse_manifest(minimal());
  ASSERT_TRUE(m) << m.error().message;
  ASSERT_EQ(m->config.windows.size(), 1u);
  shell::WindowSpec defaults;
  defaults.label = "main";
  EXPECT_EQ(shell::to_json(m->config.windows[0]), shell::to_json(defaults));
  EXPECT_EQ(m->config.security.pattern, "brownfield");
  EXPECT_EQ(std::get<std::string>(m->config.build.frontend_dist), "../dist");
  EXPECT_EQ(m->package.name, "P");
  EXPECT_EQ(m->package.version.major, 1u);
}

TEST(ParseManifest, RefusesBadInputNamingWhere) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    const char* expected;  // part of the error text
  };
  const Case cases[] = {
      {"unknown top-level key", [](Json& j) { j["produktName"] = "x"; },
       "produktName: unknown key"},
      {"unknown window key", [](Json& j) { j["windows"][0]["widht"] = 1; },
       "windows[0].widht: unknown key"},
      {"missing label", [](Json& j) { j["windows"][0].erase("label"); },
       "windows[0].label: missing"},
      {"empty label", [](Json& j) { j["windows"][0]["label"] = ""; }, "empty window label"},
      {"duplicate label",
       [](Json& j) {
         j["windows"].push_back({{"label", "main"}});
       },
       "windows[1].label: duplicate window label \"main\""},
      {"wrong type", [](Json& j) { j["windows"][0]["width"] = "wide"; },
       "windows[0].width: expected a number, found a string"},
      {"null for a plain number", [](Json& j) { j["windows"][0]["width"] = nullptr; },
       "windows[0].width: expected a number, found null"},
      {"bad enum", [](Json& j) { j["windows"][0]["titleBarStyle"] = "Visible"; },
       "windows[0].titleBarStyle: expected one of \"visible\", \"transparent\", \"overlay\""},
      {"colour out of range",
       [](Json& j) {
         j["windows"][0]["backgroundColor"] = {1, 2, 3, 256};
       },
       "windows[0].backgroundColor[3]: out of range"},
      {"colour of three",
       [](Json& j) {
         j["windows"][0]["backgroundColor"] = {1, 2, 3};
       },
       "windows[0].backgroundColor: expected [red, green, blue, alpha]"},
      {"negative margin",
       [](Json& j) {
         j["windows"][0]["preventOverflow"] = {{"width", -1}, {"height", 0}};
       },
       "windows[0].preventOverflow.width: out of range"},
      {"fractional integer", [](Json& j) { j["bundle"]["android"]["minSdkVersion"] = 24.5; },
       "bundle.android.minSdkVersion: expected an integer"},
      {"bad page URL", [](Json& j) { j["windows"][0]["url"] = "https://h/?q"; },
       "windows[0].url: invalid URL"},
      {"bad version", [](Json& j) { j["version"] = "0.2"; }, "version: invalid version \"0.2\""},
      {"bad dev URL", [](Json& j) { j["build"]["devUrl"] = "localhost:1420"; },
       "build.devUrl: invalid URL"},
      {"missing build", [](Json& j) { j.erase("build"); }, "build: missing"},
      {"missing package author", [](Json& j) { j["package"].erase("authors"); },
       "package.authors: missing"},
      {"path in identifier", [](Json& j) { j["identifier"] = "com.example/../x"; },
       "not a reverse-domain identifier"},
      {"one-part identifier", [](Json& j) { j["identifier"] = "quorva"; },
       "not a reverse-domain identifier"},
      {"isolation pattern", [](Json& j) { j["security"]["pattern"] = "isolation"; },
       "security.pattern: only the \"brownfield\" pattern is supported"},
      {"plugins not an object", [](Json& j) { j["plugins"] = Json::array(); },
       "plugins: expected an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json j = minimal();
    c.change(j);
    auto m = parse_manifest(j);
    ASSERT_FALSE(m);
    EXPECT_NE(m.error().message.find(c.expected), std::string::npos) << m.error().message;
  }
}

TEST(ParseManifest, FrontEndSourceIsADirectoryOrAUrl) {
  Json j = minimal();
  j["build"]["frontendDist"] = "http://localhost:9000/app";
  auto m = parse_manifest(j);
  ASSERT_TRUE(m) << m.error().message;
  const auto* url = std::get_if<shell::Url>(&m->config.build.frontend_dist);
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->port, 9000);
  EXPECT_EQ(url->path, "/app");
}

// Only the ignored fields count, and only when set to other than their
// defaults: a value written out that equals the default is no change.
TEST(IgnoredWindowFields, NameEachIgnoredFieldSetAwayFromItsDefault) {
  Json j = minimal();
  j["windows"][0].update(Json::parse(R"({
    "titleBarStyle": "overlay", "shadow": false, "trafficLightPosition": {"x": 1, "y": 2},
    "hiddenTitle": false, "scrollBarStyle": "default", "activityName": null,
    "maximizable": false, "theme": "dark", "transparent": true, "width": 10
  })"));
  j["windows"].push_back(Json::parse(R"({"label": "second", "contentProtected": true})"));
  j["windows"].push_back(Json::parse(R"({"label": "plain"})"));
  auto m = parse_manifest(j);
  ASSERT_TRUE(m) << m.error().message;
  EXPECT_EQ(ignored_window_fields(m->config),
            (std::vector<std::string>{"main.titleBarStyle", "main.trafficLightPosition",
                                      "main.shadow", "second.contentProtected"}));
  EXPECT_TRUE(ignored_window_fields(parse_manifest(minimal())->config).empty());
}

}  // namespace
}  // namespace quorva::tools
