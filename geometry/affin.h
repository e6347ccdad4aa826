// Affine arithmetic of the work area: coordinate systems and their conversions, the composition
// of a function's map with its region's frame map, fixed points, mesh images, areas and the
// area-proportional probabilities, and two small geometric tests.
//
// Coordinate systems: function coordinates (the unit square of a region) --R--> unit coordinates
// of the work area --(W, H, Massstab)--> frame units (pixels from the work area's bottom-left
// corner, y upward, unrounded doubles) --(round, scroll)--> work-area pixels (viewport origin at
// the top-left corner, y downward).
//
// Six coefficients (a, b, c, d, e, f) map (x, y) to (a*x + b*y + e, c*x + d*y + f), for a
// function's Lin_Koeff and a region's frame map alike.
#pragma once

#include <cmath>
#include <cstdint>

#include "model/ifs_def.h"
#include "model/real6.h"

namespace farnwerk {

// A point in frame units (or any other plane), never rounded until it is drawn.
struct Rahmen_Punkt {
  double x = 0, y = 0;
};

struct Einheitsecke {
  int32_t x, y;
};
// The corners of the unit square, counter-clockwise from (0, 0). Reset by Rahmen_init.
extern Einheitsecke Einheitsecken[4];
void Einheitsecken_setzen();

// Six coefficients in double precision (the records hold them as reals).
struct Affin {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
Affin Affin_aus(const Lin_Koeff& k);
// G = R o F: F first, then R.
Affin Verkettung(const Affin& R, const Affin& F);
Rahmen_Punkt Abbilden(const Affin& A, double x, double y);
inline bool Affin_endlich(const Affin& A) {
  return std::isfinite(A.a) && std::isfinite(A.b) && std::isfinite(A.c) && std::isfinite(A.d) &&
         std::isfinite(A.e) && std::isfinite(A.f);
}
// The inverse of M into out. False, with out left as it was, when M is singular or its inverse has
// no finite coefficients.
bool Affin_umkehren(const Affin& M, Affin& out);

// Width W and height H of the work area in pixels (from the layout values).
double Arbeit_Breite();
double Arbeit_Hoehe();

// Unit coordinates -> frame units, and back from positions on the screen.
double X_Pixel(double u);
double Y_Pixel(double v);
double Y_Bild(double Y);        // H - Y: the viewport y before scrolling
double X_Einheit(int32_t px);   // px = screen x + Scroll_X
double Y_Einheit(int32_t py);   // py = screen y - Scroll_Y

// Frame units -> work-area pixels ([X] - Scroll_X, [H - Y] + Scroll_Y), rounded half to even.
// Saturated to the 32-bit range (NaN gives 0), so a far-off point is clipped by the graphics
// layer instead of wrapping around.
int32_t Pixel_X(double X);
int32_t Pixel_Y(double Y);
int32_t Runden_Saettigen(double v);

// The frame maps, into caller buffers in frame units.
void Bereichsrahmen_Punkte(const Affin& R, Rahmen_Punkt p[5]);           // point 4 = point 0
void Fktrahmen_Punkte(const Affin& R, const Affin& F, Rahmen_Punkt p[5]);
void NL_Gitter_Punkte(const Affin& R, const NL_Koeff& N, Rahmen_Punkt p[16]);
// The fixed point of F mapped by R, in frame units. A map without a unique fixed point
// (D = (a - 1)(d - 1) - bc = 0, the identity for one) has none: returns false and leaves p alone,
// so no mark is drawn for it; the rest of its frame is computed as usual.
bool Fixpunkt_berechnen(const Affin& R, const Affin& F, Rahmen_Punkt& p);

// Areas: |ad - bc| of a linear map, the mesh area of a nonlinear one (function coordinates).
double Lin_Flaeche(const Lin_Koeff& F);
double NL_Flaeche(const NL_Koeff& N);
double Fkt_Flaeche(const Funktions_Rec& Fn);  // by its linear flag
double Gesamtflaeche();                       // over the functions of Arbeitsbereich
// Fn's area over Gesamtflaeche. When the areas add up to 0 (or to no finite number) there is no
// share to propose: the function's current probability is returned, so storing the result
// changes nothing.
real Flaechenanteil(const Funktions_Rec& Fn);
// Stores Flaechenanteil into every function of Arbeitsbereich (nothing when none is loaded).
void Wahrscheinlichkeiten_berechnen();

// Direction of the vector (x1, y1) -> (x2, y2) in (-pi/2, 3pi/2]; equal points give 3pi/2.
double Richtungswinkel(double x1, double y1, double x2, double y2);
int Vorzeichen(double v);
// Distance of Q from the line through P1 P2, or -1 when Q lies outside the segment's extent in
// x and in y at once (always so when P1 = P2).
real Streckenabstand(const Rahmen_Punkt& P1, const Rahmen_Punkt& P2, const Rahmen_Punkt& Q);

}  // namespace farnwerk
