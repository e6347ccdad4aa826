// The undo command ("Rücknehmen") over the one-level undo record, and the services that let the
// overlaid units record undo steps of their own.
//
// Kinds: 1 added function, 2 deleted function, 3 transformed function, 4 function made
// nonlinear, 11 added region, 12 deleted region, 13 transformed region. Undoing kind k leaves
// 100 + k (nothing more to undo), except 13, which stays and swaps back and forth.
//
// An undo that cannot get its records (heap), its block (store) or its frame points changes
// nothing and keeps the undo record, so it can be tried again.
#pragma once

#include <cstdint>

#include "model/ifs_def.h"

namespace farnwerk {

// The undo command (command codes 8 and 18). Returns with the cursor hidden.
void Ruecknehmen();

// Services for the overlaid units.
void Rueck_Setzen(uint8_t Art);
// Saves K as the active function's former linear coefficients.
void Rueck_Lin_Sichern(const Lin_Koeff& K);
// Saves F and its coefficients (by its Linear flag) as the active function's former state; the
// saved list stays as it is.
void Rueck_Fkt_Sichern(const Funktions_Rec& F);

}  // namespace farnwerk
