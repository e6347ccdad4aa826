// Stretch: the first column by the width factor, the second by the height factor; a mesh is
// stretched about its point 0 along the function's own angle.
#include "transforms/dehnen.h"

#include "transforms/skalieren.h"

namespace farnwerk {

void Bereich_Dehnen_Pressen_Schritt(Rahmen_Rec& R, const Zugschritt& s) {
  double kx = 1, ky = 1;
  Faktoren(s, R.Winkel, 0, kx, ky);
  Spalten_mal(R.Koeff, kx, ky);
}

void Fkt_Dehnen_Pressen_Schritt(Funktions_Rec& F, const Zugschritt& s) {
  double kx = 1, ky = 1;
  Faktoren(s, s.Theta, F.Winkel, kx, ky);
  if (F.Linear) {
    if (F.Lin != nullptr) Spalten_mal(*F.Lin, kx, ky);
    return;
  }
  if (F.NL == nullptr) return;
  const double phi = F.Winkel;
  const Rahmen_Punkt c0 = Drehen_minus({F.NL->Punkt[0].x, F.NL->Punkt[0].y}, phi);
  NL_Punkt neu[16];
  for (int i = 0; i < 16; ++i) {
    const Rahmen_Punkt q = Drehen_minus({F.NL->Punkt[i].x, F.NL->Punkt[i].y}, phi);
    const Rahmen_Punkt q2 = {c0.x + kx * (q.x - c0.x), c0.y + ky * (q.y - c0.y)};
    const Rahmen_Punkt p = Drehen_plus(q2, phi);
    neu[i] = {p.x, p.y};
  }
  NL_Uebernehmen(*F.NL, neu);
}

void Bereich_Dehnen_Pressen() {
  Bereichszug zug;
  zug.Schritt = Bereich_Dehnen_Pressen_Schritt;
  Bereich_Ziehen(zug);
}

void Fkt_Dehnen_Pressen() {
  Fktzug zug;
  zug.Schritt = Fkt_Dehnen_Pressen_Schritt;
  zug.Ende = Tabelle_Ende::Tabelle;
  Fkt_Ziehen(zug);
}

}  // namespace farnwerk
