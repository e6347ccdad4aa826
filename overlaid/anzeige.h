// Redrawing after a service changed the whole model or the view: the frame-point store rebuilt
// from the model, the work area, the left panel and the rulers drawn afresh.
#pragma once

#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"

namespace farnwerk {

// The frame points of every loaded region from its records (parked regions through the scratch
// copy). The display switches of every slot are switched on again.
void Punkte_Neu_Aufbauen();
// The points of every slot in use computed afresh from the records for the present view (after a
// change of scale that is no power of two, so they are exactly what a fresh build gives); the
// blocks and display switches stay.
void Punkte_Neu_Berechnen();
// The work area, the title and table boxes (Arbeitsfeld_Neu_Zeichnen, Tafel_Neu_Zeichnen) and
// both rulers. The cursor must be hidden.
void Alles_Neu_Zeichnen();

// The number of the active function of the working region (0 when none).
unsigned char Aktive_Nummer();

}  // namespace farnwerk
