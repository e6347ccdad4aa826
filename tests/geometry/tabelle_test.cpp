// The left panel: number formats, row texts, header columns over the row fields, row colours and
// clearing, the formula list, and the fit of fifteen rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "harness.h"
#include "platform/graph.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::CountIndex;
using test::PixelIndex;
using test::Rect;

// Number formats ------------------------------------------------------------------------------

struct FormatFall {
  double v;
  const char* koeff;
  const char* pF;
};

const FormatFall kFormate[] = {
    {0.5, " 0.50", "0.50"},
    {-0.3, "-0.30", "-0.30"},
    {10.5, "10.50", "10.50"},
    {100.25, "100.2", "100.2"},
    {-12.5, "-12.5", "-12.5"},
    {123.456, "123.4", "123.4"},
    {0.125, " 0.13", "0.13"},     // half away from zero
    {-0.125, "-0.13", "-0.13"},
    {-0.004, "-0.00", "-0.00"},   // the minus stays
    {0.0, " 0.00", "0.00"},
    {1.0, " 1.00", "1.00"},
    {0.25, " 0.25", "0.25"},
    {0.995, " 0.99", "0.99"},     // the double is 0.994999999999999996 to 18 digits
    {9.999, "10.00", "10.00"},    // carry into a new digit
    {99.999, "100.0", "100.0"},
    {-99.996, "-100.", "-100."},
    {1e-30, " 0.00", "0.00"},
    {-1e-30, "-0.00", "-0.00"},
    {1e38, "99999", "99999"},     // the largest reals are cut, never overflow
    {-1e38, "-9999", "-9999"},
};

TEST(TabelleFormat, CoefficientAndProbabilityTexts) {
  for (const FormatFall& f : kFormate) {
    SCOPED_TRACE(f.v);
    EXPECT_EQ(Koeff_Text(f.v), f.koeff);
    EXPECT_EQ(pF_Text(f.v), f.pF);
  }
}

// A redraw formats the same values over and over; texts come back right however many other
// values were formatted in between (and share the remembered slots).
TEST(TabelleFormat, TextsStayRightWhenFormattedAgainAmongManyOthers) {
  for (int runde = 0; runde < 3; ++runde) {
    for (int k = 0; k < 3000; ++k) Koeff_Text(-7.0 + k * 0.00471);
    for (const FormatFall& f : kFormate) {
      SCOPED_TRACE(f.v);
      EXPECT_EQ(Koeff_Text(f.v), f.koeff);
      EXPECT_EQ(pF_Text(f.v), f.pF);
      EXPECT_EQ(Koeff_Text(-7.0 + runde * 0.00471), Koeff_Text(-7.0 + runde * 0.00471));
    }
  }
  EXPECT_EQ(Koeff_Text(-7.0 + 1000 * 0.00471), "-2.29");
}

TEST(TabelleFormat, ValuesStoredAsRealsRoundAsShown) {
  // The records hold 6-byte reals; their decimal expansions must not show the conversion.
  EXPECT_EQ(Koeff_Text(real(0.3)), " 0.30");
  EXPECT_EQ(Koeff_Text(real(-0.7)), "-0.70");
  EXPECT_EQ(Koeff_Text(real(0.125)), " 0.13");
  EXPECT_EQ(Koeff_Text(real(RealMax())).size(), 5u);
  EXPECT_EQ(pF_Text(real(1.0 / 3.0)), "0.33");
}

TEST(TabelleFormat, NonFiniteInputGivesFiveCharacters) {
  EXPECT_EQ(Koeff_Text(std::numeric_limits<double>::quiet_NaN()), " 0.00");
  EXPECT_EQ(Koeff_Text(std::numeric_limits<double>::infinity()), "17014");
  EXPECT_EQ(Koeff_Text(-std::numeric_limits<double>::infinity()), "-1701");
  EXPECT_EQ(pF_Text(std::numeric_limits<double>::max()), "17976");
}

