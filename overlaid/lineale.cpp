// The pan rulers of the left and bottom strip.
#include "overlaid/lineale.h"

#include <cmath>
#include <cstdio>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/affin.h"
#include "platform/graph.h"

namespace farnwerk {

namespace g = platform;

namespace {
constexpr int kFarbe = 63;
constexpr int kGrund = 0;

// Clears a ruler's strip and leaves the viewport on it, ready for ticks and labels.
void Streifen_leeren(int x0, int y0, int x1, int y1, int richtung) {
  g::SetViewPort(0, 0, x, y, true);
  g::SetFillStyle(g::SolidFill, kGrund);
  g::Bar(x0, y0, x1, y1);
  g::SetViewPort(x0, y0, x1, y1, true);
  g::SetColor(kFarbe);
  g::SetLineStyle(g::SolidLn, 0, g::NormWidth);
  g::SetTextStyle(g::SmallFont, richtung, 4);
  g::SetTextJustify(g::LeftText, g::TopText);
}

// Where a label of width w goes beside its tick at t on a strip of length n, a pixel clear of
// both ends: after the tick, else (at the strip's far end) before it; -1 when it fits neither
// way, so no label is ever cut.
int Beschriftung_Ort(int t, int w, int n) {
  if (t + 2 >= 1 && t + 2 + w <= n - 1) return t + 2;
  if (t - 2 - w >= 1 && t - 2 <= n - 1) return t - 2 - w;
  return -1;
}

}  // namespace

double Lineal_Schritt(double pixel_je_einheit) {
  if (!(pixel_je_einheit > 0) || !std::isfinite(pixel_je_einheit)) return 1.0;
  const double min_einheit = 50.0 / pixel_je_einheit;
  double p = std::pow(10.0, std::floor(std::log10(min_einheit)));
  for (int i = 0; i < 4; ++i) {
    for (double m : {1.0, 2.0, 5.0})
      if (m * p >= min_einheit * (1 - 1e-9)) return m * p;
    p *= 10;
  }
  return p;
}

// Frame units run from the work area's bottom-left corner; pixels follow X - Scroll_X to the
// right and Scroll_Y - Y downwards from the bottom edge.
double Lineal_X(double u) { return Arbeit_Links + X_Pixel(u) - Scroll_X; }
double Lineal_Y(double v) { return double(y - Streifen) - Y_Pixel(v) + Scroll_Y; }

const char* Lineal_Text(double wert, double schritt) {
  static char puffer[32];
  int stellen = 0;
  while (stellen < 6 && std::fabs(schritt * std::pow(10.0, stellen) -
                                  std::round(schritt * std::pow(10.0, stellen))) > 1e-6)
    ++stellen;
  double w = std::round(wert / schritt) * schritt;
  if (std::fabs(w) < schritt * 1e-6) w = 0;
  std::snprintf(puffer, sizeof puffer, "%.*f", stellen, w);
  return puffer;
}

void Lineal_X_Zeichnen() {
  // The strip between the corner field and the right arrow field.
  const int x0 = Arbeit_Links + 1, x1 = x - Streifen - 1;
  const int y0 = y - Streifen + 1, y1 = y - 1;
  Streifen_leeren(x0, y0, x1, y1, g::HorizDir);
  const double je = Arbeit_Breite() * double(Massstab);
  const double schritt = Lineal_Schritt(je);
  const double u_links = (x0 - Arbeit_Links + Scroll_X) / je;
  const double u_rechts = (x1 - Arbeit_Links + Scroll_X) / je;
  const long k0 = static_cast<long>(std::floor(u_links / schritt * 5)) - 1;
  const long k1 = static_cast<long>(std::ceil(u_rechts / schritt * 5)) + 1;
  for (long k = k0; k <= k1 && k - k0 < 4000; ++k) {
    const double u = k * schritt / 5;
    const int px = static_cast<int>(std::lround(Lineal_X(u))) - x0;
    const bool gross = k % 5 == 0;
    g::Line(px, 0, px, gross ? 7 : 3);
    if (!gross) continue;
    const char* text = Lineal_Text(u, schritt);
    const int lx = Beschriftung_Ort(px, g::TextWidth(text), x1 - x0 + 1);
    if (lx >= 0) g::OutTextXY(lx, 5, text);
  }
  g::SetViewPort(0, 0, x, y, true);
}

void Lineal_Y_Zeichnen() {
  // The strip between the up-arrow field and the corner field.
  const int x0 = Tafel_Breite + 1, x1 = Arbeit_Links - 1;
  const int y0 = Kopf_Hoehe + Streifen + 1, y1 = y - Streifen - 1;
  Streifen_leeren(x0, y0, x1, y1, g::VertDir);
  const double je = Arbeit_Hoehe() * double(Massstab);
  const double schritt = Lineal_Schritt(je);
  const double v_unten = (double(y - Streifen) - y1 + Scroll_Y) / je;
  const double v_oben = (double(y - Streifen) - y0 + Scroll_Y) / je;
  const long k0 = static_cast<long>(std::floor(v_unten / schritt * 5)) - 1;
  const long k1 = static_cast<long>(std::ceil(v_oben / schritt * 5)) + 1;
  const int breite = x1 - x0;
  for (long k = k0; k <= k1 && k - k0 < 4000; ++k) {
    const double v = k * schritt / 5;
    const int py = static_cast<int>(std::lround(Lineal_Y(v))) - y0;
    const bool gross = k % 5 == 0;
    g::Line(breite - (gross ? 7 : 3), py, breite, py);
    if (!gross) continue;
    // Upright text runs upwards from its point: measured from the strip's bottom it is a label
    // after its tick.
    const char* text = Lineal_Text(v, schritt);
    const int hoehe = y1 - y0 + 1;
    const int ly = Beschriftung_Ort(hoehe - 1 - py, g::TextWidth(text), hoehe);
    if (ly >= 0) g::OutTextXY(1, hoehe - 1 - ly, text);
  }
  g::SetTextStyle(g::SmallFont, g::HorizDir, 4);
  g::SetViewPort(0, 0, x, y, true);
}

}  // namespace farnwerk
