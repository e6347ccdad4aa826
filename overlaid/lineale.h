// The pan rulers: scales in the left and the bottom strip, in unit coordinates of the work area
// (0 to 1 across it at scale 1), so they follow both the pan and the zoom. They keep clear of
// the arrow fields at the strips' ends.
#pragma once

#include <cstdint>

namespace farnwerk {

// The tick step in unit coordinates for a scale: 1, 2 or 5 times a power of ten, the smallest
// that keeps labelled ticks at least 50 pixels apart.
double Lineal_Schritt(double pixel_je_einheit);
// The screen x of unit coordinate u on the bottom ruler and the screen y of v on the left one.
double Lineal_X(double u);
double Lineal_Y(double v);
// The label of a tick (shortest decimal form of a multiple of the step).
const char* Lineal_Text(double wert, double schritt);

void Lineal_X_Zeichnen();
void Lineal_Y_Zeichnen();

}  // namespace farnwerk
