// Drawing the work area: its border, its cleared inside, region frames, function frames and
// meshes, fixed-point marks, and the full redraw. Draws only from the frame-point store or from
// point buffers handed in; erasing draws the same path in colour 0.
#pragma once

#include <cstdint>

#include "geometry/rahmen_tab.h"

namespace farnwerk {

void Arbeitsrand_zeichnen();
void Arbeitsbereich_loeschen();
void Bereichsrahmen_zeichnen(uint8_t r, bool draw, bool active, bool solid);
void Fktrahmen_zeichnen(uint8_t r, uint8_t j, bool draw, bool active, bool solid);
// Five frame points (frame units; point 4 = point 0) and sixteen mesh points from a buffer.
void Punktrahmen_zeichnen(const Rahmen_Punkt* punkte, bool draw, bool active, bool solid);
void Punktgitter_zeichnen(const Rahmen_Punkt* punkte, bool draw, bool active, bool solid);
// A function's frame (five points) or mesh (gitter: sixteen points) from a buffer, in the
// styles Fktrahmen_zeichnen draws a slot's function in, without a fixed-point mark.
void Punkt_Fktrahmen_zeichnen(const Rahmen_Punkt* punkte, bool gitter, bool draw, bool active, bool solid);
void Arbeitsbereich_zeichnen(uint8_t r, uint8_t f, bool region_solid, bool fkt_solid);
// The work area cleared, its border and every frame drawn, the working region and its active
// function solid.
void Arbeitsfeld_Neu_Zeichnen();
// The same screen as Arbeitsfeld_Neu_Zeichnen. When the work area still holds exactly what the
// last call drew, only the rectangle over the slots whose frames changed since (their old and
// new places) is cleared and redrawn, every frame clipped to it; otherwise all is redrawn.
void Arbeitsfeld_Auffrischen();
void Fktrahmen_loeschen(uint8_t r);
void Fixpunkte_loeschen(uint8_t r);
// The corner 0..3 nearest the work area's bottom-left corner (lowest index on a tie), and
// whether the corner after it lies to the right of the corner before it.
uint8_t Schattenecke(const Rahmen_Punkt* punkte);
bool Schatten_rechts(const Rahmen_Punkt* punkte);

}  // namespace farnwerk
