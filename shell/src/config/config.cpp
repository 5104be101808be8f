/*
 * Builds a window's JSON from the field list in SHELL_WINDOW_FIELDS, so key and member are paired
 * there and not here. Overload resolution on value_json picks the form for each member's type, and
 * optionals unwrap to the same overloads or become null.
 */
#include "shell/config.hpp"

#include <type_traits>

#include "shell/enum_names.hpp"
#include "shell/window_fields.hpp"

namespace shell {

namespace {

// One overload per field type; to_json calls the one for each field.
Json value_json(const std::string& s) {
  return s;
}
Json value_json(bool b) {
  return b;
}
Json value_json(double d) {
  return d;
}

// An application page is its path under the scheme; an external page its URL.
Json value_json(const WebviewUrl& url) {
  return url.value;
}

Json value_json(const Color& c) {
  return Json::array({c.r, c.g, c.b, c.a});
}

Json value_json(const PreventOverflow& p) {
  // Tests which alternative is held, not its value, so false is still written as false.
  if (const bool* on = std::get_if<bool>(&p)) return *on;
  const auto& margin = std::get<OverflowMargin>(p);
  return Json{{"width", margin.width}, {"height", margin.height}};
}

Json value_json(const LogicalPosition& p) {
  return Json{{"x", p.x}, {"y", p.y}};
}

Json value_json(const std::array<std::uint8_t, 16>& id) {
  return id;
}

template <class E>
requires std::is_enum_v<E> Json value_json(E value) {
  return enum_name(value).text;
}

// Declared before the optional template, whose call to value_json would otherwise not find this
// overload when it unwraps a WindowEffects.
Json value_json(const WindowEffects& e);

template <class T>
Json value_json(const std::optional<T>& value) {
  return value ? value_json(*value) : Json(nullptr);
}

Json value_json(const WindowEffects& e) {
  return Json{{"effects", e.effects},
              {"state", value_json(e.state)},
              {"radius", value_json(e.radius)},
              {"color", value_json(e.color)}};
}

}  // namespace

Json to_json(const WindowSpec& w) {
  Json j = Json::object();
// on_linux is part of each list entry but does not affect the JSON.
#define SHELL_FIELD_JSON(key, member, on_linux) j[key] = value_json(w.member);
  SHELL_WINDOW_FIELDS(SHELL_FIELD_JSON)
#undef SHELL_FIELD_JSON
  return j;
}

}  // namespace shell
