// The Kennzahlen window, the region graph, balanced probabilities and the step-by-step picture.
//
//   The window           Kennzahlen_Lage, Kennzahlen_Schliessen_Knopf, Kennzahlen_Offen
//   The region graph     Bereichsgraph_An
//   Following the model  Analyse_Nachfuehren, Kennzahlen_Schalten, Bereichsgraph_Schalten
//   Balancing            Wahrscheinlichkeiten_Ausgleichen_Befehl
//   Step by step         Schrittweise
#include "overlaid/kennzahlen_fenster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/affin.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/bereich_speicher.h"
#include "model/modell.h"
#include "mouse/mymouse.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/dialoge.h"
#include "overlaid/kopfleiste.h"
#include "picture/abbildung.h"
#include "picture/farbe.h"
#include "picture/kennzahlen.h"
#include "picture/schnappschuss.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/mousedrv.h"
#include "editing/ruecknehmen.h"
#include "model/verlauf.h"
#include "screen/ansicht.h"
#include "screen/layout.h"
#include "screen/textfenster.h"

namespace farnwerk {

namespace g = platform;

namespace {

// Colours: window inside, text, a warning, the plot's fit, the grey of regions without points.
constexpr int kText = 63;
constexpr int kWarnung = 69;
constexpr int kFit = 184;  // the plot's fitted line
constexpr int kGrau = 36;
constexpr int kKnoten_Innen = 2;  // not 0: the live picture must not show through a node
constexpr int kTeil_Farben[] = {208, 136, 80, 232, 160, 112, 248, 176};

constexpr int16_t kBreite = 300;
constexpr uint64_t kBox_Budget = uint64_t(1) << 20;  // a change must not hold the editor up long

// Everything the window and the graph remember between calls. The window and the graph share m, k
// and b, which Berechnen fills together, so the two show figures of the same model.
struct Zustand {
  bool offen = false;
  bool graph = false;
  // Analyse_Nachfuehren compares these with fresh signatures: a new modell_sig means computing
  // again and redrawing, a new ansicht_sig alone means redrawing with the figures at hand.
  uint64_t modell_sig = 0, ansicht_sig = 0;
  bool gezeichnet = false;  // what the screen showed after our last drawing is in kopie
  // Corners of the copied rectangle, inclusive. kopie holds it row by row, one byte per pixel,
  // without gaps between the rows.
  int kx0 = 0, ky0 = 0, kx1 = -1, ky1 = -1;
  std::vector<uint8_t> kopie;
  uint64_t generation = 0;
  Attraktor_Modell m;
  Kennzahlen k;
  Boxzaehlung b;
};
Zustand z;

// A running 64-bit checksum in the manner of FNV-1a: xor a byte in, then multiply, so the order of
// the calls counts. It takes raw bytes, so a value handed to wert should have no padding, or equal
// values could give different sums.
struct Hash {
  uint64_t h = 1469598103934665603ull;
  void add(const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
  }
  template <class T>
  void wert(const T& v) {
    add(&v, sizeof v);
  }
};

// The model as its packed region images (and the locks the balancing respects).
uint64_t Modell_Signatur() {
  Hash h;
  h.wert(Anzahl_Bereiche);
  std::vector<uint8_t> bild(Bild_Puffer);
  for (uint8_t p = 1; p <= Anzahl_Bereiche; ++p) {
    const uint32_t n = Bereich_Bild_Holen(p, bild.data());
    // The length goes in before the bytes, so the border between two regions counts too. The
    // buffer is reused, so just its first n bytes belong to region p; what lies behind them may be
    // left from an earlier one.
    h.wert(n);
    h.add(bild.data(), n);
  }
  return h.h;
}

// Sums up what moves or changes the graph's drawing without changing the figures: scroll position,
// scale, the active region and functions, and the frames. Anything new that the graph's look
// depends on belongs in here, or the graph is not redrawn when it changes.
uint64_t Ansicht_Signatur() {
  Hash h;
  h.wert(Scroll_X);
  h.wert(Scroll_Y);
  h.wert(double(Massstab));
  h.wert(Aktiver_Bereich);
  for (uint8_t p = 1; p <= 15; ++p) h.wert(Aktive_Fkt[p]);
  for (uint8_t p = 1; p <= Rahmen_Slots_belegt(); ++p) {
    const Rahmen_Slot& s = Rahmen_Tab[p];
    // The points themselves are hashed, not the pointer, so a frame stored anew with the same
    // corners does not cause a redraw.
    if (s.Bereichsrahmen) h.add(s.Bereichsrahmen.get(), sizeof(Rahmen_Punkt) * 5);
    h.wert(s.Zeige_Bereich);
  }
  return h.h;
}

// k and b are both derived from z.m, so the snapshot has to be taken first. The box count works
// under a budget because this runs within the editor's own turn whenever the model changes.
void Berechnen() {
  z.m = Attraktor_aus_Modell();
  z.k = Kennzahlen_Berechnen(z.m);
  z.b = Boxen_Zaehlen(z.m, kBox_Budget);
}

void Textstil(int groesse, int h, int v) {
  g::SetTextStyle(g::SmallFont, g::HorizDir, groesse);
  g::SetTextJustify(h, v);
}

// Fixed notation with the given number of decimals: Zahl(0.5, 3) gives "0.500". Callers whose
// value may be NaN test for it first and write a word or a dash instead.
std::string Zahl(double v, int stellen) {
  char t[48];
  std::snprintf(t, sizeof t, "%.*f", stellen, v);
  return t;
}

}  // namespace

void Analyse_Start() { z = Zustand{}; }

// The window ------------------------------------------------------------------------------------

Kenn_Rechteck Kennzahlen_Lage() {
  // Both corners are inclusive: with x = 1023 the window runs from column 723 to 1022, which is
  // kBreite = 300 columns. Column x itself stays outside.
  return {static_cast<int16_t>(x - kBreite), static_cast<int16_t>(Kopf_Hoehe + 1), static_cast<int16_t>(x - 1),
          static_cast<int16_t>(y - Streifen - 1)};
}

// Derived from the window's rectangle, so drawing, layout and Kennzahlen_Klick agree on the place.
// Inclusive corners make it 121 pixels wide and 25 high.
Kenn_Rechteck Kennzahlen_Schliessen_Knopf() {
  const Kenn_Rechteck l = Kennzahlen_Lage();
  const int16_t mitte = static_cast<int16_t>((l.x0 + l.x1) / 2);
  return {static_cast<int16_t>(mitte - 60), static_cast<int16_t>(l.y1 - 34), static_cast<int16_t>(mitte + 60),
          static_cast<int16_t>(l.y1 - 10)};
}

bool Kennzahlen_Offen() { return z.offen; }

// The window's edge counts as inside. The test for offen is needed because Kennzahlen_Lage gives a
// rectangle even while no window stands.
bool In_Kennzahlen() {
  if (!z.offen) return false;
  const Kenn_Rechteck l = Kennzahlen_Lage();
  return l.x0 <= mx && mx <= l.x1 && l.y0 <= my && my <= l.y1;
}

namespace {

// Writes lines top-down inside the window, each cut at its right edge; stops above the bottom
// the caller keeps free.
struct Schreiber {
  // y is the top of the next line and unten the first row that must stay free. A line takes 14
  // rows, so with y = 100 it still fits when unten is 114, but not when it is 113.
  int x0, x1, y, unten;
  bool voll = false;
  bool zeile(const std::string& utf8, int farbe = kText, int einzug = 0) {
    if (y + 14 > unten) {
      voll = true;
      return false;
    }
    g::SetColor(farbe);
    Textstil(4, g::LeftText, g::TopText);
    const std::string t = g::Cp437(utf8);
    Text_Begrenzt(x0, y, x1, y + 14, x0 + 8 + einzug, y, t);
    // The same text one pixel further right thickens the strokes, which makes the small font look
    // bold.
    Text_Begrenzt(x0, y, x1, y + 14, x0 + 9 + einzug, y, t);
    y += 14;
    return true;
  }
  // A row of a table: each text at its column's offset.
  bool spalten(const std::vector<std::pair<int, std::string>>& zellen, int farbe = kText) {
    if (y + 14 > unten) {
      voll = true;
      return false;
    }
    g::SetColor(farbe);
    Textstil(4, g::LeftText, g::TopText);
    // A cell is cut at the window's right edge, not at the next column, so each text must be short
    // enough for the gap to its neighbour.
    for (const auto& [dx, utf8] : zellen) {
      const std::string t = g::Cp437(utf8);
      Text_Begrenzt(x0, y, x1, y + 14, x0 + dx, y, t);
      Text_Begrenzt(x0, y, x1, y + 14, x0 + dx + 1, y, t);
    }
    y += 14;
    return true;
  }
};

// The box count's log-log plot: the counts as marks, the fit as a line over the scales it used.
void Plot_Zeichnen(int px0, int py0, int px1, int py1) {
  g::SetColor(kText);
  g::Rectangle(px0, py0, px1, py1);
  const Boxzaehlung& b = z.b;
  Textstil(4, g::LeftText, g::TopText);
  g::OutTextXY(px0 + 4, py0 + 2, g::Cp437("log N"));
  Textstil(4, g::RightText, g::BottomText);
  g::OutTextXY(px1 - 4, py1 - 2, g::Cp437("log 1/Seite"));
  // Without a valid count there is a dash in place of the curve. Leaving here also keeps front()
  // and back() below from being called on an empty list.
  if (!b.gueltig || b.log_kehr.empty()) {
    Textstil(4, g::CenterText, g::CenterText);
    g::OutTextXY((px0 + px1) / 2, (py0 + py1) / 2, "-");
    return;
  }
  // The first and last entries are taken as the ends of the horizontal axis, so log_kehr must be
  // in rising order and hold at least two different values: xb - xa is a divisor below.
  const double xa = b.log_kehr.front(), xb = b.log_kehr.back();
  // The vertical axis starts at 0 and reaches at least 1, so yb - ya cannot become zero even when
  // all counts are 1 and their logarithms 0.
  double ya = 0, yb = 1;
  for (double v : b.log_zahl) yb = std::max(yb, v);
  // X and Y give screen pixels with a margin inside the plot's box. With px0 = 100 and px1 = 300,
  // xa lands on 112 and xb on 112 + 176 = 288. Y counts upwards from py1 - 14, as screen rows grow
  // downwards.
  auto X = [&](double v) { return px0 + 12 + static_cast<int>((v - xa) / (xb - xa) * (px1 - px0 - 24)); };
  auto Y = [&](double v) { return py1 - 14 - static_cast<int>((v - ya) / (yb - ya) * (py1 - py0 - 28)); };
  // Inside this viewport coordinates start at the box's inner corner, hence the "- px0 - 1" and "-
  // py0 - 1" on what X and Y return. The clipping keeps a steep fit line inside the box.
  g::SetViewPort(px0 + 1, py0 + 1, px1 - 1, py1 - 1, true);
  g::SetColor(kFit);
  const double f0 = b.log_kehr[b.erste_fit];
  g::Line(X(f0) - px0 - 1, Y(b.achse + b.steigung * f0) - py0 - 1, X(xb) - px0 - 1,
          Y(b.achse + b.steigung * xb) - py0 - 1);
  for (size_t i = 0; i < b.log_kehr.size(); ++i) {
    // Grey marks are scales that were counted but left out of the fit.
    g::SetColor(i >= b.erste_fit ? kText : kGrau);
    const int cx = X(b.log_kehr[i]) - px0 - 1, cy = Y(b.log_zahl[i]) - py0 - 1;
    g::Rectangle(cx - 2, cy - 2, cx + 2, cy + 2);
  }
  // Back to the whole screen: the window's remaining text is placed in absolute pixels.
  g::SetViewPort(0, 0, x, y, true);
}

// Lays the window out from both ends. The verdict and the messages are broken into lines first,
// since their number fixes unten_y, the row where the list written from the top has to stop. Needs
// z.m and z.k from the same Berechnen, as region indices from one are used in the other.
void Fenster_Zeichnen() {
  const Kenn_Rechteck l = Kennzahlen_Lage();
  g::SetFillStyle(g::SolidFill, kText);
  g::Bar(l.x0, l.y0, l.x1, l.y1);
  g::SetFillStyle(g::SolidFill, F_Fenster);
  g::Bar(l.x0 + 2, l.y0 + 2, l.x1 - 4, l.y1 - 4);
  g::SetColor(F_Text);
  Textstil(6, g::CenterText, g::CenterText);
  g::OutTextXYBold((l.x0 + l.x1) / 2, l.y0 + 16, "Kennzahlen");

  const Kennzahlen& k = z.k;
  const Attraktor_Modell& m = z.m;
  // The verdict goes to the bottom, above the button, broken to the window's width.
  std::vector<std::pair<std::string, int>> unten;
  Textstil(4, g::LeftText, g::TopText);
  const bool schlecht = k.zustand == Kenn_Zustand::Kein_Attraktor || k.zustand == Kenn_Zustand::Leer;
  for (const std::string& s : Text_Umbrechen(g::Cp437(Urteil_Text(k)), kBreite - 24))
    unten.emplace_back(s, schlecht ? kWarnung : kText);
  for (size_t i = schlecht ? 1 : 0; i < k.meldungen.size(); ++i)
    for (const std::string& s : Text_Umbrechen(g::Cp437(k.meldungen[i]), kBreite - 24)) unten.emplace_back(s, kWarnung);
  const Kenn_Rechteck knopf = Kennzahlen_Schliessen_Knopf();
  // Counted up from the button: an 8-pixel gap, then 14 rows per line. With the button at row 700
  // and three lines, the text begins at 700 - 8 - 42 = 650.
  const int unten_y = knopf.y0 - 8 - 14 * static_cast<int>(unten.size());

  Schreiber s{l.x0 + 2, l.x1 - 5, l.y0 + 32, unten_y};
  s.zeile("Ähnlichkeitsdimension: " + Dimension_Text(k.dimension, false));
  if (k.obere_schranke && !std::isnan(k.dimension)) s.zeile("obere Schranke (nicht nur Ähnlichkeiten)", kText, 8);
  s.zeile("Boxdimension: " + (z.b.gueltig ? Zahl(z.b.dimension, 3) + " +/- " + Zahl(z.b.streuung, 3) : std::string("-")));
  const int plot_y = s.y + 2;
  // The plot needs its 100 rows and some air. In a low window it is left out and the list goes on
  // directly below the box dimension.
  if (plot_y + 110 < unten_y) {
    Plot_Zeichnen(l.x0 + 12, plot_y, l.x1 - 14, plot_y + 100);
    s.y = plot_y + 106;
  }
  // The regions: dimension and the average contraction of a step.
  for (size_t r = 0; r < m.bereiche.size() && r < k.dim_bereich.size(); ++r) {
    const std::string name = std::string("Bereich ") + m.bereiche[r].buchstabe + ": ";
    // A negative teil_von marks a region that belongs to no part; it has no dimension or
    // contraction to print.
    if (k.teil_von[r] < 0) {
      s.zeile(name + "leer", kWarnung);
      continue;
    }
    const double d = k.dim_bereich[r];
    // log_bereich is a logarithm, so exp turns it back into a factor: about -0.69 is shown as
    // 0.50. An undetermined dimension gets no "(Schranke)", as there is no number the bound could
    // refer to.
    s.zeile(name + (std::isnan(d) ? std::string("unbestimmt") : Zahl(d, 5)) +
            (k.schranke_bereich[r] && !std::isnan(d) ? " (Schranke)" : "") + ", Kontraktion " +
            Zahl(std::exp(k.log_bereich[r]), 2));
  }
  // The working region's functions: largest singular value and p.
  const int arbeit = m.arbeit;
  // arbeit is negative when the snapshot has no working region; the table is then skipped, and the
  // check also guards the index into m.bereiche.
  if (arbeit >= 0) {
    s.zeile(std::string("Funktionen von ") + m.bereiche[arbeit].buchstabe + ":");
    s.spalten({{16, "Fkt"}, {50, "->B"}, {84, "Singul\xc3\xa4rwert"}, {170, "p(F)"}});
    for (const Kenn_Fkt& f : k.fkt) {
      if (f.bereich != arbeit) continue;
      s.spalten({{16, "f" + std::to_string(f.nummer)},
                 {56, std::string(1, m.bereiche[f.quelle].buchstabe)},
                 {92, Zahl(f.sigma, 3)},
                 {170, Zahl(f.p, 2)},
                 {206, f.kontrahierend ? "" : "dehnt"}},
                f.kontrahierend ? kText : kWarnung);
    }
  }
  // Elsewhere only the functions that do not contract.
  std::string andere;
  // Collects region letter and function number, such as "A2, C1". The working region is left out
  // because its table already marks such functions with "dehnt".
  for (const Kenn_Fkt& f : k.fkt)
    if (!f.kontrahierend && f.bereich != arbeit)
      andere += (andere.empty() ? "" : ", ") + std::string(1, m.bereiche[f.bereich].buchstabe) + std::to_string(f.nummer);
  if (!andere.empty()) s.zeile("Nicht kontrahierend: " + andere, kWarnung);
  if (!k.zyklen.empty() && !(k.zyklen.size() == 1 && m.bereiche.size() == 1)) {
    s.zeile("Zyklen (Kontraktion je Schritt):");
    // exp(log_mittel) is below 1 exactly when log_mittel is negative, so the colour warns of
    // cycles that do not shrink. The loop ends at the first line that no longer fits.
    for (const Kenn_Zyklus& c : k.zyklen)
      if (!s.zeile(Zyklus_Text(m, c) + "   " + Zahl(std::exp(c.log_mittel), 2), c.log_mittel < 0 ? kText : kWarnung, 8))
        break;
    if (k.zyklen_mehr) s.zeile("...", kText, 8);
  }
  // What did not fit is cut off; the renderer's --analyse lists all of it.
  int yy = unten_y;
  // These lines were converted to CP437 before they were broken, so they are drawn directly.
  // Passing them through Schreiber::zeile would convert them a second time.
  for (const auto& [t, farbe] : unten) {
    g::SetColor(farbe);
    Textstil(4, g::LeftText, g::TopText);
    Text_Begrenzt(l.x0 + 2, yy, l.x1 - 5, yy + 14, l.x0 + 10, yy, t);
    Text_Begrenzt(l.x0 + 2, yy, l.x1 - 5, yy + 14, l.x0 + 11, yy, t);
    yy += 14;
  }
  g::SetFillStyle(g::SolidFill, F_Text);
  g::Bar(knopf.x0, knopf.y0, knopf.x1, knopf.y1);
  g::SetFillStyle(g::SolidFill, 70);
  g::Bar(knopf.x0 + 2, knopf.y0 + 2, knopf.x1 - 5, knopf.y1 - 5);
  g::SetColor(F_Text);
  Textstil(5, g::CenterText, g::CenterText);
  g::OutTextXYBold((knopf.x0 + knopf.x1) / 2, (knopf.y0 + knopf.y1) / 2 - 2, g::Cp437("Schließen"));
}

}  // namespace

// The region graph ------------------------------------------------------------------------------

bool Bereichsgraph_An() { return z.graph; }

namespace {

struct Punkt_Px {
  double x, y;
};

// Work-area pixels of a point in frame units (the viewport's origin at the work area's corner).
Punkt_Px Px(const Rahmen_Punkt& p) { return {double(Pixel_X(p.x)), double(Pixel_Y(p.y))}; }

// The colour of region r by its part: grey without a part, the text colour for a part without a
// cycle. Cyclic parts are numbered by their first region: if they begin at regions 0, 2 and 5, the
// second gets index 1, colour 136. After eight parts the colours repeat.
int Teil_Farbe(int r) {
  const int t = z.k.teil_von.size() > size_t(r) ? z.k.teil_von[r] : -1;
  if (t < 0) return kGrau;
  if (!z.k.teile[t].zyklisch) return kText;
  // Parts with a cycle in the order of their first region, so colours keep to a part.
  int i = 0;
  for (size_t u = 0; u < z.k.teile.size(); ++u)
    if (z.k.teile[u].zyklisch && z.k.teile[u].bereiche[0] < z.k.teile[t].bereiche[0]) ++i;
  return kTeil_Farben[i % std::size(kTeil_Farben)];
}

// Two strokes of 8 pixels running back from the tip, each turned 0.45 radians off the arrow's
// direction. An arrow pointing right with its tip at (100, 50) gets strokes ending at (93, 47) and
// (93, 53).
void Pfeilspitze(const Punkt_Px& spitze, const Punkt_Px& von) {
  const double dx = spitze.x - von.x, dy = spitze.y - von.y, l = std::hypot(dx, dy);
  // Written as a negated comparison, this stops a NaN length as well as zero, before the division
  // by l.
  if (!(l > 0)) return;
  const double ux = dx / l, uy = dy / l;
  for (double s : {-1.0, 1.0}) {
    const double c = std::cos(0.45), si = std::sin(0.45) * s;
    const double bx = -(ux * c - uy * si), by = -(uy * c + ux * si);
    g::Line(static_cast<int>(std::lround(spitze.x)), static_cast<int>(std::lround(spitze.y)),
            static_cast<int>(std::lround(spitze.x + 8 * bx)), static_cast<int>(std::lround(spitze.y + 8 * by)));
  }
}

constexpr double kKnoten_R = 10;

// Draws in layers: arrows with their numbers, then the filled nodes over the arrows' inner ends,
// then the frames' letters. It relies on z.m and z.k being current and on region r standing in
// slot r + 1 of Rahmen_Tab. A region without a frame has no place, so it and its arrows are left
// out.
void Graph_Zeichnen() {
  const Attraktor_Modell& m = z.m;
  const int n = static_cast<int>(m.bereiche.size());
  std::vector<Punkt_Px> mitte(n);
  std::vector<bool> da(n, false);
  for (int r = 0; r < n && r < 15; ++r) {
    const Rahmen_Slot& s = Rahmen_Tab[r + 1];
    if (!s.Bereichsrahmen) continue;
    Rahmen_Punkt c{0, 0};
    // The node sits at the mean of the four corners. The frame's fifth stored point is not
    // included, as it would shift the mean.
    for (int i = 0; i < 4; ++i) c.x += s.Bereichsrahmen[i].x / 4, c.y += s.Bereichsrahmen[i].y / 4;
    mitte[r] = Px(c);
    da[r] = true;
  }
  g::SetViewPort(Arbeit_Links, Kopf_Hoehe, x, y - Streifen, true);
  g::SetLineStyle(g::SolidLn, 0, g::NormWidth);
  // One arrow per function, from the region it maps from to its own; several between two regions
  // bend apart, a function from its own region is a loop beside the node.
  for (int r = 0; r < n; ++r) {
    if (!da[r]) continue;
    // je_quelle[q] counts the arrows already handled from q to r, so each further one bends more.
    // schleifen holds the same count for the loops in its single element.
    std::vector<int> je_quelle(n, 0), schleifen(1, 0);
    // Loops go where no arrow leaves or arrives: opposite the mean direction of the others.
    int loops = 0;
    double ux = 0, uy = 0;
    // Adds a unit vector towards q, so a distant region weighs no more than a near one. A node at
    // the very same spot has no direction and adds nothing.
    auto richtung = [&](int q) {
      const double dx = mitte[q].x - mitte[r].x, dy = mitte[q].y - mitte[r].y, l = std::hypot(dx, dy);
      if (l > 0) ux += dx / l, uy += dy / l;
    };
    // The number of loops must be known before the first is drawn, because they are fanned out
    // evenly around one direction.
    for (const Attraktor_Bezug& bz : m.bereiche[r].bezuege)
      if (bz.quelle == r) ++loops;
      else if (bz.quelle >= 0 && da[bz.quelle]) richtung(bz.quelle);
    for (int q = 0; q < n; ++q)
      if (q != r && da[q])
        for (const Attraktor_Bezug& bz : m.bereiche[q].bezuege)
          if (bz.quelle == r) richtung(q);
    // When there are no other arrows, or their directions cancel, the sum gives no usable angle.
    // -0.8 radians then points to the upper right, since y grows downwards on the screen.
    const double frei = std::hypot(ux, uy) > 1e-9 ? std::atan2(-uy, -ux) : -0.8;
    for (const Attraktor_Bezug& bz : m.bereiche[r].bezuege) {
      const int q = bz.quelle;
      if (q < 0 || !da[q]) continue;
      // An arrow counts as drawing when both its regions have points; otherwise it is grey and
      // dashed. It takes the part's colour when it stays inside one part, and the text colour when
      // it leads from one part to another.
      const bool zeichnet = m.bereiche[r].hat_punkte && m.bereiche[q].hat_punkte;
      const bool innen = zeichnet && z.k.teil_von[q] == z.k.teil_von[r];
      g::SetColor(innen ? Teil_Farbe(r) : zeichnet ? kText : kGrau);
      g::SetLineStyle(zeichnet ? g::SolidLn : g::DashedLn, 0, g::NormWidth);
      Punkt_Px etikett;
      if (q == r) {
        // Loops side by side around the node, from its upper right on.
        const int i = schleifen[0]++;
        // Neighbouring loops stand 0.95 radians apart, centred on frei: three of them lie at
        // -0.95, 0 and +0.95 from it. d = 10 + 9 - 3 = 16 lets each circle reach 3 pixels into the
        // node, which is painted over it later, so no gap shows.
        const double rad = 9, w = frei + 0.95 * (i - (loops - 1) / 2.0), d = kKnoten_R + rad - 3;
        const Punkt_Px c{mitte[r].x + d * std::cos(w), mitte[r].y + d * std::sin(w)};
        g::Circle(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)), static_cast<int>(rad));
        etikett = {mitte[r].x + (d + rad + 6) * std::cos(w), mitte[r].y + (d + rad + 6) * std::sin(w)};
      } else {
        const int i = je_quelle[q]++;
        const Punkt_Px a = mitte[q], e = mitte[r];
        const double dx = e.x - a.x, dy = e.y - a.y, l = std::hypot(dx, dy);
        // Nodes that touch or overlap leave no room for an arrow, so neither line nor number is
        // drawn.
        if (!(l > 2 * kKnoten_R)) continue;
        // Bent to the left of its direction, so the arrows of the two directions part.
        const double nx = -dy / l, ny = dx / l, bogen = 14.0 * (i + 1);
        // The control point of a quadratic curve. The curve reaches half of the control point's
        // offset, so doubling bogen makes the arrow stand off by 14, 28, 42 pixels and so on at
        // its middle.
        const Punkt_Px k{(a.x + e.x) / 2 + 2 * bogen * nx, (a.y + e.y) / 2 + 2 * bogen * ny};
        std::vector<Punkt_Px> p;
        for (int t = 0; t <= 32; ++t) {
          const double u = t / 32.0, v = 1 - u;
          const Punkt_Px q2{v * v * a.x + 2 * u * v * k.x + u * u * e.x, v * v * a.y + 2 * u * v * k.y + u * u * e.y};
          // Points within the nodes' circles are dropped, so the line starts and ends outside
          // them. One pixel more is kept free at the target to leave room for the tip.
          if (std::hypot(q2.x - a.x, q2.y - a.y) < kKnoten_R + 1 || std::hypot(q2.x - e.x, q2.y - e.y) < kKnoten_R + 2)
            continue;
          p.push_back(q2);
        }
        if (p.size() < 2) continue;
        for (size_t t = 1; t < p.size(); ++t)
          g::Line(static_cast<int>(std::lround(p[t - 1].x)), static_cast<int>(std::lround(p[t - 1].y)),
                  static_cast<int>(std::lround(p[t].x)), static_cast<int>(std::lround(p[t].y)));
        // Solid again before the tip, or the short strokes of a dashed arrow's head could fall
        // into the gaps.
        g::SetLineStyle(g::SolidLn, 0, g::NormWidth);
        Pfeilspitze(p.back(), p[p.size() - 2]);
        // The curve's middle is half the control point plus a quarter of each end. The number goes
        // 6 pixels further out along the bend.
        etikett = {k.x * 0.5 + (a.x + e.x) / 4 + 6 * nx, k.y * 0.5 + (a.y + e.y) / 4 + 6 * ny};
      }
      g::SetLineStyle(g::SolidLn, 0, g::NormWidth);
      Textstil(4, g::CenterText, g::CenterText);
      g::OutTextXY(static_cast<int>(std::lround(etikett.x)), static_cast<int>(std::lround(etikett.y)),
                   std::to_string(bz.nummer));
    }
  }
  // The nodes, lettered, in their part's colour.
  for (int r = 0; r < n; ++r) {
    if (!da[r]) continue;
    const int cx = static_cast<int>(std::lround(mitte[r].x)), cy = static_cast<int>(std::lround(mitte[r].y));
    g::SetFillStyle(g::SolidFill, kKnoten_Innen);
    g::SetColor(Teil_Farbe(r));
    std::vector<g::PointType> kreis;
    // A polygon of 24 corners, 15 degrees apart, fills the node; the two circles after it give a
    // ring two pixels wide.
    for (int t = 0; t < 24; ++t)
      kreis.push_back({cx + static_cast<int>(std::lround(kKnoten_R * std::cos(t * 3.14159265 / 12))),
                       cy + static_cast<int>(std::lround(kKnoten_R * std::sin(t * 3.14159265 / 12)))});
    g::FillPoly(static_cast<int>(kreis.size()), kreis.data());
    g::Circle(cx, cy, static_cast<int>(kKnoten_R));
    g::Circle(cx, cy, static_cast<int>(kKnoten_R) + 1);
    g::SetColor(kText);
    Textstil(5, g::CenterText, g::CenterText);
    g::OutTextXYBold(cx, cy - 1, std::string(1, m.bereiche[r].buchstabe));
  }
  // Every frame carries its letter at its first corner, inside (unless the frames show their
  // letters themselves).
  for (int r = 0; r < n && !Rahmen_Buchstaben; ++r) {
    if (!da[r]) continue;
    const Rahmen_Slot& s = Rahmen_Tab[r + 1];
    if (!s.Zeige_Bereich) continue;
    const Punkt_Px e0 = Px(s.Bereichsrahmen[0]), e2 = Px(s.Bereichsrahmen[2]);
    const double lx = e2.x - e0.x, ly = e2.y - e0.y, l = std::hypot(lx, ly);
    // On a frame whose diagonal is 30 pixels or less the letter would cover too much, so it is
    // left off. Otherwise it stands 12 pixels from the first corner towards the third.
    if (!(l > 30)) continue;
    g::SetColor(Teil_Farbe(r));
    Textstil(5, g::CenterText, g::CenterText);
    g::OutTextXYBold(static_cast<int>(std::lround(e0.x + 12 * lx / l)), static_cast<int>(std::lround(e0.y + 12 * ly / l)),
                     std::string(1, m.bereiche[r].buchstabe));
  }
  g::SetViewPort(0, 0, x, y, true);
}

