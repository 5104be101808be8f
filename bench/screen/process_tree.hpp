#pragma once
// The processes a program has started, their memory and their CPU time.
#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

std::vector<pid_t> descendants_of(pid_t root);

std::string read_line(const std::string& path);

// KiB. Private dirty memory is the figure that counts: PSS and private clean
// pages move with whatever else maps the same libraries.
struct Memory {
  long private_dirty = -1;  // -1 when the process has gone
  long pss = 0, rss = 0;
};
Memory memory_of(pid_t pid);

// User and system time of the process and all its threads, in clock ticks.
long cpu_ticks_of(pid_t pid);

// When the process started, in clock ticks since boot; -1 when it has gone.
long start_ticks_of(pid_t pid);

// Its --type= argument (Chromium's helpers say what they are), else empty.
// Chromium rewrites its command line into one string, so the whole of it is
// searched.
std::string process_type_of(pid_t pid);

// Ends every descendant of this process: SIGTERM, then SIGKILL after 5 s.
void end_tree();

}  // namespace bench
