// Moving the working region's frame or the active function: only translations change (e, f of
// the frame or of the function's coefficients, or every mesh point alike).
#pragma once

#include "transforms/ziehen.h"

namespace farnwerk {

// Region step: e += dX / W, f -= dY / H.
void Bereich_Verschieben_Schritt(Rahmen_Rec& R, const Zugschritt& s);
// Function step: the motion turned back by the region's angle, divided by W and H, added to e, f
// or to every mesh point.
void Fkt_Verschieben_Schritt(Funktions_Rec& F, const Zugschritt& s);

void Bereich_Verschieben();  // command 12
void Fkt_Verschieben();      // command 2

}  // namespace farnwerk
