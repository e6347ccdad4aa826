// The command menu: hit test rows and columns, the four button looks, bold captions inside their
// buttons, the switch caption, the arrow polylines, and the whole main screen.
#include "app/menue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "screen/layout.h"
#include "mouse/mymouse.h"
#include "palette/farben_tab.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "tests/harness/harness.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::CountIndex;
using test::PixelIndex;

class MenueTest : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    FrischerLaufTest::SetUp();
    ASSERT_TRUE(test::GraphikStarten());
    Layout_Berechnen_Fuer(799, 599);
  }
};

// Hit test ---------------------------------------------------------------------------------------

struct IndexFall {
  int16_t mx, my;
  uint8_t index;
};

TEST_F(MenueTest, MenueIndexFollowsTheRowBoundariesAndTheColumnSplit) {
  // Boundaries on 800 x 600 lie at my = 352, 399, 446, 493, 540; the columns split at 115.
  const IndexFall faelle[] = {
      {10, 350, 0}, {10, 352, 0}, {10, 353, 0}, {10, 399, 0}, {10, 400, 2}, {120, 400, 3},
      {10, 446, 2}, {10, 447, 4}, {10, 494, 6}, {10, 540, 6}, {10, 541, 8}, {10, 599, 8},
      {114, 599, 8}, {115, 599, 9}, {229, 560, 9}, {114, 353, 0}, {115, 353, 1}, {119, 353, 1},
  };
  for (const IndexFall& f : faelle) {
    mx = f.mx;
    my = f.my;
    EXPECT_EQ(Menue_Index(), f.index) << "at (" << f.mx << ", " << f.my << ")";
  }
}

TEST_F(MenueTest, ButtonCornersOfBothColumns) {
  int16_t bx, by;
  Knopf_Ecke(0, bx, by);
  EXPECT_EQ(bx, 7);
  EXPECT_EQ(by, 356);
  Knopf_Ecke(9, bx, by);
  EXPECT_EQ(bx, 118);
  EXPECT_EQ(by, 544);
  Knopf_Ecke(5, bx, by);
  EXPECT_EQ(bx, 118);
  EXPECT_EQ(by, 450);
}

// Button looks -----------------------------------------------------------------------------------

struct LookFall {
  const char* name;
  void (*zeichnen)(int16_t, int16_t);
  int farben[7];
};

TEST_F(MenueTest, EachLookIsSevenNestedRectanglesInItsColours) {
  const LookFall faelle[] = {
      {"Knopf_Oben", Knopf_Oben, {50, 44, 38, 32, 26, 20, 15}},
      {"Knopf_Unten", Knopf_Unten, {50, 44, 38, 32, 25, 17, 11}},
      {"Schalter_Bereich", Schalter_Bereich, {192, 188, 184, 180, 177, 173, 170}},
      {"Schalter_Funktion", Schalter_Funktion, {192, 188, 184, 180, 176, 172, 165}},
  };
  int16_t bx, by;
  Knopf_Ecke(9, bx, by);
  const int w = Knopf_Breite, h = Knopf_Hoehe;
  for (const LookFall& f : faelle) {
    pf::ClearDevice();
    f.zeichnen(bx, by);
    // Top-left: insets 0..3, then 4 where rectangles 4, 5 and 6 all start (6 lies on top).
    EXPECT_EQ(PixelIndex(bx, by), f.farben[0]) << f.name;
    EXPECT_EQ(PixelIndex(bx + 1, by + 1), f.farben[1]) << f.name;
    EXPECT_EQ(PixelIndex(bx + 2, by + 2), f.farben[2]) << f.name;
    EXPECT_EQ(PixelIndex(bx + 3, by + 3), f.farben[3]) << f.name;
    EXPECT_EQ(PixelIndex(bx + 4, by + 4), f.farben[6]) << f.name;
    // Bottom-right: every inset 0..6 shows its own rectangle.
    for (int k = 0; k <= 6; ++k)
      EXPECT_EQ(PixelIndex(bx + w - k, by + h - k), f.farben[k]) << f.name << " inset " << k;
    // Nothing outside the button's rectangle.
    EXPECT_EQ(PixelIndex(bx - 1, by), 0) << f.name;
    EXPECT_EQ(PixelIndex(bx + w + 1, by + h), 0) << f.name;
    EXPECT_EQ(PixelIndex(bx + w, by + h + 1), 0) << f.name;
  }
}

// The 63 pixels inside a rectangle, as a set of points.
std::set<std::pair<int, int>> Schrift(const test::Rect& r) {
  std::set<std::pair<int, int>> s;
  for (int py = r.y1; py <= r.y2; ++py)
    for (int qx = r.x1; qx <= r.x2; ++qx)
      if (PixelIndex(qx, py) == 63) s.insert({qx, py});
  return s;
}

