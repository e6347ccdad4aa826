// The camera's map and the work area's camera.
#include "picture/kamera.h"

#include <algorithm>
#include <cmath>

namespace farnwerk {

Affin Kamera_Abbildung(const Kamera& k) {
  // Turned about the centre, then scaled, y flipped; no turn keeps the coefficients exact.
  double c = 1, s = 0;
  if (k.drehung != 0 && std::isfinite(k.drehung)) {
    const double w = k.drehung * (M_PI / 180);
    c = std::cos(w);
    s = std::sin(w);
  }
  const double mx = k.massstab, my = k.massstab * k.streckung;
  Affin A;
  A.a = mx * c;
  A.b = -mx * s;
  A.c = -my * s;
  A.d = -my * c;
  A.e = k.breite / 2.0 - mx * (c * k.mitte_x - s * k.mitte_y);
  A.f = k.hoehe / 2.0 + my * (s * k.mitte_x + c * k.mitte_y);
  return A;
}

Kamera Kamera_Arbeitsbereich(double massstab, int scroll_x, int scroll_y, int breite, int hoehe) {
  const double W = std::max(1, breite), H = std::max(1, hoehe);
  // A frame point at unit x is drawn on viewport pixel [W massstab x] - scroll_x, which covers
  // W massstab x - scroll_x + 1/2 in its middle: the viewport's middle, (W + 1) / 2, shows unit
  // x = (W / 2 + scroll_x) / (W massstab); y alike, from the bottom.
  Kamera k;
  k.massstab = W * massstab;
  k.streckung = H / W;
  k.mitte_x = (W / 2 + scroll_x) / (W * massstab);
  k.mitte_y = (H / 2 + scroll_y) / (H * massstab);
  k.breite = static_cast<int>(W) + 1;
  k.hoehe = static_cast<int>(H) + 1;
  return k;
}

Kamera Kamera_Einpassen(const Kamera& k, int breite, int hoehe) {
  Kamera e = k;
  if (k.breite > 0 && k.hoehe > 0) e.massstab = k.massstab * std::min(double(breite) / k.breite, double(hoehe) / k.hoehe);
  e.breite = breite;
  e.hoehe = hoehe;
  return e;
}

bool Arbeitsansicht_aus_Kamera(const Kamera& k, int breite, int hoehe, double& massstab, double& scroll_x,
                               double& scroll_y) {
  const double W = std::max(1, breite), H = std::max(1, hoehe);
  const double f = std::min(k.breite / (W + 1), k.hoehe / (H + 1));
  const double M = k.massstab / (f * W);
  if (!(std::isfinite(M) && M > 0) || !std::isfinite(k.mitte_x) || !std::isfinite(k.mitte_y)) return false;
  massstab = M;
  scroll_x = k.mitte_x * W * M - W / 2;
  scroll_y = k.mitte_y * H * M - H / 2;
  return true;
}

}  // namespace farnwerk
