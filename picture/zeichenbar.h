// Whether a picture of a model shows anything at all. The editor's picture export and the
// command-line renderer ask the same question of the same snapshot, so they refuse the same
// models with the same line instead of writing an empty picture.
#pragma once

#include <string>

#include "picture/abbildung.h"
#include "picture/schnappschuss.h"

namespace farnwerk {

// Steps of the check's own chaos game per region with points, after the undrawn ones.
constexpr int Pruef_Schritte = 20000;
// A point this far out (in its region's unit coordinates) has run away; the import of a
// classic IFS takes the same bound for a system's attractor.
constexpr double Pruef_Grenze = 1e12;

// Empty when a picture through the mapping will show something; otherwise why not, one German
// line (CP437) without a full stop: no function draws, the points of a region drawn (or of one it
// maps from) run away (no bounded attractor: an expanding map, or a fixed point far beyond the
// bound), or no region's attractor comes into the picture. Deterministic; touches no model state.
std::string Attraktor_Pruefen(const Attraktor_Modell& m, const Bild_Abbildung& a);

}  // namespace farnwerk
