// Mirror: reflects the working region's frame or the active function at an axis the user draws
// with two clicks (a rubber band in exclusive-or follows the cursor between them); a third click
// keeps the result (left or middle) or drops it (right). A right click at either axis click ends
// the command without a change.
#pragma once

#include "geometry/affin.h"
#include "model/ifs_def.h"

namespace farnwerk {

// The commands (region mode 17, function mode 7).
void Bereich_Spiegeln();
void Fkt_Spiegeln();

// Steps. Points of the map plane (or the region's plane for a function); nothing else is read.

// Direction of the axis A -> B in [0, 2pi); equal points give 3pi/2 (a vertical axis).
double Achsenwinkel(const NL_Punkt& A, const NL_Punkt& B);

// Reflects the map k (applied after it) at the axis through A with direction alpha.
void Koeff_spiegeln(Lin_Koeff& k, const NL_Punkt& A, double alpha);

// Region: reflects the frame at the axis A -> B and sets Winkel := 2 alpha - Winkel.
void Bereich_Spiegeln_Schritt(Rahmen_Rec& R, const NL_Punkt& A, const NL_Punkt& B);

// A map-plane point (u, v) turned into the plane of a region with frame R, whose corner P0 is
// given in frame units; W, H, z the work area's size and the view scale. False when the frame
// has no scale along one of its own axes (Ra or Rd = 0) or the result is not finite.
bool Achsenpunkt_im_Bereich(const Rahmen_Rec& R, const Rahmen_Punkt& P0, double W, double H,
                            double z, double u, double v, NL_Punkt& A);

// Function: reflects F's coefficients (Lin or NL) at the axis A -> B of the region's plane, in a
// region turned by theta, and gives the axis direction alpha' = alpha - theta; F's Winkel is left
// for the commit (Winkel := 2 alpha' - Winkel). False, with F unchanged, when a mesh point would
// not be finite.
bool Fkt_Spiegeln_Schritt(Funktions_Rec& F, const NL_Punkt& A, const NL_Punkt& B, double theta,
                          double& alpha_strich);

}  // namespace farnwerk
