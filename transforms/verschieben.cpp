// Move: the region's frame follows the cursor; a function follows the motion turned into the
// region's orientation and the cursor follows the function's corner.
#include "transforms/verschieben.h"

namespace farnwerk {

void Bereich_Verschieben_Schritt(Rahmen_Rec& R, const Zugschritt& s) {
  R.Koeff.e = double(R.Koeff.e) + s.dX / s.W;
  R.Koeff.f = double(R.Koeff.f) - s.dY / s.H;
}

void Fkt_Verschieben_Schritt(Funktions_Rec& F, const Zugschritt& s) {
  const Rahmen_Punkt uv = Drehen_minus({s.dX, -s.dY}, s.Theta);
  const double du = uv.x / s.W, dv = uv.y / s.H;
  if (F.Linear) {
    if (F.Lin == nullptr) return;
    F.Lin->e = double(F.Lin->e) + du;
    F.Lin->f = double(F.Lin->f) + dv;
    return;
  }
  if (F.NL == nullptr) return;
  NL_Punkt neu[16];
  for (int k = 0; k < 16; ++k) neu[k] = {F.NL->Punkt[k].x + du, F.NL->Punkt[k].y + dv};
  NL_Uebernehmen(*F.NL, neu);
}

void Bereich_Verschieben() {
  Bereichszug zug;
  zug.Schritt = Bereich_Verschieben_Schritt;
  zug.Cursor_auf_Griff = false;
  Bereich_Ziehen(zug);
}

void Fkt_Verschieben() {
  Fktzug zug;
  zug.Schritt = Fkt_Verschieben_Schritt;
  zug.Wahrscheinlichkeiten = false;
  zug.Ende = Tabelle_Ende::Zeile;
  Fkt_Ziehen(zug);
}

}  // namespace farnwerk
