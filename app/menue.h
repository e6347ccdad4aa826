// The main screen's static drawing and the command menu: buttons, mode switch, captions,
// arrow markers, and the menu cell under the cursor.
#pragma once

#include <cstdint>

namespace farnwerk {

void Bildschirm_Rahmen();
void Knopf_Oben(int16_t bx, int16_t by);
void Knopf_Unten(int16_t bx, int16_t by);
void Schalter_Bereich(int16_t bx, int16_t by);
void Schalter_Funktion(int16_t bx, int16_t by);
void Menue_Texte();
void Pfeil_Rechts(int16_t px, int16_t py);
void Pfeil_Links(int16_t px, int16_t py);
void Pfeil_Hoch(int16_t px, int16_t py);
uint8_t Menue_Index();
// Top-left corner of the button of menu cell i (0..9).
void Knopf_Ecke(uint8_t i, int16_t& bx, int16_t& by);
// The whole main screen in the start-up order (frame, panel boxes, menu, rulers, arrows, top bar,
// title "*" / "Kein IFS", table header, scroll caption).
void Hauptbild_Zeichnen();

}  // namespace farnwerk
