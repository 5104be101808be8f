#pragma once
// The app's own fontconfig file for WebKit's processes. WebKit's font code
// checks every family value of each substituted pattern with a match of its
// own (to tell strong values from weak ones), and the system configuration
// adds a hundred names or more to each pattern, most of which name no font
// on the machine: on the first frame that is thousands of matches. The file
// includes the system configuration, then deletes from every pattern the
// names that belong to no installed font, are weak wherever they are added
// and no page asks for; a weak value that matches nothing changes no match,
// so every glyph stays as it was.
//
// It depends on the installed fonts and configuration, so it is kept in the
// user's cache with a stamp of both, used only while the stamp holds, and
// rebuilt in the background otherwise: building it never delays a start.
#include <fontconfig/fontconfig.h>
#include <webkit2/webkit2.h>

#include <set>
#include <string>
#include <vector>

#include "shell/assets.hpp"

namespace shell::gtk {

struct FontFile {
  std::string dir;  // given to the web process's sandbox
  std::string conf;
  std::string stamp;
};

// The file's place under the app's cache directory.
FontFile font_file_in(const std::string& cache_dir);

// Whether fontconfig is left to us: the user set none of its own variables.
bool fontconfig_is_ours();

// Whether the file there was made for this machine's fonts and configuration
// as they are now, and for this environment. Stat calls only.
bool font_file_current(const FontFile& file);

// The family names the pages can ask for: every name of every font list in
// the app's style sheets and scripts, and CSS's generic families.
std::set<std::string> requested_families(const Assets& assets);

// The names `config` adds to patterns that can go: no installed font has
// them, every pattern made from a requested name (or a generic family) has
// them weak, none is requested, and none appears anywhere in `page_text`.
std::vector<std::string> deletable_families(FcConfig* config,
                                            const std::set<std::string>& requested,
                                            const std::string& page_text);

// The file's text: the system configuration, then one rule per name.
std::string font_file_text(const std::string& system_conf, const std::vector<std::string>& names);

// What this start does with the file.
struct FontFileUse {
  FontFile file;
  bool in_use = false;   // FONTCONFIG_FILE names it
  bool rebuild = false;  // absent or stale: built in the background
};

// Sets FONTCONFIG_FILE for WebKit's processes when the file there holds.
// Changes the process environment, so it runs before the first thread.
FontFileUse use_font_file(const std::string& cache_dir);

// Gives the file's folder to the web processes' sandbox (before the first
// web process starts), or builds the file a second after the start, away
// from the main thread and at the lowest priority, for the next one.
void give_font_file(WebKitWebContext* context, const FontFileUse& use, const Assets& assets);

// Builds the file from the system configuration and writes it with its
// stamp. Seconds of fontconfig work at most; for a thread of its own.
bool write_font_file(const FontFile& file, const Assets& assets);

}  // namespace shell::gtk
