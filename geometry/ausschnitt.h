// The picture frame in the work area: whether it is shown, where its corners lie, and drawing
// it over the frames (dashed, in a colour of its own, with a tick at the middle of its top edge
// so its turn reads at a glance).
#pragma once

#include "geometry/affin.h"
#include "model/kamera.h"

namespace farnwerk {

extern bool Ausschnitt_Sichtbar;  // switched in the Bild menu; off at start

void Ausschnitt_Start();

// The corners of a camera's picture in unit coordinates of the work area: bottom-left,
// bottom-right, top-right, top-left of the picture; and the middle of its top edge.
void Ausschnitt_Ecken(const Kamera& k, Rahmen_Punkt ecken[4]);
Rahmen_Punkt Ausschnitt_Oben(const Kamera& k);

// Draws (or erases, in the background colour) the model's picture frame when it is shown and set.
void Ausschnitt_zeichnen(bool draw);
// Whether the frame on the screen is not the one the model and the view call for now (moved,
// switched, another view): the work area must then be drawn anew.
bool Ausschnitt_Veraltet();

}  // namespace farnwerk
