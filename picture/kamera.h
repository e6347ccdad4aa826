// What a picture shows: the camera every picture of the attractor is drawn through. The picture
// engine reads no view of the editor; whoever asks for a picture (the live picture, the export,
// the command-line renderer, a frame of an animation) builds a camera from what it has.
#pragma once

#include "geometry/affin.h"
#include "model/kamera.h"

namespace farnwerk {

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