TEST_F(MenueTest, SwitchDrawsItsCaptionBoldAndCentred) {
  int16_t bx, by;
  Knopf_Ecke(9, bx, by);
  const test::Rect knopf{bx, by, bx + Knopf_Breite, by + Knopf_Hoehe};
  const int x1 = Tafel_Breite / 2 + Knopf_Rand / 2 + Knopf_Breite / 2;
  const int c4 = Menue_Oben + Knopf_Rand + 4 * (Knopf_Rand + Knopf_Hoehe) + Knopf_Hoehe / 2;
  const std::pair<void (*)(int16_t, int16_t), const char*> faelle[] = {
      {Schalter_Bereich, "Bereich"}, {Schalter_Funktion, "Funktion"}};
  for (const auto& [zeichnen, text] : faelle) {
    pf::ClearDevice();
    pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 5);
    pf::SetTextJustify(pf::CenterText, pf::CenterText);
    pf::SetColor(63);
    pf::OutTextXY(x1, c4, text);
    pf::OutTextXY(x1 + 1, c4, text);
    const auto erwartet = Schrift(knopf);
    ASSERT_FALSE(erwartet.empty());
    pf::ClearDevice();
    pf::SetColor(7);
    pf::SetTextJustify(pf::LeftText, pf::TopText);
    zeichnen(bx, by);
    EXPECT_EQ(Schrift(knopf), erwartet) << text;
  }
}

// Where the nine command buttons are, inclusive.
std::vector<test::Rect> Knoepfe() {
  std::vector<test::Rect> r;
  for (uint8_t i = 0; i < 9; ++i) {
    int16_t bx, by;
    Knopf_Ecke(i, bx, by);
    r.push_back({bx, by, bx + Knopf_Breite, by + Knopf_Hoehe});
  }
  return r;
}

TEST_F(MenueTest, CaptionsAreBoldAndEachLiesInsideItsButton) {
  pf::ClearDevice();
  Menue_Texte();
  const auto knoepfe = Knoepfe();
  // Every caption pixel is in a button; the switch (cell 9) gets no caption here.
  int draussen = 0;
  for (int py = 0; py <= y; ++py)
    for (int qx = 0; qx <= x; ++qx) {
      if (PixelIndex(qx, py) != 63) continue;
      bool drin = false;
      for (const auto& k : knoepfe) drin |= qx > k.x1 + 4 && qx < k.x2 - 6 && py > k.y1 + 4 && py < k.y2 - 6;
      draussen += drin ? 0 : 1;
    }
  EXPECT_EQ(draussen, 0);
  for (size_t i = 0; i < knoepfe.size(); ++i) {
    const auto s = Schrift(knoepfe[i]);
    ASSERT_FALSE(s.empty()) << "cell " << i;
    // Bold: every caption pixel has a lit neighbour to its right or left.
    for (const auto& [qx, py] : s) {
      EXPECT_TRUE(s.count({qx + 1, py}) || s.count({qx - 1, py})) << "cell " << i;
      // Centred: the ink's horizontal middle is within two pixels of the button's middle.
    }
    int lo = 10000, hi = -1;
    for (const auto& p : s) lo = std::min(lo, p.first), hi = std::max(hi, p.first);
    const int mitte = (knoepfe[i].x1 + knoepfe[i].x2) / 2;
    EXPECT_LE(std::abs((lo + hi) / 2 - mitte), 2) << "cell " << i;
  }
  // The two-line captions of row 2 reach over more rows than a one-line caption.
  auto hoehe = [&](size_t i) {
    const auto s = Schrift(knoepfe[i]);
    int lo = 10000, hi = -1;
    for (const auto& p : s) lo = std::min(lo, p.second), hi = std::max(hi, p.second);
    return hi - lo;
  };
  EXPECT_GT(hoehe(4), hoehe(6) + 8);
  EXPECT_GT(hoehe(5), hoehe(7) + 8);
}

TEST_F(MenueTest, CaptionsComeBackOverARedrawnButton) {
  pf::ClearDevice();
  int16_t bx, by;
  Knopf_Ecke(2, bx, by);
  Knopf_Oben(bx, by);
  Menue_Texte();
  const test::Rect r{bx, by, bx + Knopf_Breite, by + Knopf_Hoehe};
  const auto vorher = Schrift(r);
  Knopf_Unten(bx, by);
  EXPECT_TRUE(Schrift(r).empty());
  Menue_Texte();
  EXPECT_EQ(Schrift(r), vorher);
}

// Arrows -----------------------------------------------------------------------------------------

