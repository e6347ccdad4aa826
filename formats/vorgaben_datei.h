// "Defaults.def": read at start, written by "Vorgaben speichern"; its record is the defaults of
// new regions and functions.
#pragma once

#include <string>

#include "model/ifs_def.h"

namespace farnwerk {

// Sets the record sizes and MRFS_Name, then reads "Defaults.def" from the current directory, or
// takes the built-in values when it cannot be opened. A file shorter than one record is run-time
// error 100; a non-finite Def_Winkel is taken as 0.
void Vorgaben_Laden();

// Writes v as one 89-byte record to pfad through a temporary file renamed over the target, and on
// success makes it the defaults in memory as well. False when the write fails: the old file and
// the defaults in memory stay as they were, and fehler (when given) receives the errno.
bool Vorgaben_Datei_Schreiben(const std::string& pfad, const Vorgaben_Rec& v,
                              int* fehler = nullptr);

}  // namespace farnwerk