// What we drew is kept, so a later look can tell whether something was drawn over it.
void Kopie_Nehmen() {
  const Kenn_Rechteck l = Kennzahlen_Lage();
  // With the graph on, the whole work area is kept, because arrows can run anywhere in it; for the
  // window alone its own rectangle is enough.
  if (z.graph) {
    z.kx0 = Arbeit_Links, z.ky0 = Kopf_Hoehe, z.kx1 = x, z.ky1 = y - Streifen;
  } else {
    z.kx0 = l.x0, z.ky0 = l.y0, z.kx1 = l.x1, z.ky1 = l.y1;
  }
  const uint8_t* schirm = g::ScreenPixels();
  const size_t b = size_t(z.kx1 - z.kx0 + 1);
  z.kopie.resize(b * size_t(z.ky1 - z.ky0 + 1));
  for (int row = z.ky0; row <= z.ky1; ++row)
    std::memcpy(z.kopie.data() + size_t(row - z.ky0) * b, schirm + size_t(row) * g::ScreenWidth + z.kx0, b);
  // Taken after the drawing is done, so our own strokes do not count as changes in Kopie_Stimmt.
  z.generation = g::ScreenGeneration();
  z.gezeichnet = true;
}

// True while the screen still shows what was drawn last. The cheap test comes first: no change
// since then, or one whose rectangle misses ours, settles it. Otherwise the pixels decide, so
// something drawn and taken away again does not cause a redraw.
bool Kopie_Stimmt() {
  if (!z.gezeichnet) return false;
  int cx1, cy1, cx2, cy2;
  if (!g::ScreenChangedSince(z.generation, cx1, cy1, cx2, cy2) || cx1 > z.kx1 || cx2 < z.kx0 || cy1 > z.ky1 ||
      cy2 < z.ky0)
    return true;
  const uint8_t* schirm = g::ScreenPixels();
  const size_t b = size_t(z.kx1 - z.kx0 + 1);
  for (int row = z.ky0; row <= z.ky1; ++row)
    if (std::memcmp(schirm + size_t(row) * g::ScreenWidth + z.kx0, z.kopie.data() + size_t(row - z.ky0) * b, b) != 0)
      return false;
  return true;
}

