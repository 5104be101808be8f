#pragma once
// The environment the process was started with. The shell adds what WebKit's
// own processes need to the process environment once, before the first thread
// starts; programs started for the user (the opener) get this copy instead,
// so nothing of the shell's reaches them.

namespace shell {

// Takes the copy. Call on the main thread before anything changes the
// environment; only the first call counts.
void keep_user_environment();

// The copy, ended by a null pointer; the live environment when none was
// taken. Never changes once taken, so any thread may read it.
char* const* user_environment();

}  // namespace shell
