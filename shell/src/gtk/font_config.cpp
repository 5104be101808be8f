#include "font_config.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string_view>
#include <thread>

namespace shell::gtk {
namespace {

// Bumped whenever the rules or the stamp change meaning: an older file is
// then rebuilt.
constexpr std::string_view k_stamp_header = "quorva-fonts 1\n";

// What fontconfig reads of the environment besides its own variables: the
// languages it adds to patterns and where the user's files are.
constexpr const char* k_environment[] = {
    "LANG",          "LC_ALL",          "LC_CTYPE",      "FC_LANG",
    "HOME",          "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS",
    "XDG_DATA_DIRS", "FONTCONFIG_FILE"};

// CSS's generic families and the names WebKit's settings ask for; each is
// requested by name like a page's own.
constexpr const char* k_generic[] = {"serif",         "sans-serif",   "sans",       "monospace",
                                     "mono",          "cursive",      "fantasy",    "system-ui",
                                     "emoji",         "math",         "fangsong",   "ui-serif",
                                     "ui-sans-serif", "ui-monospace", "ui-rounded", "pictograph"};

// How fontconfig compares family names: ASCII case and spaces ignored.
std::string folded(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool ascii(std::string_view name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string stat_line(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "stat - " + path + "\n";
  return "stat " + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(info.st_size) + " " + path +
         "\n";
}

std::string environment_lines() {
  std::string out;
  for (const char* name : k_environment) {
    const char* value = g_getenv(name);
    out +=
        std::string("env ") + name + (value ? std::string("=") + value : std::string("-")) + "\n";
  }
  return out;
}

// Places the user may yet add fonts or configuration to, watched even while
// absent.
std::vector<std::string> user_places() {
  const std::string config = g_get_user_config_dir();
  const std::string data = g_get_user_data_dir();
  const std::string home = g_get_home_dir();
  return {config + "/fontconfig", config + "/fontconfig/fonts.conf", config + "/fontconfig/conf.d",
          home + "/.fonts.conf",  home + "/.fonts.conf.d",           data + "/fonts",
          home + "/.fonts"};
}

void add_list(std::set<std::string>& into, FcStrList* list) {
  if (!list) return;
  while (FcChar8* s = FcStrListNext(list)) into.insert(reinterpret_cast<const char*>(s));
  FcStrListDone(list);
}

// The stamp of what the file was made for: the environment, then every
// configuration file and folder and every font folder, with its time and size.
std::string stamp_text(FcConfig* config) {
  std::set<std::string> paths;
  add_list(paths, FcConfigGetConfigFiles(config));
  add_list(paths, FcConfigGetConfigDirs(config));
  add_list(paths, FcConfigGetFontDirs(config));
  for (std::string& place : user_places()) paths.insert(std::move(place));
  std::string out(k_stamp_header);
  out += environment_lines();
  for (const std::string& path : paths) {
    if (path.find('\n') != std::string::npos) return {};
    out += stat_line(path);
  }
  return out;
}

void add_names(std::set<std::string>& into, std::string_view list) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view name = list.substr(start, end - start);
    while (!name.empty() && std::string_view(" \t\r\n\"'`\\").find(name.front()) != name.npos)
      name.remove_prefix(1);
    while (!name.empty() && std::string_view(" \t\r\n\"'`\\").find(name.back()) != name.npos)
      name.remove_suffix(1);
    if (!name.empty()) into.emplace(name);
    start = end + 1;
  }
}

// Every value after "font-family:" in a style sheet, and every string given
// to a "fontFamily...:" key in a script (Ant Design's theme tokens).
void scan_font_lists(std::string_view text, std::set<std::string>& into) {
  const std::string low = lower(text);
  for (std::string_view key : {"font-family", "fontfamily"}) {
    for (std::size_t at = low.find(key); at != std::string::npos; at = low.find(key, at + 1)) {
      std::size_t i = at + key.size();
      while (i < low.size() && (std::isalnum(static_cast<unsigned char>(low[i])) || low[i] == '_'))
        ++i;
      while (i < low.size() && (low[i] == ' ' || low[i] == '"' || low[i] == '\'')) ++i;
      if (i >= low.size() || low[i] != ':') continue;
      ++i;
      while (i < low.size() && std::isspace(static_cast<unsigned char>(low[i]))) ++i;
      if (i >= low.size()) break;
      const char quote = text[i];
      std::size_t end;
      if (key == "fontfamily" && (quote == '"' || quote == '\'' || quote == '`')) {
        end = text.find(quote, i + 1);
        ++i;
      } else {
        end = text.find_first_of(";}{!\n", i);
      }
      if (end == std::string_view::npos) end = text.size();
      add_names(into, text.substr(i, std::min<std::size_t>(end - i, 4096)));
    }
  }
}

bool is_page_text(std::string_view path) {
  for (std::string_view ext : {".css", ".js", ".mjs", ".html"})
    if (path.ends_with(ext)) return true;
  return false;
}

std::string xml_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

FontFile font_file_in(const std::string& cache_dir) {
  const std::string dir = cache_dir + "/fontconfig";
  return {dir, dir + "/fonts.conf", dir + "/fonts.stamp"};
}

bool fontconfig_is_ours() {
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    if (g_getenv(name)) return false;
  return true;
}

bool font_file_current(const FontFile& file) {
  gchar* text = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.stamp.c_str(), &text, &length, nullptr)) return false;
  const std::string stamp(text, length);
  g_free(text);
  if (!g_file_test(file.conf.c_str(), G_FILE_TEST_IS_REGULAR)) return false;
  if (!stamp.starts_with(k_stamp_header)) return false;
  // The same lines again, from the paths the stamp names, as they are now.
  std::string now(k_stamp_header);
  now += environment_lines();
  std::size_t at = stamp.find("\nstat ");
  while (at != std::string::npos) {
    const std::size_t value = at + 6;
    const std::size_t space = stamp.find(' ', value);
    const std::size_t end = stamp.find('\n', value);
    if (space == std::string::npos || end == std::string::npos || space > end) return false;
    now += stat_line(stamp.substr(space + 1, end - space - 1));
    at = stamp.find("\nstat ", end);
  }
  return now == stamp;
}