// Everything afresh: the work area (the graph erased with it), the graph, the window.
void Zeichnen(bool arbeitsfeld) {
  // The order matters: the work area wipes the old graph, the window goes over the graph, and the
  // copy comes last so that it holds the finished picture.
  if (arbeitsfeld) Arbeitsfeld_Neu_Zeichnen();
  if (z.graph) Graph_Zeichnen();
  if (z.offen) Fenster_Zeichnen();
  if (z.graph || z.offen) Kopie_Nehmen();
}

}  // namespace

// Following the model ---------------------------------------------------------------------------

void Analyse_Nachfuehren() {
  if (!z.offen && !z.graph) return;
  // The cursor must be off the screen while pixels are compared, drawn and copied, or it would be
  // taken for part of the picture. It is shown again only if it was visible on entry.
  const bool sichtbar = Cursor_Sichtbar();
  if (sichtbar) MouseWeg();
  const uint64_t ms = Modell_Signatur(), as = Ansicht_Signatur();
  const bool neu = ms != z.modell_sig;
  if (neu) {
    z.modell_sig = ms;
    Berechnen();
  }
  const bool ansicht = as != z.ansicht_sig;
  z.ansicht_sig = as;
  // The graph leaves strokes at its old places, so it needs the work area cleared first. The
  // window covers its own fixed rectangle and can simply be painted over.
  if (neu || ansicht || !Kopie_Stimmt()) Zeichnen(z.graph);
  if (sichtbar) MouseHer();
}

