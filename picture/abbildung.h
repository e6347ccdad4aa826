// Where the points of each region land in a picture: per region an affine map from its unit
// square to continuous image coordinates, and the clip rectangle.
#pragma once

#include <vector>

#include "geometry/affin.h"
#include "picture/kamera.h"
#include "picture/schnappschuss.h"

namespace farnwerk {


// Per region an affine map from its unit square to continuous image coordinates (x to the right,
// y downward; pixel (i, j) covers [i, i+1) x [j, j+1)). Only pixels inside the clip rectangle
// (inclusive) are drawn; regions with zeichnen false are iterated but not drawn.
struct Bild_Abbildung {
  int breite = 0, hoehe = 0;
  int clip_x0 = 0, clip_y0 = 0, clip_x1 = -1, clip_y1 = -1;
  std::vector<Affin> bereich;
  std::vector<bool> zeichnen;
  // Pixels per unit square of the work area's plane (the flame renderers' tone counts hits per
  // unit of the plane); 0: not known, the picture's own area counts as one unit.
  double flaeche = 0;
};

// Every region through the camera, the whole picture drawn.
Bild_Abbildung Abbildung_Kamera(const Attraktor_Modell& m, const Kamera& k);
// The work area's viewport through its camera (Kamera_Arbeitsbereich), clipped to the inside of
// its border: each point lands on the pixel where a frame point at the same place is drawn.
Bild_Abbildung Abbildung_Arbeitsbereich(const Attraktor_Modell& m, const Kamera& arbeitsbereich);
// What the work area shows, scaled to fit an image of breite x hoehe, centred, clipped to the
// inside of its border as the work area shows it.
Bild_Abbildung Abbildung_Arbeitsbild(const Attraktor_Modell& m, const Kamera& arbeitsbereich, int breite, int hoehe);
// Only region r (every region when r < 0): the rectangle [u0, u1] x [v0, v1] of unit coordinates of the work area (after
// its frame map) fitted into the image, centred, aspect kept.
Bild_Abbildung Abbildung_Fenster(const Attraktor_Modell& m, int r, double u0, double v0, double u1,
                                 double v1, int breite, int hoehe);
// The camera of that fit: its picture is Abbildung_Fenster's.
Kamera Kamera_Fenster(double u0, double v0, double u1, double v1, int breite, int hoehe);

}  // namespace farnwerk
