// The process's command line: what each one is answered with, and which
// ones start the app.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "command_line.hpp"

namespace {

using shell::gtk::answer_command_line;

struct Case {
  std::vector<std::string> args;  // after the program's name
  std::optional<int> status;      // none: the app starts
  std::string out, err;           // the answer's first line of each
};

std::string first_line(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

TEST(CommandLine, EachIsAnsweredOnceOrStartsTheApp) {
  const std::string address_refused =
      "app: cannot open \"https://example.com/\": the app takes no "
      "addresses or files";
  const std::vector<Case> cases = {
      {{}, std::nullopt, "", ""},
      {{"--"}, std::nullopt, "", ""},
      {{"--version"}, 0, "app 1.2.3", ""},
      {{"--help"}, 0, "Usage:", ""},
      {{"-h"}, 0, "Usage:", ""},
      // Every option is read before any is answered, as GOptionContext does.
      {{"--help", "--bogus"}, 2, "", "app: Unknown option --bogus"},
      {{"--bogus-option"}, 2, "", "app: Unknown option --bogus-option"},
      {{"-x"}, 2, "", "app: Unknown option -x"},
      {{"-hx"}, 2, "", "app: Unknown option -hx"},
      {{"https://example.com/"}, 2, "", address_refused},
      {{"--", "https://example.com/"}, 2, "", address_refused},
      {{"--version", "https://example.com/"}, 0, "app 1.2.3", ""},
      // Whatever the argument holds, the refusal stays one line.
      {{"a\nb\tc"}, 2, "", "app: cannot open \"a?b?c\": the app takes no addresses or files"},
      {{"--a\nb"}, 2, "", "app: Unknown option --a?b"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"/usr/bin/app"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const auto& a : c.args) shown += " [" + a + "]";
    SCOPED_TRACE("args:" + shown);
    const auto answer = answer_command_line(args, "app", "1.2.3", "App - Tools");
    ASSERT_EQ(answer.has_value(), c.status.has_value());
    if (!answer) continue;
    EXPECT_EQ(answer->status, *c.status);
    EXPECT_EQ(first_line(answer->out), c.out);
    EXPECT_EQ(answer->err, c.err.empty() ? "" : c.err + "\n");
  }
}

TEST(CommandLine, TheHelpNamesEveryOptionAndWhatTheAppDoes) {
  const auto answer = answer_command_line({"app", "--help"}, "app", "1.2.3", "App - Tools");
  ASSERT_TRUE(answer);
  for (const char* part : {"-h, --help", "--version", "App - Tools", "Takes no addresses"}) {
    EXPECT_NE(answer->out.find(part), std::string::npos) << part << " in\n" << answer->out;
  }
}

}  // namespace