void Kennzahlen_Schalten() {
  z.offen = !z.offen;
  // Both signatures are brought up to date here, so the next Analyse_Nachfuehren does not take
  // this switch for a change and draw everything again.
  z.modell_sig = Modell_Signatur();
  z.ansicht_sig = Ansicht_Signatur();
  if (z.offen) Berechnen();
  // The old copy belongs to another state of the screen. Zeichnen takes a new one if the window or
  // the graph still stands.
  z.gezeichnet = false;
  if (z.offen) {
    Zeichnen(false);
  } else {
    // What the window covered comes back with the work area.
    Zeichnen(true);
  }
}

void Bereichsgraph_Schalten() {
  z.graph = !z.graph;
  z.modell_sig = Modell_Signatur();
  z.ansicht_sig = Ansicht_Signatur();
  // Computed on switching off as well: modell_sig was just renewed, so an open window would
  // otherwise keep older figures without Analyse_Nachfuehren noticing.
  Berechnen();
  z.gezeichnet = false;
  Zeichnen(true);
}

void Kennzahlen_Klick() {
  const Kenn_Rechteck k = Kennzahlen_Schliessen_Knopf();
  const bool knopf = k.x0 < mx && mx < k.x1 && k.y0 < my && my < k.y1;
  Entprellen();
  if (!knopf) return;
  MouseWeg();
  Kennzahlen_Schalten();
  MouseHer();
}

