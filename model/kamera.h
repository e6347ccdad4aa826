// The camera record: what a picture shows. The picture engine draws through it (picture/kamera.h
// has its maps); the model keeps one as its picture frame, so it lies on the model's floor.
#pragma once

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

}  // namespace farnwerk
