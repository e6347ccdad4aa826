// The work area's view of a playing film.
#include "overlaid/film_ansicht.h"

#include <algorithm>
#include <cmath>

#include "geometry/affin.h"
#include "geometry/rahmen_zeichnen.h"
#include "picture/kamera.h"
#include "screen/ansicht.h"

namespace farnwerk {

Film_Ansicht Film_Ansicht_Bauen(const Kamera& film, int breite, int hoehe) {
  Film_Ansicht a;
  a.kamera = Kamera_Einpassen(film, breite, hoehe);
  if (film.breite <= 0 || film.hoehe <= 0) return a;
  const double s = std::min(double(breite) / film.breite, double(hoehe) / film.hoehe);
  const double ox = (breite - s * film.breite) / 2, oy = (hoehe - s * film.hoehe) / 2;
  // The pixels whose middles the picture covers; the border's rows and columns stay the border's.
  a.x0 = std::max(1, int(std::lround(ox)));
  a.y0 = std::max(1, int(std::lround(oy)));
  a.x1 = std::min(breite - 2, int(std::lround(ox + s * film.breite)) - 1);
  a.y1 = std::min(hoehe - 2, int(std::lround(oy + s * film.hoehe)) - 1);
  return a;
}

Bild_Abbildung Film_Ansicht_Abbildung(const Attraktor_Modell& m, const Film_Ansicht& a) {
  Bild_Abbildung b = Abbildung_Kamera(m, a.kamera);
  b.clip_x0 = a.x0;
  b.clip_y0 = a.y0;
  b.clip_x1 = a.x1;
  b.clip_y1 = a.y1;
  return b;
}

void Film_Ansicht_Abblenden(const Film_Ansicht& a, Live_Stand& st) {
  if (st.rgb.size() < size_t(st.breite) * size_t(st.hoehe) * 3) return;
  for (int j = 0; j < st.hoehe; ++j) {
    const bool zeile = j >= a.y0 && j <= a.y1;
    uint8_t* p = st.rgb.data() + size_t(j) * size_t(st.breite) * 3;
    for (int i = 0; i < st.breite; ++i, p += 3)
      if (!zeile || i < a.x0 || i > a.x1)
        for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] + 128) / 2);
  }
}

namespace {

// A point of the plane through the view, as the frame units whose drawn pixel is the picture's
// pixel there (pixel (i, j) covers [i, i+1) x [j, j+1)), so frames and picture agree.
Rahmen_Punkt Punkt(const Affin& V, double u, double v) {
  const Rahmen_Punkt q = Abbilden(V, u, v);
  return {std::floor(q.x) + Scroll_X, Arbeit_Hoehe() - std::floor(q.y) + Scroll_Y};
}

void Viereck(const Affin& V, Rahmen_Punkt p[5]) {
  constexpr double kEcken[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int k = 0; k < 5; ++k) p[k] = Punkt(V, kEcken[k][0], kEcken[k][1]);
}

void Fkt_Zeichnen(const Affin& VR, const Attraktor_Fkt& f, bool aktiv) {
  if (f.linear) {
    Rahmen_Punkt p[5];
    Viereck(Verkettung(VR, f.lin), p);
    Punkt_Fktrahmen_zeichnen(p, false, true, aktiv, true);
    return;
  }
  // The mesh's points are its triangle pieces' corners: P(4i + j) lies at (j / 3, i / 3).
  Rahmen_Punkt g[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const Rahmen_Punkt q = NL_Anwenden(f.dreieck, j / 3.0, i / 3.0);
      g[4 * i + j] = Punkt(VR, q.x, q.y);
    }
  Punkt_Fktrahmen_zeichnen(g, true, true, aktiv, true);
}

}  // namespace

void Film_Rahmen_Zeichnen(const Attraktor_Modell& m, const Film_Ansicht& a, int aktiv, int fkt) {
  Arbeitsbereich_loeschen();
  const Affin V = Kamera_Abbildung(a.kamera);
  Rahmen_Punkt p[5];
  for (size_t r = 0; r < m.bereiche.size(); ++r) {
    const Attraktor_Bereich& B = m.bereiche[r];
    const Affin VR = Verkettung(V, B.rahmen);
    Viereck(VR, p);
    Punktrahmen_zeichnen(p, true, int(r) == aktiv, true);
    for (const Attraktor_Fkt& f : B.fkt) Fkt_Zeichnen(VR, f, int(r) == aktiv && f.nummer == fkt);
  }
  // The active items once more, on top of whatever crosses them.
  if (aktiv < 0 || aktiv >= int(m.bereiche.size())) return;
  const Attraktor_Bereich& B = m.bereiche[size_t(aktiv)];
  const Affin VR = Verkettung(V, B.rahmen);
  Viereck(VR, p);
  Punktrahmen_zeichnen(p, true, true, true);
  for (const Attraktor_Fkt& f : B.fkt)
    if (f.nummer == fkt) Fkt_Zeichnen(VR, f, true);
}

}  // namespace farnwerk
