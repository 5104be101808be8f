#include "window/drop_targets.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

TEST(DropTargets, TextIsThePagesAndFilesOrAddressesNever) {
  struct Case {
    std::vector<std::string_view> targets;
    bool text;
  };
  const Case cases[] = {
      // A GtkEntry, a terminal, a browser's selection.
      {{"UTF8_STRING", "TEXT", "COMPOUND_TEXT", "STRING", "text/plain;charset=utf-8"}, true},
      {{"text/plain"}, true},
      {{"text/html", "text/_moz_htmlcontext", "text/plain;charset=utf-8"}, true},
      {{"TEXT/PLAIN;charset=UTF-8"}, true},
      // A file manager's files, a browser's link, a link that also offers its text.
      {{"text/uri-list"}, false},
      {{"x-special/gnome-copied-files", "text/uri-list", "UTF8_STRING"}, false},
      {{"text/x-moz-url", "_NETSCAPE_URL", "text/plain"}, false},
      {{"application/x-kde4-urilist", "text/plain"}, false},
      {{"application/x-moz-file", "text/plain"}, false},
      // Nothing that is text.
      {{"image/png"}, false},
      {{"text/html"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (std::string_view t : c.targets) trace += std::string(t) + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(shell::is_text_drop(c.targets), c.text);
  }
}

}  // namespace