// Fixture: fonts loaded, layout of 800 x 600, a region with linear and nonlinear functions ----

class TabelleTest : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    test::FrischerLaufTest::SetUp();
    ASSERT_TRUE(test::GraphikStarten());
    Layout_Berechnen_Fuer(799, 599);
    Ansicht_Start();
  }

  // Function n of the test region: linear with the given coefficients, or nonlinear.
  void Setze(uint8_t n, bool linear, double k, double p, char bezug) {
    Funktions_Rec& F = fkt_[n];
    F = Funktions_Rec{};
    F.Nummer = n;
    F.Linear = linear;
    F.Bereich = bezug;
    F.Wahrscheinlichkeit = p;
    if (linear) {
      lin_[n] = Lin_Koeff{k, k, k, k, k, k};
      F.Lin = &lin_[n];
    }
    B_.Funktion[n] = &F;
    B_.Anzahl_Fkt = std::max<uint8_t>(B_.Anzahl_Fkt, n);
  }
  void Region(uint8_t n) {
    B_ = Bereichs_Rec{};
    B_.Buchstabe = 'A';
    B_.Name.set("noname.ifs");
    for (uint8_t i = 1; i <= n; ++i) Setze(i, i % 4 != 2, -0.3, 0.25, static_cast<char>('A' + i % 3));
  }

  // Top and bottom screen rows of table row n in a table whose top is y0.
  int RowTop(int n, int y0 = -1) const { return (y0 < 0 ? Tab_Oben : y0) + (n - 1) * Zeile_Hoehe + Zeile_Start + 1; }
  int RowBottom(int n, int y0 = -1) const { return (y0 < 0 ? Tab_Oben : y0) + n * Zeile_Hoehe + Zeile_Start + 1; }

  Bereichs_Rec B_;
  Funktions_Rec fkt_[16];
  Lin_Koeff lin_[16];
};

// Columns of colour c in the rectangle: the smallest x with such a pixel, or -1.
int FirstInkX(const Rect& r, int c) {
  for (int px = r.x1; px <= r.x2; ++px)
    for (int py = r.y1; py <= r.y2; ++py)
      if (PixelIndex(px, py) == c) return px;
  return -1;
}
int LastInkX(const Rect& r, int c) {
  for (int px = r.x2; px >= r.x1; --px)
    for (int py = r.y1; py <= r.y2; ++py)
      if (PixelIndex(px, py) == c) return px;
  return -1;
}
int LastInkY(const Rect& r, int c) {
  for (int py = r.y2; py >= r.y1; --py)
    for (int px = r.x1; px <= r.x2; ++px)
      if (PixelIndex(px, py) == c) return py;
  return -1;
}

// Row texts -----------------------------------------------------------------------------------

TEST_F(TabelleTest, RowTextsOfBothPages) {
  Setze(1, true, 0.5, 0.25, 'B');
  lin_[1] = Lin_Koeff{0.5, -0.3, 10.5, 100.25, -12.5, 0.0};
  Setze(2, false, 0, 0.125, 'C');
  EXPECT_EQ(Zeilen_Text(fkt_[1], 0), " 0.50 -0.30 10.50 100.2  -12.5  0.00   0.25   B");
  EXPECT_EQ(Zeilen_Text(fkt_[1], 1), "10.50 100.2  -12.5  0.00   0.25    B");
  EXPECT_EQ(Zeilen_Text(fkt_[2], 0), "  nichtlineare Fkt");
  EXPECT_EQ(Zeilen_Text(fkt_[2], 1), "  nichtlineare Fkt.        0.13    C");
}

// Headers ---------------------------------------------------------------------------------------

TEST_F(TabelleTest, HeaderMeasuresTheSpaceWidthAfresh) {
  Leer_Breite = 0;
  Kopf_pF(0, Tab_Oben);
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 4);
  EXPECT_EQ(Leer_Breite, pf::TextWidth(" "));
  EXPECT_GT(Leer_Breite, 0);
}

