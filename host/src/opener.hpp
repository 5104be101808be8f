#pragma once
// Hands an address to the system's opener as a child process. No shell is
// involved, and the child's standard streams are the null device. The opener
// is waited for only while it starts: xdg-open without a desktop environment
// runs the browser in the foreground, and that wait could last for hours.
#include <chrono>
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
  // An opener still running after this is running the handler itself: the
  // handler has started, so the call succeeds, and the opener is reaped
  // whenever it ends. One that exits sooner reports its status as usual.
  std::chrono::milliseconds start_window{2000};
};

// This platform's opener: "/usr/bin/open --" on macOS, "/usr/bin/xdg-open"
// on Linux.
const OpenerCommand& default_opener();

// Runs `opener` with `url` as its last argument and waits for it to exit or
// for its start window to pass.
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
