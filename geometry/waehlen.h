// Picking with the mouse: a click in the work area near a region's frame edge makes that region
// the working region (region mode); near a function's frame edge of the working region, that
// function the active one (function mode). Reads only the frame-point store.
#pragma once

#include <cstdint>

#include "geometry/affin.h"

namespace farnwerk {

void Bereich_waehlen();
void Fkt_waehlen();

// The click point in frame units for the cursor position (mx, my), with the pan.
Rahmen_Punkt Klickpunkt();
// Whether the edge A-B passes within 5 pixels of M.
bool Kante_getroffen(const Rahmen_Punkt& A, const Rahmen_Punkt& B, const Rahmen_Punkt& M);
// Whether the frame edges of function j of slot r pass near M.
bool Fkt_getroffen(uint8_t r, uint8_t j, const Rahmen_Punkt& M);

}  // namespace farnwerk
