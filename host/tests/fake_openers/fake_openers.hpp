#pragma once
// Fake system openers for tests: small shell scripts written into a private
// temporary directory, each standing in for one way a real opener behaves.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "opener.hpp"

namespace quorva::testing {

class FakeOpeners {
 public:
  FakeOpeners();
  ~FakeOpeners();
  FakeOpeners(const FakeOpeners&) = delete;
  FakeOpeners& operator=(const FakeOpeners&) = delete;

  const std::filesystem::path& dir() const { return dir_; }

  // Writes its arguments, where its standard streams point, every path its
  // open descriptors point to and the environment it was started with, then
  // exits 0.
  OpenerCommand recorder(OptionsEnd options_end = OptionsEnd::unmarked,
                         std::vector<std::string> leading_args = {}) const;
  // The recorder's arguments, or nothing when it never ran.
  std::optional<std::vector<std::string>> recorded_args() const;
  std::vector<std::string> recorded_stdio() const;        // targets of fds 0, 1, 2
  std::vector<std::string> recorded_fds() const;          // targets of every open fd
  std::vector<std::string> recorded_environment() const;  // NAME=VALUE each

  OpenerCommand exits(int status) const;
  OpenerCommand kills_itself(const std::string& signal_name) const;  // e.g. "KILL"
  OpenerCommand missing() const;
  OpenerCommand not_executable() const;

  // Marks that it started, then waits for release(); exits 7 when its address
  // is "fail", else 0.
  OpenerCommand gate() const;
  // Waits until `count` gate openers have started.
  void wait_for_gates(int count) const;
  void release() const;

 private:
  OpenerCommand script(const std::string& name, const std::string& body) const;
  std::filesystem::path dir_;
};

// Polls `done` until it holds; fails the test (and returns false) if it still
// does not after a generous guard period, so a fault cannot hang the run.
bool wait_until(const std::function<bool()>& done, const char* what);

}  // namespace quorva::testing
