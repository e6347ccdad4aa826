// Distort.
//
//   Steps                   Bereich_Verzerren_Schritt, Lin_Verzerren_Schritt
//   Picking and the button  Gitterpunkt_waehlen, Beenden_getroffen
//   The mesh point editor   Knopf_oeffnen, Knopf_schliessen, Gitterpunkt, Punkt_ziehen
//   Commands                Bereich_Verzerren, Fkt_Verzerren
#include "transforms/verzerren.h"

#include <cmath>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "screen/textfenster.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "mouse/mymouse.h"
#include "platform/cp437.h"
#include "platform/graph.h"

namespace farnwerk {

namespace pf = platform;

// Steps ------------------------------------------------------------------------------------------

void Bereich_Verzerren_Schritt(Rahmen_Rec& R, const Rahmen_Punkt& O, const Rahmen_Punkt& P1,
                               const Rahmen_Punkt& P2, const Rahmen_Punkt& P3, double dX, double dY,
                               double W, double H, double z) {
  const double t = R.Winkel;
  const Rahmen_Punkt s1 = Drehen_minus({P1.x - O.x, P1.y - O.y}, t);
  const Rahmen_Punkt s3 = Drehen_minus({P3.x - O.x, P3.y - O.y}, t);
  // Only the far corner P2 takes the motion; its neighbours P1 and P3 serve as fixed references.
  // dY counts downward, so it is subtracted.
  const Rahmen_Punkt s2 = Drehen_minus({P2.x - O.x + dX, P2.y - O.y - dY}, t);
  const double ct = std::cos(t), st = std::sin(t);
  const double a = R.Koeff.a, b = R.Koeff.b, c = R.Koeff.c, d = R.Koeff.d;
  // The columns seen in the frame's own orientation.
  const double A1 = a * ct + c * st;
  const double D1 = -b * st + d * ct;
  // Only the two off-diagonal values are measured anew, from the moved corner; A1 and D1 are
  // carried over. That makes the step a shear which keeps width and height in the frame's own
  // axes. With W = 400, z = 1 and s2.x - s1.x = 40, B1 becomes 0.1.
  const double B1 = (s2.x - s1.x) / W / z;
  const double C1 = (s2.y - s3.y) / H / z;
  // Turns both columns forward by t again. At t = 0 this leaves a and d as they were and changes
  // just b and c.
  R.Koeff.a = A1 * ct - C1 * st;
  R.Koeff.c = A1 * st + C1 * ct;
  R.Koeff.b = B1 * ct - D1 * st;
  R.Koeff.d = B1 * st + D1 * ct;
}

// Shears F in its own orientation. A refused step returns before anything is written, so F is then
// unchanged.
bool Lin_Verzerren_Schritt(Lin_Koeff& F, double phi, const Rahmen_Rec& R, double dX, double dY,
                           double W, double H, double z) {
  const double t = R.Winkel;
  const double ct = std::cos(t), st = std::sin(t);
  const double Ra = double(R.Koeff.a) * ct + double(R.Koeff.c) * st;
  const double Rd = -double(R.Koeff.b) * st + double(R.Koeff.d) * ct;
  // A frame collapsed along one of its own axes has no scale to divide by.
  if (Ra == 0 || Rd == 0 || !std::isfinite(Ra) || !std::isfinite(Rd)) return false;
  // The screen motion is turned back by both angles, because F's own axes appear on the screen
  // turned by phi inside a region turned by t.
  const Rahmen_Punkt delta = Drehen_minus(Drehen_minus({dX, -dY}, phi), t);
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double a = F.a, b = F.b, c = F.c, d = F.d;
  const double A = a * cp + c * sp;
  // Vertical motion goes into the first column and horizontal motion into the second; A and D
  // receive none. Dividing by Rd and Ra converts to the region's units: with both angles 0, dX =
  // 20, W = 400, Ra = 0.5 and z = 1, B grows by 0.1.
  const double C = -a * sp + c * cp + delta.y / H / Rd / z;
  const double B = b * cp + d * sp + delta.x / W / Ra / z;
  const double D = -b * sp + d * cp;
  // Only phi is put back here, since F's coefficients are relative to the region and t was needed
  // just for the motion.
  F.a = A * cp - C * sp;
  F.c = A * sp + C * cp;
  F.b = B * cp - D * sp;
  F.d = B * sp + D * cp;
  return true;
}

bool Punkt_Verzerren_Schritt(NL_Koeff& N, int k, double dX, double dY, double W, double H) {
  if (k < 0 || k > 15) return false;
  NL_Punkt neu[16];
  for (int i = 0; i < 16; ++i) neu[i] = N.Punkt[i];
  // There is no division by the view scale here, so the caller must have done it. Punkt_ziehen
  // passes dx / z: 8 mickeys at z = 2 and W = 400 move the point by 0.01.
  neu[k].x += dX / W;
  neu[k].y -= dY / H;
  return NL_Uebernehmen(N, neu);
}

void Bereich_Verzerrschritt(Rahmen_Rec& R, const Zugschritt& s) {
  Bereich_Verzerren_Schritt(R, s.O, s.Ecke[1], s.Ecke[2], s.Ecke[3], s.dX, s.dY, s.W, s.H, s.z);
}

void Fkt_Verzerrschritt(Funktions_Rec& F, const Zugschritt& s) {
  // A drag step receives just the function and the motion, so the region's frame has to come from
  // the global Arbeitsbereich.
  if (!Arbeitsbereich || !F.Linear || !F.Lin) return;
  Lin_Verzerren_Schritt(*F.Lin, F.Winkel, Arbeitsbereich->Rahmen, s.dX, s.dY, s.W, s.H, s.z);
}

// Picking and the button -------------------------------------------------------------------------

int Gitterpunkt_waehlen(const Rahmen_Punkt* gitter, double X, double Y) {
  if (gitter == nullptr) return -1;
  // The lowest index wins among points in reach, even over a nearer one.
  for (int k = 0; k < 16; ++k) {
    const double dx = gitter[k].x - X, dy = gitter[k].y - Y;
    // Compares squared distances with a radius of 5, edge excluded: an offset of (3, 3) gives 18
    // and hits, (3, 4) gives 25 and misses.
    if (dx * dx + dy * dy < 25) return k;
  }
  return -1;
}

namespace {

// Opening, closing and hit test all take the corner from these two functions, so they agree as
// long as the layout values do not change in between.
int16_t Knopf_Links() { return static_cast<int16_t>(Arbeit_Links + 10); }
int16_t Knopf_Oben() { return static_cast<int16_t>(y - Streifen - 40); }

}  // namespace

bool Beenden_getroffen(int16_t px, int16_t py) {
  // The size 80 by 30 must match the window in Knopf_oeffnen. The border itself does not count as
  // a hit.
  return Knopf_Links() < px && px < Knopf_Links() + 80 && Knopf_Oben() < py && py < Knopf_Oben() + 30;
}

// The mesh point editor --------------------------------------------------------------------------

namespace {

void Knopf_oeffnen() {
  Open_Text_Win(4, Knopf_Links(), Knopf_Oben(), 80, 30, 69, extended);
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 5);
  pf::SetTextJustify(pf::CenterText, pf::CenterText);
  pf::SetColor(63);
  const std::string text = platform::Cp437("Beenden");
  // Arbeit_Links + 50 is the middle of the button, which starts at Arbeit_Links + 10 and is 80
  // wide.
  pf::OutTextXY(Arbeit_Links + 50, y - Streifen - 27, text);
  pf::OutTextXY(Arbeit_Links + 51, y - Streifen - 27, text);  // bold
  pf::SetTextJustify(pf::LeftText, pf::TopText);
}

void Knopf_schliessen() { Close_Text_Win(4, Knopf_Links(), Knopf_Oben()); }

Rahmen_Punkt Gitterpunkt(uint8_t r, uint8_t j, int k) {
  return {Gitterpunkt_X(r, j, static_cast<uint8_t>(k)), Gitterpunkt_Y(r, j, static_cast<uint8_t>(k))};
}

// Moves mesh point k with the mouse until a button is pressed; a right press drops this one drag.
void Punkt_ziehen(uint8_t r, uint8_t j, Funktions_Rec& F, int k) {
  int16_t dx = 0, dy = 0;
  // This first reading is discarded, so motion from before the drag does not move the point.
  Mouse_Mickeys(dx, dy);
  const NL_Koeff vorher = *F.NL;
  const double W = Arbeit_Breite(), H = Arbeit_Hoehe(), z = double(Massstab);
  while (!ButtonPressed()) {
    Mouse_Mickeys(dx, dy);
    if (dx == 0 && dy == 0) continue;
    MouseWeg();
    // The old outline is erased while the stored points still match it; once they are recomputed
    // it could no longer be drawn over exactly.
    Fktrahmen_zeichnen(r, j, false, true, false);
    Punkt_Verzerren_Schritt(*F.NL, k, dx / z, dy / z, W, H);
    Fkt_Punkte_berechnen(r, j);
    // Placed after the recomputation, so the cursor lands on the point's new position.
    Cursor_auf(Gitterpunkt(r, j, k));
    Arbeitsbereich_zeichnen(r, j, true, false);
    // Row and border before the cursor, so it never saves pixels that are drawn over.
    Fkt_Zeile_zeigen(F);
    Arbeitsrand_zeichnen();
    MouseHer();
    if (Nach_Zugschritt) Nach_Zugschritt(false);
  }
  if (RightButton()) {
    MouseWeg();
    Fktrahmen_zeichnen(r, j, false, true, false);
    *F.NL = vorher;
    Fkt_Punkte_berechnen(r, j);
    Fktrahmen_zeichnen(r, j, true, true, false);
    MouseHer();
  }
}

void Punkte_editieren(uint8_t r, uint8_t j, Funktions_Rec& F) {
  const int16_t alt_mx = mx, alt_my = my;
  // Holds the function as it was on entry, so a right click on the button can undo all drags of
  // the session together.
  const Fkt_Kopie kopie = Fkt_Kopie_nehmen(F);
  // Hidden before mx, my change, so the cursor is taken off where it was drawn.
  MouseWeg();
  Cursor_auf(Gitterpunkt(r, j, 15));
  Maus_Festhalten(true);  // until "Beenden"
  Fktrahmen_zeichnen(r, j, false, true, true);
  Fktrahmen_zeichnen(r, j, true, true, false);
  MouseHer();

  bool abbruch = false;
  for (;;) {
    // Without this, the press that ended the previous drag could count at once as the next pick.
    Entprellen();
    MouseWeg();
    Knopf_oeffnen();
    MouseHer();
    while (!ButtonPressed()) Mouse_bewegen();
    if (Beenden_getroffen(mx, my)) {
      abbruch = RightButton();  // tested before the buttons are released
      Maus_Festhalten(false);
      MouseWeg();
      Knopf_schliessen();
      Fktrahmen_zeichnen(r, j, true, true, true);
      mx = alt_mx;
      my = alt_my;
      MouseHer();
      break;
    }
    // Converts the mouse position to mesh coordinates, whose y counts upward: with y = 479,
    // Streifen = 20, my = 400 and no scrolling, Y is 59.
    const int k = Gitterpunkt_waehlen(Rahmen_Tab[r].NL_Gitter[j].get(), mx - Arbeit_Links + Scroll_X,
                                      y - Streifen - my + Scroll_Y);
    Entprellen();
    MouseWeg();
    Fktrahmen_zeichnen(r, j, true, true, false);
    // The button is taken away before a drag, so the moving picture is not drawn across it; the
    // next round opens it again.
    Knopf_schliessen();
    MouseHer();
    // A click that reaches no point gives -1 and simply leads to another round.
    if (k >= 0) Punkt_ziehen(r, j, F, k);
  }

  MouseWeg();
  Fktrahmen_zeichnen(r, j, false, true, true);
  if (abbruch) {
    Fkt_Kopie_zurueck(F, kopie);
    Fkt_Punkte_berechnen(r, j);
  } else {
    // The drags leave the probabilities alone; they are brought up to date once, when the result
    // is kept.
    Wahrscheinlichkeiten_berechnen();
    Rueck_Art = 3;  // a function transform
  }
  Fktrahmen_zeichnen(r, j, true, true, true);
  Arbeitsbereich_zeichnen(r, j, true, true);
  Arbeitsrand_zeichnen();
  Fkt_Tabelle_zeigen(F);
  if (Nach_Zugschritt) Nach_Zugschritt(true);
  Entprellen();
  mx = alt_mx;
  my = alt_my;
}

}  // namespace

// Commands ---------------------------------------------------------------------------------------

void Bereich_Verzerren() {
  Bereichszug zug;
  zug.Schritt = Bereich_Verzerrschritt;
  Bereich_Ziehen(zug);
}

void Fkt_Verzerren() {
  const uint8_t r = Aktiver_Bereich;
  if (r == 0 || !Arbeitsbereich) return;
  const uint8_t j = Aktive_Fkt[r];
  // Functions count from 1, and 0 means that none is active.
  if (j == 0 || j > Arbeitsbereich->Anzahl_Fkt) return;
  Funktions_Rec* F = Arbeitsbereich->Funktion[j];
  if (!F) return;
  if (!F->Linear) {
    // A mesh function has its own editor with many separate drags, while a linear one goes through
    // the single drag below.
    if (F->NL && Rahmen_Tab[r].NL_Gitter[j]) Punkte_editieren(r, j, *F);
    return;
  }
  Fktzug zug;
  zug.Schritt = Fkt_Verzerrschritt;
  zug.Wahrscheinlichkeiten = true;
  zug.Ende = Tabelle_Ende::Tabelle;
  zug.Anlauf_verwerfen = true;
  Fkt_Ziehen(zug);
}

}  // namespace farnwerk
