// Pixel maps of a camera, of the work area, of an exported picture and of one region's window.
#include "picture/abbildung.h"

#include <algorithm>
#include <cmath>

namespace farnwerk {

namespace {

Bild_Abbildung Leere_Abbildung(const Attraktor_Modell& m, int breite, int hoehe) {
  Bild_Abbildung a;
  a.breite = breite;
  a.hoehe = hoehe;
  a.clip_x1 = breite - 1;
  a.clip_y1 = hoehe - 1;
  a.bereich.assign(m.bereiche.size(), Affin{});
  a.zeichnen.assign(m.bereiche.size(), false);
  return a;
}

}  // namespace

Bild_Abbildung Abbildung_Kamera(const Attraktor_Modell& m, const Kamera& k) {
  Bild_Abbildung a = Leere_Abbildung(m, std::max(0, k.breite), std::max(0, k.hoehe));
  const Affin V = Kamera_Abbildung(k);
  a.flaeche = std::fabs(V.a * V.d - V.b * V.c);
  for (size_t r = 0; r < m.bereiche.size(); ++r) {
    a.bereich[r] = Verkettung(V, m.bereiche[r].rahmen);
    a.zeichnen[r] = m.bereiche[r].hat_punkte;
  }
  return a;
}

Bild_Abbildung Abbildung_Arbeitsbereich(const Attraktor_Modell& m, const Kamera& arbeitsbereich) {
  Bild_Abbildung a = Abbildung_Kamera(m, arbeitsbereich);
  // Inside the border only: the viewport is (W + 1) x (H + 1), its border rows and columns 0, W, H.
  a.clip_x0 = 1;
  a.clip_y0 = 1;
  a.clip_x1 = a.breite - 2;
  a.clip_y1 = a.hoehe - 2;
  return a;
}

Bild_Abbildung Abbildung_Arbeitsbild(const Attraktor_Modell& m, const Kamera& arbeitsbereich, int breite, int hoehe) {
  Bild_Abbildung a = Abbildung_Kamera(m, Kamera_Einpassen(arbeitsbereich, breite, hoehe));
  // The viewport's pixels scaled by s, centred; inside its border only.
  const double W = arbeitsbereich.breite - 1, H = arbeitsbereich.hoehe - 1;
  const double s = std::min(breite / (W + 1), hoehe / (H + 1));
  const double ox = (breite - s * (W + 1)) / 2, oy = (hoehe - s * (H + 1)) / 2;
  a.clip_x0 = std::max(0, static_cast<int>(std::ceil(ox + s)));
  a.clip_y0 = std::max(0, static_cast<int>(std::ceil(oy + s)));
  a.clip_x1 = std::min(breite - 1, static_cast<int>(std::floor(ox + s * W)) - 1);
  a.clip_y1 = std::min(hoehe - 1, static_cast<int>(std::floor(oy + s * H)) - 1);
  return a;
}

Kamera Kamera_Fenster(double u0, double v0, double u1, double v1, int breite, int hoehe) {
  double du = std::fabs(u1 - u0), dv = std::fabs(v1 - v0);
  const double gross = std::max(du, dv);
  // A point or a line has no extent to fit in one direction: use the other one.
  const double ext = gross > 0 && std::isfinite(gross) ? gross : 1.0;
  if (!(du > ext * 1e-6)) du = ext;
  if (!(dv > ext * 1e-6)) dv = ext;
  Kamera k;
  k.massstab = std::min(breite / du, hoehe / dv);
  k.mitte_x = (u0 + u1) / 2;
  k.mitte_y = (v0 + v1) / 2;
  k.breite = breite;
  k.hoehe = hoehe;
  return k;
}

Bild_Abbildung Abbildung_Fenster(const Attraktor_Modell& m, int r, double u0, double v0, double u1,
                                 double v1, int breite, int hoehe) {
  Bild_Abbildung a = Leere_Abbildung(m, breite, hoehe);
  if (r >= static_cast<int>(m.bereiche.size())) return a;
  const Kamera k = Kamera_Fenster(u0, v0, u1, v1, breite, hoehe);
  const double s = k.massstab, uc = k.mitte_x, vc = k.mitte_y;
  const Affin S{s, 0, 0, -s, breite / 2.0 - s * uc, hoehe / 2.0 + s * vc};
  a.flaeche = s * s;
  for (size_t q = 0; q < m.bereiche.size(); ++q) {
    if (r >= 0 && q != size_t(r)) continue;
    a.bereich[q] = Verkettung(S, m.bereiche[q].rahmen);
    a.zeichnen[q] = m.bereiche[q].hat_punkte;
  }
  return a;
}

}  // namespace farnwerk
