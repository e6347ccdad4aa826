// The screen layout values: computed once from the screen size by Layout_Berechnen and only read
// afterwards. x and y are the largest coordinates of the screen. All of them are one record,
// Layout; the units read its fields by their own names (the references below).
#pragma once

#include <cstdint>

namespace farnwerk {

struct Layout_Werte {
  int16_t x = 0, y = 0;
  int16_t Kopf_Hoehe = 0, Tafel_Breite = 0, Streifen = 0, Arbeit_Links = 0, Tab_Oben = 0, Tab_Unten = 0,
          Menue_Oben = 0;
  int16_t Knopf_Breite = 0, Knopf_Hoehe = 0, Knopf_Rand = 0, Titel_X = 0, Titel_Y = 0, Zeile_X = 0,
          Zeile_Start = 0;
  int16_t Zeile_Hoehe = 0, Kopf_X = 0, Kopf_Y = 0, Spalte_Breite = 0, Breite_55_80 = 0, Kopf_Zweidrittel = 0;
};
extern Layout_Werte Layout;

inline int16_t& x = Layout.x;
inline int16_t& y = Layout.y;
inline int16_t& Kopf_Hoehe = Layout.Kopf_Hoehe;
inline int16_t& Tafel_Breite = Layout.Tafel_Breite;
inline int16_t& Streifen = Layout.Streifen;
inline int16_t& Arbeit_Links = Layout.Arbeit_Links;
inline int16_t& Tab_Oben = Layout.Tab_Oben;
inline int16_t& Tab_Unten = Layout.Tab_Unten;
inline int16_t& Menue_Oben = Layout.Menue_Oben;
inline int16_t& Knopf_Breite = Layout.Knopf_Breite;
inline int16_t& Knopf_Hoehe = Layout.Knopf_Hoehe;
inline int16_t& Knopf_Rand = Layout.Knopf_Rand;
inline int16_t& Titel_X = Layout.Titel_X;
inline int16_t& Titel_Y = Layout.Titel_Y;
inline int16_t& Zeile_X = Layout.Zeile_X;
inline int16_t& Zeile_Start = Layout.Zeile_Start;
inline int16_t& Zeile_Hoehe = Layout.Zeile_Hoehe;
inline int16_t& Kopf_X = Layout.Kopf_X;
inline int16_t& Kopf_Y = Layout.Kopf_Y;
inline int16_t& Spalte_Breite = Layout.Spalte_Breite;
inline int16_t& Breite_55_80 = Layout.Breite_55_80;
inline int16_t& Kopf_Zweidrittel = Layout.Kopf_Zweidrittel;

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