// Each header label starts inside the x range of the row field it names, on both pages.
TEST_F(TabelleTest, HeaderLabelsStandOverTheirColumns) {
  Setze(1, true, -0.3, 0.25, 'B');
  for (uint8_t seite : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(seite));
    Tab_Seite = seite;
    pf::ClearDevice();
    Tabelle_zeigen(B_, 0);
    const std::string text = Zeilen_Text(fkt_[1], seite);
    pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 4);
    // Start of each field in the row text, and its length.
    struct Feld { size_t start, laenge; };
    std::vector<Feld> felder;
    for (size_t i = 0; i < text.size();) {
      if (text[i] == ' ') { ++i; continue; }
      size_t j = i;
      while (j < text.size() && text[j] != ' ') ++j;
      felder.push_back({i, j - i});
      i = j;
    }
    // Page 0 shows six coefficients under a..f; page 1 four, then p(F) and the letter.
    ASSERT_GE(felder.size(), 6u);
    const int c = Kopf_X, p = Spalte_Breite, w = Leer_Breite;
    const int pos0[6] = {c, c + p, c + 2 * p, c + 3 * p, c + 4 * p + w, c + 5 * p + w};
    const int pos1[6] = {c, c + p, c + 2 * p + w, c + 3 * p + w, c + 4 * p + 2 * w - 2, c + 5 * p + 3 * w - 2};
    const int kopfY1 = Tab_Oben + 1, kopfY2 = Tab_Oben + Zeile_Start - 1;
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      const int pos = seite == 0 ? pos0[k] : pos1[k];
      const int links = Zeile_X + pf::TextWidth(text.substr(0, felder[k].start));
      const int rechts = Zeile_X + pf::TextWidth(text.substr(0, felder[k].start + felder[k].laenge));
      const int ink = FirstInkX({pos - 2, kopfY1, pos + 8, kopfY2}, 63);
      ASSERT_GE(ink, 0) << "no header label near x = " << pos;
      EXPECT_GE(ink, links);
      EXPECT_LT(ink, rechts);
      // The row's ink of this field lies under its label, in the same range.
      const int zeileInk = FirstInkX({links, RowTop(1), rechts, RowBottom(1)}, 63);
      EXPECT_GE(zeileInk, links);
    }
  }
}

// Rows ------------------------------------------------------------------------------------------

TEST_F(TabelleTest, RowColourAndClearing) {
  Region(3);
  Tabelle_zeigen(B_, 0);
  for (bool aktiv : {true, false}) {
    SCOPED_TRACE(aktiv);
    // Something left over in row 2 must be cleared; rows 1 and 3 stay as they were.
    pf::SetFillStyle(pf::SolidFill, 5);
    pf::Bar(1, RowTop(2), Tafel_Breite - 1, RowBottom(2));
    const Rect r1{1, RowTop(1), Tafel_Breite - 1, RowTop(2) - 1};
    const Rect r2{1, RowTop(2), Tafel_Breite - 1, RowBottom(2)};
    const Rect r3{1, RowBottom(2) + 1, Tafel_Breite - 1, RowBottom(3)};
    const int vorher1 = CountIndex(r1, 63), vorher3 = CountIndex(r3, 63);
    Tabellenzeile(fkt_[2], aktiv, Tab_Oben);
    EXPECT_EQ(CountIndex(r2, 5), 0);
    EXPECT_GT(CountIndex(r2, aktiv ? 70 : 63), 0);
    EXPECT_EQ(CountIndex(r2, aktiv ? 63 : 70), 0);
    EXPECT_EQ(CountIndex(r1, 63), vorher1);
    EXPECT_EQ(CountIndex(r3, 63), vorher3);
    EXPECT_EQ(CountIndex(r1, 70) + CountIndex(r3, 70), 0);
  }
  // The full-screen viewport is back.
  pf::ViewPortType vp{};
  pf::GetViewSettings(vp);
  EXPECT_EQ(vp.x1, 0);
  EXPECT_EQ(vp.y1, 0);
  EXPECT_EQ(vp.x2, x);
  EXPECT_EQ(vp.y2, y);
}

