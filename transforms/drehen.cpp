// Rotate.
//
//   Steps     Drehwinkel, Spalten_drehen, Bereich_Drehen_Schritt, Fkt_Drehen_Schritt
//   Commands  Bereich_Drehen, Fkt_Drehen
#include "transforms/drehen.h"

#include <cmath>

#include "model/modell.h"


namespace farnwerk {

namespace {

struct Vektor {
  double x, y;
};

// Turns v by -a, which expresses it in axes that are themselves turned by a; Rplus undoes this.
// With a at 90 degrees, (0, 1) becomes (1, 0).
Vektor Rminus(double a, Vektor v) {
  const double c = std::cos(a), s = std::sin(a);
  return {v.x * c + v.y * s, -v.x * s + v.y * c};
}
Vektor Rplus(double a, Vektor v) {
  const double c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

// Steps ------------------------------------------------------------------------------------------

double Drehwinkel(const Rahmen_Punkt& pivot, const Rahmen_Punkt& arm, double mX, double mY) {
  const double vorher = Richtungswinkel(pivot.x, pivot.y, arm.x, arm.y);
  const double nachher = Richtungswinkel(pivot.x, pivot.y, arm.x + mX, arm.y + mY);
  // A difference that is off by a whole turn leads to the same columns up to rounding, but the
  // callers still add it in full to Winkel.
  const double d = nachher - vorher;
  // Zero makes both _Um functions return before they write, so a step without a usable angle
  // leaves the target as it was.
  return std::isfinite(d) ? d : 0.0;
}

// From alt = 0 to neu = 90 degrees, the column (0.5, 0) becomes (0, 0.5) and (0, 0.5) becomes
// (-0.5, 0).
void Spalten_drehen(Lin_Koeff& k, double alt, double neu) {
  const Vektor s1 = Rplus(neu, Rminus(alt, {k.a, k.c}));
  const Vektor s2 = Rplus(neu, Rminus(alt, {k.b, k.d}));
  k.a = s1.x;
  k.c = s1.y;
  k.b = s2.x;
  k.d = s2.y;
}

void Bereich_Drehen_Schritt(Rahmen_Rec& R, const Rahmen_Punkt& P0, const Rahmen_Punkt& P1,
                            double dX, double dY) {
  // Mouse dY grows downward and frame y upward, hence the minus.
  Bereich_Drehen_Um(R, Drehwinkel(P0, P1, dX, -dY));
}

void Bereich_Drehen_Um(Rahmen_Rec& R, double delta) {
  const double neu = R.Winkel + delta;
  if (delta == 0 || !std::isfinite(neu)) return;
  // Needs the old angle, so Winkel may only be overwritten afterwards.
  Spalten_drehen(R.Koeff, R.Winkel, neu);
  R.Winkel = neu;
}

void Fkt_Drehen_Schritt(Funktions_Rec& F, const Lin_Koeff& Rk, const Rahmen_Punkt& pivot,
                        const Rahmen_Punkt& arm, double dX, double dY) {
  // A mirrored frame shows the turn in the opposite sense; the sign keeps the function
  // following the mouse.
  const int sigma = Vorzeichen(double(Rk.a) * double(Rk.d));
  // With a = -0.5 and d = 0.5 sigma is -1, and a mouse motion of (10, -4) enters as (-10, -4).
  Fkt_Drehen_Um(F, Drehwinkel(pivot, arm, sigma * dX, -sigma * dY));
}

void Fkt_Drehen_Um(Funktions_Rec& F, double delta) {
  const double alt = F.Winkel, neu = alt + delta;
  if (delta == 0 || !std::isfinite(neu)) return;
  if (F.Linear) {
    if (F.Lin) Spalten_drehen(*F.Lin, alt, neu);
  } else if (F.NL) {
    NL_Punkt* P = F.NL->Punkt;
    const NL_Punkt o = P[0];
    // The turned points are collected here first, so a non-finite one can end the step with the
    // mesh and Winkel both unchanged.
    NL_Punkt neue[16];
    for (int i = 0; i < 16; ++i) {
      // Measured from point 0, which therefore maps onto itself.
      const Vektor w = Rplus(neu, Rminus(alt, {P[i].x - o.x, P[i].y - o.y}));
      neue[i] = {w.x + o.x, w.y + o.y};
      if (!std::isfinite(neue[i].x) || !std::isfinite(neue[i].y)) return;
    }
    for (int i = 0; i < 16; ++i) P[i] = neue[i];
  }
  F.Winkel = neu;
}

void Bereich_Drehschritt(Rahmen_Rec& R, const Zugschritt& s) {
  Bereich_Drehen_Schritt(R, s.Ecke[0], s.Ecke[1], s.dX, s.dY);
}

void Fkt_Drehschritt(Funktions_Rec& F, const Zugschritt& s) {
  // The frame coefficients come from the working region; without one the function is not turned.
  if (!Arbeitsbereich) return;
  Fkt_Drehen_Schritt(F, Arbeitsbereich->Rahmen.Koeff, s.Ecke[0], s.Ecke[1], s.dX, s.dY);
}

// Commands ---------------------------------------------------------------------------------------

void Bereich_Drehen() {
  Bereichszug zug;
  zug.Schritt = Bereich_Drehschritt;
  Bereich_Ziehen(zug);
}

void Fkt_Drehen() {
  Fktzug zug;
  zug.Schritt = Fkt_Drehschritt;
  zug.Wahrscheinlichkeiten = true;
  zug.Ende = Tabelle_Ende::Zeile;  // a turn changes no weight: F's row is enough
  Fkt_Ziehen(zug);
}

}  // namespace farnwerk
