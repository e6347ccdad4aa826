// Layout values from the screen size. Every quotient is rounded to the nearest integer with ties
// to even; the factors 2.2, 8.8 and 3.3 are used as the doubles nearest to them.
#include "screen/layout.h"

#include <cmath>

#include "platform/graph.h"

namespace farnwerk {

Layout_Werte Layout;

int16_t Layout_Runden(double v) {
  double r = std::floor(v);
  const double diff = v - r;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return static_cast<int16_t>(r);
}

namespace {

constexpr auto R = Layout_Runden;  // short, for the formulas below

}  // namespace

void Layout_Berechnen_Fuer(int16_t maxX, int16_t maxY) {
  x = maxX;
  y = maxY;
  const double dx = x, dy = y;
  Kopf_Hoehe = R(dy / 20);
  Tafel_Breite = R(dx / 80 * 23);
  Streifen = R(dx / 40);
  Arbeit_Links = R(dx / 80 * 25);
  Tab_Oben = R(dy / 60 * 7);
  Tab_Unten = R(dy / 60 * 33);
  Menue_Oben = static_cast<int16_t>(Tab_Unten + Streifen);
  Knopf_Breite = R(Tafel_Breite / 2.2);
  Knopf_Hoehe = R(dy / 60 * 4);
  Knopf_Rand = R(dx / 800 * 7);
  Titel_X = R(dx / 80 * 2.5);
  Titel_Y = R(Tab_Oben / 5.0 * 4);
  Zeile_X = R(dx / 800 * 10);
  Zeile_Start = static_cast<int16_t>(R(dy / 60 * 10) - Tab_Oben);
  Zeile_Hoehe = R(dy / 40);
  Kopf_X = R(dx / 800 * 23);
  Kopf_Y = static_cast<int16_t>(R(dy / 60 * 8.8) - Tab_Oben);
  Spalte_Breite = R(dx / 80 * 3.3);
  Breite_55_80 = R(dx / 80 * 55);
  Kopf_Zweidrittel = R(Kopf_Hoehe / 3.0 * 2);
}

void Arbeit_Groesse_Fuer(int16_t maxX, int16_t maxY, int& breite, int& hoehe) {
  const double dx = maxX, dy = maxY;
  // x - Arbeit_Links and y - Kopf_Hoehe - Streifen.
  breite = maxX - R(dx / 80 * 25);
  hoehe = maxY - R(dy / 20) - R(dx / 40);
}

void Layout_Berechnen() {
  Layout_Berechnen_Fuer(static_cast<int16_t>(platform::GetMaxX()),
                        static_cast<int16_t>(platform::GetMaxY()));
}

}  // namespace farnwerk
