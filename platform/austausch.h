// Moving files between the program's folders and the user's own disk. Only the browser build
// has it (its files live in the browser's storage); on the desktop the folders are the user's.
#pragma once

namespace farnwerk::platform {

bool Austausch_Moeglich();
// Shows the page's panel that takes files from the user's disk (a file choice, or files dropped
// onto the page) into the folder ifs/. Returns at once; the files are there for the next load.
void Hochladen_Anbieten();
// Shows the page's panel that lists ifs/ and rgb/ for saving to the user's disk.
void Herunterladen_Anbieten();

}  // namespace farnwerk::platform
