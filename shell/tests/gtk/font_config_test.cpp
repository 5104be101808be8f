/*
 * Checks which font family names may be dropped from fontconfig's substitutions, and that the
 * generated configuration drops them without changing the order of fonts. The FontConfig fixture
 * writes a configuration with one linked font into a scratch directory and loads it as a separate
 * FcConfig; substitute then shows what a requested family turns into under it. The remaining tests
 * need no such configuration: one collects family names from an asset table, the other follows a
 * generated file from current to stale as its surroundings change.
 */
#include "font_config.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../asset_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using shell::gtk::deletable_families;
using shell::gtk::font_file_text;

constexpr char k_font[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A temporary directory that goes away with the object. mkdtemp fills in the name in place, hence
// the writable array. remove_all deletes symbolic links without following them, so the linked
// system font survives.
struct Scratch {
  fs::path dir;
  Scratch() {
    char name[] = "/tmp/quorva-fonts-XXXXXX";
    dir = mkdtemp(name);
  }
  ~Scratch() { fs::remove_all(dir); }
};

// One installed font, and aliases of every kind around a requested name.
std::string fixture_conf(const fs::path& dir) {
  // Each alias sets up one case. An alias without a binding is weak, so "Missing Before" and
  // "Missing Weak" are candidates, while "Missing Strong" is not. "DejaVu Sans" has a font, "Also
  // Asked" is requested and "Shown In Page" occurs in the page text. "Never Added" hangs on a
  // family that nobody requests. The cache directory is in the scratch directory too, and no
  // system configuration is included, so the machine's own rules stay out.
  return "<fontconfig>\n"
         "  <dir>" +
         (dir / "fonts").string() + "</dir>\n  <cachedir>" + (dir / "cache").string() +
         "</cachedir>\n"
         "  <alias binding=\"strong\"><family>Asked</family>"
         "<prefer><family>Missing Strong</family></prefer></alias>\n"
         "  <alias><family>Asked</family><prefer><family>Missing Before</family></prefer>"
         "<default><family>Missing Weak</family><family>Shown In Page</family>"
         "<family>DejaVu Sans</family><family>Also Asked</family></default></alias>\n"
         "  <alias><family>sans-serif</family><prefer><family>Missing Generic</family>"
         "</prefer></alias>\n"
         "  <alias><family>Nobody Asks</family><prefer><family>Never Added</family>"
         "</prefer></alias>\n"
         "</fontconfig>\n";
}

// Returns a configuration that the caller must destroy, or null when the file cannot be loaded or
// its fonts cannot be scanned. It is not made the process's current one, so two can be compared
// side by side.
FcConfig* load(const fs::path& conf) {
  FcConfig* config = FcConfigCreate();
  if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return nullptr;
  }
  return config;
}

struct Substituted {
  std::vector<std::string> families;
  std::vector<std::string> sorted_files;  // FcFontSort's order
};

Substituted substitute(FcConfig* config, const char* family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  // FcFontSort expects a pattern that has been through both substitutions, the configuration's
  // rules first and the defaults after them.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  Substituted out;
  FcChar8* s = nullptr;
  // A family holds a list of values; the loop ends at the first index without one. The strings
  // belong to the pattern and are copied before it is destroyed.
  for (int id = 0; FcPatternGetString(pattern, FC_FAMILY, id, &s) == FcResultMatch; ++id)
    out.families.emplace_back(reinterpret_cast<const char*>(s));
  FcResult result;
  // FcFalse turns trimming off, so fonts that add no new characters stay in the list.
  if (FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result)) {
    for (int i = 0; i < sorted->nfont; ++i)
      if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &s) == FcResultMatch)
        out.sorted_files.emplace_back(reinterpret_cast<const char*>(s));
    FcFontSetDestroy(sorted);
  }
  FcPatternDestroy(pattern);
  return out;
}

class FontConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(k_font)) GTEST_SKIP() << k_font << " is not installed";
    fs::create_directories(scratch.dir / "fonts");
    fs::create_symlink(k_font, scratch.dir / "fonts/DejaVuSans.ttf");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // load reads it.
    std::ofstream(scratch.dir / "fixture.conf") << fixture_conf(scratch.dir);
    config = load(scratch.dir / "fixture.conf");
    ASSERT_NE(config, nullptr);
  }
  void TearDown() override {
    // Still null when SetUp skipped or failed early, as TearDown runs in those cases too.
    if (config) FcConfigDestroy(config);
  }
  Scratch scratch;
  FcConfig* config = nullptr;
};

// Only names that no font has, that are weak wherever they are added, that
// nobody asks for and that no page mentions may go: a strong one decides
// which fallbacks WebKit accepts, and a requested one which family of a CSS
// list is used.
TEST_F(FontConfig, OnlyWeakNamesOfNoFontThatNoPageAsksForAreDeleted) {
  const std::set<std::string> asked = {"Asked", "Also Asked"};
  // The page text is in lower case while the family is "Shown In Page", so the expected list also
  // shows that the mention counts regardless of case.
  EXPECT_EQ(deletable_families(config, asked, "body { content: 'shown in page' }"),
            (std::vector<std::string>{"Missing Before", "Missing Generic", "Missing Weak"}));
}

