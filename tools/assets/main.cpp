// quorva-pack-assets: a front-end build directory -> the asset table as C++.
//   quorva-pack-assets --dist DIR --function quorva::generated::assets --out FILE
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "../common/cpp_source.hpp"
#include "packer.hpp"

namespace {

int usage() {
  std::fputs("usage: quorva-pack-assets --dist DIR --function QUALIFIED_NAME --out FILE\n", stderr);
  return 2;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "quorva-pack-assets: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> opts;
  for (int i = 1; i < argc; i += 2) {
    const std::string_view key = argv[i];
    if (i + 1 >= argc || !key.starts_with("--")) return usage();
    opts[std::string(key.substr(2))] = argv[i + 1];
  }
  for (const char* k : {"dist", "function", "out"}) {
    if (!opts.contains(k)) return usage();
  }
  auto files = quorva::tools::pack_directory(opts["dist"]);
  if (!files) return fail(files.error().message);
  auto source = quorva::tools::assets_source(*files, opts["function"]);
  if (!source) return fail(source.error().message);
  if (auto w = quorva::tools::write_file_if_changed(opts["out"], *source); !w) {
    return fail(w.error().message);
  }
  return 0;
}