// Balancing --------------------------------------------------------------------------------------

bool Wahrscheinlichkeiten_Ausgleichen_Befehl() {
  if (Anzahl_Bereiche == 0 || Arbeitsbereich == nullptr) return false;
  const Attraktor_Modell m = Attraktor_aus_Modell();
  if (Attraktor_leer(m)) return false;
  const Kennzahlen k = Kennzahlen_Berechnen(m);
  std::vector<uint16_t> sperren(m.bereiche.size(), 0);
  if (m.arbeit >= 0)
    for (int j = 1; j <= 15; ++j)
      if (Sperre[j]) sperren[m.arbeit] |= uint16_t(1u << j);
  const auto p = Wahrscheinlichkeiten_Ausgleichen(m, k, sperren);
  // Written region by region; the working region is visited last, so it stays the working one.
  const uint8_t arbeit = Aktiver_Bereich;
  bool geaendert = false;
  auto schreiben = [&](uint8_t pos) {
    const int r = pos - 1;
    if (r >= static_cast<int>(m.bereiche.size()) || m.bereiche[r].fkt.empty()) return;
    // Fetched on each call, because Bereich_Wechseln has made another region the working one in
    // between.
    Bereichs_Rec* B = Arbeitsbereich;
    // The drawing functions share what the records gave them, so those that draw nothing keep
    // their share and the sum stays.
    double summe = 0;
    for (const auto& f : m.bereiche[r].fkt) summe += double(B->Funktion[f.nummer]->Wahrscheinlichkeit);
    // With no probability to share out, the balanced shares are written as they are. Otherwise
    // they are scaled: shares of 0.25 and 0.75 with a sum of 0.8 become 0.2 and 0.6.
    if (!(summe > 0)) summe = 1;
    for (size_t j = 0; j < m.bereiche[r].fkt.size(); ++j) {
      Funktions_Rec* F = B->Funktion[m.bereiche[r].fkt[j].nummer];
      const real neu(p[r][j] * summe);
      // Compared after the conversion to real, so a difference lost in rounding does not count as
      // a change.
      if (!(neu == F->Wahrscheinlichkeit)) geaendert = true;
      F->Wahrscheinlichkeit = neu;
    }
  };
  for (uint8_t pos = 1; pos <= Anzahl_Bereiche; ++pos) {
    if (pos == arbeit) continue;
    if (!Bereich_Wechseln(pos)) continue;
    schreiben(pos);
  }
  if (Aktiver_Bereich != arbeit) Bereich_Wechseln(arbeit);
  schreiben(arbeit);
  // A model that is already balanced stops here, without a Rueck_Setzen and without a redraw.
  if (!geaendert) return false;
  Rueck_Setzen(Art_Fkt_Eigenschaft);
  if (Fkt_scroll) Tafel_Neu_Zeichnen();
  return true;
}

