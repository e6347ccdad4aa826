// The drag protocol of the transform commands and its pieces.
//
//   Screen positions and handles  Schirm_X, Schirm_Y, Cursor_auf, Bereichsecke, Fktecke
//   Copies, undo, probabilities   Fkt_Kopie_nehmen, Fkt_Kopie_zurueck, NL_Uebernehmen, Drehen_minus
//   Table                         Fkt_Zeile_zeigen, Fkt_Tabelle_zeigen
//   Region drag                   Bereich_Ziehen
//   Function drag                 Fkt_Ziehen
//
// All drawing of a step happens with the cursor hidden (the row and the border included), so the
// cursor never saves pixels that are drawn over afterwards. The border is repaired before the
// picture is drawn, as a full redraw does, so a frame lying on the border stays visible.
#include "transforms/ziehen.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "mouse/mymouse.h"

namespace farnwerk {

// Empty until something assigns it; Melden tests it before each call, since calling an empty
// std::function throws std::bad_function_call.
std::function<void(bool)> Nach_Zugschritt;

void Ziehen_Start() { Nach_Zugschritt = nullptr; }

namespace {

void Melden(bool ende) {
  if (Nach_Zugschritt) Nach_Zugschritt(ende);
}

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would typically turn it into
// -25536 and throw the cursor to the opposite side.
int16_t Auf16(int64_t v) {
  if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(v);
}

// The cursor moves by a step's motion, kept inside the 16-bit range instead of wrapping.
void Cursor_um(int16_t dx, int16_t dy) {
  mx = Auf16(int32_t(mx) + dx);
  my = Auf16(int32_t(my) + dy);
}

// Slots and functions count from 1 and 0 means none, so both indices are checked before any array
// is read. The entry itself may still be null, so callers must test the result.
Funktions_Rec* Aktive_Funktion(uint8_t r) {
  if (r == 0 || r > 15 || Arbeitsbereich == nullptr) return nullptr;
  const uint8_t j = Aktive_Fkt[r];
  if (j == 0 || j > 15 || j > Arbeitsbereich->Anzahl_Fkt) return nullptr;
  return Arbeitsbereich->Funktion[j];
}

// The record matching the Linear flag must exist, because Fkt_Punkte_berechnen dereferences
// exactly that one. The other may be missing.
bool Koeff_da(const Funktions_Rec& F) { return F.Linear ? F.Lin != nullptr : F.NL != nullptr; }

}  // namespace

// Screen positions and handles -------------------------------------------------------------------

// Summed in 64 bits: the pixel of a far point saturates at the 32-bit range, and the layout and
// pan added to it must not overflow before the result is saturated to 16 bits.
int16_t Schirm_X(double X) {
  return Auf16(int64_t{Arbeit_Links} + Runden_Saettigen(X) - int64_t{Scroll_X});
}
int16_t Schirm_Y(double Y) {
  // Frame Y grows upward and screen rows grow downward, so Y is subtracted and the scroll enters
  // with the opposite sign to Schirm_X.
  return Auf16(int64_t{y} - int64_t{Streifen} - Runden_Saettigen(Y) + int64_t{Scroll_Y});
}

void Cursor_auf(const Rahmen_Punkt& p) {
  mx = Schirm_X(p.x);
  my = Schirm_Y(p.y);
}

Rahmen_Punkt Bereichsecke(uint8_t r, uint8_t k) {
  return {Bereichspunkt_X(r, k), Bereichspunkt_Y(r, k)};
}

// The mesh is 4 by 4 points stored row after row, so indices 0, 3, 15, 12 walk round its corners
// in the order of Q0..Q3; k = 2 gives point 15, the drag handle. The choice follows the slot's
// NL_Gitter flag, not the function's Linear flag. Masking k keeps it inside the table.
Rahmen_Punkt Fktecke(uint8_t r, uint8_t j, uint8_t k) {
  if (r >= 1 && r <= 15 && j >= 1 && j <= 15 && Rahmen_Tab[r].NL_Gitter[j]) {
    static constexpr uint8_t Gitterecke[4] = {0, 3, 15, 12};
    const uint8_t g = Gitterecke[k & 3];
    return {Gitterpunkt_X(r, j, g), Gitterpunkt_Y(r, j, g)};
  }
  return {Fktpunkt_X(r, j, k), Fktpunkt_Y(r, j, k)};
}

namespace {

// Converts mickeys to frame units: dx = 10 at Massstab 4 gives dX = 2.5. dY keeps the downward
// sign of dy, so a step working in upward frame coordinates must negate it. Massstab must not be
// 0.
Zugschritt Grunddaten(int16_t dx, int16_t dy, const Rahmen_Punkt& O) {
  Zugschritt s;
  s.dx = dx;
  s.dy = dy;
  s.z = double(Massstab);
  s.dX = dx / s.z;
  s.dY = dy / s.z;
  s.O = O;
  s.W = Arbeit_Breite();
  s.H = Arbeit_Hoehe();
  s.Theta = Arbeitsbereich != nullptr ? Arbeitsbereich->Rahmen.Winkel : 0.0;
  return s;
}

}  // namespace

Zugschritt Bereich_Zugschritt(uint8_t r, int16_t dx, int16_t dy, const Rahmen_Punkt& O) {
  Zugschritt s = Grunddaten(dx, dy, O);
  for (uint8_t k = 0; k < 4; ++k) s.Ecke[k] = Bereichsecke(r, k);
  return s;
}

Zugschritt Fkt_Zugschritt(uint8_t r, uint8_t j, int16_t dx, int16_t dy, const Rahmen_Punkt& O) {
  Zugschritt s = Grunddaten(dx, dy, O);
  for (uint8_t k = 0; k < 4; ++k) s.Ecke[k] = Fktecke(r, j, k);
  return s;
}

// The points depend on the region's frame as well as on the function's coefficients, so this has
// to run again after either changes. Missing records leave the stored points as they were.
void Fkt_Punkte_berechnen(uint8_t r, uint8_t j) {
  if (Arbeitsbereich == nullptr || j == 0 || j > 15 || j > Arbeitsbereich->Anzahl_Fkt) return;
  const Funktions_Rec* F = Arbeitsbereich->Funktion[j];
  if (F == nullptr || !Koeff_da(*F)) return;
  if (F->Linear)
    Fktrahmen_berechnen(r, j, Arbeitsbereich->Rahmen.Koeff, *F->Lin);
  else
    NL_Gitter_berechnen(r, j, Arbeitsbereich->Rahmen.Koeff, *F->NL);
}

void Bereich_Fkt_Punkte_berechnen(uint8_t r) {
  if (Arbeitsbereich == nullptr) return;
  const uint8_t n = Arbeitsbereich->Anzahl_Fkt > 15 ? 15 : Arbeitsbereich->Anzahl_Fkt;
  for (uint8_t j = 1; j <= n; ++j) Fkt_Punkte_berechnen(r, j);
}

// Copies, undo, probabilities --------------------------------------------------------------------

Fkt_Kopie Fkt_Kopie_nehmen(const Funktions_Rec& F) {
  Fkt_Kopie k;
  // Copying the record alone would only copy its pointers, and a step writing through them would
  // change the copy too; the coefficients are therefore copied by value below.
  k.Rec = F;
  if (F.Lin != nullptr) k.Lin = *F.Lin;
  if (F.NL != nullptr) k.NL = *F.NL;
  return k;
}

void Fkt_Kopie_zurueck(Funktions_Rec& F, const Fkt_Kopie& k) {
  // F's own pointers are set aside because the record assignment overwrites them with those held
  // in the copy. The saved coefficients are then written into the records F owns.
  Lin_Koeff* lin = F.Lin;
  NL_Koeff* nl = F.NL;
  Fkt_Liste* liste = F.Liste;
  F = k.Rec;
  F.Lin = lin;
  F.NL = nl;
  F.Liste = liste;
  if (lin != nullptr) *lin = k.Lin;
  if (nl != nullptr) *nl = k.NL;
}

bool NL_Uebernehmen(NL_Koeff& N, const NL_Punkt neu[16]) {
  // All points are checked before the first is stored, so a bad one late in the array cannot leave
  // N half changed.
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(neu[i].x) || !std::isfinite(neu[i].y)) return false;
  for (int i = 0; i < 16; ++i) N.Punkt[i] = neu[i];
  return true;
}

