// The drag shared by the transform commands: the target's outline turns dashed, the cursor jumps
// onto a handle, every read of non-zero motion is one step (change, recompute, redraw), and the
// next press of any button ends it: right button down cancels, anything else commits.
//
// A transform supplies only its step, a pure function of the target's record and of what the
// step sees (Zugschritt); Bereich_Ziehen and Fkt_Ziehen run everything around it. The pieces the
// drags are made of (handles, cancel copies, undo entries, the table row) are exported for the
// commands with interactions of their own (mirror, the mesh point editor).
//
//   Step data and runners           Bereich_Ziehen, Fkt_Ziehen
//   Screen positions and handles    Schirm_X, Schirm_Y, Cursor_auf, Bereichsecke, Fktecke
//   Copies, undo and probabilities  Fkt_Kopie_nehmen, Fkt_Kopie_zurueck, NL_Uebernehmen
//   Table                           Fkt_Zeile_zeigen, Fkt_Tabelle_zeigen
//   Test hook                       Ziehen_Start
#pragma once

#include <cstdint>
#include <functional>

#include "geometry/affin.h"
#include "model/ifs_def.h"

namespace farnwerk {

// Step data and runners --------------------------------------------------------------------------

// What one step sees. Corner points are in frame units, read from the frame-point store just
// before the step: P0..P3 for the region; Q0..Q3 for a linear function; N0, N3, N15, N12 (the
// mesh's corners in the same order) for a nonlinear one.
struct Zugschritt {
  int16_t dx = 0, dy = 0;  // mickeys of this read, dy downward
  double dX = 0, dY = 0;   // dx / Massstab, dy / Massstab
  Rahmen_Punkt O;          // reference point fixed at the start: P0, Q0 or N0
  Rahmen_Punkt Ecke[4];
  double W = 1, H = 1;     // work area width and height in pixels
  double z = 1;            // Massstab
  double Theta = 0;        // Winkel of the working region's frame (before a region step)
};

// A region step changes the frame record; a function step changes F's Lin_Koeff or NL_Koeff
// (by F.Linear) and may change F.Winkel. Steps must store only finite values (see
// NL_Uebernehmen); reals saturate on their own.
using Bereichsschritt = void (*)(Rahmen_Rec& R, const Zugschritt& s);
using Fktschritt = void (*)(Funktions_Rec& F, const Zugschritt& s);

struct Bereichszug {
  Bereichsschritt Schritt = nullptr;
  bool Cursor_auf_Griff = true;  // false: the cursor moves with the mouse instead (move)
};

enum class Tabelle_Ende : uint8_t {
  Zeile,    // the final redraw shows F's row
  Tabelle,  // the whole table when Fkt_scroll is set, otherwise F's row
};

struct Fktzug {
  Fktschritt Schritt = nullptr;
  bool Wahrscheinlichkeiten = true;  // recompute every function's probability on commit
  Tabelle_Ende Ende = Tabelle_Ende::Tabelle;
  // Motion made while the starting click is released is dropped instead of applied (distort).
  bool Anlauf_verwerfen = false;
};

// The region drag on the working region's frame, handle P2, reference point P0. Returns at once
// without a working region. Commit writes undo kind 13. Returns with the cursor hidden and mx, my
// as they were at the call.
void Bereich_Ziehen(const Bereichszug& zug);
// The function drag on the active function, handle Q2 or N15, reference point Q0 or N0. Returns
// at once without a working region or active function. Commit writes undo kind 3. Returns with
// the cursor hidden and mx, my as they were at the call.
void Fkt_Ziehen(const Fktzug& zug);

// Screen positions and handles -------------------------------------------------------------------

// The screen position of a frame point, saturated to the 16-bit range of mx, my.
int16_t Schirm_X(double X);
int16_t Schirm_Y(double Y);
void Cursor_auf(const Rahmen_Punkt& p);  // sets mx, my; draws nothing

// Corner k (0..3) of the region frame in slot r, and of function j of slot r (Q_k, or the mesh
// corners N0, N3, N15, N12).
Rahmen_Punkt Bereichsecke(uint8_t r, uint8_t k);
Rahmen_Punkt Fktecke(uint8_t r, uint8_t j, uint8_t k);
// The step data of the working region's frame (z, W, H, Theta, corners) for given mickeys.
Zugschritt Bereich_Zugschritt(uint8_t r, int16_t dx, int16_t dy, const Rahmen_Punkt& O);
Zugschritt Fkt_Zugschritt(uint8_t r, uint8_t j, int16_t dx, int16_t dy, const Rahmen_Punkt& O);

// Recomputes function j's points (frame or mesh by its Linear flag) in slot r from
// Arbeitsbereich, and every function's points of the working region.
void Fkt_Punkte_berechnen(uint8_t r, uint8_t j);
void Bereich_Fkt_Punkte_berechnen(uint8_t r);

// Copies, undo and probabilities -----------------------------------------------------------------

// The cancel copy of a function: its own record and its coefficients.
struct Fkt_Kopie {
  Funktions_Rec Rec;
  Lin_Koeff Lin;
  NL_Koeff NL;
};
Fkt_Kopie Fkt_Kopie_nehmen(const Funktions_Rec& F);
// Puts the copy back; F keeps its own coefficient and list records.
void Fkt_Kopie_zurueck(Funktions_Rec& F, const Fkt_Kopie& k);

// Stores sixteen mesh points only when every one is finite; false (and N unchanged) otherwise.
bool NL_Uebernehmen(NL_Koeff& N, const NL_Punkt neu[16]);

// R-alpha and R+alpha of a vector.
Rahmen_Punkt Drehen_minus(const Rahmen_Punkt& v, double alpha);
Rahmen_Punkt Drehen_plus(const Rahmen_Punkt& v, double alpha);

// Table ------------------------------------------------------------------------------------------

// F's row: at Tab_Oben under the coefficient table, or under the formula list by its number.
void Fkt_Zeile_zeigen(const Funktions_Rec& F);
// The whole table when Fkt_scroll is set, otherwise F's row.
void Fkt_Tabelle_zeigen(const Funktions_Rec& F);

// Test hook --------------------------------------------------------------------------------------

// Called after every drag step's redraw (cursor shown) and once after the final redraw (cursor
// hidden, before the release wait). Empty in the program.
extern std::function<void(bool Ende)> Nach_Zugschritt;
// Clears the hook.
void Ziehen_Start();

}  // namespace farnwerk
