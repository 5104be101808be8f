// quorva-pack-assets: a front-end build directory -> the asset table as C++.
//   quorva-pack-assets --dist DIR --function quorva::generated::assets --out FILE
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "../common/cli.hpp"
#include "../common/cpp_source.hpp"
#include "packer.hpp"

namespace {

int fail_with(const std::string& message) {
  return quorva::tools::report_failure("quorva-pack-assets", message);
}

int usage() {
  std::fputs("usage: quorva-pack-assets --dist DIR --function QUALIFIED_NAME --out FILE\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = quorva::tools::parse_options(argc, argv, {"dist", "function", "out"});
  if (!parsed) return usage();
  auto& opts = *parsed;
  auto files = quorva::tools::pack_directory(opts["dist"]);
  if (!files) return fail_with(files.error().message);
  auto source = quorva::tools::assets_source(*files, opts["function"]);
  if (!source) return fail_with(source.error().message);
  if (auto w = quorva::tools::write_file_if_changed(opts["out"], *source); !w) {
    return fail_with(w.error().message);
  }
  return 0;
}
