// Distort: shears the working region's frame or a linear active function by dragging its far
// corner (P2 or Q2) while the origin corner stays; a nonlinear active function is edited point by
// point instead: pick one of its 16 mesh points with a click, move it, pick the next, until the
// "Beenden" button below the work area is clicked (left keeps every move, right drops them all).
#pragma once

#include <cstdint>

#include "geometry/affin.h"
#include "model/ifs_def.h"
#include "transforms/ziehen.h"

namespace farnwerk {

// The commands (region mode 13, function mode 3).
void Bereich_Verzerren();
void Fkt_Verzerren();

// Steps. Frame points in frame units; motion dX = dx / z, dY = dy / z (dy downward); W, H the
// work area's size in pixels and z the view scale.

// Region: O the corner P0 at the start, P1..P3 as they are before the step. Changes a, b, c, d.
void Bereich_Verzerren_Schritt(Rahmen_Rec& R, const Rahmen_Punkt& O, const Rahmen_Punkt& P1,
                               const Rahmen_Punkt& P2, const Rahmen_Punkt& P3, double dX, double dY,
                               double W, double H, double z);

// Linear function with angle phi in a region with frame R. A frame without a scale along one of
// its own axes (Ra or Rd = 0) gives no defined shear: F stays as it is and the result is false.
bool Lin_Verzerren_Schritt(Lin_Koeff& F, double phi, const Rahmen_Rec& R, double dX, double dY,
                           double W, double H, double z);

// Moves mesh point k by (dX / W, -dY / H). False, with N unchanged, when the point would not be
// finite.
bool Punkt_Verzerren_Schritt(NL_Koeff& N, int k, double dX, double dY, double W, double H);

// The first of the 16 mesh points (frame units) closer than 5 pixels to the frame point (X, Y),
// or -1.
int Gitterpunkt_waehlen(const Rahmen_Punkt* gitter, double X, double Y);

// Whether the screen position lies inside the "Beenden" button (its border excluded).
bool Beenden_getroffen(int16_t px, int16_t py);

// The steps as the drags call them (a function step reads the working region's frame).
void Bereich_Verzerrschritt(Rahmen_Rec& R, const Zugschritt& s);
void Fkt_Verzerrschritt(Funktions_Rec& F, const Zugschritt& s);

}  // namespace farnwerk
