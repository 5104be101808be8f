#include "commands.hpp"

#include "version.hpp"
#include "web_address.hpp"

namespace quorva {

namespace {

#if defined(__APPLE__)
constexpr std::string_view k_build_os = "macos";
#elif defined(__linux__)
constexpr std::string_view k_build_os = "linux";
#else
#error "unknown build target operating system"
#endif

#if defined(__x86_64__)
constexpr std::string_view k_build_arch = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view k_build_arch = "aarch64";
#else
#error "unknown build target architecture"
#endif

}  // namespace

std::string greet(std::string_view name) {
  std::string text = "Hello, ";
  text.append(name).append("! Welcome to Quorva Desktop.");
  return text;
}

SystemInfo get_system_info() {
  return SystemInfo{std::string(k_build_os), std::string(k_build_arch),
                    std::string(k_manifest_version)};
}

shell::Json to_json(const SystemInfo& info) {
  shell::Json out = shell::Json::object();
  out["os"] = info.os;
  out["arch"] = info.arch;
  out["version"] = info.version;
  return out;
}

shell::Result<void> open_browser(std::string_view url, const OpenerCommand& opener) {
  if (auto web = check_web_address(url); !web) return web;
  return open_url(opener_address(url), opener);
}

}  // namespace quorva
