// Stretching and compressing: the scale drag with one factor per axis of the target's own
// orientation.
#pragma once

#include "transforms/ziehen.h"

namespace farnwerk {

void Bereich_Dehnen_Pressen_Schritt(Rahmen_Rec& R, const Zugschritt& s);
void Fkt_Dehnen_Pressen_Schritt(Funktions_Rec& F, const Zugschritt& s);

void Bereich_Dehnen_Pressen();  // command 15
void Fkt_Dehnen_Pressen();      // command 5

}  // namespace farnwerk
