#pragma once
// What the web content runs inside of: WebKit's bubblewrap sandbox for the
// web process, and no inspector that another program can reach.
#include <webkit2/webkit2.h>

#include <future>
#include <string>

namespace shell::gtk {

// Removes from the environment, before WebKit reads them, the variables that
// would open the app to other programs or switch its sandbox off, in every
// build but the development one: WebKit's inspector variables
// (WEBKIT_INSPECTOR_SERVER stays in the build driven by WebKitWebDriver,
// which talks to the app over it), WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS,
// WEBKIT_ENABLE_DEBUG_PERMISSIONS_IN_SANDBOX, and the GStreamer files whose
// directories WebKit binds writable. Call before any other thread starts.
void drop_unsafe_variables();

// Starts asking, on a thread of its own, whether bubblewrap can make the
// namespaces the web process runs in and reach every path WebKit binds into
// it, so the probe's process runs while GTK starts. The answer is empty when
// it can; otherwise why not, in one line (bubblewrap's own words where it has
// them); the development build also answers that the sandbox is switched off
// when WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set. The thread reads no
// environment, so the main thread may change it meanwhile.
std::future<std::string> probe_sandbox();

// Turns on the web process sandbox, before the first web view exists, with
// the probe's answer. Where it cannot start, says so on standard error and
// goes on without it.
void sandbox_web_processes(WebKitWebContext* context, std::future<std::string> probe);

}  // namespace shell::gtk
