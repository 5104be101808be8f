#pragma once
// Hands an address to the system's opener as a child process and waits for
// the opener (not for what it starts). No shell is involved, and the child's
// standard streams are the null device.
#include <string>
#include <string_view>
#include <vector>

#include "shell/error.hpp"

namespace quorva {

// Whether the opener's command line can mark where its options end. When it
// cannot (xdg-open), a value beginning with "-" is refused rather than being
// read as an option.
enum class OptionsEnd { marked, unmarked };

struct OpenerCommand {
  std::string program;                    // absolute path, run as is
  std::vector<std::string> leading_args;  // placed before the address
  OptionsEnd options_end = OptionsEnd::unmarked;
};

// This platform's opener: "/usr/bin/open --" on macOS, "/usr/bin/xdg-open"
// on Linux.
const OpenerCommand& default_opener();

// Runs `opener` with `url` as its last argument and waits for it to exit.
// Errors: "nul byte found in provided data" (nothing started); the refusal of
// a leading "-" for an unmarked opener (nothing started); "{description}
// (os error {number})" when it cannot be started or waited for; "Launcher
// {command} failed with {status}" when it exits non-zero or dies by a signal.
shell::Result<void> open_url(std::string_view url, const OpenerCommand& opener);

// A waitpid status as the launcher error shows it: "exit status: 1",
// "signal: 9 (SIGKILL)", with " (core dumped)" when the child dumped core.
std::string describe_wait_status(int status);

// The operating system's text for an error number: "{description} (os error N)".
std::string os_error_text(int error_number);

}  // namespace quorva
