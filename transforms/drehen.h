// Rotate: turns the working region's frame about its corner P0, or the active function about Q0
// (linear) or its mesh point N0 (nonlinear). Each mouse step turns the target by the angle its
// first edge would turn if the edge's end point followed the mouse; the accumulated turn is kept
// in the target's Winkel, which the other transforms use to measure the target in its own
// orientation.
#pragma once

#include "geometry/affin.h"
#include "model/ifs_def.h"
#include "transforms/ziehen.h"

namespace farnwerk {

// The commands (region mode 16, function mode 6).
void Bereich_Drehen();
void Fkt_Drehen();

// Steps. Frame points and motion (mX, mY) in frame units, y upward; nothing else is read.

// The turn of the arm pivot -> arm when its end point moves by (mX, mY): the difference of the
// two direction angles, not normalised. 0 when it would not be a finite number.
double Drehwinkel(const Rahmen_Punkt& pivot, const Rahmen_Punkt& arm, double mX, double mY);

// Both columns (a, c) and (b, d) turned by neu - alt, formed as R+neu(R-alt(column)).
void Spalten_drehen(Lin_Koeff& k, double alt, double neu);

// One step of the region drag: P0 and P1 as they are before the step, motion (dX, -dY).
void Bereich_Drehen_Schritt(Rahmen_Rec& R, const Rahmen_Punkt& P0, const Rahmen_Punkt& P1,
                            double dX, double dY);

// One step of the function drag on F (its Lin or NL by its Linear flag) in a region with frame
// coefficients Rk: pivot and arm are Q0 and Q1, or N0 and N3, before the step. A region frame
// with a_R * d_R = 0 gives no turn; a mirrored one reverses the motion.
void Fkt_Drehen_Schritt(Funktions_Rec& F, const Lin_Koeff& Rk, const Rahmen_Punkt& pivot,
                        const Rahmen_Punkt& arm, double dX, double dY);

// The target turned by delta (radians, in its own plane) about P0, or about Q0 or N0; its Winkel
// follows. Nothing happens for a turn of 0 or one that would not be finite.
void Bereich_Drehen_Um(Rahmen_Rec& R, double delta);
void Fkt_Drehen_Um(Funktions_Rec& F, double delta);
// The steps as the drags call them: the region's P0 and P1, or F's Q0 and Q1 (N0 and N3) from
// the step's corners; a function step reads the working region's frame coefficients.
void Bereich_Drehschritt(Rahmen_Rec& R, const Zugschritt& s);
void Fkt_Drehschritt(Funktions_Rec& F, const Zugschritt& s);

}  // namespace farnwerk