TEST_F(TabelleTest, BoldIsTheTextTwiceOnePixelApart) {
  Setze(1, false, 0, 0.25, 'A');
  Tabellenzeile(fkt_[1], false, Tab_Oben);
  const Rect r{1, RowTop(1), Tafel_Breite - 1, RowBottom(1)};
  std::vector<uint8_t> fett;
  for (int py = r.y1; py <= r.y2; ++py)
    for (int px = r.x1; px <= r.x2; ++px) fett.push_back(PixelIndex(px, py) == 63);
  // Once, by hand, then again one pixel right: the same pixels.
  pf::ClearDevice();
  pf::SetColor(63);
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 4);
  pf::SetTextJustify(pf::LeftText, pf::BottomText);
  const int baseline = Tab_Oben + Zeile_Hoehe + Zeile_Start;
  pf::OutTextXY(Zeile_X, baseline, "  nichtlineare Fkt");
  pf::OutTextXY(Zeile_X + 1, baseline, "  nichtlineare Fkt");
  size_t i = 0, unterschiede = 0;
  for (int py = r.y1; py <= r.y2; ++py)
    for (int px = r.x1; px <= r.x2; ++px) unterschiede += fett[i++] != (PixelIndex(px, py) == 63);
  EXPECT_EQ(unterschiede, 0u);
}

std::vector<uint8_t> Pixels(const Rect& r) {
  std::vector<uint8_t> v;
  for (int py = r.y1; py <= r.y2; ++py)
    for (int px = r.x1; px <= r.x2; ++px) v.push_back(static_cast<uint8_t>(PixelIndex(px, py)));
  return v;
}

TEST_F(TabelleTest, UpdatePFWritesPageOneTextsUpToAQuarterOfTheScreen) {
  Setze(1, true, 0.5, 0.25, 'B');
  lin_[1] = Lin_Koeff{-0.3, 0.5, 10.5, -12.5, 1.0, 2.0};
  const int rechterRand = x / 4 - 1;
  const Rect bis{0, RowTop(1), rechterRand, RowBottom(1)};
  const Rect danach{rechterRand + 1, RowTop(1), Tafel_Breite - 1, RowBottom(1)};
  // What a page-1 row shows up to the clip edge.
  Tab_Seite = 1;
  Tabelle_zeigen(B_, 0);
  Tabellenzeile(fkt_[1], true, Tab_Oben);
  const std::vector<uint8_t> seite1 = Pixels(bis);

  Tab_Seite = 0;
  Tabelle_zeigen(B_, 0);
  const std::vector<uint8_t> seite0Rest = Pixels(danach);
  update_pF(fkt_[1], true);
  EXPECT_EQ(Pixels(bis), seite1);
  // Right of the clip edge the page-0 row is left as it was.
  EXPECT_EQ(Pixels(danach), seite0Rest);
  EXPECT_EQ(CountIndex(danach, 70), 0);
}

TEST_F(TabelleTest, FifteenRowsFitInTheBox) {
  ASSERT_EQ(Tab_Unten, 329);
  Region(15);
  Tabelle_zeigen(B_, 15);
  EXPECT_EQ(Tab_Oben + 15 * Zeile_Hoehe + Zeile_Start, 325);
  // Row 15 is drawn in the active colour, its ink ends on its baseline, the box's bottom line
  // is whole.
  const Rect zeile15{1, RowTop(15), Tafel_Breite - 1, Tab_Unten - 1};
  EXPECT_GT(CountIndex(zeile15, 70), 0);
  EXPECT_LE(LastInkY(zeile15, 70), 325);
  EXPECT_EQ(CountIndex({0, Tab_Unten, Tafel_Breite, Tab_Unten}, 63), Tafel_Breite + 1);
  // Every row has ink.
  for (int n = 1; n <= 15; ++n)
    EXPECT_GT(CountIndex({1, RowTop(n), Tafel_Breite - 1, RowBottom(n) - 1}, n == 15 ? 70 : 63), 0) << n;
}

