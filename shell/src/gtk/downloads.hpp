#pragma once
// The app saves nothing the page offers: every download, from a link, an
// <a download>, an attachment or the context menu, is cancelled as it
// starts, before WebKit has chosen, created or removed any file.
#include <webkit2/webkit2.h>

namespace shell::gtk {

void refuse_downloads(WebKitWebContext* context);

}  // namespace shell::gtk
