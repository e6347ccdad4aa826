// The end signals SIGTERM, SIGHUP and SIGINT (logout, kill, Ctrl+C in the terminal). Whatever
// ends the process on one first removes the temporary files it is writing (zwischendateien.h).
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
// On: a signal is only noted, and the program acts on it at its next input query. A program that
// does not take it (TakeEndSignal) within a few seconds, stuck in a loop that polls no input, is
// ended with exit code 0 all the same. Off: a signal ends the process with exit code 0 at once.
void DeferEndSignals(bool on);
// The program acts on the noted signal now (writes what it keeps, then ends): the grace above
// no longer runs out under it.
void TakeEndSignal();
// For a program with no work to keep (the renderer): an end signal removes the temporary files
// this process is writing and then ends it as the signal would have.
void InstallTempRemovalOnEndSignals();

// The end signal noted since the handlers were installed, or 0.
int EndSignalReceived();

}  // namespace farnwerk::platform
