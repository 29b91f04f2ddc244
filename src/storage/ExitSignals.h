#pragma once

#include <functional>

// SIGTERM, SIGHUP and SIGINT (logout, shutdown, Ctrl+C) reach the program as an ordinary
// event: the handler only writes a byte into a pipe, and the event loop calls onSignal
// with the signal's number. A second signal ends the process at once, by that signal.
namespace ExitSignals {

// Installs the handlers once a process; a later call replaces onSignal.
void watch(std::function<void(int)> onSignal);
// The first signal received, or 0.
int received();

} // namespace ExitSignals
