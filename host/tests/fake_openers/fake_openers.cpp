#include "fake_openers.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace quorva::testing {

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (c == separator) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// Waits on the file system in small steps; about a minute before giving up.
constexpr auto k_step = std::chrono::milliseconds(2);
constexpr int k_guard_steps = 30000;

}  // namespace

bool wait_until(const std::function<bool()>& done, const char* what) {
  for (int i = 0; i < k_guard_steps; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(k_step);
  }
  ADD_FAILURE() << "gave up waiting for " << what;
  return false;
}

FakeOpeners::FakeOpeners() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorva-openers-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
}

FakeOpeners::~FakeOpeners() {
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

OpenerCommand FakeOpeners::script(const std::string& name, const std::string& body) const {
  const fs::path path = dir_ / name;
  {
    std::ofstream out(path, std::ios::binary);
    out << "#!/bin/sh\n" << body;
  }
  chmod(path.c_str(), 0755);
  // Long enough that a test's own opener is always waited for to its exit.
  return OpenerCommand{path.string(), {}, OptionsEnd::unmarked, std::chrono::minutes(10)};
}

OpenerCommand FakeOpeners::recorder(OptionsEnd options_end,
                                    std::vector<std::string> leading_args) const {
  const std::string d = dir_.string();
  // $$ is this script's own process; the command substitutions run in
  // subshells, so they read the script's descriptors, not their own.
  auto cmd = script("recorder",
                    "stdio=\"$(readlink /proc/$$/fd/0)|$(readlink /proc/$$/fd/1)|"
                    "$(readlink /proc/$$/fd/2)\"\n"
                    "fds=\"$(for f in /proc/$$/fd/*; do readlink \"$f\"; done)\"\n"
                    "printf '%s' \"$stdio\" > '" +
                        d + "/stdio'\n" + "printf '%s\\n' \"$fds\" > '" + d +
                        "/fds'\n"
                        "cat /proc/$$/environ > '" +
                        d + "/environ'\n" + "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" +
                        d + "/args.tmp'\n" + "mv '" + d + "/args.tmp' '" + d + "/args'\n");
  cmd.options_end = options_end;
  cmd.leading_args = std::move(leading_args);
  return cmd;
}

std::optional<std::vector<std::string>> FakeOpeners::recorded_args() const {
  if (!fs::exists(dir_ / "args")) return std::nullopt;
  // Each argument ends with a NUL, so empty arguments survive.
  const std::string text = read_file(dir_ / "args");
  std::vector<std::string> args;
  std::string current;
  for (char c : text) {
    if (c == '\0') {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return args;
}

std::vector<std::string> FakeOpeners::recorded_stdio() const {
  return split(read_file(dir_ / "stdio"), '|');
}

std::vector<std::string> FakeOpeners::recorded_environment() const {
  return split(read_file(dir_ / "environ"), '\0');
}

std::vector<std::string> FakeOpeners::recorded_fds() const {
  return split(read_file(dir_ / "fds"), '\n');
}

OpenerCommand FakeOpeners::exits(int status) const {
  return script("exits-" + std::to_string(status), "exit " + std::to_string(status) + "\n");
}

OpenerCommand FakeOpeners::kills_itself(const std::string& signal_name) const {
  return script("kills-" + signal_name, "kill -" + signal_name + " $$\nexit 0\n");
}

OpenerCommand FakeOpeners::missing() const {
  return OpenerCommand{(dir_ / "no-such-opener").string(), {}, OptionsEnd::unmarked};
}

OpenerCommand FakeOpeners::not_executable() const {
  auto cmd = script("not-executable", "exit 0\n");
  chmod(cmd.program.c_str(), 0644);
  return cmd;
}

OpenerCommand FakeOpeners::gate() const {
  const std::string d = dir_.string();
  return script("gate", "touch '" + d + "/started.'$$\n" +
                            "i=0\n"
                            "while [ ! -e '" +
                            d +
                            "/release' ]; do\n"
                            "  i=$((i+1)); [ $i -gt 6000 ] && exit 99\n"
                            "  sleep 0.01\n"
                            "done\n"
                            "[ \"$1\" = https://fail.example/ ] && exit 7\n"
                            "exit 0\n");
}

void FakeOpeners::wait_for_gates(int count) const {
  wait_until(
      [&] {
        int started = 0;
        for (const auto& entry : fs::directory_iterator(dir_)) {
          if (entry.path().filename().string().starts_with("started.")) ++started;
        }
        return started >= count;
      },
      "the gate openers to start");
}

void FakeOpeners::release() const {
  std::ofstream(dir_ / "release") << "go";
}

}  // namespace quorva::testing
