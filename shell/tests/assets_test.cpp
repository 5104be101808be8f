#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "asset_fixture.hpp"

namespace {

using test::brotli;
using test::to_string;

// Deterministic bytes that brotli cannot shrink much.
std::string noise(std::size_t size) {
  std::string s(size, '\0');
  std::uint32_t x = 2463534242u;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

TEST(Assets, DecodesSmallLargeAndEmptyFiles) {
  const std::string page = "<!doctype html><title>Quorva</title>";
  const std::string random = noise(20 * 1024);
  const std::string empty;
  std::string repetitive;
  while (repetitive.size() < 3 * 1024 * 1024 / 2) repetitive += "quorva desktop asset table ";

  test::Table t;
  t.file("/index.html", page)
      .file("/random.bin", random)
      .file("/big.js", repetitive)
      .file("/empty.txt", "");
  const shell::Assets assets = t.assets();

  // Stored sizes that make the decoder take several input slices, and many output pieces.
  ASSERT_GT(brotli(random).size(), 8u * 1024);
  ASSERT_GT(repetitive.size(), 1024u * 1024);
  ASSERT_LT(brotli(repetitive).size(), 4096u);

  for (const auto& [path, text] : {std::pair<const char*, const std::string&>{"/index.html", page},
                                   {"/random.bin", random},
                                   {"/big.js", repetitive},
                                   {"/empty.txt", empty}}) {
    auto got = assets.get(path);
    ASSERT_TRUE(got.has_value()) << path;
    EXPECT_EQ(got->size(), text.size()) << path;
    EXPECT_TRUE(to_string(*got) == text) << path;
  }
}

TEST(Assets, BrokenStreamsGiveNothing) {
  const std::string text = noise(12 * 1024);
  const shell::Bytes good = brotli(text);
  auto cut = [&](std::size_t n) { return shell::Bytes(good.begin(), good.begin() + n); };
  shell::Bytes trailing = good;
  trailing.push_back(0);
  shell::Bytes garbage(64, 0xFF);

  test::Table t;
  t.stored("/ok", good)
      .stored("/cut-half", cut(good.size() / 2))
      .stored("/cut-last-byte", cut(good.size() - 1))
      .stored("/cut-at-slice", cut(4096))
      .stored("/nothing", {})
      .stored("/trailing", trailing)
      .stored("/garbage", garbage);
  const shell::Assets assets = t.assets();

  ASSERT_TRUE(assets.get("/ok").has_value());
  for (const char* path :
       {"/cut-half", "/cut-last-byte", "/cut-at-slice", "/nothing", "/trailing", "/garbage"}) {
    EXPECT_FALSE(assets.get(path).has_value()) << path;
  }
}

TEST(Assets, LooksUpWholePathsExactly) {
  test::Table t;
  for (const char* p : {"/index.html", "/assets/a.css", "/assets/b.js", "/z.txt", "/a"})
    t.file(p, p);
  const shell::Assets assets = t.assets();

  for (const char* p : {"/index.html", "/assets/a.css", "/assets/b.js", "/z.txt", "/a"}) {
    auto got = assets.get(p);
    ASSERT_TRUE(got.has_value()) << p;
    EXPECT_EQ(to_string(*got), p);
  }
  for (const char* p : {"/Index.html", "/INDEX.HTML", "index.html", "/index.htm", "/index.html/",
                        "/assets", "/assets/", "", "/", "/zz", "/A"}) {
    EXPECT_FALSE(assets.get(p).has_value()) << p;
  }
}

TEST(Assets, ListsStoredBytesUndecoded) {
  test::Table t;
  t.file("/b", "second").file("/a", "first");
  const shell::Assets assets = t.assets();
  auto all = assets.list();
  ASSERT_EQ(all.size(), 2u);
  std::ranges::sort(all, {}, &decltype(all)::value_type::first);
  EXPECT_EQ(all[0].first, "/a");
  EXPECT_EQ(shell::Bytes(all[0].second.begin(), all[0].second.end()), brotli("first"));
  EXPECT_EQ(all[1].first, "/b");
}

TEST(Assets, ScriptHashesAreGlobalThenThePagesOwn) {
  test::Table t;
  t.file("/index.html", "").file("/help.html", "");
  t.global_hash("'sha256-bundle'").global_hash("'sha256-worker'");
  t.page_hashes("/help.html", {"'sha256-inline'"});
  const shell::Assets assets = t.assets();

  using V = std::vector<std::string_view>;
  EXPECT_EQ(assets.script_hashes("/index.html"), (V{"'sha256-bundle'", "'sha256-worker'"}));
  EXPECT_EQ(assets.script_hashes("/help.html"),
            (V{"'sha256-bundle'", "'sha256-worker'", "'sha256-inline'"}));
}

}  // namespace
