// Redrawing after a service changed the whole model or the view: the frame-point store rebuilt
// from the model, the work area, the left panel and the rulers drawn afresh.
#pragma once

namespace farnwerk {

// The frame points of every loaded region from its records (parked regions through the scratch
// copy). The display switches of every slot are switched on again.
void Punkte_Neu_Aufbauen();
// The work area cleared, its border and every frame drawn.
void Arbeitsfeld_Neu_Zeichnen();
// The title box and the table box (coefficient table or formula list) of the working region.
void Tafel_Neu_Zeichnen();
// The column page Tab_Seite in the table box: its header, then the table or the formula list.
void Tabellenseite_zeichnen();
// All of the above and both rulers. The cursor must be hidden.
void Alles_Neu_Zeichnen();

// The number of the active function of the working region (0 when none).
unsigned char Aktive_Nummer();

}  // namespace farnwerk
