/*
 * Copies the environment once, so that later changes to the process's own variables do not show in
 * what user_environment returns.
 */
#include "shell/environment.hpp"

#include <string>
#include <vector>

extern char** environ;

namespace shell {
namespace {

struct Kept {
  std::vector<std::string> variables;
  std::vector<char*> pointers;
};

Kept* g_kept = nullptr;

}  // namespace

void keep_user_environment() {
  if (g_kept) return;
  auto* kept = new Kept;  // lives as long as the process
  for (char** v = environ; v && *v; ++v) kept->variables.emplace_back(*v);
  // Pointers are taken only after the last string is added, since growing the vector can move the
  // strings' characters.
  for (std::string& v : kept->variables) kept->pointers.push_back(v.data());
  kept->pointers.push_back(nullptr);
  g_kept = kept;
}

char* const* user_environment() {
  return g_kept ? g_kept->pointers.data() : environ;
}

}  // namespace shell