// Step by step -----------------------------------------------------------------------------------

namespace {

constexpr uint64_t kStuecke_Max = uint64_t(1) << 20;

// Step K into the picture layer over the work area. False when it has too many pieces.
bool Schritt_Zeigen(const Attraktor_Modell& m, int K) {
  std::vector<Schritt_Polygon> polys;
  // Leaves before the picture layer is touched, so the previous step stays visible when the next
  // one is too large.
  if (!Schritt_Polygone(m, K, kStuecke_Max, polys)) return false;
  const Bild_Abbildung a = Abbildung_Arbeitsbereich(m, Arbeitsbereich_Kamera());
  // One entry per pixel, row by row: -1 where no piece lies, otherwise the palette index the
  // filling put there.
  std::vector<int16_t> index(size_t(a.breite) * a.hoehe, -1);
  Polygone_Fuellen(polys, a.bereich, a.breite, a.hoehe, index);
  std::vector<uint8_t> rgb(index.size() * 3);
  Palette_RGB pal{};
  for (int i = 0; i < 256; ++i) {
    const g::Rgb6 c = g::GetRGBPalette(i);
    pal[static_cast<size_t>(i)] = Farbe_aus_6bit(c.r, c.g, c.b);
  }
  for (size_t i = 0; i < index.size(); ++i) {
    // Inside the border only, as the live picture.
    const int px = static_cast<int>(i % a.breite), py = static_cast<int>(i / a.breite);
    const bool innen = px >= a.clip_x0 && px <= a.clip_x1 && py >= a.clip_y0 && py <= a.clip_y1;
    const Farbe_RGB c = index[i] < 0 || !innen ? pal[0] : pal[static_cast<size_t>(index[i])];
    rgb[3 * i] = c.r, rgb[3 * i + 1] = c.g, rgb[3 * i + 2] = c.b;
  }
  g::PictureLayerShow(Arbeit_Links, Kopf_Hoehe, a.breite, a.hoehe, rgb.data(),
                      (uint32_t(pal[0].r) << 16) | (uint32_t(pal[0].g) << 8) | pal[0].b);
  return true;
}

// Used by both Leiste and the window opened in Schrittweise, so the strip fills exactly the
// rectangle that is opened and closed.
constexpr int16_t kLeiste_H = 26;

void Leiste(int K, bool zuviel) {
  const int16_t x0 = static_cast<int16_t>(Arbeit_Links + 1), y0 = static_cast<int16_t>(y - Streifen - kLeiste_H);
  const int16_t b = static_cast<int16_t>(x - Arbeit_Links - 1);
  g::SetFillStyle(g::SolidFill, kText);
  g::Bar(x0, y0, x0 + b - 1, y0 + kLeiste_H - 1);
  g::SetFillStyle(g::SolidFill, F_Fenster);
  g::Bar(x0 + 1, y0 + 1, x0 + b - 2, y0 + kLeiste_H - 2);
  g::SetColor(zuviel ? kWarnung : kText);
  Textstil(5, g::LeftText, g::CenterText);
  // The literals are split after the escapes because a following "c" is a hex digit and would be
  // read as part of \xa4 or \xbc.
  const std::string t = zuviel ? "Schritt " + std::to_string(K) + ": der n\xc3\xa4" "chste hat zu viele St\xc3\xbc" "cke.  Esc: Ende"
                               : "Schritt " + std::to_string(K) + "   Taste: weiter   Esc: Ende";
  g::OutTextXYBold(x0 + 10, y0 + kLeiste_H / 2, g::Cp437(t));
}

}  // namespace

