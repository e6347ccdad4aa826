// The left panel: title box, coefficient table (two column pages) and formula list.
//
//   Number formats                  Koeff_Text
//   Drawing helpers                 Zeilen_Text
//   Boxes and title                 Titelkasten, Titel_zeigen, Tabellenkasten
//   Headers and rows                Kopf_af, Kopf_pF, Zeile_loeschen, Tabellenzeile
//   Whole table and formula list    Tabelle_zeigen, Formel_zeigen, Tabelle_oder_Liste, Bezug_zeigen
//   Whole panel                     Tafel_Neu_Zeichnen, Tabellenseite_zeichnen
//   Redrawing the panel after undo and redo  Tafel_Auffrischen
//
// All text is small stroked font, left/bottom justified, drawn twice (the second time one
// pixel right) to make it bold. Positions are in pixels from the layout values.
#include "geometry/tabelle.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#include <algorithm>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "model/modell.h"
#include "platform/cp437.h"
#include "platform/graph.h"

namespace farnwerk {

int16_t Leer_Breite = 0;

namespace pf = platform;

// Number formats ---------------------------------------------------------------------------------

namespace {

// v written with two decimals. The rounding works on the 18-digit decimal expansion of v and
// rounds half away from zero; a negative value keeps its minus even when it rounds to zero.
// Non-finite input (a real never holds one) is taken as the real would store it: NaN as 0,
// infinities as the largest real.
std::string Zwei_Dezimalen(double v) {
  if (std::isnan(v)) v = 0.0;
  if (std::isinf(v)) v = v > 0 ? RealMax() : -RealMax();
  const bool negativ = v < 0;
  const double betrag = std::fabs(v);

  // 18 significant digits: d.ddddddddddddddddde+XX. The buffer holds any double's exponent.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17e", betrag);
  std::string ziffern;
  ziffern.push_back(buf[0]);
  ziffern.append(buf + 2, 17);
  const int exponent = std::atoi(buf + 20);

  // Digits kept: every one down to the hundredths. The value is 0.D1D2... * 10^(exponent + 1).
  const int behalten = exponent + 3;
  std::string hundertstel;  // the value times 100, as decimal digits
  if (betrag == 0.0 || behalten < 0) {
    hundertstel = "0";
  } else if (behalten >= static_cast<int>(ziffern.size())) {
    hundertstel = ziffern + std::string(behalten - ziffern.size(), '0');
  } else {
    hundertstel = ziffern.substr(0, behalten);
    if (ziffern[behalten] >= '5') {
      int i = static_cast<int>(hundertstel.size()) - 1;
      while (i >= 0 && hundertstel[i] == '9') hundertstel[i--] = '0';
      if (i >= 0)
        ++hundertstel[i];
      else
        hundertstel.insert(hundertstel.begin(), '1');
    }
    if (hundertstel.empty()) hundertstel = "0";
  }
  while (hundertstel.size() < 3) hundertstel.insert(hundertstel.begin(), '0');
  const size_t n = hundertstel.size();
  std::string text = negativ ? "-" : "";
  text += hundertstel.substr(0, n - 2) + "." + hundertstel.substr(n - 2);
  return text;
}

// Right-aligned in a field of the given width, then cut to five characters.
std::string Feld(const std::string& s, size_t breite) {
  std::string t = s.size() < breite ? std::string(breite - s.size(), ' ') + s : s;
  return t.substr(0, 5);
}

// The two field texts of a value through a small direct-mapped memo: a redraw writes the same
// coefficients again and again, and the exact rounding costs a full conversion of the double
// each time.
struct Feldtexte {
  uint64_t bits = 0;
  bool belegt = false;
  std::string koeff, pF;
};

const Feldtexte& Gemerkt(double v) {
  static Feldtexte merk[512];
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Feldtexte& e = merk[(bits * 0x9E3779B97F4A7C15ull) >> 55];
  if (!e.belegt || e.bits != bits) {
    const std::string text = Zwei_Dezimalen(v);
    e.koeff = Feld(text, 5);
    e.pF = Feld(text, 4);
    e.bits = bits;
    e.belegt = true;
  }
  return e;
}

}  // namespace

std::string Koeff_Text(double v) { return Gemerkt(v).koeff; }
std::string pF_Text(double v) { return Gemerkt(v).pF; }

// Drawing helpers --------------------------------------------------------------------------------

namespace {

constexpr int kLinie = 63;
constexpr int kTitel = 69;
constexpr int kAktivEintrag = 69;
constexpr int kAktiveZeile = 70;
constexpr int kTabelleFlaeche = 165;
constexpr int kTitelFlaeche = 170;

void Fett(int px, int py, const std::string& s) { pf::OutTextXYBold(px, py, s); }

void Schrift(int groesse) {
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, groesse);
  pf::SetTextJustify(pf::LeftText, pf::BottomText);
}

void Flaeche(int x1, int y1, int x2, int y2, int farbe) {
  pf::SetFillStyle(pf::SolidFill, farbe);
  pf::Bar(x1, y1, x2, y2);
}

void Kasten(int x1, int y1, int x2, int y2, int fuellung) {
  pf::SetColor(kLinie);
  const pf::PointType p[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  pf::DrawPoly(5, p);
  Flaeche(x1 + 1, y1 + 1, x2 - 1, y2 - 1, fuellung);
}

void Vollbild() { pf::SetViewPort(0, 0, x, y, true); }

// The texts of one row: the coefficients (linear only), p(F) and the region letter.
struct Zeilentexte {
  bool linear = false;
  std::string a, b, c, d, e, f, p;
  char L = ' ';
};

Zeilentexte Formatieren(const Funktions_Rec& F) {
  Zeilentexte t;
  t.linear = F.Linear;
  if (t.linear) {
    const Lin_Koeff k = F.Lin != nullptr ? *F.Lin : Lin_Koeff{};
    t.a = Koeff_Text(k.a);
    t.b = Koeff_Text(k.b);
    t.c = Koeff_Text(k.c);
    t.d = Koeff_Text(k.d);
    t.e = Koeff_Text(k.e);
    t.f = Koeff_Text(k.f);
  }
  t.p = pF_Text(F.Wahrscheinlichkeit);
  t.L = F.Bereich;
  return t;
}

std::string Zeilentext(const Zeilentexte& t, uint8_t seite) {
  std::string z;
  z.reserve(48);
  auto teile = [&z](std::initializer_list<const char*> a) {
    for (const char* s : a) z += s;
  };
  if (seite == 1) {
    if (t.linear)
      teile({t.c.c_str(), " ", t.d.c_str(), "  ", t.e.c_str(), " ", t.f.c_str(), "   ", t.p.c_str(), "    "});
    else
      teile({"  nichtlineare Fkt.        ", t.p.c_str(), "    "});
    z += t.L;
    return z;
  }
  if (!t.linear) return "  nichtlineare Fkt";
  teile({t.a.c_str(), " ", t.b.c_str(), " ", t.c.c_str(), " ", t.d.c_str(), "  ", t.e.c_str(), " ", t.f.c_str(), "   ",
         t.p.c_str(), "   "});
  z += t.L;
  return z;
}

int Grundlinie(int n) { return n * Zeile_Hoehe + Zeile_Start; }

// A row inside a viewport whose top is y0 and whose right edge is rechts.
void Zeile_zeichnen(const Funktions_Rec& F, bool active, int y0, int rechts, uint8_t seite) {
  pf::SetColor(active ? kAktiveZeile : kLinie);
  const Zeilentexte t = Formatieren(F);
  pf::SetViewPort(0, y0, rechts, Tab_Unten, true);
  Schrift(4);
  Zeile_loeschen(F.Nummer);
  Fett(Zeile_X, Grundlinie(F.Nummer), Zeilentext(t, seite));
  Vollbild();
}

}  // namespace

std::string Zeilen_Text(const Funktions_Rec& F, uint8_t seite) {
  return Zeilentext(Formatieren(F), seite);
}

namespace {

void Kopf(int x0, int y0, bool pF_Seite) {
  Flaeche(x0 + 1, y0 + 1, x0 + Tafel_Breite - 1, y0 + Zeile_Start - 1, kTabelleFlaeche);
  pf::SetColor(kLinie);
  Schrift(4);
  Leer_Breite = static_cast<int16_t>(pf::TextWidth(" "));
  Schrift(5);
  const int c = x0 + Kopf_X, p = Spalte_Breite, w = Leer_Breite, g = y0 + Kopf_Y;
  if (pF_Seite) {
    Fett(c, g, "c");
    Fett(c + p, g, "d");
    Fett(c + 2 * p + w, g, "e");
    Fett(c + 3 * p + w, g, "f");
    Fett(c + 4 * p + 2 * w - 2, g, "p(F)");
    Fett(c + 5 * p + 3 * w - 2, g, "->B");
  } else {
    Fett(c, g, "a");
    Fett(c + p, g, "b");
    Fett(c + 2 * p, g, "c");
    Fett(c + 3 * p, g, "d");
    Fett(c + 4 * p + w, g, "e");
    Fett(c + 5 * p + w, g, "f");
  }
}

void Seitenkopf(int x0, int y0) {
  if (Tab_Seite == 1)
    Kopf_pF(static_cast<int16_t>(x0), static_cast<int16_t>(y0));
  else
    Kopf_af(static_cast<int16_t>(x0), static_cast<int16_t>(y0));
}

// Where entry i (1..15) of the formula list stands.
void Eintrag_Ort(int i, int& bx, int& by) {
  const int k = i - 1;
  bx = (k % 3) * 56;
  by = Tab_Oben + (k / 3) * 30 + 40;
}

}  // namespace

// Boxes and title --------------------------------------------------------------------------------

void Titelkasten() { Kasten(0, Kopf_Hoehe, Tafel_Breite, Tab_Oben, kTitelFlaeche); }

namespace {
std::string Titel_Text(char letter, const std::string& name) { return std::string(1, letter) + ") " + name.substr(0, 12); }
}  // namespace

void Titel_zeigen(char letter, const std::string& name) {
  pf::SetColor(kTitel);
  Schrift(7);
  Fett(Titel_X, Titel_Y, Titel_Text(letter, name));
}

void Tabellenkasten() { Kasten(0, Tab_Oben, Tafel_Breite, Tab_Unten, kTabelleFlaeche); }

// Headers and rows -------------------------------------------------------------------------------

void Kopf_af(int16_t x0, int16_t y0) { Kopf(x0, y0, false); }
void Kopf_pF(int16_t x0, int16_t y0) { Kopf(x0, y0, true); }

void Zeile_loeschen(uint8_t n) {
  Flaeche(1, (n - 1) * Zeile_Hoehe + Zeile_Start + 1, Tafel_Breite - 1,
          n * Zeile_Hoehe + Zeile_Start + 1, kTabelleFlaeche);
}

void Tabellenzeile(const Funktions_Rec& F, bool active, int16_t y0) {
  Zeile_zeichnen(F, active, y0, Tafel_Breite, Tab_Seite);
}

void update_pF(const Funktions_Rec& F, bool active) {
  Zeile_zeichnen(F, active, Tab_Oben, x / 4 - 1, 1);
}

// Whole table and formula list -------------------------------------------------------------------

namespace {

struct Kasten_Px {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // absolute screen pixels; empty when x1 > x2
  bool leer() const { return x1 > x2 || y1 > y2; }
  void dazu(const Kasten_Px& k) {
    if (k.leer()) return;
    if (leer()) {
      *this = k;
      return;
    }
    x1 = std::min(x1, k.x1), y1 = std::min(y1, k.y1), x2 = std::max(x2, k.x2), y2 = std::max(y2, k.y2);
  }
  bool trifft(const Kasten_Px& k) const {
    return !leer() && !k.leer() && x1 <= k.x2 && k.x1 <= x2 && y1 <= k.y2 && k.y1 <= y2;
  }
};

// While the panel is redrawn under a limit: the rows whose pixels miss it are left out (their
// colour is still set, so the drawing state ends as after a whole redraw).
const Kasten_Px* g_nur_in = nullptr;
const Kasten_Px* g_zeilen_kaesten = nullptr;  // by row, 1..15

bool Zeile_auslassen(int s) {
  return g_nur_in != nullptr && s >= 1 && s <= 15 && !g_zeilen_kaesten[s].trifft(*g_nur_in);
}

}  // namespace


void Tabelle_zeigen(const Bereichs_Rec& B, uint8_t active) {
  Tabellenkasten();
  Seitenkopf(0, Tab_Oben);
  if (B.Anzahl_Fkt == 0) return;
  pf::SetViewPort(0, Tab_Oben, Tafel_Breite, Tab_Unten, true);
  Schrift(4);
  for (int s = 1; s <= B.Anzahl_Fkt && s <= 15; ++s) {
    const Funktions_Rec* F = B.Funktion[s];
    if (F == nullptr) continue;
    pf::SetColor(s == active ? kAktiveZeile : kLinie);
    if (Zeile_auslassen(s)) continue;
    Fett(Zeile_X, Grundlinie(s), Zeilentext(Formatieren(*F), Tab_Seite));
  }
  Vollbild();
}

void Formel_zeigen(const Bereichs_Rec& B, uint8_t active) {
  Tabellenkasten();
  const int n = B.Anzahl_Fkt > 15 ? 15 : B.Anzahl_Fkt;
  if (n == 0) return;
  Schrift(5);
  pf::SetColor(kLinie);
  Fett(10, Tab_Oben + 40, std::string(1, B.Buchstabe) + " -> ");
  for (int i = 1; i <= n; ++i) {
    int bx = 0, by = 0;
    Eintrag_Ort(i, bx, by);
    if (i == active) pf::SetColor(kAktivEintrag);
    Fett(bx + 50, by, "f");
    Schrift(4);
    Fett(bx + 55, by + 3, std::to_string(i));
    Schrift(5);
    const char bezug = B.Funktion[i] != nullptr ? B.Funktion[i]->Bereich : ' ';
    Fett(bx + 71, by, std::string("(") + bezug + ")");
    pf::SetColor(kLinie);
    if (i < n) pf::OutTextXY(bx + 94, by, "+");
  }
  pf::SetColor(kLinie);
  const int kopf = Tab_Unten - 70;
  pf::Line(0, kopf, Tafel_Breite, kopf);
  Seitenkopf(0, kopf);
  if (active >= 1 && active <= n && B.Funktion[active] != nullptr) {
    const Funktions_Rec& F = *B.Funktion[active];
    Tabellenzeile(F, true, static_cast<int16_t>(kopf - (F.Nummer - 1) * Zeile_Hoehe));
  }
}

void Tabelle_oder_Liste(const Bereichs_Rec& B, uint8_t active) {
  if (Fkt_scroll)
    Tabelle_zeigen(B, active);
  else
    Formel_zeigen(B, active);
}

void Bezug_zeigen(uint8_t i, char letter) {
  if (i < 1 || i > 15) return;
  int bx = 0, by = 0;
  Eintrag_Ort(i, bx, by);
  pf::SetColor(kAktivEintrag);
  Schrift(5);
  Flaeche(bx + 71, by - 10, bx + 86, by, kTabelleFlaeche);
  Fett(bx + 71, by, std::string("(") + letter + ")");
}

// Whole panel ------------------------------------------------------------------------------------

void Tafel_Neu_Zeichnen() {
  Titelkasten();
  if (Aktiver_Bereich != 0 && Arbeitsbereich != nullptr)
    Titel_zeigen(Arbeitsbereich->Buchstabe, Arbeitsbereich->Name.str());
  else
    Titel_zeigen('*', pf::Cp437("Kein IFS"));
  Tabellenkasten();
  Tabellenseite_zeichnen();
}

void Tabellenseite_zeichnen() {
  void (*kopf)(int16_t, int16_t) = Tab_Seite == 0 ? &Kopf_af : &Kopf_pF;
  const bool aktiv = Aktiver_Bereich != 0 && Arbeitsbereich != nullptr;
  const uint8_t f = aktiv ? Aktive_Fkt[Aktiver_Bereich] : 0;
  if (Fkt_scroll) {
    kopf(0, Tab_Oben);
    if (aktiv) Tabelle_zeigen(*Arbeitsbereich, f);
  } else {
    kopf(0, static_cast<int16_t>(Tab_Unten - 70));
    if (aktiv) Formel_zeigen(*Arbeitsbereich, f);
  }
}


// Redrawing the panel after undo and redo -------------------------------------------------------

namespace {

// What Tafel_Neu_Zeichnen paints, as far as undo and redo change it: the layout and view it
// depends on, the title, and per row of the coefficient table its colour and text with the box
// of their pixels.
struct Tafel_Zeile {
  bool da = false;
  int farbe = 0;
  std::string text;
  Kasten_Px kasten;
  bool operator==(const Tafel_Zeile& o) const { return da == o.da && farbe == o.farbe && text == o.text; }
};

struct Tafel_Bild {
  std::vector<int> ansicht;  // layout, page and whether the table of a working region is shown
  std::string titel;
  Tafel_Zeile zeilen[16];
  Kasten_Px kaesten[16];
};

bool Tabelle_da() { return Aktiver_Bereich != 0 && Arbeitsbereich != nullptr && Fkt_scroll; }

Tafel_Bild Beschreiben() {
  Tafel_Bild b;
  b.ansicht = {x,      y,      Kopf_Hoehe, Tafel_Breite, Tab_Oben, Tab_Unten,     Titel_X,   Titel_Y,
               Zeile_X, Zeile_Start, Zeile_Hoehe, Kopf_X,     Kopf_Y,   Spalte_Breite, Tab_Seite, Tabelle_da()};
  if (!Tabelle_da()) return b;
  const Bereichs_Rec& B = *Arbeitsbereich;
  b.titel = Titel_Text(B.Buchstabe, B.Name.str());
  const uint8_t f = Aktive_Fkt[Aktiver_Bereich];
  pf::SetViewPort(0, Tab_Oben, Tafel_Breite, Tab_Unten, true);
  Schrift(4);
  for (int s = 1; s <= B.Anzahl_Fkt && s <= 15; ++s) {
    const Funktions_Rec* F = B.Funktion[s];
    if (F == nullptr) continue;
    Tafel_Zeile& z = b.zeilen[s];
    z.da = true;
    z.farbe = s == f ? kAktiveZeile : kLinie;
    z.text = Zeilentext(Formatieren(*F), Tab_Seite);
  }
  Vollbild();
  return b;
}

// The boxes of the rows: taken from alt where a row is the same (same text, place and font, so
// the same pixels), measured where it is not or where there is no alt.
void Kaesten_messen(Tafel_Bild& b, const Tafel_Bild* alt) {
  pf::SetViewPort(0, Tab_Oben, Tafel_Breite, Tab_Unten, true);
  Schrift(4);
  for (int s = 1; s <= 15; ++s) {
    Tafel_Zeile& z = b.zeilen[s];
    Kasten_Px& k = z.kasten;
    if (alt != nullptr && z == alt->zeilen[s]) {
      k = alt->zeilen[s].kasten;
    } else if (!z.da || !pf::TextBox(Zeile_X, Grundlinie(s), z.text, true, k.x1, k.y1, k.x2, k.y2)) {
      k = Kasten_Px{};
    }
    b.kaesten[s] = k;
  }
  Vollbild();
}

// The panel as the last Tafel_Auffrischen left it: its description and its pixels.
struct Tafel_Stand {
  bool gueltig = false;
  Tafel_Bild bild;
  Kasten_Px flaeche;
  std::vector<uint8_t> pixel;
  uint64_t generation = 0;  // the screen's when the copy was last brought up to date
};

Kasten_Px Tafel_Flaeche() { return Kasten_Px{0, Kopf_Hoehe, Tafel_Breite, Tab_Unten}; }

bool Auf_dem_Schirm(const Kasten_Px& k) {
  return !k.leer() && k.x1 >= 0 && k.y1 >= 0 && k.x2 < pf::ScreenWidth && k.y2 < pf::ScreenHeight;
}

// Copies rectangle r of the screen into the kept pixels, or compares the two there (false when
// they differ); r lies inside the kept area.
bool Gleich_oder_kopieren(Tafel_Stand& t, const Kasten_Px& r, bool kopieren) {
  const uint8_t* schirm = pf::ScreenPixels();
  const size_t breite = size_t(t.flaeche.x2 - t.flaeche.x1 + 1);
  for (int row = r.y1; row <= r.y2; ++row) {
    uint8_t* kopie = t.pixel.data() + size_t(row - t.flaeche.y1) * breite + size_t(r.x1 - t.flaeche.x1);
    const uint8_t* hier = schirm + size_t(row) * pf::ScreenWidth + r.x1;
    if (kopieren)
      std::memcpy(kopie, hier, size_t(r.x2 - r.x1 + 1));
    else if (std::memcmp(kopie, hier, size_t(r.x2 - r.x1 + 1)) != 0)
      return false;
  }
  return true;
}

// The screen still shows the kept panel: nothing was drawn over it since, or it compares equal.
bool Zeigt_Kopie(Tafel_Stand& t) {
  int cx1, cy1, cx2, cy2;
  if (!pf::ScreenChangedSince(t.generation, cx1, cy1, cx2, cy2) ||
      !Kasten_Px{cx1, cy1, cx2, cy2}.trifft(t.flaeche))
    return true;
  return Gleich_oder_kopieren(t, t.flaeche, false);
}

}  // namespace

void Tafel_Auffrischen() {
  static Tafel_Stand t;
  Tafel_Bild neu = Beschreiben();
  const Kasten_Px flaeche = Tafel_Flaeche();
  const bool teilweise = t.gueltig && Tabelle_da() && Auf_dem_Schirm(flaeche) && neu.ansicht == t.bild.ansicht &&
                         neu.titel == t.bild.titel && flaeche.x1 == t.flaeche.x1 && flaeche.y1 == t.flaeche.y1 &&
                         flaeche.x2 == t.flaeche.x2 && flaeche.y2 == t.flaeche.y2 && Zeigt_Kopie(t);
  if (!teilweise) {
    t.gueltig = Tabelle_da() && Auf_dem_Schirm(flaeche);
    if (t.gueltig) Kaesten_messen(neu, nullptr);
    Tafel_Neu_Zeichnen();
    if (!t.gueltig) return;
    t.flaeche = flaeche;
    t.pixel.assign(size_t(flaeche.x2 - flaeche.x1 + 1) * size_t(flaeche.y2 - flaeche.y1 + 1), 0);
    Gleich_oder_kopieren(t, flaeche, true);
    t.generation = pf::ScreenGeneration();
    t.bild = std::move(neu);
    return;
  }
  Kaesten_messen(neu, &t.bild);
  // The rows whose colour or text changed, at their old and their new places. Everything else
  // of the panel is painted alike in both, in the same order.
  Kasten_Px d;
  for (int s = 1; s <= 15; ++s) {
    if (neu.zeilen[s] == t.bild.zeilen[s]) continue;
    d.dazu(t.bild.zeilen[s].kasten);
    d.dazu(neu.zeilen[s].kasten);
  }
  d = Kasten_Px{std::max(d.x1, flaeche.x1), std::max(d.y1, flaeche.y1), std::min(d.x2, flaeche.x2),
                std::min(d.y2, flaeche.y2)};
  if (!d.leer()) {
    pf::LimitDrawing(d.x1, d.y1, d.x2, d.y2);
    g_nur_in = &d;
    g_zeilen_kaesten = neu.kaesten;
    Tafel_Neu_Zeichnen();
    g_nur_in = nullptr;
    g_zeilen_kaesten = nullptr;
    pf::UnlimitDrawing();
    Gleich_oder_kopieren(t, d, true);
  }
  t.generation = pf::ScreenGeneration();
  t.bild = std::move(neu);
}

}  // namespace farnwerk