// The file's rules delete every such value once all other rules have run,
// and every pattern still sorts the fonts in the same order.
TEST_F(FontConfig, TheFileDeletesTheNamesAndChangesNoMatch) {
  const std::vector<std::string> names = {"Missing Before", "Missing Generic", "Missing Weak"};
  std::ofstream(scratch.dir / "app.conf")
      << font_file_text((scratch.dir / "fixture.conf").string(), names);
  FcConfig* with = load(scratch.dir / "app.conf");
  ASSERT_NE(with, nullptr);
  // A requested name with aliases, a generic family, a deleted name requested directly, and an
  // installed font.
  for (const char* family : {"Asked", "sans-serif", "Missing Weak", "DejaVu Sans"}) {
    SCOPED_TRACE(family);
    const Substituted before = substitute(config, family);
    const Substituted after = substitute(with, family);
    std::vector<std::string> kept;
    // For "Asked" the families before are Missing Strong, Missing Before, Asked, Missing Weak,
    // Shown In Page, DejaVu Sans and Also Asked; without the second and fourth, the other five
    // must remain in that order.
    for (const std::string& f : before.families)
      if (std::find(names.begin(), names.end(), f) == names.end()) kept.push_back(f);
    EXPECT_EQ(after.families, kept);
    EXPECT_EQ(after.sorted_files, before.sorted_files);
  }
  FcConfigDestroy(with);
}

// The names come from every font list of the table's style sheets and of its
// scripts' theme tokens, quoted or not; other files are not read.
TEST(RequestedFamilies, EveryFontListOfTheTablesPagesAndTheGenericFamilies) {
  test::Table table;
  // The samples vary the syntax: no quotes, either kind of quotes, an upper-case property, a
  // trailing !important, a template string with a line break, and a longer key that starts with
  // fontFamily.
  table.file("/index.html", "<style>p{font-family:Inline Face}</style>")
      .file("/assets/app.css",
            "body{font-family:-apple-system,Segoe UI,\"Helvetica Neue\",sans-serif;}"
            "code{FONT-FAMILY: 'Mono Face', Second Face !important}")
      .file("/assets/app.js",
            "const t={fontFamily:`-apple-system, 'Noto Sans CJK SC',\n'Noto Color Emoji'`,"
            "fontFamilyCode:\"'SFMono-Regular', Consolas\"};")
      .file("/assets/data.json", "{\"fontFamily\": \"Json Face\"}");
  const std::set<std::string> names = shell::gtk::requested_families(table.assets());
  // The last three names occur in none of the files; they are the generic families that are
  // expected in any case.
  for (const char* name :
       {"Inline Face", "-apple-system", "Segoe UI", "Helvetica Neue", "sans-serif", "Mono Face",
        "Second Face", "Noto Sans CJK SC", "Noto Color Emoji", "SFMono-Regular", "Consolas",
        "serif", "monospace", "system-ui"})
    EXPECT_TRUE(names.contains(name)) << name;
  EXPECT_FALSE(names.contains("Json Face"));
  EXPECT_FALSE(names.contains("Mono Face' !important"));
}

// The file is used only while the stamp holds: new fonts, a configuration or
// a font folder of the user's, or another language make it stale.
TEST(FontFile, IsCurrentUntilTheFontsTheConfigurationOrTheLanguageChange) {
  Scratch scratch;
  const std::string data = (scratch.dir / "data").string();
  const std::string config = (scratch.dir / "config").string();
  // Neither folder exists yet, so creating one later is a change that the stamp has to notice.
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("LANG", "zh_CN.UTF-8", 1);
  test::Table table;
  table.file("/assets/app.css", "body{font-family:sans-serif}");
  const shell::gtk::FontFile file = shell::gtk::font_file_in((scratch.dir / "cache").string());
  // GLib keeps the user's folders from its first look.
  ASSERT_EQ(std::string(g_get_user_data_dir()), data) << "set before GLib first looked";

  EXPECT_FALSE(shell::gtk::font_file_current(file));
  ASSERT_TRUE(shell::gtk::write_font_file(file, table.assets()));
  EXPECT_TRUE(shell::gtk::font_file_current(file));

  // Each step below changes one thing, sees the file go stale and writes it anew. The check for
  // current after a rewrite shows that the next stale answer comes from the next change alone.
  fs::create_directories(config + "/fontconfig");
  std::ofstream(config + "/fontconfig/fonts.conf") << "<fontconfig/>\n";
  EXPECT_FALSE(shell::gtk::font_file_current(file)) << "a configuration of the user's";
  ASSERT_TRUE(shell::gtk::write_font_file(file, table.assets()));
  EXPECT_TRUE(shell::gtk::font_file_current(file));
  fs::create_directories(data + "/fonts");
  EXPECT_FALSE(shell::gtk::font_file_current(file)) << "a new font folder of the user's";
  ASSERT_TRUE(shell::gtk::write_font_file(file, table.assets()));
  EXPECT_TRUE(shell::gtk::font_file_current(file));
  fs::create_symlink(k_font, data + "/fonts/DejaVuSans.ttf");
  EXPECT_FALSE(shell::gtk::font_file_current(file)) << "a font added";
  ASSERT_TRUE(shell::gtk::write_font_file(file, table.assets()));

  // No rewrite this time: going back to the first language makes the same file current again, so
  // the stamp is compared with the present state.
  setenv("LANG", "C.UTF-8", 1);
  EXPECT_FALSE(shell::gtk::font_file_current(file)) << "another language";
  setenv("LANG", "zh_CN.UTF-8", 1);
  EXPECT_TRUE(shell::gtk::font_file_current(file));
  fs::remove(file.conf);
  EXPECT_FALSE(shell::gtk::font_file_current(file)) << "the file gone";
}

}  // namespace
