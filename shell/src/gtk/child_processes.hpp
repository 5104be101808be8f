#pragma once
// WebKit's web and network processes are children of the host. They end by
// themselves when the host's end closes their sockets, but only once they get
// to notice: one that is busy (a runaway page) would live on. So whenever the
// host ends and still runs code (exit, SIGTERM, SIGINT, SIGHUP, SIGABRT), it
// kills them first. The three requests to end are taken on the main loop;
// exit and SIGABRT, which may come from anywhere, in place.
namespace shell::gtk {

// Installs the exit and signal hooks once per process. A signal that already
// has a handler of the program's own is left to it.
void end_web_processes_with_host();

// Async-signal-safe, for the abort handler and the exit hook: SIGKILL to
// every child process whose program is WebKit's.
void kill_web_processes();

}  // namespace shell::gtk
