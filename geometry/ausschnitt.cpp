/*
 * Turns the model's camera into a tilted rectangle in unit coordinates and draws or erases it in
 * the work area. Ausschnitt_Ecken computes the corners, and Pixel_Jetzt maps them and the top
 * edge's middle to pixels under the present view. Ausschnitt_zeichnen stores those pixels in
 * g_gezeichnet, and Ausschnitt_Veraltet computes them afresh and compares. A move too small to
 * change a pixel therefore does not count as a change.
 */
#include "geometry/ausschnitt.h"

#include <cmath>

#include "model/bildmodell.h"
#include "platform/graph.h"
#include "screen/ansicht.h"
#include "screen/layout.h"

namespace farnwerk {

namespace pf = platform;

bool Ausschnitt_Sichtbar = false;

namespace {

constexpr int kFarbe = 140;
constexpr int kLoeschen = 0;

// What was drawn last, in work-area pixels, so a change shows as one.
struct Gezeichnet {
  bool da = false;
  int32_t px[5] = {}, py[5] = {};
};
Gezeichnet g_gezeichnet;

// Empties g first, so on false the caller holds the "no frame" state, ready to store or compare.
bool Pixel_Jetzt(Gezeichnet& g) {
  g = Gezeichnet{};
  if (!Ausschnitt_Sichtbar || !Modell_Ausschnitt.gesetzt) return false;
  Rahmen_Punkt e[4];
  Ausschnitt_Ecken(Modell_Ausschnitt.kamera, e);
  const Rahmen_Punkt o = Ausschnitt_Oben(Modell_Ausschnitt.kamera);
  for (int k = 0; k < 4; ++k) {
    g.px[k] = Pixel_X(X_Pixel(e[k].x));
    g.py[k] = Pixel_Y(Y_Pixel(e[k].y));
  }
  g.px[4] = Pixel_X(X_Pixel(o.x));
  g.py[4] = Pixel_Y(Y_Pixel(o.y));
  g.da = true;
  return true;
}

bool Gleich(const Gezeichnet& a, const Gezeichnet& b) {
  if (a.da != b.da) return false;
  for (int k = 0; k < 5 && a.da; ++k)
    if (a.px[k] != b.px[k] || a.py[k] != b.py[k]) return false;
  return true;
}

}  // namespace

void Ausschnitt_Start() {
  Ausschnitt_Sichtbar = false;
  g_gezeichnet = Gezeichnet{};
}

void Ausschnitt_Ecken(const Kamera& k, Rahmen_Punkt ecken[4]) {
  // A picture offset (px - w/2, h/2 - py) is s R(drehung) of the unit offset from the centre.
  const double w = k.drehung * (M_PI / 180), c = std::cos(w), s = std::sin(w);
  // Half the picture's size in units; the height is also divided by the stretch. With breite 400
  // and massstab 200, hx is 1.
  const double hx = k.breite / 2.0 / k.massstab, hy = k.hoehe / 2.0 / (k.massstab * k.streckung);
  const double vx[4] = {-hx, hx, hx, -hx}, vy[4] = {-hy, -hy, hy, hy};
  for (int i = 0; i < 4; ++i)
    ecken[i] = {k.mitte_x + c * vx[i] + s * vy[i], k.mitte_y - s * vx[i] + c * vy[i]};
}

Rahmen_Punkt Ausschnitt_Oben(const Kamera& k) {
  Rahmen_Punkt e[4];
  Ausschnitt_Ecken(k, e);
  return {(e[2].x + e[3].x) / 2, (e[2].y + e[3].y) / 2};
}

void Ausschnitt_zeichnen(bool draw) {
  Gezeichnet g;
  if (!Pixel_Jetzt(g)) {
    // Storing the empty state stops Ausschnitt_Veraltet from reporting a hidden frame again. An
    // erase call here painted nothing, so the record stays.
    if (draw) g_gezeichnet = g;
    return;
  }
  pf::SetViewPort(Arbeit_Links, Kopf_Hoehe, x, y - Streifen, true);
  pf::SetColor(draw ? kFarbe : kLoeschen);
  pf::SetLineStyle(pf::DashedLn, 0, pf::NormWidth);
  // Starting at corner 3 lets four lines close the outline.
  pf::MoveTo(g.px[3], g.py[3]);
  for (int k = 0; k < 4; ++k) pf::LineTo(g.px[k], g.py[k]);
  pf::SetLineStyle(pf::SolidLn, 0, pf::NormWidth);
  // The tick: from the top edge's middle a short way towards the centre.
  const Rahmen_Punkt o = Ausschnitt_Oben(Modell_Ausschnitt.kamera);
  const Rahmen_Punkt m{Modell_Ausschnitt.kamera.mitte_x, Modell_Ausschnitt.kamera.mitte_y};
  const double lx = X_Pixel(m.x - o.x), ly = Y_Pixel(m.y - o.y), l = std::hypot(lx, ly);
  // A zero length would divide by zero below; otherwise the tick is 8 pixels long.
  if (l > 0) {
    pf::MoveTo(g.px[4], g.py[4]);
    pf::LineTo(Pixel_X(X_Pixel(o.x) + 8 * lx / l), Pixel_Y(Y_Pixel(o.y) + 8 * ly / l));
  }
  pf::SetViewPort(0, 0, x, y, true);
  g_gezeichnet = draw ? g : Gezeichnet{};
}

bool Ausschnitt_Veraltet() {
  Gezeichnet g;
  Pixel_Jetzt(g);
  return !Gleich(g, g_gezeichnet);
}

}  // namespace farnwerk
