// Bounding boxes of attractors, estimated by the chaos game: the box that grows point by point,
// the square frame around it, and the chaos game of affine maps between regions with which the
// importers fit a frame around each region's attractor before any region exists.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/affin.h"

namespace farnwerk {

// Empty until the first point; a NaN coordinate is never taken.
struct Huellbox {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  void Aufnehmen(double x, double y) {
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  bool Leer() const { return !(x0 <= x1 && y0 <= y1); }
};

// The square around h (aspect kept), centred on it and wider by rand on each side; a box of a
// single point gets the side 0.1 before the margin.
Affin Quadrat_um(const Huellbox& h, double rand);

// One map of the system: it moves the point of region quelle into region bereich.
struct Huellen_Abb {
  Affin A;
  int bereich = 0, quelle = 0;
  double gewicht = 1;  // the share among its region's maps, when they are chosen by weight
};

// The chaos game for the boxes: one point per region (starting at punkte), each step moving the
// point of every region that has maps by one of them, chosen by weight or, without nach_gewicht,
// all alike; a fixed seed, so the same system gives the same boxes. The first vorlauf steps are
// not taken into the boxes, the next schritte are; boxes holds one box per region on entry (its
// points so far, usually none). False as soon as a point leaves |x|, |y| < 1e12: the system has
// no bounded attractor.
bool Huellen_Schaetzen(const std::vector<Huellen_Abb>& abb, std::vector<Rahmen_Punkt> punkte,
                       int vorlauf, int schritte, bool nach_gewicht, std::vector<Huellbox>& boxes);

}  // namespace farnwerk
