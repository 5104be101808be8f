#include "manifest.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "literals.hpp"
#include "shell/enum_names.hpp"
#include "shell/window_fields.hpp"

namespace quorva::tools {

namespace {

using shell::Json;

// Thrown inside the reader only; parse_manifest turns it into a Result.
struct Invalid {
  std::string message;
};

[[noreturn]] void invalid(const std::string& path, std::string_view what) {
  throw Invalid{path + ": " + std::string(what)};
}

std::string child(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string element(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

std::string kind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "a number";
  }
}

[[noreturn]] void expected(const Json& j, const std::string& path, std::string_view what) {
  invalid(path, "expected " + std::string(what) + ", found " + kind(j));
}

void check_object(const Json& j, const std::string& path,
                  std::initializer_list<std::string_view> keys) {
  if (!j.is_object()) expected(j, path, "an object");
  for (const auto& [key, value] : j.items()) {
    if (std::ranges::find(keys, std::string_view(key)) == keys.end()) {
      invalid(child(path, key), "unknown key");
    }
  }
}

// Declared up front so the templates below find every overload.
void read(const Json& j, const std::string& path, std::string& out);
void read(const Json& j, const std::string& path, bool& out);
void read(const Json& j, const std::string& path, double& out);
void read(const Json& j, const std::string& path, std::uint8_t& out);
void read(const Json& j, const std::string& path, std::uint32_t& out);
void read(const Json& j, const std::string& path, std::int32_t& out);
void read(const Json& j, const std::string& path, std::vector<std::string>& out);
void read(const Json& j, const std::string& path, std::map<std::string, std::string>& out);
void read(const Json& j, const std::string& path, shell::WebviewUrl& out);
void read(const Json& j, const std::string& path, shell::PreventOverflow& out);
void read(const Json& j, const std::string& path, shell::LogicalPosition& out);
void read(const Json& j, const std::string& path, shell::Color& out);
void read(const Json& j, const std::string& path, std::array<std::uint8_t, 16>& out);
void read(const Json& j, const std::string& path, shell::WindowEffects& out);
template <class E>
requires std::is_enum_v<E>
void read(const Json& j, const std::string& path, E& out);

void read(const Json& j, const std::string& path, std::string& out) {
  if (!j.is_string()) expected(j, path, "a string");
  out = j.get<std::string>();
}

void read(const Json& j, const std::string& path, bool& out) {
  if (!j.is_boolean()) expected(j, path, "a boolean");
  out = j.get<bool>();
}

void read(const Json& j, const std::string& path, double& out) {
  if (!j.is_number()) expected(j, path, "a number");
  out = j.get<double>();
  if (!std::isfinite(out)) invalid(path, "not a finite number");
}

template <class Int>
void read_integer(const Json& j, const std::string& path, Int& out) {
  if (!j.is_number_integer()) expected(j, path, "an integer");
  // Compare in the widest types, so a huge literal cannot wrap into range.
  if (j.is_number_unsigned()) {
    const auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
      invalid(path, "out of range");
    }
    out = static_cast<Int>(v);
    return;
  }
  const auto v = j.get<std::int64_t>();
  if (v < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
      (v > 0 && static_cast<std::uint64_t>(v) > std::numeric_limits<Int>::max())) {
    invalid(path, "out of range");
  }
  out = static_cast<Int>(v);
}

void read(const Json& j, const std::string& path, std::uint8_t& out) {
  read_integer(j, path, out);
}
void read(const Json& j, const std::string& path, std::uint32_t& out) {
  read_integer(j, path, out);
}
void read(const Json& j, const std::string& path, std::int32_t& out) {
  read_integer(j, path, out);
}

template <class T>
void read(const Json& j, const std::string& path, std::optional<T>& out) {
  if (j.is_null()) {
    out.reset();
    return;
  }
  T value{};
  read(j, path, value);
  out = std::move(value);
}

void read(const Json& j, const std::string& path, std::vector<std::string>& out) {
  if (!j.is_array()) expected(j, path, "an array");
  out.clear();
  for (std::size_t i = 0; i < j.size(); ++i) read(j[i], element(path, i), out.emplace_back());
}

void read(const Json& j, const std::string& path, std::map<std::string, std::string>& out) {
  if (!j.is_object()) expected(j, path, "an object");
  out.clear();
  for (const auto& [key, value] : j.items()) read(value, child(path, key), out[key]);
}

template <class T>
void field(const Json& obj, const std::string& path, std::string_view key, T& out) {
  if (auto it = obj.find(key); it != obj.end()) read(*it, child(path, key), out);
}

template <class T>
void required(const Json& obj, const std::string& path, std::string_view key, T& out) {
  auto it = obj.find(key);
  if (it == obj.end()) invalid(child(path, key), "missing");
  read(*it, child(path, key), out);
}

// Every enum is read the same way, from its one table of texts.
template <class E>
requires std::is_enum_v<E>
void read(const Json& j, const std::string& path, E& out) {
  if (!j.is_string()) expected(j, path, "a string");
  const auto text = j.get<std::string>();
  if (auto value = shell::enum_from_text<E>(text)) {
    out = *value;
    return;
  }
  std::string choices;
  for (const auto& name : shell::enum_names<E>())
    choices += (choices.empty() ? "\"" : ", \"") + std::string(name.text) + "\"";
  invalid(path, "expected one of " + choices + ", found \"" + text + "\"");
}

void read(const Json& j, const std::string& path, shell::WebviewUrl& out) {
  std::string text;
  read(j, path, text);
  if (text.find("://") != std::string::npos) {
    if (auto url = parse_url(text); !url) invalid(path, url.error().message);
    out = shell::WebviewUrl{shell::WebviewUrl::Kind::external, text};
    return;
  }
  if (text.empty()) invalid(path, "empty page address");
  out = shell::WebviewUrl{shell::WebviewUrl::Kind::app, text};
}

void read(const Json& j, const std::string& path, shell::PreventOverflow& out) {
  if (j.is_boolean()) {
    out = j.get<bool>();
    return;
  }
  if (!j.is_object()) expected(j, path, "a boolean or a margin object");
  check_object(j, path, {"width", "height"});
  shell::OverflowMargin margin;
  required(j, path, "width", margin.width);
  required(j, path, "height", margin.height);
  out = margin;
}

void read(const Json& j, const std::string& path, shell::LogicalPosition& out) {
  check_object(j, path, {"x", "y"});
  required(j, path, "x", out.x);
  required(j, path, "y", out.y);
}

void read(const Json& j, const std::string& path, shell::Color& out) {
  if (!j.is_array() || j.size() != 4) {
    invalid(path, "expected [red, green, blue, alpha], found " + kind(j));
  }
  read(j[0], element(path, 0), out.r);
  read(j[1], element(path, 1), out.g);
  read(j[2], element(path, 2), out.b);
  read(j[3], element(path, 3), out.a);
}

void read(const Json& j, const std::string& path, std::array<std::uint8_t, 16>& out) {
  if (!j.is_array() || j.size() != 16) invalid(path, "expected an array of 16 bytes");
  for (std::size_t i = 0; i < 16; ++i) read(j[i], element(path, i), out[i]);
}

void read(const Json& j, const std::string& path, shell::WindowEffects& out) {
  check_object(j, path, {"effects", "state", "radius", "color"});
  required(j, path, "effects", out.effects);
  field(j, path, "state", out.state);
  field(j, path, "radius", out.radius);
  field(j, path, "color", out.color);
}

#define QUORVA_WINDOW_KEY(key, member, on_linux) key,
#define QUORVA_WINDOW_READ(key, member, on_linux) field(j, path, key, out.member);

void read(const Json& j, const std::string& path, shell::WindowSpec& out) {
  check_object(j, path, {SHELL_WINDOW_FIELDS(QUORVA_WINDOW_KEY)});
  if (!j.contains("label")) invalid(child(path, "label"), "missing");
  SHELL_WINDOW_FIELDS(QUORVA_WINDOW_READ)
  if (out.label.empty()) invalid(child(path, "label"), "empty window label");
}

#undef QUORVA_WINDOW_KEY
#undef QUORVA_WINDOW_READ

void read_windows(const Json& j, const std::string& path, std::vector<shell::WindowSpec>& out) {
  if (!j.is_array()) expected(j, path, "an array");
  std::set<std::string> labels;
  for (std::size_t i = 0; i < j.size(); ++i) {
    shell::WindowSpec& w = out.emplace_back();
    read(j[i], element(path, i), w);
    if (!labels.insert(w.label).second) {
      invalid(element(path, i) + ".label", "duplicate window label \"" + w.label + "\"");
    }
  }
}

void read_security(const Json& j, const std::string& path, shell::SecurityConfig& out) {
  check_object(j, path,
               {"csp", "devCsp", "freezePrototype", "pattern", "assetProtocol", "headers",
                "capabilities", "withGlobalApi", "macosPrivateApi", "trayIcon"});
  field(j, path, "csp", out.csp);
  field(j, path, "devCsp", out.dev_csp);
  field(j, path, "freezePrototype", out.freeze_prototype);
  field(j, path, "pattern", out.pattern);
  // The shell has no isolation frame: another pattern could not be honoured.
  if (out.pattern != "brownfield") {
    invalid(child(path, "pattern"), "only the \"brownfield\" pattern is supported");
  }
  if (auto it = j.find("assetProtocol"); it != j.end()) {
    const std::string p = child(path, "assetProtocol");
    check_object(*it, p, {"enabled", "scope"});
    field(*it, p, "enabled", out.asset_protocol_enabled);
    field(*it, p, "scope", out.asset_protocol_scope);
  }
  field(j, path, "headers", out.headers);
  field(j, path, "capabilities", out.capabilities);
  field(j, path, "withGlobalApi", out.with_global_api);
  field(j, path, "macosPrivateApi", out.macos_private_api);
  field(j, path, "trayIcon", out.tray_icon);
}

void read_build(const Json& j, const std::string& path, shell::BuildConfig& out) {
  check_object(
      j, path,
      {"devUrl", "frontendDist", "beforeDevCommand", "beforeBuildCommand", "beforeBundleCommand"});
  std::string dev_url;
  required(j, path, "devUrl", dev_url);
  auto url = parse_url(dev_url);
  if (!url) invalid(child(path, "devUrl"), url.error().message);
  out.dev_url = std::move(*url);

  std::string dist;
  required(j, path, "frontendDist", dist);
  if (dist.find("://") != std::string::npos) {
    auto dist_url = parse_url(dist);
    if (!dist_url) invalid(child(path, "frontendDist"), dist_url.error().message);
    out.frontend_dist = std::move(*dist_url);
  } else {
    if (dist.empty()) invalid(child(path, "frontendDist"), "empty directory");
    out.frontend_dist = std::move(dist);
  }
  field(j, path, "beforeDevCommand", out.before_dev_command);
  field(j, path, "beforeBuildCommand", out.before_build_command);
  field(j, path, "beforeBundleCommand", out.before_bundle_command);
}

void read_bundle(const Json& j, const std::string& path, shell::BundleConfig& out) {
  check_object(j, path, {"icons", "macos", "ios", "rpm", "android"});
  field(j, path, "icons", out.icons);
  if (auto macos = j.find("macos"); macos != j.end()) {
    const std::string p = child(path, "macos");
    check_object(*macos, p, {"minimumSystemVersion", "dmg"});
    field(*macos, p, "minimumSystemVersion", out.macos_minimum_system_version);
    if (auto dmg = macos->find("dmg"); dmg != macos->end()) {
      const std::string d = child(p, "dmg");
      check_object(*dmg, d, {"windowSize", "appPosition", "applicationFolderPosition"});
      if (auto size = dmg->find("windowSize"); size != dmg->end()) {
        const std::string s = child(d, "windowSize");
        check_object(*size, s, {"width", "height"});
        required(*size, s, "width", out.dmg.window_width);
        required(*size, s, "height", out.dmg.window_height);
      }
      if (auto app = dmg->find("appPosition"); app != dmg->end()) {
        const std::string s = child(d, "appPosition");
        check_object(*app, s, {"x", "y"});
        required(*app, s, "x", out.dmg.app_x);
        required(*app, s, "y", out.dmg.app_y);
      }
      if (auto link = dmg->find("applicationFolderPosition"); link != dmg->end()) {
        const std::string s = child(d, "applicationFolderPosition");
        check_object(*link, s, {"x", "y"});
        required(*link, s, "x", out.dmg.applications_link_x);
        required(*link, s, "y", out.dmg.applications_link_y);
      }
    }
  }
  if (auto ios = j.find("ios"); ios != j.end()) {
    const std::string p = child(path, "ios");
    check_object(*ios, p, {"minimumSystemVersion"});
    field(*ios, p, "minimumSystemVersion", out.ios_minimum_system_version);
  }
  if (auto rpm = j.find("rpm"); rpm != j.end()) {
    const std::string p = child(path, "rpm");
    check_object(*rpm, p, {"release"});
    field(*rpm, p, "release", out.rpm_release);
  }
  if (auto android = j.find("android"); android != j.end()) {
    const std::string p = child(path, "android");
    check_object(*android, p, {"minSdkVersion"});
    field(*android, p, "minSdkVersion", out.android_min_sdk);
  }
}

// Reverse-domain form. The shell names per-user directories after it, so a
// separator or a dot-dot segment must never get through.
void check_identifier(const std::string& id, const std::string& path) {
  std::size_t segments = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = id.find('.', start);
    const std::string_view seg =
        std::string_view(id).substr(start, end == std::string::npos ? end : end - start);
    const bool ok = !seg.empty() && std::ranges::all_of(seg, [](unsigned char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
    if (!ok) invalid(path, "\"" + id + "\" is not a reverse-domain identifier");
    ++segments;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (segments < 2) invalid(path, "\"" + id + "\" is not a reverse-domain identifier");
}

Manifest read_manifest(const Json& j) {
  check_object(j, "manifest",
               {"productName", "version", "identifier", "mainBinaryName", "package", "windows",
                "security", "build", "bundle", "plugins"});
  Manifest m;
  shell::Config& c = m.config;
  required(j, "", "productName", c.product_name);
  required(j, "", "version", c.version);
  required(j, "", "identifier", c.identifier);
  check_identifier(c.identifier, "identifier");
  field(j, "", "mainBinaryName", c.main_binary_name);
  if (auto it = j.find("windows"); it != j.end()) read_windows(*it, "windows", c.windows);
  if (auto it = j.find("security"); it != j.end()) read_security(*it, "security", c.security);
  auto build = j.find("build");
  if (build == j.end()) invalid("build", "missing");
  read_build(*build, "build", c.build);
  if (auto it = j.find("bundle"); it != j.end()) read_bundle(*it, "bundle", c.bundle);
  if (auto it = j.find("plugins"); it != j.end()) {
    if (!it->is_object()) expected(*it, "plugins", "an object");
    for (const auto& [name, settings] : it->items()) c.plugins.emplace(name, settings);
  }

  auto version = parse_semver(c.version);
  if (!version) invalid("version", version.error().message);
  auto package = j.find("package");
  if (package == j.end()) invalid("package", "missing");
  check_object(*package, "package", {"authors", "description", "packageName"});
  m.package.name = c.product_name;
  m.package.version = std::move(*version);
  required(*package, "package", "authors", m.package.authors);
  required(*package, "package", "description", m.package.description);
  required(*package, "package", "packageName", m.package.package_name);
  return m;
}

}  // namespace

shell::Result<Manifest> parse_manifest(const Json& manifest) {
  try {
    return read_manifest(manifest);
  } catch (const Invalid& e) {
    return shell::fail("manifest: " + e.message);
  }
}

std::vector<std::string> ignored_window_fields(const shell::Config& config) {
  const shell::Json defaults = shell::to_json(shell::WindowSpec{});
  std::vector<std::string> out;
  for (const shell::WindowSpec& window : config.windows) {
    const shell::Json fields = shell::to_json(window);
    for (const shell::WindowField& field : shell::k_window_fields) {
      const std::string key(field.key);
      if (field.on_linux == shell::OnLinux::ignored && fields.at(key) != defaults.at(key))
        out.push_back(window.label + "." + key);
    }
  }
  return out;
}

}  // namespace quorva::tools
