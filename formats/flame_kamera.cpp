// Camera and view of flame files.
#include "formats/flame_kamera.h"

#include <algorithm>
#include <cmath>

namespace farnwerk {

Flame_Kamera Kamera_Arbeitsbild(const Kamera& arbeitsbereich, int breite, int hoehe) {
  // A flame puts flame point (x, y) at ((x - cx) s + breite / 2, (y - cy) s + hoehe / 2), and its
  // y is our -v (the work area is square, so one scale serves both axes).
  const Kamera k = Kamera_Einpassen(arbeitsbereich, breite, hoehe);
  Flame_Kamera f;
  f.breite = breite;
  f.hoehe = hoehe;
  f.massstab = k.massstab;
  f.mitte_x = k.mitte_x;
  f.mitte_y = -k.mitte_y;
  return f;
}

MRFS_Ansicht Ansicht_aus_Kamera(const Flame_Kamera& f, int arbeit_breite, int arbeit_hoehe) {
  Kamera k;
  k.breite = f.breite;
  k.hoehe = f.hoehe;
  k.massstab = f.massstab;
  k.mitte_x = f.mitte_x;
  k.mitte_y = -f.mitte_y;
  MRFS_Ansicht a;
  double M = 1, sx = 0, sy = 0;
  if (!Arbeitsansicht_aus_Kamera(k, arbeit_breite, arbeit_hoehe, M, sx, sy) || !(M > 1e-6 && M < 1e6)) return a;
  a.Massstab = M;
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
