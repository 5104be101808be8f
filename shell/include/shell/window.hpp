#pragma once
// A window as the shell's callers see it: queries and changes in physical
// pixels, each of which can fail with the shell's error, and its events.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/error.hpp"

namespace shell {

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct Monitor {
  std::string name;
  PhysicalPosition work_position;  // top-left of the work area, desktop coordinates
  PhysicalSize work_size;
  double scale_factor = 1.0;
};

enum class WindowEventKind { moved, resized, scale_factor_changed, focused, close_requested };

struct WindowEvent {
  WindowEventKind kind;
  PhysicalPosition position;  // moved
  PhysicalSize size;          // resized
  double scale_factor = 1.0;  // scale_factor_changed
};

using WindowEventHandler = std::function<void(const WindowEvent&)>;

// Every call must be made on the main thread.
class Window {
 public:
  virtual ~Window() = default;

  virtual std::string label() const = 0;
  virtual Result<bool> is_maximized() const = 0;
  virtual Result<bool> is_fullscreen() const = 0;
  virtual Result<std::optional<Monitor>> current_monitor() const = 0;
  virtual Result<std::optional<Monitor>> primary_monitor() const = 0;
  // The page area, without title bar and frame.
  virtual Result<PhysicalSize> inner_size() const = 0;
  // Including title bar and frame.
  virtual Result<PhysicalSize> outer_size() const = 0;
  virtual Result<> set_min_size(PhysicalSize inner) = 0;
  virtual Result<> set_size(PhysicalSize inner) = 0;
  // Places the outer top-left corner.
  virtual Result<> set_position(PhysicalPosition outer) = 0;
  virtual Result<> show() = 0;
  // Handlers stay subscribed for the window's life.
  virtual Result<> on_window_event(WindowEventHandler handler) = 0;
};

}  // namespace shell