TEST_F(TabelleTest, EmptyRegionShowsBoxAndHeaderOnly) {
  Region(0);
  Tabelle_zeigen(B_, 0);
  const Rect kopf{1, Tab_Oben + 1, Tafel_Breite - 1, Tab_Oben + Zeile_Start - 1};
  const Rect rest{1, Tab_Oben + Zeile_Start, Tafel_Breite - 1, Tab_Unten - 1};
  EXPECT_GT(CountIndex(kopf, 63), 0);
  EXPECT_EQ(CountIndex(rest, 165), (rest.x2 - rest.x1 + 1) * (rest.y2 - rest.y1 + 1));
  pf::ClearDevice();
  Formel_zeigen(B_, 0);
  const Rect innen{1, Tab_Oben + 1, Tafel_Breite - 1, Tab_Unten - 1};
  EXPECT_EQ(CountIndex(innen, 165), (innen.x2 - innen.x1 + 1) * (innen.y2 - innen.y1 + 1));
}

// Title -----------------------------------------------------------------------------------------

TEST_F(TabelleTest, TitleInItsBox) {
  Titelkasten();
  Titel_zeigen('C', "noname.ifs");
  const Rect innen{1, Kopf_Hoehe + 1, Tafel_Breite - 1, Tab_Oben - 1};
  const int flaeche = (innen.x2 - innen.x1 + 1) * (innen.y2 - innen.y1 + 1);
  EXPECT_EQ(CountIndex(innen, 170) + CountIndex(innen, 69), flaeche);
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 7);
  const int breite = pf::TextWidth("C) noname.ifs");
  EXPECT_GE(FirstInkX(innen, 69), Titel_X);
  EXPECT_LE(LastInkX(innen, 69), Titel_X + breite);
  EXPECT_GT(LastInkX(innen, 69), Titel_X + breite - 12);  // the whole name is there
  EXPECT_EQ(CountIndex({0, Kopf_Hoehe, Tafel_Breite, Kopf_Hoehe}, 63), Tafel_Breite + 1);
}

// Formula list ----------------------------------------------------------------------------------

struct FormelLayout {
  int16_t maxX, maxY;
};

TEST_F(TabelleTest, FormulaListEntriesPlusSignsAndActiveRow) {
  for (const FormelLayout& l : {FormelLayout{799, 599}, FormelLayout{1023, 767}}) {
    SCOPED_TRACE(l.maxX);
    Layout_Berechnen_Fuer(l.maxX, l.maxY);
    for (uint8_t n : {4, 11, 15}) {
      SCOPED_TRACE(static_cast<int>(n));
      pf::ClearDevice();
      Region(n);
      const uint8_t aktiv = n == 4 ? 2 : n;
      Formel_zeigen(B_, aktiv);
      auto Eintrag = [](int i, int& bx, int& by) {
        bx = ((i - 1) % 3) * 56;
        by = Tab_Oben + ((i - 1) / 3) * 30 + 40;
      };
      for (int i = 1; i <= n; ++i) {
        SCOPED_TRACE(i);
        int bx, by;
        Eintrag(i, bx, by);
        const int farbe = i == aktiv ? 69 : 63;
        EXPECT_GT(CountIndex({bx + 50, by - 12, bx + 90, by + 3}, farbe), 0);
        // "+" after every entry but the last, always in colour 63.
        const Rect plus{bx + 93, by - 12, bx + 104, by};
        EXPECT_EQ(CountIndex(plus, 63) > 0, i < n);
        EXPECT_EQ(CountIndex(plus, 69), 0);
      }
      // Only the active entry uses 69.
      int abx = 0, aby = 0;
      Eintrag(aktiv, abx, aby);
      EXPECT_EQ(CountIndex({0, Tab_Oben, Tafel_Breite, Tab_Unten}, 69),
                CountIndex({abx + 50, aby - 12, abx + 90, aby + 3}, 69));
      // The active function's row lies directly under the bottom header, as row 1.
      const int kopf = Tab_Unten - 70;
      EXPECT_EQ(CountIndex({0, kopf, Tafel_Breite, kopf}, 63), Tafel_Breite + 1);
      EXPECT_GT(CountIndex({1, kopf + 1, Tafel_Breite - 1, kopf + Zeile_Start - 1}, 63), 0);
      // (The row's viewport reaches the box's right border, so page 0's long text touches it.)
      const Rect unter{1, kopf + Zeile_Start + 1, Tafel_Breite, kopf + Zeile_Start + Zeile_Hoehe + 1};
      EXPECT_GT(CountIndex(unter, 70), 0);
      EXPECT_EQ(CountIndex({0, Tab_Oben, Tafel_Breite, Tab_Unten}, 70), CountIndex(unter, 70));
    }
  }
}