std::set<std::string> requested_families(const Assets& assets) {
  std::set<std::string> names(std::begin(k_generic), std::end(k_generic));
  for (const auto& [path, stored] : assets.list()) {
    if (!is_page_text(path)) continue;
    if (auto text = assets.get(path))
      scan_font_lists({reinterpret_cast<const char*>(text->data()), text->size()}, names);
  }
  return names;
}

std::vector<std::string> deletable_families(FcConfig* config,
                                            const std::set<std::string>& requested,
                                            const std::string& page_text) {
  std::set<std::string> installed;
  for (FcSetName set : {FcSetSystem, FcSetApplication}) {
    FcFontSet* fonts = FcConfigGetFonts(config, set);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcChar8* family = nullptr;
      for (int id = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, id, &family) == FcResultMatch;
           ++id)
        installed.insert(folded(reinterpret_cast<const char*>(family)));
    }
  }
  std::set<std::string> asked;
  for (const std::string& name : requested) asked.insert(folded(name));
  for (const char* name : k_generic) asked.insert(folded(name));

  // Each name seen in a substituted pattern, and whether it was ever strong.
  std::map<std::string, bool> seen;
  std::set<std::string> probes = requested;
  probes.insert(std::begin(k_generic), std::end(k_generic));
  for (const std::string& name : probes) {
    for (const char* lang : {"", "zh-cn", "en"}) {
      for (int weight : {FC_WEIGHT_REGULAR, FC_WEIGHT_BOLD}) {
        for (int slant : {FC_SLANT_ROMAN, FC_SLANT_ITALIC}) {
          FcPattern* pattern = FcPatternCreate();
          FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
          FcPatternAddInteger(pattern, FC_WEIGHT, weight);
          FcPatternAddInteger(pattern, FC_SLANT, slant);
          FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
          if (*lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
          FcConfigSubstitute(config, pattern, FcMatchPattern);
          FcDefaultSubstitute(pattern);
          FcValue value;
          FcValueBinding binding;
          for (int id = 0;
               FcPatternGetWithBinding(pattern, FC_FAMILY, id, &value, &binding) == FcResultMatch;
               ++id) {
            if (value.type != FcTypeString) continue;
            bool& strong = seen[reinterpret_cast<const char*>(value.u.s)];
            strong = strong || binding != FcValueBindingWeak;
          }
          FcPatternDestroy(pattern);
        }
      }
    }
  }
  const std::string page = lower(page_text);
  std::vector<std::string> out;
  for (const auto& [name, strong] : seen) {
    const std::string key = folded(name);
    if (strong || !ascii(name) || installed.contains(key) || asked.contains(key)) continue;
    if (page.find(lower(name)) != std::string::npos) continue;
    out.push_back(name);
  }
  return out;
}

