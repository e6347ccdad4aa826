#include "screen/ansicht.h"

namespace farnwerk {

bool Fkt_Modus = false;
uint8_t Tab_Seite = 0;
int16_t Scroll_X = 0;
int16_t Scroll_Y = 0;
real Massstab = [] {  // 1.0 without calling into another unit before main
  real r;
  r.bytes[0] = 129;
  return r;
}();
bool Fkt_scroll = true;
bool Rahmen_Neu = false;
bool Programm_Ende = false;
bool Leerlauf_Aktiv = true;

void Ansicht_Start() {
  Fkt_Modus = false;
  Tab_Seite = 0;
  Scroll_X = 0;
  Scroll_Y = 0;
  Massstab = real(1.0);
  Fkt_scroll = true;
  Rahmen_Neu = false;
  Programm_Ende = false;
  Leerlauf_Aktiv = true;
}

}  // namespace farnwerk

namespace farnwerk {

real Massstab_Berichtigt(real s) {
  const double v = double(s);
  // The zoom's own limits, with the slack it allows itself.
  if (v >= Massstab_Min * (1 - 1e-9) && v <= Massstab_Max * (1 + 1e-9)) return s;
  return real(1.0);
}

}  // namespace farnwerk
