// Preloaded into the packaged app by check-greet: appends every answer the
// host gives the page, one per line, to the file QUORVA_ANSWER_LOG names, then
// hands it on unchanged. It links nothing, so it loads into WebKit's own
// processes as well without effect there.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

using ReturnValue = void (*)(void* reply, void* value);
using ReturnError = void (*)(void* reply, const char* message);
using ToString = char* (*)(void* value);
using Free = void (*)(void* memory);

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void log_line(const char* prefix, const char* text) {
  const char* path = std::getenv("QUORVA_ANSWER_LOG");
  if (!path) return;
  if (std::FILE* out = std::fopen(path, "a")) {
    std::fprintf(out, "%s%s\n", prefix, text ? text : "(null)");
    std::fclose(out);
  }
}

}  // namespace

extern "C" {

void webkit_script_message_reply_return_value(void* reply, void* value) {
  static const auto to_string =
      reinterpret_cast<ToString>(dlsym(RTLD_DEFAULT, "jsc_value_to_string"));
  static const auto free_text = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
  if (to_string && free_text) {
    char* text = to_string(value);
    log_line("", text);
    free_text(text);
  }
  static const auto real = next<ReturnValue>("webkit_script_message_reply_return_value");
  real(reply, value);
}

void webkit_script_message_reply_return_error_message(void* reply, const char* message) {
  log_line("error: ", message);
  static const auto real = next<ReturnError>("webkit_script_message_reply_return_error_message");
  real(reply, message);
}

}  // extern "C"
