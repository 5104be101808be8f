#include "command_line.hpp"

#include <glib.h>

#include <string_view>

#include "gobject.hpp"

namespace shell::gtk {

namespace {

// Exit statuses: 2 for a command line the program does not take, as for
// every other tool that refuses its usage.
constexpr int k_usage_status = 2;

struct OptionContext {
  GOptionContext* context;
  ~OptionContext() { g_option_context_free(context); }
};

// The process's arguments, as glibc hands them to every function of
// .init_array before main. /proc/self/cmdline would need a /proc, which a
// chroot or a container may lack, and the app would then start on
// --version.
int g_argc = 0;
char** g_argv = nullptr;
void keep_arguments(int argc, char** argv, char** /*envp*/) {
  g_argc = argc;
  g_argv = argv;
}
[[gnu::section(".init_array"), gnu::used]] void (*const k_keep_arguments)(int, char**,
                                                                          char**) = keep_arguments;

// A line of the program's own, whatever bytes the user's argument held.
std::string one_line(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = '?';
  }
  return text + "\n";
}

}  // namespace

std::optional<CommandLineAnswer> answer_command_line(const std::vector<std::string>& args,
                                                     const std::string& program,
                                                     const std::string& version,
                                                     const std::string& summary) {
  if (args.size() <= 1) return std::nullopt;
  gboolean help = FALSE;
  gboolean show_version = FALSE;
  // GOptionContext's own help entries would print and exit from inside the
  // parse; these two give the same options with the answer left to us.
  const GOptionEntry entries[] = {
      {"help", 'h', G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, &help, "Show help options", nullptr},
      {"version", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, &show_version,
       "Show the version and exit", nullptr},
      {},
  };
  OptionContext options{g_option_context_new(nullptr)};
  g_option_context_set_help_enabled(options.context, FALSE);
  g_option_context_set_summary(options.context, summary.c_str());
  g_option_context_set_description(
      options.context,
      "Opens the application's window. With a copy already running in this\n"
      "session, brings that window to the front instead. Takes no addresses\n"
      "or files.");
  g_option_context_add_main_entries(options.context, entries, nullptr);

  // A string vector of our own: the parse removes and frees what it takes.
  gchar** argv = g_new0(gchar*, args.size() + 1);
  for (std::size_t i = 0; i < args.size(); ++i) argv[i] = g_strdup(args[i].c_str());
  GError* error = nullptr;
  const bool ok = g_option_context_parse_strv(options.context, &argv, &error);
  const std::size_t rest = g_strv_length(argv);

  std::optional<CommandLineAnswer> answer;
  if (!ok) {
    answer = CommandLineAnswer{k_usage_status, "", one_line(program + ": " + error->message)};
    g_clear_error(&error);
  } else if (help) {
    GChars text(g_option_context_get_help(options.context, TRUE, nullptr));
    answer = CommandLineAnswer{0, text.get(), ""};
  } else if (show_version) {
    answer = CommandLineAnswer{0, program + " " + version + "\n", ""};
  } else if (rest > 1) {
    // An address or file: the window shows only the app's own pages, so one
    // given here could not be opened. Said, rather than dropped silently.
    const std::string first = argv[1] == std::string_view("--") && rest > 2 ? argv[2] : argv[1];
    answer = CommandLineAnswer{
        k_usage_status, "",
        one_line(program + ": cannot open \"" + first + "\": the app takes no addresses or files")};
  }
  g_strfreev(argv);
  return answer;
}

std::vector<std::string> process_arguments() {
  if (g_argv == nullptr) return {};
  return {g_argv, g_argv + g_argc};
}

}  // namespace shell::gtk
