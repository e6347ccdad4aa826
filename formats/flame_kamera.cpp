// Camera and view of flame files.
#include "formats/flame_kamera.h"

#include <algorithm>
#include <cmath>

#include "picture/abbildung.h"
#include "geometry/affin.h"

namespace farnwerk {

Flame_Kamera Kamera_Arbeitsbild(int breite, int hoehe) {
  // The picture map of a region whose frame is the identity is the map of unit coordinates.
  Attraktor_Modell m;
  m.bereiche.resize(1);
  const Affin V = Abbildung_Arbeitsbild(m, breite, hoehe).bereich[0];
  // A flame puts flame point (x, y) at ((x - cx) s + breite / 2, (y - cy) s + hoehe / 2), and
  // its y is our -v: so s = V.a = -V.d (the work area is square), cx and cy from the offsets.
  Flame_Kamera k;
  k.breite = breite;
  k.hoehe = hoehe;
  k.massstab = V.a;
  k.mitte_x = (breite / 2.0 - V.e) / V.a;
  k.mitte_y = (hoehe / 2.0 - V.f) / V.a;
  return k;
}

MRFS_Ansicht Ansicht_aus_Kamera(const Flame_Kamera& k) {
  // The inverse of Kamera_Arbeitsbild, with the picture fit of Abbildung_Arbeitsbild.
  const double W = Arbeit_Breite(), H = Arbeit_Hoehe();
  const double b = k.breite, h = k.hoehe;
  const double s = std::min(b / (W + 1), h / (H + 1));
  const double ox = (b - s * (W + 1)) / 2, oy = (h - s * (H + 1)) / 2;
  MRFS_Ansicht a;
  const double M = k.massstab / (s * W);
  if (!(M > 1e-6 && M < 1e6)) return a;
  a.Massstab = M;
  // V.e = s (0.5 - Scroll_X) + ox and V.f = s (H + Scroll_Y + 0.5) + oy.
  const double ve = b / 2.0 - k.mitte_x * k.massstab, vf = h / 2.0 - k.mitte_y * k.massstab;
  const double sx = 0.5 - (ve - ox) / s, sy = (vf - oy) / s - H - 0.5;
  auto Pixel = [](double v) {
    return static_cast<int16_t>(std::clamp(std::isfinite(v) ? std::nearbyint(v) : 0.0, -32768.0, 32767.0));
  };
  a.Scroll_X = Pixel(sx);
  a.Scroll_Y = Pixel(sy);
  return a;
}

Flame_Palette Flame_Palette_aus(const Palette_RGB& p) {
  Flame_Palette f;
  for (int i = 0; i < 256; ++i) f[i] = {p[i].r, p[i].g, p[i].b};
  return f;
}

}  // namespace farnwerk
