#include "downloads.hpp"

namespace shell::gtk {
namespace {

// Claimed without a destination, so WebKit never picks one (and never
// replaces, or on cancel deletes, a file of that name).
gboolean no_destination_cb(WebKitDownload*, gchar*, gpointer) {
  return TRUE;
}

void download_started_cb(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(no_destination_cb), nullptr);
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_cancel(download);
}

}  // namespace

void refuse_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(download_started_cb), nullptr);
}

}  // namespace shell::gtk
