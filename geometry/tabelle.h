// The left panel: the title box with the working region's letter and name, and the table box
// with the coefficient table or the formula list.
#pragma once

#include <cstdint>
#include <string>

#include "model/ifs_def.h"

namespace farnwerk {

extern int16_t Leer_Breite;

void Titelkasten();
void Titel_zeigen(char letter, const std::string& name);  // name in CP437
void Tabellenkasten();
void Kopf_af(int16_t x0, int16_t y0);
void Kopf_pF(int16_t x0, int16_t y0);
void Zeile_loeschen(uint8_t n);
void Tabellenzeile(const Funktions_Rec& F, bool active, int16_t y0);
void update_pF(const Funktions_Rec& F, bool active);
void Tabelle_zeigen(const Bereichs_Rec& B, uint8_t active);
void Formel_zeigen(const Bereichs_Rec& B, uint8_t active);
// The table while it is shown, else the formula list.
void Tabelle_oder_Liste(const Bereichs_Rec& B, uint8_t active);
void Bezug_zeigen(uint8_t i, char letter);
// The title box and the table box (coefficient table or formula list) of the working region.
void Tafel_Neu_Zeichnen();
// The same panel as Tafel_Neu_Zeichnen. When the panel still holds exactly what the last call
// drew and only rows of the coefficient table changed (their text or colour), only the rectangle
// over those rows' pixels, old and new, is redrawn.
void Tafel_Auffrischen();
// The column page Tab_Seite in the table box: its header, then the table or the formula list.
void Tabellenseite_zeichnen();

// The number formats of the table (CP437 text, exactly five characters for a coefficient).
std::string Koeff_Text(double v);
std::string pF_Text(double v);
// The text of F's row on column page seite (0 or 1), as Tabellenzeile draws it.
std::string Zeilen_Text(const Funktions_Rec& F, uint8_t seite);

}  // namespace farnwerk
