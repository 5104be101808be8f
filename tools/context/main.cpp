// quorva-gen-context: host/config -> the compiled-in context as C++.
//   quorva-gen-context --manifest M --capabilities DIR --icon PNG --out FILE
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "../common/cli.hpp"
#include "../common/cpp_source.hpp"
#include "app_plugins.hpp"
#include "capabilities.hpp"
#include "emit.hpp"
#include "icon.hpp"
#include "manifest.hpp"
#include "shell/modules.hpp"

namespace {

int fail_with(const std::string& message) {
  return quorva::tools::report_failure("quorva-gen-context", message);
}

int usage() {
  std::fputs("usage: quorva-gen-context --manifest FILE --capabilities DIR --icon PNG --out FILE\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed =
      quorva::tools::parse_options(argc, argv, {"manifest", "capabilities", "icon", "out"});
  if (!parsed) return usage();
  auto& opts = *parsed;

  auto text = quorva::tools::read_file(opts["manifest"]);
  if (!text) return fail_with(text.error().message);
  const shell::Json json = shell::Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return fail_with(opts["manifest"] + ": not valid JSON");
  auto manifest = quorva::tools::parse_manifest(json);
  if (!manifest) return fail_with(opts["manifest"] + ": " + manifest.error().message);

  // Not an error: the manifest may be shared with builds for other platforms.
  if (const auto ignored = quorva::tools::ignored_window_fields(manifest->config);
      !ignored.empty()) {
    std::string names;
    for (const std::string& name : ignored) names += (names.empty() ? "" : ", ") + name;
    std::fprintf(stderr,
                 "quorva-gen-context: warning: %s: the Linux window ignores these fields, set "
                 "to other than their defaults: %s\n",
                 opts["manifest"].c_str(), names.c_str());
  }

  const std::vector<shell::Plugin> plugins = quorva::app_plugins();
  for (const auto& [name, settings] : manifest->config.plugins) {
    bool known = false;
    for (const auto& p : plugins) known = known || p.name == name;
    if (!known) return fail_with(opts["manifest"] + ": plugins." + name + ": no such plugin");
  }
  const auto catalogue = shell::build_catalogue(plugins);

  auto capabilities = quorva::tools::load_capabilities(opts["capabilities"]);
  if (!capabilities) return fail_with(capabilities.error().message);
  std::vector<std::string> labels;
  for (const auto& w : manifest->config.windows) labels.push_back(w.label);
  auto grants = quorva::tools::resolve_grants(*capabilities, catalogue, labels,
                                              manifest->config.security.capabilities);
  if (!grants) return fail_with(grants.error().message);

  auto icon = quorva::tools::decode_png_icon(opts["icon"], 32, 32);
  if (!icon) return fail_with(icon.error().message);

  const std::string source = quorva::tools::context_source(*manifest, *grants, *icon);
  if (auto w = quorva::tools::write_file_if_changed(opts["out"], source); !w) {
    return fail_with(w.error().message);
  }
  return 0;
}
