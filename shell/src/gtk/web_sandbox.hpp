#pragma once
// What the web content runs inside of: WebKit's bubblewrap sandbox for the
// web process, and no inspector that another program can reach.
#include <webkit2/webkit2.h>

#include <future>
#include <string>

namespace shell::gtk {

// Removes WebKit's inspector variables from the environment before WebKit
// reads them: WEBKIT_INSPECTOR_HTTP_SERVER in every build but the
// development one, WEBKIT_INSPECTOR_SERVER too unless the build is driven by
// WebKitWebDriver, which talks to the app over it. Call before any thread
// but the main one could read the environment.
void drop_inspector_variables();

// Starts asking, on a thread of its own, whether bubblewrap can make the
// namespaces the web process runs in, so the probe's process runs while GTK
// starts. The answer is empty when it can; otherwise why not, in one line
// (bubblewrap's own words where it has them). The thread reads no
// environment, so the main thread may change it meanwhile.
std::future<std::string> probe_sandbox();

// Turns on the web process sandbox, before the first web view exists, with
// the probe's answer. Where it cannot start, says so on standard error and
// goes on without it.
void sandbox_web_processes(WebKitWebContext* context, std::future<std::string> probe);

}  // namespace shell::gtk
