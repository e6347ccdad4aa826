// Temporary files of the atomic writers: ".<name>.farnwerk-XXXXXX" beside the file they will
// replace, held with an advisory lock (flock) by the process that writes them, so that
// whoever finds one can tell whether its writer still runs.
//
// A write that is interrupted leaves its temporary behind: an end signal removes the ones this
// process holds (RemoveHeldTemps, safe in a signal handler), and the next start of a program
// removes the ones in its folders that no running process holds (RemoveStaleTemps). Files of
// other names are never touched.
#pragma once

#include <string>

namespace farnwerk::platform {

// Creates the temporary beside target (a path with its links already followed), locked and
// registered; returns its descriptor and its path in temp, or -1 with errno set.
int CreateTemp(const std::string& target, std::string& temp);
// The temporary was renamed over its target or removed: it is no longer ours to remove.
void ForgetTemp(const std::string& temp);
// Removes every temporary of ours in dir that no process holds; returns how many.
int RemoveStaleTemps(const std::string& dir);
// Removes the temporaries this process holds now. Only calls that are safe in a signal handler.
void RemoveHeldTemps();
// Whether a file name is one of our temporaries.
bool IsOurTemp(const std::string& filename);

}  // namespace farnwerk::platform
