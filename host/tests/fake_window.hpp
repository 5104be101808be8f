#pragma once
// A scriptable shell::Window for tests. Every call is recorded in order as a
// short text ("inner_size", "set_size 1229x640", "set_position 68,62"), each
// query answers from the public fields below, any operation can be made to
// fail by name, and tests fire events into the subscribed handlers.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/error.hpp"
#include "shell/window.hpp"

namespace quorva::test {

class FakeWindow : public shell::Window {
 public:
  std::string window_label = "main";
  bool maximized = false;
  bool fullscreen = false;
  std::optional<shell::Monitor> current;
  std::optional<shell::Monitor> primary;
  shell::PhysicalSize inner{1280, 800};
  // The outer size is inner + frame, unless outer is set.
  shell::PhysicalSize frame{0, 0};
  std::optional<shell::PhysicalSize> outer;
  shell::PhysicalSize min_size{0, 0};
  shell::PhysicalPosition position{0, 0};
  bool visible = false;

  // Operation name (as recorded, without arguments) -> error text. A failing
  // change leaves the state above untouched; the call is still recorded.
  std::map<std::string, std::string> errors;

  // Mutable: const queries are recorded too.
  mutable std::vector<std::string> calls;
  std::vector<shell::WindowEventHandler> handlers;

  void fail(const std::string& operation, std::string message) {
    errors[operation] = std::move(message);
  }

  // Calls whose text starts with `operation`, e.g. every "set_size ...".
  std::vector<std::string> calls_of(const std::string& operation) const {
    std::vector<std::string> out;
    for (const auto& call : calls) {
      if (call == operation || call.starts_with(operation + " ")) out.push_back(call);
    }
    return out;
  }

  void fire(const shell::WindowEvent& event) {
    // Copied so a handler may subscribe another without invalidating the loop.
    const auto subscribed = handlers;
    for (const auto& handler : subscribed) handler(event);
  }
  void fire_moved(std::int32_t x, std::int32_t y) {
    fire({shell::WindowEventKind::moved, {x, y}, {}, 1.0});
  }
  void fire_resized(std::uint32_t width, std::uint32_t height) {
    fire({shell::WindowEventKind::resized, {}, {width, height}, 1.0});
  }
  void fire_scale_factor_changed(double scale) {
    fire({shell::WindowEventKind::scale_factor_changed, {}, {}, scale});
  }

  std::string label() const override {
    record("label");
    return window_label;
  }
  shell::Result<bool> is_maximized() const override { return answer("is_maximized", maximized); }
  shell::Result<bool> is_fullscreen() const override { return answer("is_fullscreen", fullscreen); }
  shell::Result<std::optional<shell::Monitor>> current_monitor() const override {
    return answer("current_monitor", current);
  }
  shell::Result<std::optional<shell::Monitor>> primary_monitor() const override {
    return answer("primary_monitor", primary);
  }
  shell::Result<shell::PhysicalSize> inner_size() const override {
    return answer("inner_size", inner);
  }
  shell::Result<shell::PhysicalSize> outer_size() const override {
    return answer("outer_size", outer.value_or(shell::PhysicalSize{inner.width + frame.width,
                                                                   inner.height + frame.height}));
  }
  shell::Result<> set_min_size(shell::PhysicalSize size) override {
    return change("set_min_size " + text(size), [&] { min_size = size; });
  }
  shell::Result<> set_size(shell::PhysicalSize size) override {
    return change("set_size " + text(size), [&] { inner = size; });
  }
  shell::Result<> set_position(shell::PhysicalPosition pos) override {
    return change("set_position " + std::to_string(pos.x) + "," + std::to_string(pos.y),
                  [&] { position = pos; });
  }
  shell::Result<> show() override {
    return change("show", [&] { visible = true; });
  }
  shell::Result<> on_window_event(shell::WindowEventHandler handler) override {
    return change("on_window_event", [&] { handlers.push_back(std::move(handler)); });
  }

 private:
  static std::string text(shell::PhysicalSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
  }
  static std::string operation_of(const std::string& call) {
    return call.substr(0, call.find(' '));
  }

  void record(std::string call) const { calls.push_back(std::move(call)); }

  template <class T>
  shell::Result<T> answer(const std::string& operation, const T& value) const {
    record(operation);
    if (auto it = errors.find(operation); it != errors.end()) return shell::fail(it->second);
    return value;
  }

  template <class Apply>
  shell::Result<> change(std::string call, Apply apply) {
    const std::string operation = operation_of(call);
    record(std::move(call));
    if (auto it = errors.find(operation); it != errors.end()) return shell::fail(it->second);
    apply();
    return {};
  }
};

}  // namespace quorva::test
