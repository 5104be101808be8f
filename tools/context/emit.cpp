#include "emit.hpp"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "../common/cpp_source.hpp"
#include "shell/enum_names.hpp"
#include "shell/window_fields.hpp"

namespace quorva::tools {

namespace {

using shell::Json;

std::string lit(const std::string& s) {
  return cpp_string_literal(s);
}
std::string lit(bool b) {
  return b ? "true" : "false";
}
std::string lit(std::uint8_t v) {
  return std::to_string(v);
}
std::string lit(std::uint32_t v) {
  return std::to_string(v) + "u";
}
std::string lit(std::int32_t v) {
  return std::to_string(v);
}
std::string lit(std::uint64_t v) {
  return std::to_string(v) + "ull";
}

std::string lit(double d) {
  // Shortest text that reads back as the same double.
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, end);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string lit(const Json& j) {
  return "shell::Json::parse(" + lit(j.dump()) + ")";
}

std::string lit(const std::vector<std::string>& v) {
  std::string out = "std::vector<std::string>{";
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + lit(v[i]);
  return out + "}";
}

std::string lit(const std::vector<Json>& v) {
  std::string out = "std::vector<shell::Json>{";
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + lit(v[i]);
  return out + "}";
}

std::string lit(const shell::WebviewUrl& u) {
  return std::string("shell::WebviewUrl{shell::WebviewUrl::Kind::") +
         (u.kind == shell::WebviewUrl::Kind::app ? "app" : "external") + ", " + lit(u.value) + "}";
}

std::string lit(const shell::PreventOverflow& p) {
  if (const bool* on = std::get_if<bool>(&p)) return "shell::PreventOverflow{" + lit(*on) + "}";
  const auto& m = std::get<shell::OverflowMargin>(p);
  return "shell::PreventOverflow{shell::OverflowMargin{" + lit(m.width) + ", " + lit(m.height) +
         "}}";
}

template <class E>
requires std::is_enum_v<E> std::string lit(E value) {
  return "shell::" + std::string(shell::EnumNames<E>::type) +
         "::" + std::string(shell::enum_name(value).enumerator);
}

std::string lit(const shell::LogicalPosition& p) {
  return "shell::LogicalPosition{" + lit(p.x) + ", " + lit(p.y) + "}";
}

std::string lit(const shell::Color& c) {
  return "shell::Color{" + lit(c.r) + ", " + lit(c.g) + ", " + lit(c.b) + ", " + lit(c.a) + "}";
}

std::string lit(const std::array<std::uint8_t, 16>& a) {
  std::string out = "std::array<std::uint8_t, 16>{";
  for (std::size_t i = 0; i < a.size(); ++i) out += (i ? ", " : "") + lit(a[i]);
  return out + "}";
}

std::string lit(const shell::WindowEffects& e);

template <class T>
std::string lit(const std::optional<T>& v) {
  return v ? lit(*v) : "std::nullopt";
}

std::string lit(const shell::WindowEffects& e) {
  return "shell::WindowEffects{" + lit(e.effects) + ", " + lit(e.state) + ", " + lit(e.radius) +
         ", " + lit(e.color) + "}";
}

std::string lit(const shell::Url& u) {
  return "shell::Url{" + lit(u.scheme) + ", " + lit(u.host) + ", " +
         (u.port ? "std::uint16_t{" + std::to_string(*u.port) + "}" : std::string("std::nullopt")) +
         ", " + lit(u.path) + "}";
}

std::string lit(const shell::SemVer& v) {
  return "shell::SemVer{" + lit(v.major) + ", " + lit(v.minor) + ", " + lit(v.patch) + ", " +
         lit(v.pre) + ", " + lit(v.build) + "}";
}

std::string lit(const shell::Grant& g) {
  return "shell::Grant{" + lit(g.windows) + ", " + lit(g.origin) + ", " +
         (g.scope_id ? "std::size_t{" + std::to_string(*g.scope_id) + "}"
                     : std::string("std::nullopt")) +
         "}";
}

void assign(std::string& out, std::string_view target, const std::string& value) {
  out += "  ";
  out += target;
  out += " = ";
  out += value;
  out += ";\n";
}

void window_source(std::string& out, const shell::WindowSpec& w) {
  out += "  {\n    shell::WindowSpec w;\n";
#define QUORVA_WINDOW_ASSIGN(key, member, on_linux) assign(out, "  w." #member, lit(w.member));
  SHELL_WINDOW_FIELDS(QUORVA_WINDOW_ASSIGN)
#undef QUORVA_WINDOW_ASSIGN
  out += "    c.windows.push_back(std::move(w));\n  }\n";
}

void config_source(std::string& out, const shell::Config& c) {
  out += "shell::Config config() {\n  shell::Config c;\n";
  assign(out, "c.product_name", lit(c.product_name));
  assign(out, "c.version", lit(c.version));
  assign(out, "c.identifier", lit(c.identifier));
  assign(out, "c.main_binary_name", lit(c.main_binary_name));
  for (const shell::WindowSpec& w : c.windows) window_source(out, w);

  const shell::SecurityConfig& s = c.security;
  assign(out, "c.security.csp", lit(s.csp));
  assign(out, "c.security.dev_csp", lit(s.dev_csp));
  assign(out, "c.security.freeze_prototype", lit(s.freeze_prototype));
  assign(out, "c.security.pattern", lit(s.pattern));
  assign(out, "c.security.asset_protocol_enabled", lit(s.asset_protocol_enabled));
  assign(out, "c.security.asset_protocol_scope", lit(s.asset_protocol_scope));
  for (const auto& [name, value] : s.headers) {
    out += "  c.security.headers.emplace(" + lit(name) + ", " + lit(value) + ");\n";
  }
  assign(out, "c.security.capabilities", lit(s.capabilities));
  assign(out, "c.security.with_global_api", lit(s.with_global_api));
  assign(out, "c.security.macos_private_api", lit(s.macos_private_api));
  assign(out, "c.security.tray_icon", lit(s.tray_icon));

  const shell::BuildConfig& b = c.build;
  assign(out, "c.build.dev_url", lit(b.dev_url));
  if (const auto* dir = std::get_if<std::string>(&b.frontend_dist)) {
    assign(out, "c.build.frontend_dist", "std::string(" + lit(*dir) + ")");
  } else {
    assign(out, "c.build.frontend_dist", lit(std::get<shell::Url>(b.frontend_dist)));
  }
  assign(out, "c.build.before_dev_command", lit(b.before_dev_command));
  assign(out, "c.build.before_build_command", lit(b.before_build_command));
  assign(out, "c.build.before_bundle_command", lit(b.before_bundle_command));

  const shell::BundleConfig& u = c.bundle;
  assign(out, "c.bundle.icons", lit(u.icons));
  assign(out, "c.bundle.macos_minimum_system_version", lit(u.macos_minimum_system_version));
  assign(out, "c.bundle.dmg.window_width", lit(u.dmg.window_width));
  assign(out, "c.bundle.dmg.window_height", lit(u.dmg.window_height));
  assign(out, "c.bundle.dmg.app_x", lit(u.dmg.app_x));
  assign(out, "c.bundle.dmg.app_y", lit(u.dmg.app_y));
  assign(out, "c.bundle.dmg.applications_link_x", lit(u.dmg.applications_link_x));
  assign(out, "c.bundle.dmg.applications_link_y", lit(u.dmg.applications_link_y));
  assign(out, "c.bundle.ios_minimum_system_version", lit(u.ios_minimum_system_version));
  assign(out, "c.bundle.rpm_release", lit(u.rpm_release));
  assign(out, "c.bundle.android_min_sdk", lit(u.android_min_sdk));

  for (const auto& [name, settings] : c.plugins) {
    out += "  c.plugins.emplace(" + lit(name) + ", " + lit(settings) + ");\n";
  }
  out += "  return c;\n}\n\n";
}

void package_source(std::string& out, const shell::PackageMetadata& p) {
  out += "shell::PackageMetadata package() {\n  shell::PackageMetadata p;\n";
  assign(out, "p.name", lit(p.name));
  assign(out, "p.version", lit(p.version));
  assign(out, "p.authors", lit(p.authors));
  assign(out, "p.description", lit(p.description));
  assign(out, "p.package_name", lit(p.package_name));
  out += "  return p;\n}\n\n";
}

void grant_map_source(std::string& out, std::string_view target,
                      const std::map<std::string, std::vector<shell::Grant>>& map) {
  for (const auto& [command, grants] : map) {
    for (const shell::Grant& g : grants) {
      out += "  t." + std::string(target) + "[" + lit(command) + "].push_back(" + lit(g) + ");\n";
    }
  }
}

void grants_source(std::string& out, const shell::PermissionTable& t) {
  out += "shell::PermissionTable grants() {\n  shell::PermissionTable t;\n";
  grant_map_source(out, "allowed_commands", t.allowed_commands);
  grant_map_source(out, "denied_commands", t.denied_commands);
  for (const auto& [id, values] : t.command_scopes) {
    out += "  t.command_scopes.emplace(std::size_t{" + std::to_string(id) +
           "}, shell::ScopeValues{" + lit(values.allow) + ", " + lit(values.deny) + "});\n";
  }
  for (const auto& [module, values] : t.global_scopes) {
    out += "  t.global_scopes.emplace(" + lit(module) + ", shell::ScopeValues{" +
           lit(values.allow) + ", " + lit(values.deny) + "});\n";
  }
  out += "  return t;\n}\n\n";
}

}  // namespace

std::string context_source(const Manifest& manifest, const shell::PermissionTable& grants,
                           const shell::Icon& icon) {
  std::string out =
      "// Generated from host/config by quorva-gen-context. Do not edit.\n"
      "#include <array>\n#include <cstddef>\n#include <cstdint>\n#include <iterator>\n#include "
      "<optional>\n"
      "#include <string>\n#include <utility>\n#include <vector>\n\n"
      "#include \"shell/acl.hpp\"\n#include \"shell/config.hpp\"\n#include \"shell/json.hpp\"\n\n"
      "namespace quorva::generated {\n\n"
      "namespace {\n";
  out += cpp_byte_array("k_icon_rgba", icon.rgba);
  out += "}  // namespace\n\n";
  config_source(out, manifest.config);
  package_source(out, manifest.package);
  out += "shell::Icon default_window_icon() {\n  return shell::Icon{" + lit(icon.width) + ", " +
         lit(icon.height) +
         ", std::vector<std::uint8_t>(std::begin(k_icon_rgba), std::end(k_icon_rgba))};\n}\n\n";
  grants_source(out, grants);
  out += "}  // namespace quorva::generated\n";
  return out;
}

}  // namespace quorva::tools
