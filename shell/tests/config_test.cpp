#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "main_window_fixture.hpp"
#include "shell/config.hpp"
#include "shell/window_fields.hpp"

namespace {

using shell::Json;

// The main window as the application declares it.
shell::WindowSpec declared_main_window() {
  shell::WindowSpec w;
  w.label = "main";
  w.url = {shell::WebviewUrl::Kind::app, "index.html"};
  w.width = 1280;
  w.height = 800;
  w.min_width = 800;
  w.min_height = 600;
  w.title = "Quorva Desktop";
  w.visible = false;
  return w;
}

TEST(WindowSpecJson, HasAllMembersInFieldOrderWithTheDeclaredValues) {
  // By key: the order is the field list's, checked below.
  const std::map<std::string, Json>& expected = test::main_window_json();
  ASSERT_EQ(expected.size(), 63u);

  const Json j = shell::to_json(declared_main_window());
  ASSERT_TRUE(j.is_object());
  std::vector<std::string> keys;
  for (const auto& [key, value] : j.items()) keys.push_back(key);
  EXPECT_THAT(keys, ::testing::ElementsAreArray(shell::k_window_field_keys));
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j[key], value) << key;
  }
}

// The field list against the record itself: members at rising offsets with no
// gap larger than padding, so a member missing from the list, listed twice or
// out of order shows up here.
TEST(WindowFields, ListEveryMemberOnceInDeclarationOrder) {
  const shell::WindowSpec w;
  struct Member {
    std::string_view key;
    std::size_t offset, size, align;
  };
  std::vector<Member> members;
#define MEMBER(key, member, on_linux)                                                    \
  members.push_back({key,                                                                \
                     static_cast<std::size_t>(reinterpret_cast<const char*>(&w.member) - \
                                              reinterpret_cast<const char*>(&w)),        \
                     sizeof(w.member), alignof(decltype(w.member))});
  SHELL_WINDOW_FIELDS(MEMBER)
#undef MEMBER
  ASSERT_EQ(members.size(), 63u);
  EXPECT_EQ(members.front().offset, 0u);
  for (std::size_t i = 1; i < members.size(); ++i) {
    const Member& before = members[i - 1];
    EXPECT_GE(members[i].offset, before.offset + before.size) << members[i].key;
    EXPECT_LT(members[i].offset, before.offset + before.size + members[i].align)
        << "a member between " << before.key << " and " << members[i].key;
  }
  EXPECT_LT(sizeof(shell::WindowSpec),
            members.back().offset + members.back().size + alignof(shell::WindowSpec));
}

TEST(WindowSpecJson, WritesSetOptionalsAndEveryEnumForm) {
  shell::WindowSpec w = declared_main_window();
  w.url = {shell::WebviewUrl::Kind::external, "https://example.com/"};
  w.user_agent = "agent";
  w.x = 10.5;
  w.prevent_overflow = shell::OverflowMargin{4, 8};
  w.theme = shell::Theme::dark;
  w.title_bar_style = shell::TitleBarStyle::overlay;
  w.traffic_light_position = shell::LogicalPosition{12, 16};
  w.window_effects = shell::WindowEffects{{"sidebar"}, "active", 6.0, shell::Color{1, 2, 3, 4}};
  w.devtools = false;
  w.background_color = shell::Color{255, 0, 128, 255};
  w.background_throttling = shell::BackgroundThrottling::suspend;
  std::array<std::uint8_t, 16> id{};
  id[15] = 7;
  w.data_store_identifier = id;
  w.scroll_bar_style = shell::ScrollBarStyle::fluent_overlay;

  const Json j = shell::to_json(w);
  EXPECT_EQ(j["url"], "https://example.com/");
  EXPECT_EQ(j["userAgent"], "agent");
  EXPECT_EQ(j["x"], 10.5);
  EXPECT_EQ(j["preventOverflow"], (Json{{"width", 4}, {"height", 8}}));
  EXPECT_EQ(j["theme"], "dark");
  EXPECT_EQ(j["titleBarStyle"], "overlay");
  EXPECT_EQ(j["trafficLightPosition"], (Json{{"x", 12.0}, {"y", 16.0}}));
  EXPECT_EQ(j["windowEffects"], (Json{{"effects", {"sidebar"}},
                                      {"state", "active"},
                                      {"radius", 6.0},
                                      {"color", {1, 2, 3, 4}}}));
  EXPECT_EQ(j["devtools"], false);
  EXPECT_EQ(j["backgroundColor"], (Json{255, 0, 128, 255}));
  EXPECT_EQ(j["backgroundThrottling"], "suspend");
  EXPECT_EQ(j["dataStoreIdentifier"], (Json{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}));
  EXPECT_EQ(j["scrollBarStyle"], "fluentOverlay");

  struct EnumCase {
    shell::TitleBarStyle style;
    shell::BackgroundThrottling throttling;
    shell::Theme theme;
    const char *style_text, *throttling_text, *theme_text;
  };
  const EnumCase cases[] = {
      {shell::TitleBarStyle::visible, shell::BackgroundThrottling::disabled, shell::Theme::light,
       "visible", "disabled", "light"},
      {shell::TitleBarStyle::transparent, shell::BackgroundThrottling::throttle, shell::Theme::dark,
       "transparent", "throttle", "dark"},
  };
  for (const EnumCase& c : cases) {
    w.title_bar_style = c.style;
    w.background_throttling = c.throttling;
    w.theme = c.theme;
    const Json e = shell::to_json(w);
    EXPECT_EQ(e["titleBarStyle"], c.style_text);
    EXPECT_EQ(e["backgroundThrottling"], c.throttling_text);
    EXPECT_EQ(e["theme"], c.theme_text);
  }
  w.prevent_overflow = true;
  EXPECT_EQ(shell::to_json(w)["preventOverflow"], true);
}

}  // namespace
