#pragma once
// The process's own command line, answered as GTK programs answer theirs
// through GApplication: --help, --version, and a refusal of anything else.
// It configures nothing: the app has no options that change what it does.
#include <optional>
#include <string>
#include <vector>

namespace shell::gtk {

struct CommandLineAnswer {
  int status = 0;   // the process's exit status
  std::string out;  // for standard output
  std::string err;  // for standard error: one line
};

// What the arguments (argv[0] first) ask for: an answer to give before the
// process exits, or nothing when the app should just start. `program` and
// `version` make the --version line; `summary` heads the help.
std::optional<CommandLineAnswer> answer_command_line(const std::vector<std::string>& args,
                                                     const std::string& program,
                                                     const std::string& version,
                                                     const std::string& summary);

// This process's arguments, argv[0] first, as the C library started it with.
std::vector<std::string> process_arguments();

}  // namespace shell::gtk
