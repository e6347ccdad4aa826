// Affine arithmetic of the work area.
//
//   Unit corners and maps           Einheitsecken_setzen, Affin_aus, Verkettung, Abbilden
//   Conversions                     Arbeit_Breite, Arbeit_Hoehe, X_Pixel, Y_Pixel, Y_Bild
//   Frame maps and fixed points     Bereichsrahmen_Punkte, Fktrahmen_Punkte, NL_Gitter_Punkte
//   Areas and probabilities         Lin_Flaeche, NL_Flaeche, Fkt_Flaeche, Gesamtflaeche
//   Direction and segment distance  Richtungswinkel, Vorzeichen, Streckenabstand
#include "geometry/affin.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "model/modell.h"

namespace farnwerk {

// Unit corners and maps --------------------------------------------------------------------------

Einheitsecke Einheitsecken[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Bereichsrahmen_Punkte maps corner k to frame point k, so this order also fixes the numbering and
// direction of a frame's outline.
void Einheitsecken_setzen() {
  Einheitsecken[0] = {0, 0};
  Einheitsecken[1] = {1, 0};
  Einheitsecken[2] = {1, 1};
  Einheitsecken[3] = {0, 1};
}

Affin Affin_aus(const Lin_Koeff& k) {
  return {double(k.a), double(k.b), double(k.c), double(k.d), double(k.e), double(k.f)};
}

// Not commutative: with R = 2x + 1 and F = x + 3, G.e is 2 * 3 + 1 = 7, while the swapped order
// would give 4.
Affin Verkettung(const Affin& R, const Affin& F) {
  Affin G;
  G.a = R.a * F.a + R.b * F.c;
  G.b = R.a * F.b + R.b * F.d;
  G.c = R.c * F.a + R.d * F.c;
  G.d = R.c * F.b + R.d * F.d;
  G.e = R.a * F.e + R.b * F.f + R.e;
  G.f = R.c * F.e + R.d * F.f + R.f;
  return G;
}

Rahmen_Punkt Abbilden(const Affin& A, double x, double y) {
  return {A.a * x + A.b * y + A.e, A.c * x + A.d * y + A.f};
}

bool Affin_umkehren(const Affin& M, Affin& out) {
  const double det = M.a * M.d - M.b * M.c;
  // Exact zero alone counts as singular here; a tiny det whose quotients overflow is caught by the
  // finite check below.
  if (!std::isfinite(det) || det == 0.0) return false;
  Affin I;
  I.a = M.d / det;
  I.b = -M.b / det;
  I.c = -M.c / det;
  I.d = M.a / det;
  // Needs the four linear coefficients above first. For x -> 2x + 4, I.a is 0.5 and I.e is -2, so
  // 6 goes back to 1.
  I.e = -(I.a * M.e + I.b * M.f);
  I.f = -(I.c * M.e + I.d * M.f);
  if (!Affin_endlich(I)) return false;
  // Written last from a local, so M and out may be the same object.
  out = I;
  return true;
}

// Conversions ------------------------------------------------------------------------------------

double Arbeit_Breite() { return double(x) - double(Arbeit_Links); }
double Arbeit_Hoehe() { return double(y) - double(Kopf_Hoehe) - double(Streifen); }

double X_Pixel(double u) { return Arbeit_Breite() * u * double(Massstab); }
double Y_Pixel(double v) { return Arbeit_Hoehe() * v * double(Massstab); }
double Y_Bild(double Y) { return Arbeit_Hoehe() - Y; }

// Undoes X_Pixel after taking off the left edge: with width 600 and Massstab 2, a px 300 right of
// the edge gives 300 / 600 / 2 = 0.25. Width and Massstab must not be 0.
double X_Einheit(int32_t px) {
  return (double(px) - double(Arbeit_Links)) / Arbeit_Breite() / double(Massstab);
}

double Y_Einheit(int32_t py) {
  return (double(y) - double(Streifen) - double(py)) / Arbeit_Hoehe() / double(Massstab);
}

int32_t Runden_Saettigen(double v) {
  // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  const double r = std::nearbyint(v);  // default rounding mode: half to even
  // Compared before the cast, because converting an out-of-range double to int32_t is undefined.
  if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

// The scroll offset is applied in double so that a saturated coordinate cannot overflow.
int32_t Pixel_X(double X) { return Runden_Saettigen(std::nearbyint(X) - double(Scroll_X)); }
// Rounds before scrolling, so whole-pixel scrolling moves all points alike: 2.5 scrolled by 1
// gives 2 + 1 = 3, whereas rounding 3.5 would give 4.
int32_t Pixel_Y(double Y) {
  return Runden_Saettigen(std::nearbyint(Y_Bild(Y)) + double(Scroll_Y));
}

// Frame maps and fixed points --------------------------------------------------------------------

namespace {

Rahmen_Punkt In_Rahmeneinheiten(const Rahmen_Punkt& u) { return {X_Pixel(u.x), Y_Pixel(u.y)}; }

}  // namespace

void Bereichsrahmen_Punkte(const Affin& R, Rahmen_Punkt p[5]) {
  for (int k = 0; k < 4; ++k)
    p[k] = In_Rahmeneinheiten(Abbilden(R, Einheitsecken[k].x, Einheitsecken[k].y));
  p[4] = p[0];
}

// A function's frame is the unit square sent through F and then R, hence a region frame under the
// composed map.
void Fktrahmen_Punkte(const Affin& R, const Affin& F, Rahmen_Punkt p[5]) {
  Bereichsrahmen_Punkte(Verkettung(R, F), p);
}

// The mesh points are already images in function coordinates, so only R is left to apply.
void NL_Gitter_Punkte(const Affin& R, const NL_Koeff& N, Rahmen_Punkt p[16]) {
  for (int k = 0; k < 16; ++k) p[k] = In_Rahmeneinheiten(Abbilden(R, N.Punkt[k].x, N.Punkt[k].y));
}

// Solves F(p) = p by Cramer's rule. For a = d = 0.5, b = c = 0, e = 0.25, D is 0.25 and xs is
// 0.125 / 0.25 = 0.5, which F keeps: 0.25 + 0.25.
bool Fixpunkt_berechnen(const Affin& R, const Affin& F, Rahmen_Punkt& p) {
  const double D = (F.a - 1) * (F.d - 1) - F.b * F.c;
  if (D == 0) return false;
  const double xs = (F.b * F.f - F.e * (F.d - 1)) / D;
  const double ys = (F.c * F.e - F.f * (F.a - 1)) / D;
  // A D too small for the quotient leaves no point that could be shown either.
  if (!std::isfinite(xs) || !std::isfinite(ys)) return false;
  p = In_Rahmeneinheiten(Abbilden(R, xs, ys));
  return true;
}

// Areas and probabilities ------------------------------------------------------------------------

double Lin_Flaeche(const Lin_Koeff& F) {
  // A mirroring map has a negative determinant, hence the absolute value.
  return std::fabs(double(F.a) * double(F.d) - double(F.b) * double(F.c));
}

namespace {

// Half |u| |v| |sin(alpha - beta)| of the triangle spanned at O towards U and V.
double Dreieck(const NL_Punkt& O, const NL_Punkt& U, const NL_Punkt& V) {
  // Coincident points still get an angle, but their length of 0 makes the area 0.
  const double alpha = Richtungswinkel(O.x, O.y, U.x, U.y);
  const double beta = Richtungswinkel(O.x, O.y, V.x, V.y);
  const double lu = std::hypot(U.x - O.x, U.y - O.y);
  const double lv = std::hypot(V.x - O.x, V.y - O.y);
  return 0.5 * lu * lv * std::fabs(std::sin(alpha - beta));
}

}  // namespace

// Splits each of the 3 x 3 mesh cells into two triangles. Areas are unsigned, so folded parts add
// up instead of cancelling. An undistorted mesh gives 18 * 1/18 = 1.
double NL_Flaeche(const NL_Koeff& N) {
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Lower-left point of the cell in rows of four; the largest k is 10, so k + 5 stays within
      // the 16 points.
      const int k = 4 * i + j;
      const NL_Punkt* P = N.Punkt;
      sum += Dreieck(P[k], P[k + 4], P[k + 1]);
      // The other half of the cell, spanned from the opposite corner across the shared diagonal.
      sum += Dreieck(P[k + 5], P[k + 1], P[k + 4]);
    }
  }
  return sum;
}

double Fkt_Flaeche(const Funktions_Rec& Fn) {
  if (Fn.Linear) return Fn.Lin ? Lin_Flaeche(*Fn.Lin) : 0.0;
  return Fn.NL ? NL_Flaeche(*Fn.NL) : 0.0;
}

double Gesamtflaeche() {
  double sum = 0;
  if (!Arbeitsbereich) return sum;
  // Functions are numbered from 1; the bound of 15 holds even if the stored count is larger.
  for (int j = 1; j <= Arbeitsbereich->Anzahl_Fkt && j <= 15; ++j)
    if (Arbeitsbereich->Funktion[j]) sum += Fkt_Flaeche(*Arbeitsbereich->Funktion[j]);
  return sum;
}

real Flaechenanteil(const Funktions_Rec& Fn) {
  const double g = Gesamtflaeche();
  // The negated comparison also catches a NaN total.
  if (!(g > 0) || !std::isfinite(g)) return Fn.Wahrscheinlichkeit;
  return real(Fkt_Flaeche(Fn) / g);
}

// Shares depend on areas, not on stored probabilities, so storing one during the loop does not
// alter the next.
void Wahrscheinlichkeiten_berechnen() {
  if (!Arbeitsbereich) return;
  for (int j = 1; j <= Arbeitsbereich->Anzahl_Fkt && j <= 15; ++j) {
    Funktions_Rec* F = Arbeitsbereich->Funktion[j];
    if (F) F->Wahrscheinlichkeit = Flaechenanteil(*F);
  }
}

// Direction and segment distance -----------------------------------------------------------------

double Richtungswinkel(double x1, double y1, double x2, double y2) {
  // A vertical direction is handled apart, since dy / dx would divide by 0.
  if (x1 == x2) return y1 < y2 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
  const double dx = x2 - x1, dy = y2 - y1;
  const double w = std::atan(dy / dx);
  // atan covers only the right half-plane; leftward vectors are turned by pi: (-1, -1) gives pi/4
  // + pi = 5pi/4.
  return dx > 0 ? w : w + std::numbers::pi;
}

int Vorzeichen(double v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

real Streckenabstand(const Rahmen_Punkt& P1, const Rahmen_Punkt& P2, const Rahmen_Punkt& Q) {
  // Equal signs mean both ends lie on the same side of Q. Equal end points always leave here,
  // which keeps the length below from being 0.
  if (Vorzeichen(P2.x - Q.x) == Vorzeichen(P1.x - Q.x) &&
      Vorzeichen(P2.y - Q.y) == Vorzeichen(P1.y - Q.y))
    return real(-1.0);
  const double dx = P2.x - P1.x, dy = P2.y - P1.y;
  // The cross product is length times distance: for (0, 0) to (10, 0) and Q = (5, 3), 30 / 10 = 3.
  return real(std::fabs((Q.x - P1.x) * dy - (Q.y - P1.y) * dx) / std::sqrt(dy * dy + dx * dx));
}

}  // namespace farnwerk
