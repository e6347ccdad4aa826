// Keyboard steps on the transforms' target: the active function in function mode, the working
// region's frame in region mode. An arrow moves it by screen pixels, + and - scale it by 1 %
// about its first corner (Q0, N0 or P0), as the scale drag does, and , and . turn it by 1 degree
// about the same corner, counter-clockwise and clockwise as the screen shows it. The target is
// left as the drag of the same transform leaves it on its commit: points recomputed, the
// probabilities after a scale or a turn, the kind of the change named, the work area and the
// table redrawn.
#pragma once

#include <cstdint>

namespace farnwerk {

enum class Tastenschritt : uint8_t { Links, Rechts, Hoch, Runter, Groesser, Kleiner, Linksdrehen, Rechtsdrehen };

constexpr double Tasten_Faktor = 1.01;  // + multiplies by it, - divides by it
constexpr double Tasten_Grad = 1;       // , and .
constexpr int Tasten_Pixel_Umschalt = 10;  // an arrow with Shift

// The step of a key: an arrow (scan code 72, 75, 77, 80), '+' (also '='), '-', ',' or '.'; false
// for any other key.
bool Tastenschritt_von(uint8_t code, bool erweitert, Tastenschritt& t);
// Applies the step n times (an arrow: pixel screen pixels each time). False, with nothing changed
// or drawn, when there is no target or it is not shown (the guard of the menu's commands).
// Cursor hidden inside.
bool Tastenschritt_Anwenden(Tastenschritt t, int n = 1, int pixel = 1);

}  // namespace farnwerk
