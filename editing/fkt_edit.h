// Adding and deleting functions of the working region ("Hinzufügen" and "Löschen" in function
// mode), with the functions' lists, numbers and area-based probabilities kept consistent.
#pragma once

#include <cstdint>

#include "model/ifs_def.h"

namespace farnwerk {

// Adds a function (a copy of the defaults mapping the region into itself, placed by
// Neue_Fkt_Lage) as the new last and active function. Refuses silently without a region, at 15
// functions, or when the heap is short.
// While Neu_Linear is 0 the function is nonlinear from the start: its mesh is the default map's
// (Gitter_aus_Lin), and it has no linear record.
void Fkt_Hinzufuegen();
// The map a new function of B starts with: K itself while no function of B equals it, else K
// moved, unchanged in shape, so that its image of the unit square sits at the first place where
// no function of B is identical to it. The places are the unit square's corners, centre and edge
// middles and then points between, so new functions are distinct and their attractor is more
// than a point.
Lin_Koeff Neue_Fkt_Lage(const Bereichs_Rec& B, const Lin_Koeff& K);
// The mesh of a linear map: point 4 * row + column is the image of (column / 3, row / 3).
void Gitter_aus_Lin(const Lin_Koeff& K, NL_Koeff& N);
// Deletes the active function of the working region; nothing without one.
void Fkt_Loeschen();

// The list maintenance, on one list (exposed for tests).
// A fresh list 1,2,..,n padded with blanks, then "(letter)".
Fkt_Liste Liste_neu(uint8_t n, char letter);
// Appends ",n" after the last number; a list with no room left before the tail stays as it is.
void Liste_anhaengen(Fkt_Liste& L, uint8_t n);
// Removes the number s with its comma and pads before the tail; a list without s stays as it is.
void Liste_streichen(Fkt_Liste& L, uint8_t s);
// After deleting s from a region of alt functions: every number k > s becomes k - 1.
void Liste_umnummerieren(Fkt_Liste& L, uint8_t s, uint8_t alt);

}  // namespace farnwerk