// Shows the construction one step at a time until the user ends it. Returns the last step shown,
// or -1 when no function draws. All steps come from the one snapshot taken here.
int Schrittweise() {
  const Attraktor_Modell m = Attraktor_aus_Modell();
  if (Attraktor_leer(m)) {
    Meldung(g::Cp437("Schrittweise: keine Funktion zeichnet"));
    return -1;
  }
  const bool attraktor = Attraktor_An();
  // The live picture and the steps use the same picture layer, so the live one pauses and comes
  // back after the layer has been switched off below.
  if (attraktor) Attraktor_Schalten(false);
  const int16_t x0 = static_cast<int16_t>(Arbeit_Links + 1), y0 = static_cast<int16_t>(y - Streifen - kLeiste_H);
  Open_Text_Win(Fenster_Meldung, x0, y0, static_cast<uint16_t>(x - Arbeit_Links - 1), kLeiste_H, F_Fenster, Stil_Einfach);
  int K = 0;
  bool zuviel = false;
  Schritt_Zeigen(m, 0);
  Leiste(0, false);
  MouseHer();
  Entprellen();
  for (;;) {
    Mouse_bewegen();
    int taste = Taste_Lesen();
    bool weiter = false, ende = false;
    if (taste == g::kEsc) ende = true;
    else if (taste == 256 + g::kF1) {
      MouseWeg();
      Hilfe_Zeigen(Hilfe_Schrittweise);
      MouseWeg();
      MouseHer();
    } else if (taste != 0) weiter = true;
    else if (const uint16_t knopf = Mouse_installiert ? g::MouseButtonState() : 0; knopf != 0) {
      // One read of the buttons: which one went down, before its release can be seen.
      ((knopf & 2u) ? ende : weiter) = true;
      Entprellen();
    }
    if (ende) break;
    // Once a step was too large, going on is ignored and the loop waits for the end.
    if (!weiter || zuviel) continue;
    MouseWeg();
    if (Schritt_Zeigen(m, K + 1)) {
      // K rises only after the step was really shown, so the strip and the return value name the
      // step on the screen.
      ++K;
    } else {
      zuviel = true;
    }
    Leiste(K, zuviel);
    MouseHer();
  }
  MouseWeg();
  Close_Text_Win(Fenster_Meldung, x0, y0);
  g::PictureLayerOff();
  if (attraktor) Attraktor_Schalten(true);
  return K;
}

}  // namespace farnwerk
