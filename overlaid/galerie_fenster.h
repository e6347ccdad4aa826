// Two windows of small live pictures: "Beispiele..." shows the gallery's designs that stand in
// ifs/ with their names, a click loads one; "Mutieren..." shows the model in the middle of a 3 x 3
// grid with eight variations around it at a strength from "fein" to "wild", a click on one makes
// it the middle (one step of the history), "Übernehmen" keeps it and Esc goes back to the model
// the window opened with.
//
// Both are modal: the cursor hidden on entry and exit; the live picture of the work area is
// switched off while they stand and on again after, the whole screen redrawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace farnwerk {

// True when an example was loaded.
bool Beispiele_Zeigen();
// True when a variation was kept.
bool Mutieren_Zeigen();

// Geometry, for tests: a cell's rectangle (absolute screen pixels) of the window that stands
// or stood last, and its buttons.
struct Zellen_Lage {
  int16_t x0, y0, x1, y1;
};
// The gallery: cell i of the examples shown, in the order of Beispiel_Namen (a file that does
// not load is left out).
Zellen_Lage Beispiel_Zelle(int i);
std::vector<std::string> Beispiel_Namen();
// The grid: cell 0..8 row by row (4 the middle); the strength buttons 0..3 ("fein" .. "wild"),
// "Übernehmen" and "Abbrechen".
Zellen_Lage Mutieren_Zelle(int i);
Zellen_Lage Mutieren_Staerke_Knopf(int k);
Zellen_Lage Mutieren_Uebernehmen_Knopf();
Zellen_Lage Mutieren_Abbrechen_Knopf();

}  // namespace farnwerk
