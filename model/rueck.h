// The one-level undo record: what the last undoable action saved. The commands that record and
// undo steps build on this state.
#pragma once

#include <cstdint>

#include "model/ifs_def.h"

namespace farnwerk {

extern uint8_t Rueck_Art;          // kind of the last undoable action; 0 = nothing to undo
extern uint8_t Rueck_Bereich;      // position of the region the action happened in
extern uint8_t Rueck_Fkt;          // number of the function the action concerned
extern Bereichs_Rec Rueck_Kopf;    // saved region record (Anzahl_Fkt 0 at start)
extern Funktions_Rec Rueck_Fkt_Rec;  // saved function record
extern Lin_Koeff Rueck_Lin;        // saved linear coefficients
extern NL_Koeff Rueck_NL;          // saved nonlinear coefficients
extern Fkt_Liste Rueck_Liste;      // saved function list
extern uint16_t Rueck_Handle;      // the undo block (Bereich_KB KB), allocated at model start

// Nothing to undo, an empty saved region, no undo block.
void Rueck_Start();

}  // namespace farnwerk
