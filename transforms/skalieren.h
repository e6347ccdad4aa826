// Scaling the working region's frame about P0, or the active function about Q0 or N0, by one
// factor taken from the mouse axis that moved more. The factors are shared with stretching.
#pragma once

#include "transforms/ziehen.h"

namespace farnwerk {

// The width and height factors of a drag of the far corner G = Ecke[2] with its neighbours
// Gx = Ecke[3] and Gy = Ecke[1], measured in the target's own orientation (turned back by theta,
// then by phi; phi 0 for the region). A width or height of 0 before the step gives the factor 1;
// so does a factor that is not a finite number.
void Faktoren(const Zugschritt& s, double theta, double phi, double& kx, double& ky);

// Multiplies the first column (a, c) by fa and the second (b, d) by fb.
void Spalten_mal(Lin_Koeff& k, double fa, double fb);

void Bereich_Groesser_Kleiner_Schritt(Rahmen_Rec& R, const Zugschritt& s);
void Fkt_Groesser_Kleiner_Schritt(Funktions_Rec& F, const Zugschritt& s);
// F scaled by k about Q0 (its columns) or N0 (its mesh).
void Fkt_Skalieren(Funktions_Rec& F, double k);

void Bereich_Groesser_Kleiner();  // command 14
void Fkt_Groesser_Kleiner();      // command 4

}  // namespace farnwerk