TEST_F(TabelleTest, FormulaSubscriptTenHasTwoDigits) {
  Region(10);
  Formel_zeigen(B_, 0);
  // Entry 10: first column, fourth line. Its subscript starts at bx + 55 on by + 3.
  const int bx = 0, by = Tab_Oben + 3 * 30 + 40;
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 4);
  const int eineZiffer = pf::TextWidth("1");
  const Rect unten{bx + 55, by - 4, bx + 70, by + 3};
  EXPECT_GT(LastInkX(unten, 63), bx + 55 + eineZiffer);
  // Entry 9's subscript is one digit: nothing past the first digit's cell.
  const int bx9 = 112;
  EXPECT_LE(LastInkX({bx9 + 55, by - 30 - 4, bx9 + 70, by - 30 + 3}, 63), bx9 + 55 + eineZiffer + 1);
}

TEST_F(TabelleTest, ReferenceLetterRewrittenInTheActiveColour) {
  Region(5);
  Formel_zeigen(B_, 0);
  const int bx = 56, by = Tab_Oben + 30 + 40;  // entry 5
  const Rect feld{bx + 71, by - 10, bx + 86, by};
  EXPECT_GT(CountIndex(feld, 63), 0);
  Bezug_zeigen(5, 'K');
  EXPECT_EQ(CountIndex(feld, 63), 0);
  EXPECT_GT(CountIndex(feld, 69), 0);
}


// Screenshots to look at -------------------------------------------------------------------------
// Not a pixel check: writes the panel with both pages and the formula list beside a work area
// with two regions into the test output directory, with the colour table of the run directory.

bool Palette_laden() {
  std::FILE* f = std::fopen((test::RunDir() + "/Farben.tab").c_str(), "rb");
  if (f == nullptr) return false;
  uint8_t b[1536];
  const bool ganz = std::fread(b, 1, sizeof b, f) == sizeof b;
  std::fclose(f);
  if (!ganz) return false;
  auto W = [&](int i) { return static_cast<int16_t>(b[2 * i] | (b[2 * i + 1] << 8)); };
  for (int i = 0; i < 256; ++i) pf::SetRGBPalette(i, W(3 * i), W(3 * i + 1), W(3 * i + 2));
  return true;
}

// A part of the screen enlarged, to look at the glyphs and the shadows.
bool Ausschnitt_schreiben(const std::string& pfad, int x0, int y0, int w, int h, int faktor) {
  std::vector<uint8_t> v;
  for (int py = 0; py < h * faktor; ++py)
    for (int px = 0; px < w * faktor; ++px)
      v.push_back(static_cast<uint8_t>(std::max(0, PixelIndex(x0 + px / faktor, y0 + py / faktor))));
  return pf::WriteIndexedPng(pfad, v.data(), w * faktor, h * faktor);
}

