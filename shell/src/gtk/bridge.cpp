#include "bridge.hpp"

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "bridge/bridge_message.hpp"
#include "bridge/json_text.hpp"
#include "bridge/key_compare.hpp"
#include "bridge/page_scripts.hpp"
#include "gobject.hpp"
#include "navigation.hpp"
#include "page_life.hpp"
#include "shell/json.hpp"
#include "shell/route.hpp"

namespace shell::gtk {
namespace {

// The reply and the JS context it answers in. WebKit objects may only be
// touched on the main thread, so the last reference is always dropped there.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  }
};

std::shared_ptr<PendingReply> hold_reply(const App::State& state, WebKitScriptMessageReply* reply,
                                         JSCContext* js) {
  auto* pending =
      new PendingReply{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(js))};
  const std::thread::id main = state.main_thread;
  return std::shared_ptr<PendingReply>(pending, [main](PendingReply* p) {
    if (std::this_thread::get_id() == main) {
      delete p;
      return;
    }
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          delete static_cast<PendingReply*>(data);
          return G_SOURCE_REMOVE;
        },
        p, nullptr);
  });
}

std::string answer_text(const Json& value) {
  std::string text;
  if (value.is_string() && write_json_string(text, value.get_ref<const std::string&>())) {
    return text;
  }
  // Replace, not throw: a handler's invalid UTF-8 must not take the host down.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void deliver(PendingReply& pending, const Answer& answer) {
  const std::string text = answer_text(answer.value);
  if (answer.ok) {
    GPtr<JSCValue> value = adopt(jsc_value_new_string(pending.js, text.c_str()));
    webkit_script_message_reply_return_value(pending.reply, value.get());
  } else {
    webkit_script_message_reply_return_error_message(pending.reply, text.c_str());
  }
}

struct AnswerJob {
  std::shared_ptr<PendingReply> pending;
  Answer answer;
};

// Answers may come from any thread; they are always sent from the main one.
AnswerSink answer_sink(const App::State& state, std::shared_ptr<PendingReply> pending) {
  const std::thread::id main = state.main_thread;
  return [main, pending = std::move(pending)](Answer answer) mutable {
    if (std::this_thread::get_id() == main) {
      deliver(*pending, answer);
      pending.reset();
      return;
    }
    auto* job = new AnswerJob{std::move(pending), std::move(answer)};
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* job = static_cast<AnswerJob*>(data);
          deliver(*job->pending, job->answer);
          return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<AnswerJob*>(data); });
  };
}

constexpr std::string_view k_too_large = "the request is larger than the command bridge takes";

// A string's length in UTF-16 units, asked of JavaScriptCore itself, in the
// context the message was handed over in: the host's own, which no page
// code reaches.
double utf16_length(JSCValue* string) {
  JSCContext* js = jsc_value_get_context(string);
  GPtr<JSCValue> length_of = adopt(jsc_context_evaluate(js, "(s) => s.length", -1));
  GPtr<JSCValue> length =
      adopt(jsc_value_function_call(length_of.get(), JSC_TYPE_VALUE, string, G_TYPE_NONE));
  return length && jsc_value_is_number(length.get()) ? jsc_value_to_double(length.get()) : 0;
}

void refuse(PendingReply& pending, std::string_view why) {
  deliver(pending, Answer{false, Json(std::string(why))});
}

}  // namespace

// No allow-list of WebKit's: its patterns are a second rule, one that needs a
// path beginning with "/", so "quorva://localhost?q" (an address of the app)
// would get no bridge. Every script tests the page by is_app_page's rule
// itself, at document start.
void add_page_scripts(WebKitUserContentManager* content, const App::State& state) {
  const std::string world(k_bridge_world);
  WebKitUserScript* key_half = webkit_user_script_new_for_world(
      state.bridge_world_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), nullptr, nullptr);
  webkit_user_content_manager_add_script(content, key_half);
  webkit_user_script_unref(key_half);
  for (const std::string& source : state.page_scripts) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
}

bool handle_script_message(App::State& state, const std::string& window_label, WebKitWebView* view,
                           JSCValue* value, WebKitScriptMessageReply* reply) {
  const char* uri = webkit_web_view_get_uri(view);
  // Only a document the app served as HTML: its script or stylesheet shown
  // as a document is no page of the app's.
  if (!uri || !is_app_page(uri, state.dev_origin) || !shows_an_html_page(view)) {
    // Left unclaimed: WebKit settles it with undefined, which the key's half
    // turns into a refusal of its own; no text of the host's goes out.
    ++state.foreign_requests;
    return false;
  }
  auto pending = hold_reply(state, reply, jsc_value_get_context(value));
  if (!jsc_value_is_string(value)) {
    refuse(*pending, "invalid bridge request");
    return true;
  }
  // The key's half refuses these before posting. A post that got past it is
  // refused here by its length before its text is copied out of
  // JavaScriptCore: each UTF-16 unit is at least one byte of UTF-8.
  if (utf16_length(value) > static_cast<double>(k_message_limit)) {
    refuse(*pending, k_too_large);
    return true;
  }
  GChars raw(jsc_value_to_string(value));
  const std::string_view text = raw ? std::string_view(raw.get()) : std::string_view();
  if (text.size() > k_message_limit) {
    refuse(*pending, k_too_large);
    return true;
  }
  auto message = parse_bridge_message(text);
  if (!message) {
    refuse(*pending, message.error().message);
    return true;
  }
  if (!keys_equal(message->key, state.invoke_key)) {
    std::fputs("[bridge] refused a request with a missing or wrong invoke key\n", stderr);
    refuse(*pending, "invalid invoke key");
    return true;
  }
  CommandRequest request{
      message->cmd, std::move(message->args), window_label, uri,
      Resolver(message->cmd, answer_sink(state, std::move(pending)), current_page_life(view))};
  try {
    route_request(state.context.acl, state.handler, std::move(request));
  } catch (const std::exception& e) {
    // The request's resolver has already answered it during unwinding.
    std::fprintf(stderr, "[bridge] command handler failed: %s\n", e.what());
  } catch (...) {
    std::fputs("[bridge] command handler failed\n", stderr);
  }
  return true;
}

}  // namespace shell::gtk
