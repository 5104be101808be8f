#include "window/atspi_listeners.hpp"

#include <gtest/gtest.h>

namespace {

using shell::atspi_events_cover;
using shell::AtspiEvent;
using shell::AtspiListeners;
using shell::parse_atspi_event;

std::vector<AtspiEvent> parsed(std::initializer_list<const char*> names) {
  std::vector<AtspiEvent> out;
  for (const char* n : names) out.push_back(parse_atspi_event(n));
  return out;
}

// The registry's spelling, as libatspi hands it the names a client asks for.
TEST(AtspiListeners, EventsAreReadAsWebKitReadsThem) {
  const std::pair<const char*, AtspiEvent> cases[] = {
      {"Object:StateChanged:Focused", {"Object", "StateChanged", "focused"}},
      {"Object:StateChanged:ShowingFocus", {"Object", "StateChanged", "showing-focus"}},
      {"Object:TextChanged:Insert:system", {"Object", "TextChanged", "insert:system"}},
      {"Object:ChildrenChanged:", {"Object", "ChildrenChanged", ""}},
      {"Object:", {"Object", ""}},
      {"Window", {"Window"}},
      {"", {""}},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(parse_atspi_event(name), want) << name;
}

// Whether the page's process, knowing `known`, sends what a listener asks for.
TEST(AtspiListeners, AProcessServesAListenerOnlyWhenItKnowsOneAsWideOrWider) {
  struct Case {
    std::initializer_list<const char*> known;
    const char* wanted;
    bool covered;
  };
  const Case cases[] = {
      {{}, "Object:StateChanged:Focused", false},
      {{"Object:StateChanged:Focused"}, "Object:StateChanged:Focused", true},
      {{"Object:StateChanged:"}, "Object:StateChanged:Focused", true},
      {{"Object:"}, "Object:StateChanged:Focused", true},
      {{""}, "Window:Activate", true},
      {{"Object:StateChanged:Focused"}, "Object:StateChanged:Selected", false},
      {{"Object:StateChanged:Focused"}, "Object:StateChanged:", false},
      {{"Object:StateChanged:Focused"}, "Object:", false},
      {{"Object:StateChanged:Focused"}, "", false},
      {{"Window:"}, "Object:StateChanged:Focused", false},
      {{"Window:Activate"}, "Window", false},
      {{"Object:TextChanged", "Object:StateChanged:Focused"}, "Object:StateChanged:Focused", true},
      // The same kind, spelt with WebKit's detail or the registry's.
      {{"Object:StateChanged:focused"}, "Object:StateChanged:Focused", true},
  };
  for (const Case& c : cases) {
    std::string known;
    for (const char* k : c.known) known += std::string(k) + " ";
    EXPECT_EQ(atspi_events_cover(parsed(c.known), parse_atspi_event(c.wanted)), c.covered)
        << "knows {" << known << "} listener of " << c.wanted;
  }
}

// The registry's spelling of what clients asked for; a listener of a kind the
// page's process never sends is no reason to start that process again.
TEST(AtspiListeners, TheWebProcessSendsOnlyObjectAndDocumentEvents) {
  const std::pair<const char*, bool> cases[] = {
      {"Object:StateChanged:Focused", true},
      {"Object::", true},
      {"Document:LoadComplete:", true},
      {"", true},
      {"Mouse:Abs:", false},
      {"Window:Activate:", false},
      {"Window", false},
      {"Focus::", false},
      {"Keyboard:Press:", false},
      {"Terminal:LineChanged:", false},
  };
  for (const auto& [name, sent] : cases) {
    EXPECT_EQ(shell::web_process_sends(parse_atspi_event(name)), sent) << name;
  }
}

// What a process starting now learns: a screen reader that left (its bus
// name and no event) takes all its events along; one event of it, that one
// and every narrower; the other listener keeps its own.
TEST(AtspiListeners, WhatTheRegistryHoldsFollowsItsBroadcasts) {
  AtspiListeners registry;
  registry.add(":1.7", "Object:StateChanged:Focused");
  registry.add(":1.7", "Object:TextChanged:");
  registry.add(":1.7", "Window:Activate");
  registry.add(":1.9", "Object:StateChanged:Focused");
  registry.remove(":1.7", "Object:TextChanged:");
  EXPECT_EQ(registry.events(), parsed({"Object:StateChanged:Focused", "Window:Activate",
                                       "Object:StateChanged:Focused"}));

  registry.remove(":1.7", "");
  EXPECT_EQ(registry.events(), parsed({"Object:StateChanged:Focused"}));
  registry.remove(":1.8", "");  // never had any
  registry.remove(":1.9", "Object:");
  EXPECT_TRUE(registry.events().empty());

  // When unsure, forget: forgetting costs a restart, keeping a silent page.
  registry.add(":1.10", "Object:");
  registry.remove(":1.10", "Object:StateChanged:Focused");
  EXPECT_TRUE(registry.events().empty());
}

TEST(AtspiListeners, OnlyAProxyOf016OrLaterPassesTheRegistrysBroadcasts) {
  const std::pair<const char*, bool> cases[] = {
      {"xdg-dbus-proxy 0.1.4", false},  {"xdg-dbus-proxy 0.1.5", false},
      {"xdg-dbus-proxy 0.1.6", true},   {"xdg-dbus-proxy 0.1.10", true},
      {"xdg-dbus-proxy 0.2.0", true},   {"xdg-dbus-proxy 1.0.0", true},
      {"xdg-dbus-proxy 0.0.9", false},  {"xdg-dbus-proxy 0.1", false},
      {"xdg-dbus-proxy", false},        {"", false},
      {"usage: xdg-dbus-proxy", false}, {"xdg-dbus-proxy x.y.z", false},
  };
  for (const auto& [line, passes] : cases) {
    EXPECT_EQ(shell::dbus_proxy_passes_listener_broadcasts(line), passes) << line;
  }
}

}  // namespace
