// What a picture shows: the camera every picture of the attractor is drawn through. The picture
// engine reads no view of the editor; whoever asks for a picture (the live picture, the export,
// the command-line renderer, a frame of an animation) builds a camera from what it has.
#pragma once

#include "geometry/affin.h"

namespace farnwerk {

// The point of the plane at the picture's centre, in unit coordinates of the work area (y
// upward), the pixels one unit spans, a turn about the centre and the picture's size. Pixel
// (i, j) covers [i, i+1) x [j, j+1) of the picture, rows from the top.
struct Kamera {
  double mitte_x = 0.5, mitte_y = 0.5;
  double massstab = 1;   // pixels per unit along x
  double streckung = 1;  // pixels per unit along y over along x (a work area that is not square)
  double drehung = 0;    // degrees: the plane shows turned counter-clockwise about the centre
  int breite = 0, hoehe = 0;
};

// Unit coordinates -> continuous picture coordinates (x to the right, y downward).
Affin Kamera_Abbildung(const Kamera& k);

// The work area of breite x hoehe pixels (W x H, the frame units' unit square at scale 1) under a
// view of scale massstab panned by (scroll_x, scroll_y) pixels: the camera of its viewport,
// (W + 1) x (H + 1) pixels from its top-left corner, which puts every point on the pixel where a
// frame point at the same place is drawn.
Kamera Kamera_Arbeitsbereich(double massstab, int scroll_x, int scroll_y, int breite, int hoehe);
// The same view in a picture of breite x hoehe: scaled to fit whole, centred.
Kamera Kamera_Einpassen(const Kamera& k, int breite, int hoehe);

// The view of a W x H work area under which Kamera_Einpassen(Kamera_Arbeitsbereich(...), k.breite,
// k.hoehe) gives this camera's centre and scale (rotation and stretch aside): the scale and the
// pan, unrounded. False when the camera has no usable scale (the values are then unchanged).
bool Arbeitsansicht_aus_Kamera(const Kamera& k, int breite, int hoehe, double& massstab, double& scroll_x,
                               double& scroll_y);

}  // namespace farnwerk
