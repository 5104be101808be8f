#include "fixture.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <stdexcept>

#include "../asset_fixture.hpp"
#include "navigation.hpp"
#include "shell/runtime.hpp"

namespace gtktest {

namespace {

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer finished) {
  if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(finished) = true;
}

struct JsCall {
  bool done = false;
  nlohmann::json result;
};

void on_js_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<JsCall*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  if (!value) {
    call->result = {{"js_error", error ? error->message : "unknown"}};
    g_clear_error(&error);
  } else {
    char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
    call->result = json ? nlohmann::json::parse(json, nullptr, false) : nlohmann::json();
    g_free(json);
    g_object_unref(value);
  }
  call->done = true;
}

}  // namespace

AssetTable::AssetTable(std::vector<File> files) {
  std::ranges::sort(files, {}, &File::path);
  paths_.reserve(files.size());
  data_.reserve(files.size());
  for (const File& f : files) {
    paths_.push_back(f.path);
    data_.push_back(test::brotli(f.content));
  }
  for (std::size_t i = 0; i < files.size(); ++i) entries_.push_back({paths_[i], data_[i]});
}

shell::Assets AssetTable::assets() const {
  return shell::Assets(entries_, {});
}

std::vector<File> site_files() {
  return {
      {"/index.html",
       "<!doctype html><html><head><meta charset=\"utf-8\"><title>entry</title>"
       "<link rel=\"stylesheet\" href=\"/assets/app.css\">"
       "<script type=\"module\" crossorigin src=\"/assets/app.js\""
       " onerror=\"window.moduleFailed = true\"></script></head>"
       "<body><div id=\"root\">entry page</div>"
       "<script>window.inlineRan = true;</script></body></html>"},
      {"/assets/app.css", "#root { color: rgb(1, 2, 3); }"},
      {"/assets/app.js",
       "window.moduleRan = true; document.documentElement.dataset.module = 'loaded';"},
      {"/docs.html", "<!doctype html><p>docs page</p>"},
      {"/guide/index.html", "<!doctype html><p>guide page</p>"},
      {"/stopped.html", "<!doctype html><title>stopped</title><p>stopped page</p>"},
  };
}

shell::WindowSpec window_spec(std::string label, bool visible) {
  shell::WindowSpec spec;
  spec.label = std::move(label);
  spec.url = {shell::WebviewUrl::Kind::app, "index.html"};
  spec.title = "Quorva Test";
  spec.width = 640;
  spec.height = 480;
  spec.min_width = 320;
  spec.min_height = 240;
  spec.visible = visible;
  return spec;
}

shell::CommandHandler Handler::handler() const {
  return [calls = calls](shell::CommandRequest& request) {
    calls->push_back({request.name, request.args, request.window_label, request.page_url});
    shell::Json args;
    if (const auto* bytes = std::get_if<shell::Bytes>(&request.args)) {
      args = {{"bytes", *bytes}};
    } else {
      args = std::get<shell::Json>(request.args);
    }
    if (request.name == "echo") {
      request.resolver.resolve(args);
      return true;
    }
    if (request.name == "fail") {
      request.resolver.reject(args);
      return true;
    }
    if (request.name == "bad_utf8") {
      request.resolver.resolve(std::string("caf\xC3"));
      return true;
    }
    if (request.name == "throws") throw std::runtime_error("handler bug");
    if (request.name == "later") {
      auto taken = std::make_shared<shell::CommandRequest>(std::move(request));
      shell::async_runtime().spawn([taken] { taken->resolver.resolve("from a worker"); });
      return true;
    }
    return false;
  };
}

void drain_events() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

void allow_any_navigation(WebKitWebView* view) {
  g_signal_handlers_block_matched(view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                  const_cast<char*>(shell::gtk::k_navigation_handlers));
}

void wait_loaded(WebKitWebView* view) {
  bool finished = false;
  const gulong id = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &finished);
  spin_until([&] { return finished; });
  g_signal_handler_disconnect(view, id);
}

nlohmann::json run_js(WebKitWebView* view, const std::string& body, const char* world) {
  JsCall call;
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, world, nullptr,
                                                 nullptr, on_js_done, &call);
  spin_until([&] { return call.done; });
  return call.result;
}

nlohmann::json invoke(WebKitWebView* view, const std::string& invoke_args_js) {
  return run_js(view, "try { return {ok: true, value: await window.__QUORVA_BRIDGE__.invoke(" +
                          invoke_args_js + ")}; } catch (e) { return {ok: false, error: e}; }");
}

StderrCapture::StderrCapture() {
  std::fflush(stderr);
  char name[] = "/tmp/h4-stderr-XXXXXX";
  file_ = mkstemp(name);
  unlink(name);
  saved_ = dup(STDERR_FILENO);
  dup2(file_, STDERR_FILENO);
}

std::string StderrCapture::finish() {
  if (done_) return text_;
  done_ = true;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  lseek(file_, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = read(file_, buffer, sizeof buffer)) > 0;) text_.append(buffer, n);
  close(file_);
  return text_;
}

StderrCapture::~StderrCapture() {
  finish();
}

shell::Context AppTest::context(std::vector<shell::WindowSpec> windows) {
  shell::Config config;
  config.product_name = "Quorva Test";
  config.version = "1.2.3";
  config.identifier = "com.quorva.gtktest";
  config.windows = std::move(windows);
  shell::PackageMetadata package;
  package.name = "Quorva Test";
  package.version.major = 1;
  package.version.minor = 2;
  package.version.patch = 3;
  package.package_name = "quorva-test";
  shell::Icon icon{2, 2, std::vector<std::uint8_t>(16, 0xff)};
  return shell::Context{std::move(config),        std::move(package), std::move(icon),
                        shell::PermissionTable{}, table.assets(),     {}};
}

void AppTest::start(shell::Context ctx, std::vector<shell::Plugin> plugins) {
  auto builder = shell::Builder::create();
  ASSERT_TRUE(builder) << builder.error().message;
  for (auto& p : plugins) builder->plugin(std::move(p));
  builder->invoke_handler(handler.handler());
  auto built = std::move(*builder).build(std::move(ctx));
  ASSERT_TRUE(built) << built.error().message;
  app.emplace(std::move(*built));
  auto started = state().start(*app);
  ASSERT_TRUE(started) << started.error().message;
}

std::unique_ptr<XSettings> AppTest::start_with_xsettings() {
  if (gdk_display_get_default()) return nullptr;
  auto xsettings = std::make_unique<XSettings>(1);
  if (!xsettings->running()) {
    ADD_FAILURE() << "the XSETTINGS daemon did not start";
    return nullptr;
  }
  start(context({window_spec("main", true)}));
  spin_until(settings_manager_present);
  return xsettings;
}

}  // namespace gtktest
