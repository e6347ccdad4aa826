// The screen layout values: computed once from the screen size by Layout_Berechnen and only read
// afterwards. x and y are the largest coordinates of the screen.
#pragma once

#include <cstdint>

namespace farnwerk {

extern int16_t x, y;
extern int16_t Kopf_Hoehe, Tafel_Breite, Streifen, Arbeit_Links, Tab_Oben, Tab_Unten, Menue_Oben;
extern int16_t Knopf_Breite, Knopf_Hoehe, Knopf_Rand, Titel_X, Titel_Y, Zeile_X, Zeile_Start;
extern int16_t Zeile_Hoehe, Kopf_X, Kopf_Y, Spalte_Breite, Breite_55_80, Kopf_Zweidrittel;

// Sets x, y from the open graphics screen (GetMaxX/GetMaxY) and computes every other value.
void Layout_Berechnen();
// The same from given largest coordinates (tests, other screen sizes).
void Layout_Berechnen_Fuer(int16_t maxX, int16_t maxY);
// The work area's width and height in pixels on a screen of these largest coordinates, as the
// layout computes them, without setting any layout value (for a program that shows no screen).
void Arbeit_Groesse_Fuer(int16_t maxX, int16_t maxY, int& breite, int& hoehe);
// Rounds half to even whatever the current rounding mode, as every layout value is rounded.
int16_t Layout_Runden(double v);

}  // namespace farnwerk
