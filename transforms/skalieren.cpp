// Scale: both axes by one factor, from the horizontal width change unless the mouse moved more
// vertically than horizontally.
#include "transforms/skalieren.h"

#include <cmath>
#include <cstdlib>


namespace farnwerk {

namespace {

Rahmen_Punkt Minus(const Rahmen_Punkt& a, const Rahmen_Punkt& b) { return {a.x - b.x, a.y - b.y}; }

// Turns a new and an old length into a scale factor. The fallback 1 leaves the coefficients
// unchanged, so a collapsed width or height, or a quotient that overflows, cannot put an infinity
// into them.
double Verhaeltnis(double neu, double alt) {
  if (alt == 0) return 1;
  const double k = neu / alt;
  return std::isfinite(k) ? k : 1;
}

double Faktor(const Zugschritt& s, double theta, double phi) {
  double kx = 1, ky = 1;
  Faktoren(s, theta, phi, kx, ky);
  // The axis is chosen by dx and dy, and a tie goes to kx: dx = 3, dy = -5 takes ky, dx = 4, dy =
  // 4 takes kx.
  return std::abs(int(s.dy)) > std::abs(int(s.dx)) ? ky : kx;
}

}  // namespace

void Spalten_mal(Lin_Koeff& k, double fa, double fb) {
  // e and f stay as they are, so the corner that the map gives for (0, 0) keeps its place.
  k.a = double(k.a) * fa;
  k.c = double(k.c) * fa;
  k.b = double(k.b) * fb;
  k.d = double(k.d) * fb;
}

void Faktoren(const Zugschritt& s, double theta, double phi, double& kx, double& ky) {
  auto T = [&](const Rahmen_Punkt& v) { return Drehen_minus(Drehen_minus(v, phi), theta); };
  const Rahmen_Punkt G = s.Ecke[2], Gx = s.Ecke[3], Gy = s.Ecke[1];
  const Rahmen_Punkt g = T(Minus(G, s.O)), gx = T(Minus(Gx, s.O)), gy = T(Minus(Gy, s.O));
  // dY counts downward while the corners' y counts upward, hence the minus.
  const Rahmen_Punkt g2 = T({G.x - s.O.x + s.dX, G.y - s.O.y - s.dY});
  // With phi and theta 0, G at x = 100, Gx at x = 0 and dX = 10 give 110 / 100 = 1.1.
  kx = Verhaeltnis(g2.x - gx.x, g.x - gx.x);
  ky = Verhaeltnis(g2.y - gy.y, g.y - gy.y);
}

void Bereich_Groesser_Kleiner_Schritt(Rahmen_Rec& R, const Zugschritt& s) {
  const double k = Faktor(s, R.Winkel, 0);
  Spalten_mal(R.Koeff, k, k);
}

void Fkt_Groesser_Kleiner_Schritt(Funktions_Rec& F, const Zugschritt& s) {
  Fkt_Skalieren(F, Faktor(s, s.Theta, F.Winkel));
}

void Fkt_Skalieren(Funktions_Rec& F, double k) {
  if (F.Linear) {
    if (F.Lin != nullptr) Spalten_mal(*F.Lin, k, k);
    return;
  }
  if (F.NL == nullptr) return;
  const NL_Punkt p0 = F.NL->Punkt[0];
  NL_Punkt neu[16];
  for (int i = 0; i < 16; ++i) {
    const NL_Punkt& p = F.NL->Punkt[i];
    // Each offset from the first point is scaled: with p0.x = 2, p.x = 5 and k = 1.1 the new x is
    // 5.3.
    neu[i] = {p0.x + k * (p.x - p0.x), p0.y + k * (p.y - p0.y)};
  }
  neu[0] = p0;
  NL_Uebernehmen(*F.NL, neu);
}

void Bereich_Groesser_Kleiner() {
  Bereichszug zug;
  zug.Schritt = Bereich_Groesser_Kleiner_Schritt;
  Bereich_Ziehen(zug);
}

void Fkt_Groesser_Kleiner() {
  Fktzug zug;
  zug.Schritt = Fkt_Groesser_Kleiner_Schritt;
  zug.Ende = Tabelle_Ende::Tabelle;
  Fkt_Ziehen(zug);
}

}  // namespace farnwerk