// Rotates by -a: (1, 0) with a quarter turn gives (0, -1). Drehen_plus with the same angle undoes
// it.
Rahmen_Punkt Drehen_minus(const Rahmen_Punkt& v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

Rahmen_Punkt Drehen_plus(const Rahmen_Punkt& v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Table ------------------------------------------------------------------------------------------

void Fkt_Zeile_zeigen(const Funktions_Rec& F) {
  // In the formula list function 1 sits at Tab_Unten - 70 and each higher number one Zeile_Hoehe
  // further up; number 3 is two rows above it.
  const int16_t y0 = Fkt_scroll ? Tab_Oben
                                : static_cast<int16_t>(Tab_Unten - 70 - (F.Nummer - 1) * Zeile_Hoehe);
  Tabellenzeile(F, true, y0);
}

void Fkt_Tabelle_zeigen(const Funktions_Rec& F) {
  if (Fkt_scroll && Arbeitsbereich != nullptr)
    Tabelle_zeigen(*Arbeitsbereich, Aktive_Fkt[Aktiver_Bereich]);
  else
    Fkt_Zeile_zeigen(F);
}

// Region drag ------------------------------------------------------------------------------------

void Bereich_Ziehen(const Bereichszug& zug) {
  const uint8_t r = Aktiver_Bereich;
  if (r == 0 || r > 15 || Arbeitsbereich == nullptr || zug.Schritt == nullptr) return;
  const uint8_t f = Aktive_Fkt[r];
  Rahmen_Slot& slot = Rahmen_Tab[r];

  const int16_t mx0 = mx, my0 = my;
  const Rahmen_Rec kopie = Arbeitsbereich->Rahmen;

  MouseWeg();
  // Function points are not recomputed during the drag, so their outlines would go stale; they
  // stay hidden until the end.
  const bool fkt_gezeigt = slot.Zeige_Fkt;
  if (fkt_gezeigt) {
    Fktrahmen_loeschen(r);
    slot.Zeige_Fkt = false;
  }
  Bereichsrahmen_zeichnen(r, false, true, true);
  Bereichsrahmen_zeichnen(r, true, true, false);

  // Read once, so the reference point stays put even if a step moves P0.
  const Rahmen_Punkt O = Bereichsecke(r, 0);
  Cursor_auf(Bereichsecke(r, 2));
  Maus_Festhalten(true);

  MouseHer();
  int16_t dx = 0, dy = 0;
  // This read discards motion gathered earlier. Entprellen then waits for the starting click to be
  // released, which would otherwise end the loop at once.
  Mouse_Mickeys(dx, dy);
  Entprellen();

  while (!ButtonPressed()) {
    Mouse_Mickeys(dx, dy);
    if (dx == 0 && dy == 0) continue;
    // Taken before the step, so Ecke and Theta describe the frame as it was. The old outline must
    // likewise be erased before Bereichsrahmen_berechnen replaces its points.
    const Zugschritt s = Bereich_Zugschritt(r, dx, dy, O);
    MouseWeg();
    Bereichsrahmen_zeichnen(r, false, true, false);
    zug.Schritt(Arbeitsbereich->Rahmen, s);
    Bereichsrahmen_berechnen(*Arbeitsbereich, r);
    Arbeitsrand_zeichnen();
    Arbeitsbereich_zeichnen(r, f, false, true);
    if (zug.Cursor_auf_Griff)
      Cursor_auf(Bereichsecke(r, 2));
    else
      Cursor_um(dx, dy);
    MouseHer();
    Melden(false);
  }
  Maus_Festhalten(false);

  MouseWeg();
  Bereichsrahmen_zeichnen(r, false, true, false);
  // The button has to be read before Entprellen waits for its release. With both buttons down,
  // right wins and the drag is cancelled.
  if (RightButton()) {
    Arbeitsbereich->Rahmen = kopie;
    Bereichsrahmen_berechnen(*Arbeitsbereich, r);
    Bereich_Fkt_Punkte_berechnen(r);
  } else {
    Bereich_Fkt_Punkte_berechnen(r);
    Rueck_Art = 13;  // a region transform
  }
  // Set only after the function points match the final frame, so the redraw below shows current
  // outlines.
  if (fkt_gezeigt) slot.Zeige_Fkt = true;
  Arbeitsrand_zeichnen();
  Arbeitsbereich_zeichnen(r, f, true, true);
  Melden(true);

  Entprellen();
  mx = mx0;
  my = my0;
}

// Function drag ----------------------------------------------------------------------------------

void Fkt_Ziehen(const Fktzug& zug) {
  const uint8_t r = Aktiver_Bereich;
  Funktions_Rec* F = Aktive_Funktion(r);
  if (F == nullptr || !Koeff_da(*F) || zug.Schritt == nullptr) return;
  const uint8_t j = Aktive_Fkt[r];

  const int16_t mx0 = mx, my0 = my;
  const Fkt_Kopie kopie = Fkt_Kopie_nehmen(*F);

  // Hidden before mx, my change, so the cursor is taken off where it was drawn.
  MouseWeg();
  const Rahmen_Punkt O = Fktecke(r, j, 0);
  Cursor_auf(Fktecke(r, j, 2));
  Maus_Festhalten(true);

  Fktrahmen_zeichnen(r, j, false, true, true);
  Fktrahmen_zeichnen(r, j, true, true, false);

  MouseHer();
  int16_t dx = 0, dy = 0;
  Mouse_Mickeys(dx, dy);
  Entprellen();
  // Drops motion made while the click was being released; otherwise it would become part of the
  // first step.
  if (zug.Anlauf_verwerfen) Mouse_Mickeys(dx, dy);

  while (!ButtonPressed()) {
    Mouse_Mickeys(dx, dy);
    if (dx == 0 && dy == 0) continue;
    const Zugschritt s = Fkt_Zugschritt(r, j, dx, dy, O);
    MouseWeg();
    Fktrahmen_zeichnen(r, j, false, true, false);
    zug.Schritt(*F, s);
    // Must precede Cursor_auf, which reads the handle from the recomputed points.
    Fkt_Punkte_berechnen(r, j);
    Cursor_auf(Fktecke(r, j, 2));
    Arbeitsrand_zeichnen();
    Arbeitsbereich_zeichnen(r, j, true, false);
    Fkt_Zeile_zeigen(*F);
    MouseHer();
    Melden(false);
  }
  Maus_Festhalten(false);

  MouseWeg();
  // Erased while the store still holds the last step's points, before a cancel recomputes them.
  Fktrahmen_zeichnen(r, j, false, true, false);
  if (RightButton()) {
    Fkt_Kopie_zurueck(*F, kopie);
    Fkt_Punkte_berechnen(r, j);
  } else {
    // Runs after the last step and before the final redraw, so picture and table use probabilities
    // matching the committed coefficients.
    if (zug.Wahrscheinlichkeiten) Wahrscheinlichkeiten_berechnen();
    Rueck_Art = 3;  // a function transform
  }
  Fktrahmen_zeichnen(r, j, true, true, true);
  Arbeitsrand_zeichnen();
  Arbeitsbereich_zeichnen(r, j, true, true);
  if (zug.Ende == Tabelle_Ende::Tabelle)
    Fkt_Tabelle_zeigen(*F);
  else
    Fkt_Zeile_zeigen(*F);
  Melden(true);

  Entprellen();
  mx = mx0;
  my = my0;
}

}  // namespace farnwerk
