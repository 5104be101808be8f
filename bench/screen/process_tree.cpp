#include "process_tree.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <utility>

namespace bench {
namespace {

// The fields of /proc/<pid>/stat after the command name, which may hold spaces.
std::vector<std::string> stat_fields(const std::string& pid) {
  std::string line = read_line("/proc/" + pid + "/stat");
  auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 > line.size()) return {};
  std::istringstream rest(line.substr(close + 2));
  std::vector<std::string> fields;
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;
}

}  // namespace

std::string read_line(const std::string& path) {
  std::ifstream in(path);
  std::string s;
  std::getline(in, s);
  return s;
}

std::vector<pid_t> descendants_of(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> all;  // pid, parent
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    auto fields = stat_fields(name);
    if (fields.size() > 1) all.emplace_back(std::stoi(name), std::stoi(fields[1]));
  }
  std::vector<pid_t> out{root};
  for (std::size_t i = 0; i < out.size(); ++i)
    for (auto [pid, ppid] : all)
      if (ppid == out[i]) out.push_back(pid);
  out.erase(out.begin());
  return out;
}

Memory memory_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  Memory m;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    long value;
    if (!(fields >> key >> value)) continue;  // the header line
    if (key == "Private_Dirty:")
      m.private_dirty = value;
    else if (key == "Pss:")
      m.pss = value;
    else if (key == "Rss:")
      m.rss = value;
  }
  return m;
}

long cpu_ticks_of(pid_t pid) {
  // Fields 14 and 15 of the line: utime and stime, threads included.
  auto fields = stat_fields(std::to_string(pid));
  if (fields.size() < 13) return 0;
  return std::stol(fields[11]) + std::stol(fields[12]);
}

long start_ticks_of(pid_t pid) {
  // Field 22 of the line.
  auto fields = stat_fields(std::to_string(pid));
  if (fields.size() < 20) return -1;
  return std::stol(fields[19]);
}

std::string process_type_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
  const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto at = all.find("--type=");
  if (at == std::string::npos) return {};
  const auto from = at + 7;
  return all.substr(from, all.find_first_of(std::string(" \0", 2), from) - from);
}

void end_tree() {
  for (pid_t p : descendants_of(getpid())) kill(p, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    if (descendants_of(getpid()).empty()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (pid_t p : descendants_of(getpid())) kill(p, SIGKILL);
  while (waitpid(-1, nullptr, 0) > 0) {
  }
}

}  // namespace bench
