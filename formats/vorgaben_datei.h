// Writing "Defaults.def": the working region's frame and the active function's coefficients
// become the defaults of new regions and functions.
#pragma once

#include <string>

namespace farnwerk {

// Writes one 89-byte defaults record to pfad (normally "Defaults.def") through a temporary file
// renamed over the target, and on success makes it the defaults in memory as well.
// Def_Rahmen is the working region's frame; Def_Lin and Def_Winkel are the active function's
// coefficients and angle when it is linear, else they keep their present values and meldung
// says so. Def_Merker keeps its value. Non-finite angles are written as 0.
// False, with meldung and nothing written, when no region is loaded or the write fails (an old
// file then stays as it was); on success meldung is empty or the note above.
bool Vorgaben_Speichern(const std::string& pfad, std::string& meldung);

}  // namespace farnwerk
