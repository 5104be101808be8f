#pragma once
// The four plugins the shell offers, with their identifiers, page scripts and
// command lists. None of them answers a command: with no grants none is needed.
#include "shell/plugin.hpp"

namespace shell::plugins {

Plugin shell();   // "shell": `_blank` link interception; settings {"open": true|regex}
Plugin fs();      // "fs"
Plugin dialog();  // "dialog": alert and confirm go through the bridge
Plugin store();   // "store": stores are JSON documents indented by two spaces

}  // namespace shell::plugins
