#include "screen/ansicht.h"

namespace farnwerk {

Ansicht_Zustand Ansicht;

void Ansicht_Start() { Ansicht = Ansicht_Zustand{}; }

}  // namespace farnwerk

namespace farnwerk {

real Massstab_Berichtigt(real s) {
  const double v = double(s);
  // The zoom's own limits, with the slack it allows itself.
  if (v >= Massstab_Min * (1 - 1e-9) && v <= Massstab_Max * (1 + 1e-9)) return s;
  return real(1.0);
}

}  // namespace farnwerk
