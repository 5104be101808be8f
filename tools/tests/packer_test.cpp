#include "packer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/assets.hpp"

namespace fixture {
shell::Assets assets();  // packed from fixtures/frontend at build time
}

namespace quorva::tools {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* const k_fixture_paths[] = {
    "/README.TXT",
    "/assets/app.js",
    "/assets/app.js.map",
    "/assets/nested/blob.bin",
    "/assets/nested/vendor.js",
    "/assets/style.css",
    "/empty.txt",
    "/index.html",
};

TEST(ScriptHash, IsTheCspSourceExpressionOfTheSha256) {
  // Digests from FIPS 180-2's examples, base64 with padding.
  EXPECT_EQ(script_hash(bytes_of("")), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(script_hash(bytes_of("abc")), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

TEST(PackDirectory, KeysEveryFileByItsSlashPathInSortedOrder) {
  auto files = pack_directory(QUORVA_FIXTURES "/frontend");
  ASSERT_TRUE(files) << files.error().message;
  std::vector<std::string> paths;
  for (const auto& f : *files) paths.push_back(f.path);
  EXPECT_EQ(paths,
            std::vector<std::string>(std::begin(k_fixture_paths), std::end(k_fixture_paths)));
  for (const auto& f : *files) {
    SCOPED_TRACE(f.path);
    EXPECT_EQ(f.size, file_bytes(QUORVA_FIXTURES "/frontend" + f.path).size());
    EXPECT_FALSE(f.compressed.empty());  // even an empty file is a one-byte stream
    // Only names ending in ".js" are scripts; "app.js.map" is not.
    EXPECT_EQ(f.script_hash.has_value(), f.path.ends_with(".js"));
  }
}

TEST(PackDirectory, RefusesAMissingDirectory) {
  auto files = pack_directory(QUORVA_FIXTURES "/no-such-dist");
  ASSERT_FALSE(files);
  EXPECT_NE(files.error().message.find("is not a directory"), std::string::npos);
}

TEST(PackedTable, EveryEntryDecodesBackToTheFileOnDisk) {
  const shell::Assets assets = fixture::assets();
  const auto listed = assets.list();
  std::vector<std::string> paths;
  for (const auto& [path, data] : listed) paths.emplace_back(path);
  std::ranges::sort(paths);
  EXPECT_EQ(paths,
            std::vector<std::string>(std::begin(k_fixture_paths), std::end(k_fixture_paths)));
  for (const char* path : k_fixture_paths) {
    SCOPED_TRACE(path);
    auto decoded = assets.get(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, file_bytes(std::string(QUORVA_FIXTURES "/frontend") + path));
  }
  EXPECT_FALSE(assets.get("/assets/missing.js"));
  EXPECT_FALSE(assets.get("/INDEX.HTML"));
}

TEST(PackedTable, GlobalScriptHashesAreThoseOfTheScriptsInPathOrder) {
  const shell::Assets assets = fixture::assets();
  const auto hashes = assets.script_hashes("/index.html");
  // Computed independently of the packer (openssl dgst -sha256 -binary | base64).
  EXPECT_EQ(hashes, (std::vector<std::string_view>{
                        "'sha256-RjEppVWRBqSgUrQNGZCSwh6qgfuJPuEUSLzjaM7Ie0U='",
                        "'sha256-ew/0ZUbTvtJnYot5M66Nzrw+J6zj7ROpgb+84QUj2hg='"}));
}

TEST(AssetsSource, NamesItsFunctionAndCopesWithAnEmptyDirectory) {
  auto empty = assets_source({}, "a::b::table");
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_NE(empty->find("namespace a::b {"), std::string::npos);
  EXPECT_NE(empty->find("shell::Assets table() {\n  return shell::Assets(std::span<const "
                        "shell::AssetEntry>{}, std::span<const std::string_view>{});"),
            std::string::npos);
  for (const char* bad : {"", "a::", "1x", "a b", "a::-::b"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(assets_source({}, bad));
  }
  std::vector<PackedFile> unsorted(2);
  unsorted[0].path = "/b";
  unsorted[1].path = "/a";
  EXPECT_FALSE(assets_source(unsorted, "f"));
}

}  // namespace
}  // namespace quorva::tools