TEST_F(TabelleTest, ScreenshotsOfPanelAndWorkArea) {
  ASSERT_TRUE(Palette_laden());
  Region(0);
  Setze(1, true, 0, 0.25, 'A');
  lin_[1] = Lin_Koeff{0.5, 0.0, 0.0, 0.5, 0.0, 0.0};
  Setze(2, true, 0, 0.25, 'A');
  lin_[2] = Lin_Koeff{0.5, 0.0, 0.0, 0.5, 0.5, 0.0};
  Setze(3, false, 0, 0.2, 'B');
  Setze(4, true, 0, 0.3, 'B');
  lin_[4] = Lin_Koeff{-0.3, 0.25, 0.125, 0.4, 0.25, 0.5};
  Setze(5, true, 0, 0.0, 'A');
  lin_[5] = Lin_Koeff{123.456, -12.5, -0.004, 10.5, -100.25, 1.0};

  Rahmen_init();
  ASSERT_TRUE(Bereich_einfuegen(1));
  ASSERT_TRUE(Bereich_einfuegen(2));
  const Rahmen_Punkt a[5] = {{40, 40}, {300, 40}, {300, 300}, {40, 300}, {40, 40}};
  const Rahmen_Punkt b[5] = {{360, 80}, {520, 40}, {560, 240}, {400, 280}, {360, 80}};
  for (int k = 0; k < 5; ++k) {
    Rahmen_Tab[1].Bereichsrahmen[k] = a[k];
    Rahmen_Tab[2].Bereichsrahmen[k] = b[k];
  }
  auto Lin = [](uint8_t r, uint8_t j, const Rahmen_Punkt (&p)[4], Rahmen_Punkt fix) {
    ASSERT_TRUE(Lin_einfuegen(r, j));
    for (int k = 0; k < 5; ++k) Rahmen_Tab[r].Fktrahmen[j][k] = p[k % 4];
    Rahmen_Tab[r].Fixpunkte[j] = fix;
    Rahmen_Tab[r].Fixpunkt_da[j] = true;
  };
  Lin(1, 1, {{40, 40}, {170, 40}, {170, 170}, {40, 170}}, {40, 40});
  Lin(1, 2, {{170, 40}, {300, 40}, {300, 170}, {170, 170}}, {300, 40});
  ASSERT_TRUE(NL_einfuegen(1, 3));
  for (int i = 0; i < 16; ++i)
    Rahmen_Tab[1].NL_Gitter[3][i] = {60.0 + 30 * (i % 4) + 6 * std::sin(i), 190.0 + 30 * (i / 4) - 40 * (i % 4 == 3)};
  Lin(1, 4, {{120, 120}, {240, 150}, {220, 260}, {100, 230}}, {170, 190});
  Lin(2, 1, {{380, 90}, {460, 70}, {480, 170}, {400, 190}}, {430, 130});

  struct Bild {
    const char* name;
    uint8_t seite;
    bool formel;
  };
  for (const Bild& bild : {Bild{"panel_seite0", 0, false}, Bild{"panel_seite1", 1, false},
                           Bild{"panel_formel", 0, true}}) {
    pf::ClearDevice();
    Tab_Seite = bild.seite;
    Titelkasten();
    Titel_zeigen('A', "noname.ifs");
    if (bild.formel)
      Formel_zeigen(B_, 4);
    else
      Tabelle_zeigen(B_, 4);
    Arbeitsrand_zeichnen();
    Arbeitsbereich_loeschen();
    Arbeitsbereich_zeichnen(1, 4, true, true);
    const std::string pfad = test::TestOutputDir() + "/" + bild.name;
    EXPECT_TRUE(pf::WriteScreenPng(pfad + ".png"));
    EXPECT_TRUE(Ausschnitt_schreiben(pfad + "_lupe.png", 0, Kopf_Hoehe - 2, 240, 305, 3));
  }
  EXPECT_TRUE(Ausschnitt_schreiben(test::TestOutputDir() + "/arbeitsbereich_lupe.png", 520, 250, 280, 300, 3));
  Rahmen_freigeben();
}

}  // namespace
}  // namespace farnwerk
