// A bench-only host: the real shell (bridge with invoke key, routing, plugins)
// and the app's real dispatch_command, showing one page that times `greet`
// round trips in the page and hands its figures back through one more command,
// "bench_report", which only this host answers. Prints them as one JSON line.
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "app_plugins.hpp"
#include "brotli_encode.hpp"
#include "dispatch.hpp"
#include "rtt_page.hpp"
#include "shell/app.hpp"
#include "shell/modules.hpp"

namespace {

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "bench_bridge_host: %s\n", why.c_str());
  std::exit(1);
}

std::vector<std::uint8_t> pack(std::string_view raw) {
  auto out = quorva::tools::brotli_compress(raw, "index.html");
  if (!out) die(out.error().message);
  return std::move(*out);
}

bool handle(shell::CommandRequest& request) {
  if (request.name != "bench_report") return quorva::dispatch_command(request);
  const auto* args = std::get_if<shell::Json>(&request.args);
  if (!args || !args->contains("report")) {
    request.resolver.reject("bench_report needs a report");
    return true;
  }
  std::printf("%s\n", (*args)["report"].dump().c_str());
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace

int main() {
  static const std::vector<std::uint8_t> page = pack(bench::k_rtt_page);
  static const shell::AssetEntry entries[] = {{"/index.html", page}};

  std::vector<shell::Plugin> plugins = quorva::app_plugins();
  shell::Context context{
      .config = {},
      .package = {},
      .default_window_icon = {},
      .acl = {},
      .assets = shell::Assets(entries, {}),
      .window_icon_sizes = {},
  };
  context.config.product_name = "bridge_rtt";
  context.config.version = "0.0.0";
  context.config.identifier = "com.quorva.desktop.bench";
  shell::WindowSpec main_window;
  main_window.label = "main";
  main_window.title = "bridge_rtt";
  main_window.url = {shell::WebviewUrl::Kind::app, "index.html"};
  main_window.width = 800;
  main_window.height = 600;
  context.config.windows.push_back(main_window);
  context.package.name = "bridge_rtt";
  context.acl.catalogue = shell::build_catalogue(plugins);

  auto builder = shell::Builder::create();
  if (!builder) die(builder.error().message);
  for (auto& p : plugins) builder->plugin(std::move(p));
  builder->invoke_handler(handle);
  auto app = std::move(*builder).build(std::move(context));
  if (!app) die(app.error().message);
  std::move(*app).run();
}
