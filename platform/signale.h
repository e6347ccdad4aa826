// The end signals SIGTERM, SIGHUP and SIGINT (logout, kill, Ctrl+C in the terminal).
//
// A signal handler may do almost nothing safely, so the handler only notes the signal; the
// program acts on it at its next input query (backend.h's poll hook), where it can write files.
// Before the program defers them, the signals end the process at once with exit code 0: there is
// nothing to keep yet.
#pragma once

namespace farnwerk::platform {

// Installs the handlers (the previous ones are kept for RestoreEndSignals). Deferral starts off.
void InstallEndSignals();
// Puts the previous handlers back, turns deferral off and forgets a noted signal.
void RestoreEndSignals();
// On: a signal is only noted. Off: a signal ends the process with exit code 0 at once.
void DeferEndSignals(bool on);
// The end signal noted since the handlers were installed, or 0.
int EndSignalReceived();

}  // namespace farnwerk::platform
