// Frame drawing of the work area. Every frame operation draws inside the work-area viewport in
// work-area pixels (scroll included) and leaves the solid style and the full-screen viewport
// behind. Erasing takes the same path in colour 0, so it removes exactly what was drawn.
//
//   Styles and paths                 the viewport, the dashed and solid styles, point paths
//   The border and the fresh redraw  Arbeitsrand_zeichnen, Arbeitsfeld_Neu_Zeichnen
//   Redrawing a rectangle            Arbeitsfeld_Auffrischen: only the items whose box meets it
//   Frames                           Bereichsrahmen_zeichnen (with the region's letter when
//                                    Rahmen_Buchstaben is set), Fktrahmen_zeichnen, erasing
#include "geometry/rahmen_zeichnen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "geometry/ausschnitt.h"
#include "screen/ansicht.h"
#include "screen/layout.h"
#include "model/modell.h"
#include "platform/graph.h"

namespace farnwerk {

namespace pf = platform;

// Styles and paths -------------------------------------------------------------------------------

namespace {

constexpr int kLoeschen = 0;
constexpr int kLinie = 63;
constexpr int kAktiveFkt = 69;
constexpr int kAktiverBereich = 185;
constexpr int kFixpunktRadius = 2;

void Arbeitsviewport() { pf::SetViewPort(Arbeit_Links, Kopf_Hoehe, x, y - Streifen, true); }

void Zuruecksetzen() {
  pf::SetLineStyle(pf::SolidLn, 0, pf::NormWidth);
  pf::SetViewPort(0, 0, x, y, true);
}

// One pixel further, without leaving the 32-bit range of a saturated far-off point.
int32_t Eins_weiter(int32_t v) { return v == INT32_MAX ? v : v + 1; }

void Pfad(const Rahmen_Punkt* p, std::initializer_list<int> folge) {
  bool erster = true;
  for (int k : folge) {
    const int32_t px = Pixel_X(p[k].x), py = Pixel_Y(p[k].y);
    if (erster)
      pf::MoveTo(px, py);
    else
      pf::LineTo(px, py);
    erster = false;
  }
}

void Stil_Bereich(bool draw, bool active, bool solid) {
  if (!draw) {
    pf::SetColor(kLoeschen);
  } else if (active && solid) {
    pf::SetColor(kAktiverBereich);
  } else {
    if (!solid) pf::SetLineStyle(pf::DashedLn, 0, pf::NormWidth);
    pf::SetColor(kLinie);
  }
}

void Stil_Fkt(bool draw, bool active, bool solid) {
  if (!draw) {
    pf::SetColor(kLoeschen);
    return;
  }
  pf::SetColor(active ? kAktiveFkt : kLinie);
  pf::SetLineStyle(solid ? pf::SolidLn : pf::DashedLn, 0, pf::NormWidth);
}

// The two edges from the corner nearest the origin, over its side corner, to the far corner,
// once more one pixel right and one down.
void Schatten(const Rahmen_Punkt* p) {
  const int c = Schattenecke(p);
  const int s = Schatten_rechts(p) ? (c + 1) % 4 : (c + 3) % 4;
  const int t = (c + 2) % 4;
  auto Ecke = [&](int k, int32_t& px, int32_t& py) {
    px = Eins_weiter(Pixel_X(p[k].x));
    py = Eins_weiter(Pixel_Y(p[k].y));
  };
  int32_t x1, y1, x2, y2, x3, y3;
  Ecke(c, x1, y1);
  Ecke(s, x2, y2);
  Ecke(t, x3, y3);
  pf::Line(x1, y1, x2, y2);
  pf::Line(x2, y2, x3, y3);
}

void Fuenfpunktrahmen(const Rahmen_Punkt* p, bool draw, bool active, bool solid) {
  Arbeitsviewport();
  Stil_Bereich(draw, active, solid);
  Pfad(p, {0, 1, 2, 3, 4});
  if (solid) Schatten(p);
  Zuruecksetzen();
}

// A frame's letter: bold, in the frame's colour, centred just outside corner 3 (the corner no
// drag takes hold of: the handles are corners 0 and 2 and the functions inside), or just inside
// it when outside would leave the visible work area. Work-area pixels.
constexpr int kBuchstabe_Groesse = 5;
constexpr double kBuchstabe_Abstand = 9;

void Buchstaben_Stelle(const Rahmen_Punkt* p, int32_t& bx, int32_t& by) {
  double mx = 0, my = 0;
  for (int k = 0; k < 4; ++k) mx += double(Pixel_X(p[k].x)) / 4, my += double(Pixel_Y(p[k].y)) / 4;
  const double ex = Pixel_X(p[3].x), ey = Pixel_Y(p[3].y);
  double dx = ex - mx, dy = ey - my;
  const double l = std::hypot(dx, dy);
  if (l > 1) {
    dx /= l, dy /= l;
  } else {
    dx = -M_SQRT1_2, dy = -M_SQRT1_2;  // a frame shrunk to a point: up and to the left
  }
  const double W = double(x) - Arbeit_Links, H = double(y) - Streifen - Kopf_Hoehe;
  constexpr double kRand = 7;
  double ox = ex + kBuchstabe_Abstand * dx, oy = ey + kBuchstabe_Abstand * dy;
  if (!(ox >= kRand && ox <= W - kRand && oy >= kRand && oy <= H - kRand) && l > 2 * kBuchstabe_Abstand)
    ox = ex - kBuchstabe_Abstand * dx, oy = ey - kBuchstabe_Abstand * dy;
  bx = Runden_Saettigen(ox);
  by = Runden_Saettigen(oy);
}

void Buchstaben_Stil(pf::TextSettingsType& alt) {
  pf::GetTextSettings(alt);
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, kBuchstabe_Groesse);
  pf::SetTextJustify(pf::CenterText, pf::CenterText);
}

void Buchstaben_Stil_zurueck(const pf::TextSettingsType& alt) {
  pf::SetTextStyle(alt.font, alt.direction, alt.charsize);
  pf::SetTextJustify(alt.horiz, alt.vert);
}

void Rahmen_Buchstabe(const Rahmen_Punkt* p, char L, bool draw, bool active, bool solid) {
  int32_t bx, by;
  Buchstaben_Stelle(p, bx, by);
  pf::TextSettingsType alt;
  Buchstaben_Stil(alt);
  Arbeitsviewport();
  Stil_Bereich(draw, active, solid);
  pf::OutTextXYBold(bx, by, std::string(1, L));
  Zuruecksetzen();
  Buchstaben_Stil_zurueck(alt);
}

void Fixpunkt_Kreis(const Rahmen_Slot& slot, uint8_t j) {
  const Rahmen_Punkt& q = slot.Fixpunkte[j];
  pf::Circle(Pixel_X(q.x), Pixel_Y(q.y), kFixpunktRadius);
}

bool Gueltig(uint8_t n) { return n >= 1 && n <= 15; }

// A function's mesh: its outline, then the inner lines.
void Gitterpfade(const Rahmen_Punkt* g) {
  Pfad(g, {0, 1, 2, 3, 7, 11, 15, 15, 14, 13, 12, 12, 8, 4, 0});
  Pfad(g, {1, 5, 9, 13});
  Pfad(g, {2, 6, 10, 14});
  Pfad(g, {4, 5, 6, 7});
  Pfad(g, {8, 9, 10, 11});
}

}  // namespace