struct PfeilFall {
  const char* name;
  void (*zeichnen)(int16_t, int16_t);
  std::vector<pf::PointType> ecken;  // relative to (px, py), c = 5
};

TEST_F(MenueTest, ArrowsAreTheOpenPolylinesOfTheirCorners) {
  const PfeilFall faelle[] = {
      {"Rechts", Pfeil_Rechts,
       {{5, 0}, {10, 0}, {10, -4}, {18, 3}, {10, 11}, {10, 7}, {5, 7}, {5, 1}}},
      {"Links", Pfeil_Links,
       {{-5, 0}, {-10, 0}, {-10, -4}, {-18, 3}, {-10, 11}, {-10, 7}, {-5, 7}, {-5, 1}}},
      {"Hoch", Pfeil_Hoch,
       {{0, -5}, {0, -10}, {-4, -10}, {3, -18}, {10, -10}, {6, -10}, {6, -5}, {0, -5}}},
  };
  const int px = 400, py = 300;
  const test::Rect feld{px - 30, py - 30, px + 30, py + 30};
  for (const PfeilFall& f : faelle) {
    pf::ClearDevice();
    std::vector<pf::PointType> p;
    for (const auto& e : f.ecken) p.push_back({px + e.x, py + e.y});
    pf::SetColor(63);
    pf::DrawPoly(static_cast<int>(p.size()), p.data());
    const auto erwartet = Schrift(feld);
    pf::ClearDevice();
    pf::SetColor(63);
    f.zeichnen(px, py);
    EXPECT_EQ(Schrift(feld), erwartet) << f.name;
    // Drawn in the current colour.
    pf::ClearDevice();
    pf::SetColor(90);
    f.zeichnen(px, py);
    EXPECT_EQ(CountIndex(feld, 90), static_cast<int>(erwartet.size())) << f.name;
  }
}

// Whole screen -----------------------------------------------------------------------------------

TEST_F(MenueTest, MainScreenHasItsFrameFillsButtonsAndSwitch) {
  Farben_Tab_Start();
  for (int i = 0; i < 256; ++i)
    pf::SetRGBPalette(i, Farben_Tab[i].r, Farben_Tab[i].g, Farben_Tab[i].b);
  pf::ClearDevice();
  Hauptbild_Zeichnen();
  EXPECT_TRUE(pf::WriteScreenPng(test::TestOutputDir() + "/hauptbild.png"));

  // Border and the separating lines.
  EXPECT_EQ(PixelIndex(0, 300), 63);
  EXPECT_EQ(PixelIndex(799, 300), 63);
  EXPECT_EQ(PixelIndex(400, 599), 63);
  EXPECT_EQ(PixelIndex(400, Kopf_Hoehe), 63);
  EXPECT_EQ(PixelIndex(500, y - Streifen), 63);
  EXPECT_EQ(PixelIndex(Tafel_Breite, 300), 63);
  EXPECT_EQ(PixelIndex(Arbeit_Links, 300), 63);
  EXPECT_EQ(PixelIndex(100, Menue_Oben), 63);
  EXPECT_EQ(PixelIndex(Streifen, Tab_Unten + 10), 63);
  EXPECT_EQ(PixelIndex(Tafel_Breite - Streifen, Tab_Unten + 10), 63);
  EXPECT_EQ(PixelIndex(Tafel_Breite + 10, y - 10), 63);  // the corner field's diagonal
  // Middle of the scroll strip: fill 17 at its corners, the caption in 63 over it.
  EXPECT_EQ(PixelIndex(Streifen + 1, Tab_Unten + 1), 17);
  EXPECT_EQ(PixelIndex(Tafel_Breite - Streifen - 1, Menue_Oben - 1), 17);
  EXPECT_GT(CountIndex({Streifen + 1, Tab_Unten + 1, Tafel_Breite - Streifen - 1, Menue_Oben - 1}, 63), 20);
  // Arrows in the strip's two buttons.
  EXPECT_EQ(PixelIndex(Streifen - 5, Menue_Oben - 13), 63);
  EXPECT_EQ(PixelIndex(Tafel_Breite - Streifen + 5, Menue_Oben - 13), 63);
  // Buttons raised, the switch in its "Bereich" look.
  for (uint8_t i = 0; i < 9; ++i) {
    int16_t bx, by;
    Knopf_Ecke(i, bx, by);
    EXPECT_EQ(PixelIndex(bx + Knopf_Breite - 6, by + Knopf_Hoehe - 6), 15) << "cell " << int(i);
  }
  int16_t bx, by;
  Knopf_Ecke(9, bx, by);
  EXPECT_EQ(PixelIndex(bx + Knopf_Breite - 6, by + Knopf_Hoehe - 6), 170);
}

}  // namespace
}  // namespace farnwerk