std::string font_file_text(const std::string& system_conf, const std::vector<std::string>& names) {
  std::string out =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<!-- Written by the app for its web processes: the system's configuration,\n"
      "     then family names no installed font has, deleted once every other rule\n"
      "     has run. Rebuilt when the fonts or the configuration change. -->\n"
      "<fontconfig>\n"
      "  <include ignore_missing=\"no\">" +
      xml_escaped(system_conf) + "</include>\n";
  for (const std::string& name : names) {
    out += "  <match target=\"pattern\"><test qual=\"any\" name=\"family\"><string>" +
           xml_escaped(name) + "</string></test><edit name=\"family\" mode=\"delete\"/></match>\n";
  }
  out += "</fontconfig>\n";
  return out;
}

bool write_font_file(const FontFile& file, const Assets& assets) {
  FcChar8* system = FcConfigFilename(nullptr);
  if (!system) return false;
  const std::string system_conf = reinterpret_cast<const char*>(system);
  FcStrFree(system);
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return false;
  const std::string stamp = stamp_text(config);
  std::string page_text;
  for (const auto& [path, stored] : assets.list()) {
    if (!is_page_text(path)) continue;
    if (auto text = assets.get(path))
      page_text.append(reinterpret_cast<const char*>(text->data()), text->size());
  }
  const std::vector<std::string> names =
      deletable_families(config, requested_families(assets), page_text);
  FcConfigDestroy(config);
  if (stamp.empty()) return false;
  const std::string text = font_file_text(system_conf, names);
  if (g_mkdir_with_parents(file.dir.c_str(), 0700) != 0) return false;
  // The stamp last: a file without its stamp is never used.
  g_unlink(file.stamp.c_str());
  return g_file_set_contents(file.conf.c_str(), text.data(), static_cast<gssize>(text.size()),
                             nullptr) &&
         g_file_set_contents(file.stamp.c_str(), stamp.data(), static_cast<gssize>(stamp.size()),
                             nullptr);
}

FontFileUse use_font_file(const std::string& cache_dir) {
  FontFileUse use{font_file_in(cache_dir)};
  if (!fontconfig_is_ours()) return use;
  if (font_file_current(use.file)) {
    g_setenv("FONTCONFIG_FILE", use.file.conf.c_str(), TRUE);
    use.in_use = true;
  } else {
    use.rebuild = true;
  }
  return use;
}

void give_font_file(WebKitWebContext* context, const FontFileUse& use, const Assets& assets) {
  if (use.in_use) webkit_web_context_add_path_to_sandbox(context, use.file.dir.c_str(), TRUE);
  if (!use.rebuild) return;
  struct Job {
    FontFile file;
    Assets assets;
  };
  // After the first frame, at the lowest priority: the build competes with
  // nothing the user waits for.
  g_timeout_add_seconds_full(
      G_PRIORITY_LOW, 1,
      [](gpointer data) -> gboolean {
        auto* job = static_cast<Job*>(data);
        std::thread([file = job->file, assets = job->assets] {
          setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
          write_font_file(file, assets);
        }).detach();
        return G_SOURCE_REMOVE;
      },
      new Job{use.file, assets}, [](gpointer data) { delete static_cast<Job*>(data); });
}

}  // namespace shell::gtk