// The border and the fresh redraw ----------------------------------------------------------------

void Arbeitsrand_zeichnen() {
  pf::SetLineStyle(pf::SolidLn, 0, pf::NormWidth);
  pf::SetColor(kLinie);
  const int unten = y - Streifen;
  const pf::PointType p[5] = {
      {Arbeit_Links, unten}, {x, unten}, {x, Kopf_Hoehe}, {Arbeit_Links, Kopf_Hoehe}, {Arbeit_Links, unten}};
  pf::DrawPoly(5, p);
}

void Arbeitsfeld_Neu_Zeichnen() {
  Arbeitsbereich_loeschen();
  Arbeitsrand_zeichnen();
  const uint8_t f = Aktiver_Bereich != 0 && Arbeitsbereich != nullptr ? Aktive_Fkt[Aktiver_Bereich] : 0;
  Arbeitsbereich_zeichnen(Aktiver_Bereich, f, true, true);
  Ausschnitt_zeichnen(true);
}

// Redrawing a rectangle --------------------------------------------------------------------------

namespace {

// What the fresh redraw paints for one slot, item by item (a frame, a function's frame with its
// fixed-point mark, a mesh): the points in frame units with the styles that choose the colours.
// Under one view (scroll and work-area height) items with equal values are painted alike. Each
// item's box holds the pixels it can touch (shadow and fixed-point marks included); boxes are
// worked out only for slots that changed, mapping points to pixels being the dearer part.
struct Kasten {
  int64_t x1 = 1, y1 = 1, x2 = 0, y2 = 0;  // empty
  bool leer() const { return x1 > x2; }
  void dazu(const Kasten& k) {
    if (k.leer()) return;
    if (leer()) {
      *this = k;
      return;
    }
    x1 = std::min(x1, k.x1), y1 = std::min(y1, k.y1), x2 = std::max(x2, k.x2), y2 = std::max(y2, k.y2);
  }
};

struct Slot_Liste {
  std::vector<double> werte;
  std::vector<uint32_t> anfang;  // where each item's values begin
  std::vector<Kasten> kaesten;   // each item's box
  void leeren() {
    werte.clear();
    anfang.clear();
    kaesten.clear();
  }
  void neues_teil(int32_t art) {
    anfang.push_back(uint32_t(werte.size()));
    werte.push_back(art);
  }
  uint32_t ende(size_t t) const { return t + 1 < anfang.size() ? anfang[t + 1] : uint32_t(werte.size()); }
  Kasten alles() const {
    Kasten k;
    for (const Kasten& t : kaesten) k.dazu(t);
    return k;
  }
};

void Punkte_dazu(Slot_Liste& l, const Rahmen_Punkt* p, int n) {
  for (int i = 0; i < n; ++i) {
    l.werte.push_back(p[i].x);
    l.werte.push_back(p[i].y);
  }
}

// The pixels a frame's letter can touch (work-area pixels).
Kasten Buchstaben_Kasten(const double* werte, char L) {
  Rahmen_Punkt p[Rahmen_Punkte];
  for (int k = 0; k < Rahmen_Punkte; ++k) p[k] = {werte[2 * k], werte[2 * k + 1]};
  int32_t bx, by;
  Buchstaben_Stelle(p, bx, by);
  pf::TextSettingsType alt;
  Buchstaben_Stil(alt);
  pf::ViewPortType v;
  pf::GetViewSettings(v);
  int x1, y1, x2, y2;
  const bool da = pf::TextBox(bx, by, std::string(1, L), true, x1, y1, x2, y2);
  Buchstaben_Stil_zurueck(alt);
  if (!da) return Kasten{};
  return Kasten{int64_t(x1) - v.x1, int64_t(y1) - v.y1, int64_t(x2) - v.x1, int64_t(y2) - v.y1};
}

// The boxes of every item: a region frame's shadow lies one pixel further, a fixed-point mark
// (a function frame's sixth point) reaches its radius.
void Kaesten_berechnen(Slot_Liste& l) {
  l.kaesten.assign(l.anfang.size(), Kasten{});
  for (size_t t = 0; t < l.anfang.size(); ++t) {
    const uint32_t a = l.anfang[t], e = l.ende(t);
    const int art = int(l.werte[a]);
    Kasten& k = l.kaesten[t];
    for (uint32_t i = a + 1, n = 0; i + 1 < e; i += 2, ++n) {
      const int rand = art <= 1 ? 1 : (art <= 3 && n == Rahmen_Punkte) ? kFixpunktRadius : 0;
      const int64_t px = Pixel_X(l.werte[i]), py = Pixel_Y(l.werte[i + 1]);
      k.dazu(Kasten{px - rand, py - rand, px + rand, py + rand});
    }
    // A region frame's five points and its letter.
    if (art <= 1 && e - a == 2 + 2 * Rahmen_Punkte) k.dazu(Buchstaben_Kasten(&l.werte[a + 1], char(l.werte[e - 1])));
  }
}

// A region frame and function j as Bereichsrahmen_zeichnen and Fktrahmen_zeichnen draw them.
// A region frame's item ends with its letter when letters are shown.
void Bereich_dazu(Slot_Liste& l, const Rahmen_Slot& s, uint8_t r, bool aktiv) {
  if (!s.Zeige_Bereich || !s.Bereichsrahmen) return;
  l.neues_teil(aktiv ? 1 : 0);
  Punkte_dazu(l, s.Bereichsrahmen.get(), Rahmen_Punkte);
  if (Rahmen_Buchstaben) l.werte.push_back(Get_Bereichsnummer(r));
}


void Fkt_dazu(Slot_Liste& l, const Rahmen_Slot& s, uint8_t j, bool aktiv) {
  if (!Gueltig(j) || !s.Zeige_Bereich || !s.Zeige_Fkt) return;
  if (s.Fktrahmen[j]) {
    l.neues_teil(aktiv ? 3 : 2);
    Punkte_dazu(l, s.Fktrahmen[j].get(), Rahmen_Punkte);
    if (s.Zeige_Fixpunkt && s.Fixpunkt_da[j]) Punkte_dazu(l, &s.Fixpunkte[j], 1);
  } else if (s.NL_Gitter[j]) {
    l.neues_teil(aktiv ? 5 : 4);
    Punkte_dazu(l, s.NL_Gitter[j].get(), Gitter_Punkte);
  }
}

// The lists of Arbeitsfeld_Neu_Zeichnen's calls, slot by slot (the active items drawn again on
// top belong to their slot).
void Listen_nehmen(Slot_Liste (&l)[16]) {
  const uint8_t r = Aktiver_Bereich;
  const uint8_t f = r != 0 && Arbeitsbereich != nullptr ? Aktive_Fkt[r] : 0;
  const uint8_t slots = r == 0 ? 0 : Rahmen_Slots_belegt();
  for (uint8_t i = 1; i <= 15; ++i) {
    Slot_Liste& L = l[i];
    L.leeren();
    if (r == 0) continue;
    const Rahmen_Slot& s = Rahmen_Tab[i];
    if (i <= slots) {
      Bereich_dazu(L, s, i, i == r);
      const uint8_t eintraege = Rahmen_Eintraege(i);
      for (uint8_t j = 1; j <= eintraege; ++j) Fkt_dazu(L, s, j, i == r && j == f);
    }
    if (i == r) {
      L.neues_teil(-1);  // the items on top
      Bereich_dazu(L, s, i, true);
      Fkt_dazu(L, s, f, true);
    }
  }
}

bool Schneidet(const Kasten& a, const Kasten& b) {
  return !a.leer() && !b.leer() && a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Arbeitsbereich_zeichnen's calls of a fresh redraw, in its order, but only for the items whose
// box meets d (work-area pixels): the others have no pixel there. False when the lists do not
// match the slots (then nothing may be left out).
bool Teile_zeichnen(const Slot_Liste (&l)[16], const Kasten& d) {
  const uint8_t r = Aktiver_Bereich;
  if (r == 0) return true;
  const uint8_t f = Arbeitsbereich != nullptr ? Aktive_Fkt[r] : 0;
  const uint8_t slots = Rahmen_Slots_belegt();
  auto bereich_da = [](const Rahmen_Slot& s) { return s.Zeige_Bereich && s.Bereichsrahmen; };
  auto fkt_da = [](const Rahmen_Slot& s, uint8_t j) {
    return Gueltig(j) && s.Zeige_Bereich && s.Zeige_Fkt && (s.Fktrahmen[j] || s.NL_Gitter[j]);
  };
  size_t t_r = 0;  // where the items on top begin in slot r's list
  for (uint8_t i = 1; i <= 15; ++i) {
    const Slot_Liste& L = l[i];
    const Rahmen_Slot& s = Rahmen_Tab[i];
    size_t t = 0;
    auto trifft = [&] { return t < L.kaesten.size() && Schneidet(L.kaesten[t++], d); };
    if (i <= slots) {
      if (bereich_da(s) && trifft()) Bereichsrahmen_zeichnen(i, true, i == r, true);
      const uint8_t eintraege = Rahmen_Eintraege(i);
      for (uint8_t j = 1; j <= eintraege; ++j)
        if (fkt_da(s, j) && trifft()) Fktrahmen_zeichnen(i, j, true, i == r && j == f, true);
    }
    if (i == r) {
      t_r = t;
      continue;
    }
    if (t != L.kaesten.size()) return false;
  }
  // The active items once more, after every slot.
  const Slot_Liste& L = l[r];
  const Rahmen_Slot& s = Rahmen_Tab[r];
  size_t t = t_r;
  if (t >= L.anfang.size() || L.werte[L.anfang[t]] != -1) return false;
  ++t;
  auto trifft = [&] { return t < L.kaesten.size() && Schneidet(L.kaesten[t++], d); };
  if (bereich_da(s) && trifft()) Bereichsrahmen_zeichnen(r, true, true, true);
  if (fkt_da(s, f) && trifft()) Fktrahmen_zeichnen(r, f, true, true, true);
  if (t != L.kaesten.size()) return false;
  Zuruecksetzen();
  return true;
}

// The work area (border included) as the last Arbeitsfeld_Auffrischen left it, and its lists.
struct Gemalt {
  bool gueltig = false;
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // absolute screen rectangle of the copy
  int32_t scroll_x = 0, scroll_y = 0;      // the view the lists' points were mapped with
  double hoehe = 0;
  uint64_t generation = 0;                 // the screen's when the copy was last brought up to date
  std::vector<uint8_t> pixel;
  Slot_Liste listen[16];
};

Gemalt& Zuletzt() {
  static Gemalt g;
  return g;
}

bool Zeigt_Kopie(const Gemalt& g) {
  if (!g.gueltig || g.x1 != Arbeit_Links || g.y1 != Kopf_Hoehe || g.x2 != x || g.y2 != y - Streifen ||
      g.scroll_x != Scroll_X || g.scroll_y != Scroll_Y || g.hoehe != Arbeit_Hoehe())
    return false;
  // Nothing drawn over the copy's rectangle since it was taken: no need to compare.
  int cx1, cy1, cx2, cy2;
  if (!pf::ScreenChangedSince(g.generation, cx1, cy1, cx2, cy2) || cx1 > g.x2 || cx2 < g.x1 || cy1 > g.y2 ||
      cy2 < g.y1)
    return true;
  const uint8_t* schirm = pf::ScreenPixels();
  const size_t breite = size_t(g.x2 - g.x1 + 1);
  for (int row = g.y1; row <= g.y2; ++row)
    if (std::memcmp(schirm + size_t(row) * pf::ScreenWidth + g.x1, g.pixel.data() + size_t(row - g.y1) * breite,
                    breite) != 0)
      return false;
  return true;
}

void Kopie_nehmen(Gemalt& g, int x1, int y1, int x2, int y2) {
  const uint8_t* schirm = pf::ScreenPixels();
  const size_t breite = size_t(g.x2 - g.x1 + 1);
  for (int row = y1; row <= y2; ++row)
    std::memcpy(g.pixel.data() + size_t(row - g.y1) * breite + size_t(x1 - g.x1),
                schirm + size_t(row) * pf::ScreenWidth + x1, size_t(x2 - x1 + 1));
}

}  // namespace

void Arbeitsfeld_Auffrischen() {
  Gemalt& g = Zuletzt();
  static Slot_Liste neu[16];  // kept for its storage
  Listen_nehmen(neu);
  // The picture frame is no slot: when it changed, all is drawn anew.
  if (!Zeigt_Kopie(g) || Ausschnitt_Veraltet()) {
    Arbeitsfeld_Neu_Zeichnen();
    g.x1 = Arbeit_Links;
    g.y1 = Kopf_Hoehe;
    g.x2 = x;
    g.y2 = y - Streifen;
    g.scroll_x = Scroll_X;
    g.scroll_y = Scroll_Y;
    g.hoehe = Arbeit_Hoehe();
    g.pixel.assign(size_t(g.x2 - g.x1 + 1) * size_t(g.y2 - g.y1 + 1), 0);
    Kopie_nehmen(g, g.x1, g.y1, g.x2, g.y2);
    for (int i = 1; i <= 15; ++i) {
      Kaesten_berechnen(neu[i]);
      std::swap(g.listen[i], neu[i]);
    }
    g.gueltig = true;
    g.generation = pf::ScreenGeneration();
    return;
  }
  // The rectangle over the old and new places of every item that changed, in work-area pixels.
  // Outside it both screens hold the same items drawn in the same order. A slot whose items no
  // longer line up counts as changed as a whole.
  Kasten d;
  for (int i = 1; i <= 15; ++i) {
    const Slot_Liste& alt = g.listen[i];
    Slot_Liste& jetzt = neu[i];
    if (jetzt.werte == alt.werte) continue;
    Kaesten_berechnen(jetzt);
    if (jetzt.anfang != alt.anfang) {
      d.dazu(alt.alles());
      d.dazu(jetzt.alles());
    } else {
      // Items of equal starts can still differ in length at the end (a frame with its letter).
      for (size_t t = 0; t < jetzt.anfang.size(); ++t)
        if (jetzt.ende(t) != alt.ende(t) ||
            !std::equal(jetzt.werte.begin() + jetzt.anfang[t], jetzt.werte.begin() + jetzt.ende(t),
                        alt.werte.begin() + alt.anfang[t])) {
          d.dazu(alt.kaesten[t]);
          d.dazu(jetzt.kaesten[t]);
        }
    }
    std::swap(g.listen[i], neu[i]);
  }
  g.generation = pf::ScreenGeneration();  // the copy is the screen, whatever follows below
  if (d.leer()) return;  // the screen already shows it
  const int64_t ax1 = std::max<int64_t>(g.x1, d.x1 + Arbeit_Links), ax2 = std::min<int64_t>(g.x2, d.x2 + Arbeit_Links);
  const int64_t ay1 = std::max<int64_t>(g.y1, d.y1 + Kopf_Hoehe), ay2 = std::min<int64_t>(g.y2, d.y2 + Kopf_Hoehe);
  if (ax1 > ax2 || ay1 > ay2) return;  // all of it outside the work area
  pf::LimitDrawing(int(ax1), int(ay1), int(ax2), int(ay2));
  Arbeitsbereich_loeschen();
  Arbeitsrand_zeichnen();
  if (!Teile_zeichnen(g.listen, Kasten{ax1 - Arbeit_Links, ay1 - Kopf_Hoehe, ax2 - Arbeit_Links, ay2 - Kopf_Hoehe}))
    Arbeitsfeld_Neu_Zeichnen();  // cannot happen; all of it, to be sure
  Ausschnitt_zeichnen(true);  // over the frames, inside the cleared rectangle only
  pf::UnlimitDrawing();
  Kopie_nehmen(g, int(ax1), int(ay1), int(ax2), int(ay2));
  g.generation = pf::ScreenGeneration();
}

// Frames -----------------------------------------------------------------------------------------

void Arbeitsbereich_loeschen() {
  pf::SetFillStyle(pf::SolidFill, kLoeschen);
  pf::Bar(Arbeit_Links + 1, Kopf_Hoehe + 1, x - 1, y - Streifen - 1);
}

uint8_t Schattenecke(const Rahmen_Punkt* p) {
  double best = static_cast<double>(x) * x + static_cast<double>(y) * y;
  uint8_t c = 0;
  for (uint8_t k = 0; k < 4; ++k) {
    const double d = p[k].x * p[k].x + p[k].y * p[k].y;
    if (d < best) {
      best = d;
      c = k;
    }
  }
  return c;
}

bool Schatten_rechts(const Rahmen_Punkt* p) {
  const uint8_t c = Schattenecke(p);
  return p[(c + 1) % 4].x > p[(c + 3) % 4].x;
}

void Bereichsrahmen_zeichnen(uint8_t r, bool draw, bool active, bool solid) {
  if (!Gueltig(r)) return;
  const Rahmen_Slot& slot = Rahmen_Tab[r];
  if (!slot.Zeige_Bereich || !slot.Bereichsrahmen) return;
  Fuenfpunktrahmen(slot.Bereichsrahmen.get(), draw, active, solid);
  if (Rahmen_Buchstaben) Rahmen_Buchstabe(slot.Bereichsrahmen.get(), Get_Bereichsnummer(r), draw, active, solid);
}

void Fktrahmen_zeichnen(uint8_t r, uint8_t j, bool draw, bool active, bool solid) {
  if (!Gueltig(r) || !Gueltig(j)) return;
  const Rahmen_Slot& slot = Rahmen_Tab[r];
  if (!slot.Zeige_Bereich || !slot.Zeige_Fkt) return;
  if (!slot.Fktrahmen[j] && !slot.NL_Gitter[j]) return;
  Arbeitsviewport();
  Stil_Fkt(draw, active, solid);
  if (slot.Fktrahmen[j]) {
    Pfad(slot.Fktrahmen[j].get(), {0, 1, 2, 3, 4});
    if (slot.Zeige_Fixpunkt && slot.Fixpunkt_da[j]) Fixpunkt_Kreis(slot, j);
  } else {
    Gitterpfade(slot.NL_Gitter[j].get());
  }
  Zuruecksetzen();
}

void Punkt_Fktrahmen_zeichnen(const Rahmen_Punkt* punkte, bool gitter, bool draw, bool active, bool solid) {
  if (punkte == nullptr) return;
  Arbeitsviewport();
  Stil_Fkt(draw, active, solid);
  if (gitter)
    Gitterpfade(punkte);
  else
    Pfad(punkte, {0, 1, 2, 3, 4});
  Zuruecksetzen();
}

void Punktrahmen_zeichnen(const Rahmen_Punkt* punkte, bool draw, bool active, bool solid) {
  if (punkte == nullptr) return;
  Fuenfpunktrahmen(punkte, draw, active, solid);
}

void Punktgitter_zeichnen(const Rahmen_Punkt* punkte, bool draw, bool active, bool solid) {
  if (punkte == nullptr) return;
  Arbeitsviewport();
  Stil_Bereich(draw, active, solid);
  Pfad(punkte, {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 0});
  Pfad(punkte, {4, 5, 6, 7});
  Pfad(punkte, {8, 9, 10, 11});
  Pfad(punkte, {1, 5, 9, 13});
  Pfad(punkte, {2, 6, 10, 14});
  Zuruecksetzen();
}

void Arbeitsbereich_zeichnen(uint8_t r, uint8_t f, bool region_solid, bool fkt_solid) {
  if (r == 0) return;
  const uint8_t slots = Rahmen_Slots_belegt();
  for (uint8_t i = 1; i <= slots; ++i) {
    const bool aktiv = i == r;
    Bereichsrahmen_zeichnen(i, true, aktiv, !(aktiv && !region_solid));
    const uint8_t eintraege = Rahmen_Eintraege(i);
    for (uint8_t j = 1; j <= eintraege; ++j) {
      const bool fkt_aktiv = aktiv && j == f;
      Fktrahmen_zeichnen(i, j, true, fkt_aktiv, !(fkt_aktiv && !fkt_solid));
    }
  }
  // The active items once more, on top of whatever crosses them; the picture frame over all.
  Bereichsrahmen_zeichnen(r, true, true, region_solid);
  Fktrahmen_zeichnen(r, f, true, true, fkt_solid);
  Zuruecksetzen();
  Ausschnitt_zeichnen(true);
}

void Fktrahmen_loeschen(uint8_t r) {
  if (!Gueltig(r)) return;
  const uint8_t eintraege = Rahmen_Eintraege(r);
  for (uint8_t j = 1; j <= eintraege; ++j) Fktrahmen_zeichnen(r, j, false, false, true);
}

void Fixpunkte_loeschen(uint8_t r) {
  if (!Gueltig(r)) return;
  const Rahmen_Slot& slot = Rahmen_Tab[r];
  Arbeitsviewport();
  pf::SetColor(kLoeschen);
  const uint8_t eintraege = Rahmen_Eintraege(r);
  for (uint8_t j = 1; j <= eintraege; ++j)
    if (slot.Fktrahmen[j] && slot.Fixpunkt_da[j]) Fixpunkt_Kreis(slot, j);
  pf::SetViewPort(0, 0, x, y, true);
}

}  // namespace farnwerk
