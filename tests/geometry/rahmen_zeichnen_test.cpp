// Frame drawing of the work area: styles and colours, the shadow, the display switches, erasing,
// scrolling, clipping, and the full redraw with the active items on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "model/modell.h"
#include "harness.h"
#include "platform/graph.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::CountIndex;
using test::LinePixels;
using test::PixelIndex;
using test::Rect;

// Screen position of frame units (no scroll): the work area's bottom-left corner is the origin.
int SX(double X) { return Arbeit_Links + static_cast<int>(X) - Scroll_X; }
int SY(double Y) { return Kopf_Hoehe + static_cast<int>(Arbeit_Hoehe() - Y) + Scroll_Y; }

struct Quadrat {
  Rahmen_Punkt p[5];
};
// Corner 0 bottom left, then counter-clockwise.
Quadrat Achsenquadrat(double x0, double y0, double x1, double y1) {
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}};
}
// The same square mirrored: corner 1 bottom left, corner 0 to its right.
Quadrat Gespiegelt(double x0, double y0, double x1, double y1) {
  return {{{x1, y0}, {x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}};
}

int Farbe_ausser(const std::vector<uint8_t>& v, int ausser) {
  for (uint8_t c : v)
    if (c != ausser) return c;
  return ausser;
}
bool Alle(const std::vector<uint8_t>& v, int c) {
  for (uint8_t p : v)
    if (p != c) return false;
  return true;
}
size_t Anzahl(const std::vector<uint8_t>& v, int c) {
  size_t n = 0;
  for (uint8_t p : v) n += p == c;
  return n;
}
bool Bildschirm_leer() {
  const uint8_t* s = pf::ScreenPixels();
  for (int i = 0; i < pf::ScreenWidth * pf::ScreenHeight; ++i)
    if (s[i] != 0) return false;
  return true;
}
std::vector<uint8_t> Bildschirm() {
  const uint8_t* s = pf::ScreenPixels();
  return std::vector<uint8_t>(s, s + pf::ScreenWidth * pf::ScreenHeight);
}

class RahmenZeichnenTest : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    test::FrischerLaufTest::SetUp();
    Layout_Berechnen_Fuer(799, 599);
    Ansicht_Start();
    Rahmen_init();
    pf::ClearDevice();
  }
  void TearDown() override {
    Rahmen_freigeben();
    test::FrischerLaufTest::TearDown();
  }

  // Opens slot r with the given frame.
  void Bereich(uint8_t r, const Quadrat& q) {
    ASSERT_TRUE(Bereich_einfuegen(r));
    for (int k = 0; k < 5; ++k) Rahmen_Tab[r].Bereichsrahmen[k] = q.p[k];
  }
  void Linear(uint8_t r, uint8_t j, const Quadrat& q, Rahmen_Punkt fix, bool da = true) {
    ASSERT_TRUE(Lin_einfuegen(r, j));
    for (int k = 0; k < 5; ++k) Rahmen_Tab[r].Fktrahmen[j][k] = q.p[k];
    Rahmen_Tab[r].Fixpunkte[j] = fix;
    Rahmen_Tab[r].Fixpunkt_da[j] = da;
  }
  // A 4 x 4 mesh over the square (x0, y0) + 30 * (column, row).
  void Gitter(uint8_t r, uint8_t j, double x0, double y0) {
    ASSERT_TRUE(NL_einfuegen(r, j));
    for (int i = 0; i < 16; ++i) Rahmen_Tab[r].NL_Gitter[j][i] = {x0 + 30 * (i % 4), y0 + 30 * (i / 4)};
  }

  void ExpectStateRestored() {
    pf::ViewPortType vp{};
    pf::GetViewSettings(vp);
    EXPECT_EQ(vp.x1, 0);
    EXPECT_EQ(vp.y1, 0);
    EXPECT_EQ(vp.x2, x);
    EXPECT_EQ(vp.y2, y);
    EXPECT_TRUE(vp.clip);
    pf::LineSettingsType ls{};
    pf::GetLineSettings(ls);
    EXPECT_EQ(ls.linestyle, pf::SolidLn);
  }

  // Pixels of the bottom edge of an axis-parallel square and of the row just below it.
  std::vector<uint8_t> Unten(double x0, double x1, double y0, int versatz = 0) {
    return LinePixels(SX(x0) + versatz, SY(y0) + versatz, SX(x1) + versatz, SY(y0) + versatz);
  }
};

// Border and clearing ------------------------------------------------------------------------

TEST_F(RahmenZeichnenTest, BorderAndClearedInside) {
  pf::SetFillStyle(pf::SolidFill, 7);
  pf::Bar(0, 0, x, y);
  Arbeitsrand_zeichnen();
  Arbeitsbereich_loeschen();
  const int unten = y - Streifen;
  EXPECT_TRUE(Alle(LinePixels(Arbeit_Links, unten, x, unten), 63));
  EXPECT_TRUE(Alle(LinePixels(Arbeit_Links, Kopf_Hoehe, x, Kopf_Hoehe), 63));
  EXPECT_TRUE(Alle(LinePixels(Arbeit_Links, Kopf_Hoehe, Arbeit_Links, unten), 63));
  EXPECT_TRUE(Alle(LinePixels(x, Kopf_Hoehe, x, unten), 63));
  const Rect innen{Arbeit_Links + 1, Kopf_Hoehe + 1, x - 1, unten - 1};
  EXPECT_EQ(CountIndex(innen, 0), (innen.x2 - innen.x1 + 1) * (innen.y2 - innen.y1 + 1));
  EXPECT_EQ(PixelIndex(Arbeit_Links - 1, Kopf_Hoehe + 5), 7);  // outside stays
  EXPECT_EQ(PixelIndex(5, unten + 1), 7);
}

// Region frame styles --------------------------------------------------------------------------

struct StilFall {
  bool draw, active, solid;
  int farbe;
  bool gestrichelt;
  bool schatten;
};

TEST_F(RahmenZeichnenTest, RegionFrameColourStyleAndShadow) {
  const StilFall faelle[] = {
      {true, true, true, 185, false, true},
      {true, false, true, 63, false, true},
      {true, true, false, 63, true, false},
      {true, false, false, 63, true, false},
  };
  const Quadrat q = Achsenquadrat(100, 100, 300, 250);
  Bereich(1, q);
  for (const StilFall& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.active << f.solid);
    pf::ClearDevice();
    Bereichsrahmen_zeichnen(1, f.draw, f.active, f.solid);
    const auto kante = Unten(100, 300, 100);
    EXPECT_EQ(Farbe_ausser(kante, 0), f.farbe);
    EXPECT_EQ(Anzahl(kante, 0) > 0, f.gestrichelt) << test::Describe(kante);
    EXPECT_EQ(Anzahl(kante, f.farbe) > kante.size() / 2, true);
    const auto schatten = Unten(100, 300, 100, 1);
    EXPECT_EQ(Alle(schatten, f.farbe), f.schatten) << test::Describe(schatten);
    if (!f.schatten) {
      EXPECT_TRUE(Alle(schatten, 0));
    }
    // Only 63 or 185 on the screen, nothing else.
    EXPECT_EQ(CountIndex({0, 0, x, y}, 0) + CountIndex({0, 0, x, y}, f.farbe), (x + 1) * (y + 1));
    ExpectStateRestored();
  }
}

// The shadow doubles the bottom and the right edge, for the square and its mirror image.
TEST_F(RahmenZeichnenTest, ShadowOfSquareAndMirroredSquare) {
  struct Fall {
    Quadrat q;
    uint8_t ecke;
    bool rechts;
  };
  const Fall faelle[] = {{Achsenquadrat(100, 100, 200, 200), 0, true},
                         {Gespiegelt(100, 100, 200, 200), 1, false}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.ecke);
    EXPECT_EQ(Schattenecke(f.q.p), f.ecke);
    EXPECT_EQ(Schatten_rechts(f.q.p), f.rechts);
    pf::ClearDevice();
    Punktrahmen_zeichnen(f.q.p, true, true, true);
    // Bottom edge and the row below it, right edge and the column right of it.
    EXPECT_TRUE(Alle(LinePixels(SX(100) + 1, SY(100) + 1, SX(200) + 1, SY(100) + 1), 185));
    EXPECT_TRUE(Alle(LinePixels(SX(200) + 1, SY(200) + 1, SX(200) + 1, SY(100) + 1), 185));
    // Not the top and left edges: the pixels just inside them stay clear.
    EXPECT_TRUE(Alle(LinePixels(SX(100) + 2, SY(200) + 1, SX(200) - 1, SY(200) + 1), 0));
    EXPECT_TRUE(Alle(LinePixels(SX(100) + 1, SY(200) + 2, SX(100) + 1, SY(100) - 1), 0));
    // Frame plus two shadow edges: 4 * 100 + 2 * 101 pixels minus the shared corner.
    EXPECT_EQ(CountIndex({0, 0, x, y}, 185), 4 * 100 + 2 * 101 - 1);
  }
}

TEST_F(RahmenZeichnenTest, ShadowCornerSearch) {
  // A tie between corners 0 and 1 goes to the lower index.
  const Quadrat raute{{{0, 100}, {100, 0}, {200, 100}, {100, 200}, {0, 100}}};
  EXPECT_EQ(Schattenecke(raute.p), 0);
  // Corners all farther than x^2 + y^2 from the origin: the search keeps corner 0.
  const Quadrat fern = Achsenquadrat(2000, 2000, 3000, 3000);
  Quadrat gedreht = fern;
  for (int k = 0; k < 4; ++k) gedreht.p[k] = fern.p[(k + 2) % 4];
  EXPECT_EQ(Schattenecke(gedreht.p), 0);
  // The nearest corner wins wherever it stands in the order.
  Quadrat q = Achsenquadrat(100, 100, 200, 200);
  for (int k = 0; k < 4; ++k) gedreht.p[k] = q.p[(k + 3) % 4];
  EXPECT_EQ(Schattenecke(gedreht.p), 1);
}

// Function frames --------------------------------------------------------------------------------

TEST_F(RahmenZeichnenTest, FunctionFrameStyleAndFixedPointCircle) {
  Bereich(1, Achsenquadrat(0, 0, 500, 500));
  Linear(1, 1, Achsenquadrat(100, 100, 200, 200), {150, 150});
  const StilFall faelle[] = {
      {true, true, true, 69, false, false},
      {true, false, true, 63, false, false},
      {true, true, false, 69, true, false},
  };
  const Rect kreis{SX(150) - 3, SY(150) - 3, SX(150) + 3, SY(150) + 3};
  for (const StilFall& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.active << f.solid);
    for (bool zeige : {true, false}) {
      Rahmen_Tab[1].Zeige_Fixpunkt = zeige;
      pf::ClearDevice();
      Fktrahmen_zeichnen(1, 1, f.draw, f.active, f.solid);
      const auto kante = Unten(100, 200, 100);
      EXPECT_EQ(Farbe_ausser(kante, 0), f.farbe);
      EXPECT_EQ(Anzahl(kante, 0) > 0, f.gestrichelt);
      EXPECT_TRUE(Alle(Unten(100, 200, 100, 1), 0));  // no shadow on a function frame
      EXPECT_EQ(CountIndex(kreis, f.farbe) > 0, zeige);
      EXPECT_EQ(PixelIndex(SX(150), SY(150)), 0);  // a ring, not a dot
      ExpectStateRestored();
    }
  }
  // No unique fixed point: no mark.
  Rahmen_Tab[1].Zeige_Fixpunkt = true;
  Rahmen_Tab[1].Fixpunkt_da[1] = false;
  pf::ClearDevice();
  Fktrahmen_zeichnen(1, 1, true, true, true);
  EXPECT_EQ(CountIndex(kreis, 69), 0);
  // Numbers 0 and an entry not in use draw nothing.
  pf::ClearDevice();
  Fktrahmen_zeichnen(0, 1, true, true, true);
  Fktrahmen_zeichnen(1, 0, true, true, true);
  Fktrahmen_zeichnen(1, 2, true, true, true);
  EXPECT_TRUE(Bildschirm_leer());
}

TEST_F(RahmenZeichnenTest, MeshPolylines) {
  Bereich(1, Achsenquadrat(0, 0, 500, 500));
  Gitter(1, 1, 100, 100);
  Fktrahmen_zeichnen(1, 1, true, true, true);
  // Every row and column of the mesh is a line, its middle pixels included.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const double v = 100 + 30 * i;
    EXPECT_TRUE(Alle(LinePixels(SX(100), SY(v), SX(190), SY(v)), 69));
    EXPECT_TRUE(Alle(LinePixels(SX(v), SY(190), SX(v), SY(100)), 69));
  }
  EXPECT_EQ(CountIndex({0, 0, x, y}, 69), 8 * 91 - 16);
  // No fixed-point mark for a mesh, even when the switch is on.
  EXPECT_EQ(PixelIndex(SX(115) + 2, SY(115)), 0);
  // The buffer form draws the same lines in the region style.
  pf::ClearDevice();
  Punktgitter_zeichnen(Rahmen_Tab[1].NL_Gitter[1].get(), true, true, true);
  EXPECT_EQ(CountIndex({0, 0, x, y}, 185), 8 * 91 - 16);
  // Coinciding points: every polyline is still drawn, nothing divides by a length.
  for (int i = 0; i < 16; ++i) Rahmen_Tab[1].NL_Gitter[1][i] = {120.0 + 40 * (i / 8), 150};
  pf::ClearDevice();
  Fktrahmen_zeichnen(1, 1, true, false, true);
  EXPECT_TRUE(Alle(LinePixels(SX(120), SY(150), SX(160), SY(150)), 63));
}

// Erasing takes the drawing path in colour 0, so the screen is clean again.
TEST_F(RahmenZeichnenTest, ErasingLeavesColourZeroEverywhere) {
  Bereich(1, Achsenquadrat(50, 60, 400, 300));
  Linear(1, 1, Achsenquadrat(100, 100, 200, 180), {150, 140});
  Gitter(1, 2, 250, 120);
  struct Fall {
    const char* was;
    void (*zeichnen)(bool draw);
  };
  const Fall faelle[] = {
      {"region solid", [](bool d) { Bereichsrahmen_zeichnen(1, d, true, true); }},
      {"region with its letter",
       [](bool d) {
         Rahmen_Buchstaben = true;
         Bereichsrahmen_zeichnen(1, d, true, true);
         Rahmen_Buchstaben = false;
       }},
      {"region dashed, erased by the transforms' call",
       [](bool d) { d ? Bereichsrahmen_zeichnen(1, true, true, false) : Bereichsrahmen_zeichnen(1, false, true, false); }},
      {"linear with circle", [](bool d) { Fktrahmen_zeichnen(1, 1, d, true, true); }},
      {"linear dashed", [](bool d) { d ? Fktrahmen_zeichnen(1, 1, true, true, false) : Fktrahmen_zeichnen(1, 1, false, false, true); }},
      {"mesh", [](bool d) { Fktrahmen_zeichnen(1, 2, d, false, true); }},
      {"buffer frame dashed", [](bool d) { Punktrahmen_zeichnen(Rahmen_Tab[1].Bereichsrahmen.get(), d, !d, false); }},
      {"buffer mesh", [](bool d) { Punktgitter_zeichnen(Rahmen_Tab[1].NL_Gitter[2].get(), d, true, false); }},
      {"all functions", [](bool d) { d ? Arbeitsbereich_zeichnen(1, 1, true, true) : (Fktrahmen_loeschen(1), Bereichsrahmen_zeichnen(1, false, true, true)); }},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    pf::ClearDevice();
    f.zeichnen(true);
    EXPECT_FALSE(Bildschirm_leer());
    f.zeichnen(false);
    EXPECT_TRUE(Bildschirm_leer());
    ExpectStateRestored();
  }
}

TEST_F(RahmenZeichnenTest, FixedPointsErasedAloneAndAtTheirScrolledPlace) {
  Bereich(1, Achsenquadrat(0, 0, 500, 500));
  Linear(1, 1, Achsenquadrat(100, 100, 200, 200), {150, 150});
  Gitter(1, 2, 300, 300);
  Linear(1, 3, Achsenquadrat(250, 50, 300, 90), {270, 70});
  Scroll_X = 7;
  Scroll_Y = -4;
  Fktrahmen_zeichnen(1, 1, true, false, true);
  Fktrahmen_zeichnen(1, 2, true, false, true);
  Fktrahmen_zeichnen(1, 3, true, false, true);
  const int vorher = CountIndex({0, 0, x, y}, 63);
  const Rect k1{SX(150) - 3, SY(150) - 3, SX(150) + 3, SY(150) + 3};
  const Rect k3{SX(270) - 3, SY(70) - 3, SX(270) + 3, SY(70) + 3};
  const int ring = CountIndex(k1, 63) + CountIndex(k3, 63);
  ASSERT_GT(ring, 0);
  Fixpunkte_loeschen(1);
  EXPECT_EQ(CountIndex(k1, 63) + CountIndex(k3, 63), 0);
  EXPECT_EQ(CountIndex({0, 0, x, y}, 63), vorher - ring);
  ExpectStateRestored();
}

// Display switches -------------------------------------------------------------------------------

TEST_F(RahmenZeichnenTest, DisplaySwitchesOfTheRedraw) {
  Bereich(1, Achsenquadrat(20, 20, 220, 220));
  Linear(1, 1, Achsenquadrat(60, 60, 120, 120), {90, 90});
  Bereich(2, Achsenquadrat(300, 20, 500, 220));
  Linear(2, 1, Achsenquadrat(340, 60, 400, 120), {370, 370});
  const Rect links{Arbeit_Links, Kopf_Hoehe, SX(260), y - Streifen};
  const Rect rechts{SX(260) + 1, Kopf_Hoehe, x, y - Streifen};
  struct Fall {
    bool bereich, fkt;
    bool rahmen_da, fkt_da;
  };
  for (const Fall& f : {Fall{true, true, true, true}, Fall{false, true, false, false},
                        Fall{true, false, true, false}}) {
    SCOPED_TRACE(testing::Message() << f.bereich << f.fkt);
    Rahmen_Tab[1].Zeige_Bereich = f.bereich;
    Rahmen_Tab[1].Zeige_Fkt = f.fkt;
    pf::ClearDevice();
    Arbeitsbereich_zeichnen(1, 1, true, true);
    EXPECT_EQ(CountIndex(links, 185) > 0, f.rahmen_da);
    EXPECT_EQ(CountIndex(links, 69) > 0, f.fkt_da);
    // The other region is drawn either way.
    EXPECT_GT(CountIndex(rechts, 63), 0);
    EXPECT_EQ(PixelIndex(SX(340) + 20, SY(60)), 63);
    ExpectStateRestored();
  }
  // No region loaded: nothing.
  pf::ClearDevice();
  Arbeitsbereich_zeichnen(0, 0, true, true);
  EXPECT_TRUE(Bildschirm_leer());
}

// Redraw --------------------------------------------------------------------------------------

TEST_F(RahmenZeichnenTest, RedrawMarksTheActiveItems) {
  Bereich(1, Achsenquadrat(20, 20, 220, 220));
  Linear(1, 1, Achsenquadrat(60, 60, 120, 120), {90, 90});
  Linear(1, 2, Achsenquadrat(80, 40, 180, 100), {130, 70});  // crosses function 1
  Bereich(2, Achsenquadrat(300, 20, 500, 220));
  Linear(2, 1, Achsenquadrat(340, 60, 400, 120), {370, 90});

  // Usual call: active function 1 of region 1 on top of the crossing frame, in 69.
  Arbeitsbereich_zeichnen(1, 1, true, true);
  EXPECT_TRUE(Alle(LinePixels(SX(120), SY(120), SX(120), SY(60)), 69));
  EXPECT_TRUE(Alle(Unten(20, 220, 20), 185));
  EXPECT_TRUE(Alle(Unten(20, 220, 20, 1), 185));
  EXPECT_TRUE(Alle(Unten(300, 500, 20), 63));
  EXPECT_TRUE(Alle(Unten(300, 500, 20, 1), 63));  // inactive regions have their shadow
  EXPECT_TRUE(Alle(Unten(340, 400, 60), 63));     // same number, other region: solid

  // A function transform: only the active function dashed.
  pf::ClearDevice();
  Arbeitsbereich_zeichnen(1, 1, true, false);
  EXPECT_GT(Anzahl(Unten(60, 120, 60), 0), 0u);
  EXPECT_TRUE(Alle(Unten(340, 400, 60), 63));
  EXPECT_TRUE(Alle(Unten(80, 180, 40), 63));

  // A region transform: the active region dashed in 63 without shadow.
  pf::ClearDevice();
  Arbeitsbereich_zeichnen(1, 1, false, true);
  const auto kante = Unten(20, 220, 20);
  EXPECT_EQ(Farbe_ausser(kante, 0), 63);
  EXPECT_GT(Anzahl(kante, 0), 0u);
  EXPECT_TRUE(Alle(Unten(20, 220, 20, 1), 0));
  EXPECT_TRUE(Alle(Unten(300, 500, 20, 1), 63));
  ExpectStateRestored();
}

// Region letters -----------------------------------------------------------------------------

// The pixels set in `mit` and not in `ohne` inside r, as a mask from the top left of their box.
struct Maske {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  std::vector<std::pair<int, int>> punkte;  // relative to (x1, y1)
  std::vector<uint8_t> farben;
  bool operator==(const Maske& o) const { return punkte == o.punkte; }
};
Maske Unterschied(const std::vector<uint8_t>& ohne, const std::vector<uint8_t>& mit, const Rect& r) {
  Maske m;
  m.x1 = m.y1 = 1 << 20;
  std::vector<std::pair<int, int>> abs;
  for (int yy = r.y1; yy <= r.y2; ++yy)
    for (int xx = r.x1; xx <= r.x2; ++xx) {
      const size_t i = size_t(yy) * pf::ScreenWidth + xx;
      if (ohne[i] == mit[i]) continue;
      abs.push_back({xx, yy});
      m.farben.push_back(mit[i]);
      m.x1 = std::min(m.x1, xx), m.y1 = std::min(m.y1, yy), m.x2 = std::max(m.x2, xx), m.y2 = std::max(m.y2, yy);
    }
  for (auto [xx, yy] : abs) m.punkte.push_back({xx - m.x1, yy - m.y1});
  return m;
}
// The letter as the frames draw it, alone on a cleared screen.
Maske Buchstabe_allein(char L) {
  const std::vector<uint8_t> leer(size_t(pf::ScreenWidth) * pf::ScreenHeight, 0);
  pf::ClearDevice();
  pf::SetColor(63);
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 5);
  pf::SetTextJustify(pf::CenterText, pf::CenterText);
  pf::OutTextXYBold(400, 300, std::string(1, L));
  const Maske m = Unterschied(leer, Bildschirm(), Rect{0, 0, pf::ScreenWidth - 1, pf::ScreenHeight - 1});
  pf::ClearDevice();
  return m;
}

// With the letters on, every region frame shows its own letter (the position's, past the free
// letters) in the frame's colour beside corner 3, outside the frame, or inside where outside
// would leave the work area; its handles (corners 0 and 2) and its inside stay as they were.
TEST_F(RahmenZeichnenTest, FramesShowTheirLettersBesideTheCornerNoDragHolds) {
  struct Fall {
    const char* was;
    Quadrat q;
    bool innen;  // the letter inside the frame
  };
  const double W = Arbeit_Breite(), H = Arbeit_Hoehe();
  const Fall faelle[] = {
      {"upright", Achsenquadrat(300, 100, 500, 300), false},
      {"mirrored", Gespiegelt(300, 100, 500, 300), false},
      {"turned a quarter", {{{500, 100}, {500, 300}, {300, 300}, {300, 100}, {500, 100}}}, false},
      {"corner 3 at the top left of the work area", Achsenquadrat(1, H - 200, 200, H - 1), true},
      {"corner 3 at the top right of the work area", Gespiegelt(W - 200, H - 200, W - 1, H - 1), true},
  };
  ASSERT_TRUE(test::GraphikStarten());  // the fonts
  ASSERT_FALSE(Buchstabe_allein('C').punkte.empty());
  Freie_Buchstaben[1] = 'B';  // A and C are loaded: slot 2 is region C
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    Rahmen_freigeben();
    Rahmen_init();
    Bereich(1, Achsenquadrat(20, 20, 120, 120));
    Bereich(2, f.q);
    Aktiver_Bereich = 1;
    Rahmen_Buchstaben = false;
    Arbeitsfeld_Neu_Zeichnen();
    const std::vector<uint8_t> ohne = Bildschirm();
    Rahmen_Buchstaben = true;
    Arbeitsfeld_Neu_Zeichnen();
    const std::vector<uint8_t> mit = Bildschirm();
    Rahmen_Buchstaben = false;
    ExpectStateRestored();

    // Region C's letter, in the plain frame colour, near corner 3.
    const Rahmen_Punkt* p = Rahmen_Tab[2].Bereichsrahmen.get();
    const int ex = SX(p[3].x), ey = SY(p[3].y);
    const Rect nah{std::max(Arbeit_Links + 1, ex - 22), std::max(Kopf_Hoehe + 1, ey - 22),
                   std::min(x - 1, ex + 22), std::min(y - Streifen - 1, ey + 22)};
    const Maske c = Unterschied(ohne, mit, nah);
    EXPECT_TRUE(c == Buchstabe_allein('C')) << c.punkte.size() << " pixels differ";
    EXPECT_FALSE(c == Buchstabe_allein('B'));
    EXPECT_TRUE(Alle(c.farben, 63));
    // Inside or outside the frame, as the work area's edge allows: the letter's box against the
    // frame's box.
    const int fx1 = std::min(SX(p[0].x), SX(p[2].x)), fx2 = std::max(SX(p[0].x), SX(p[2].x));
    const int fy1 = std::min(SY(p[0].y), SY(p[2].y)), fy2 = std::max(SY(p[0].y), SY(p[2].y));
    const bool innen = c.x1 > fx1 && c.x2 < fx2 && c.y1 > fy1 && c.y2 < fy2;
    const bool aussen = c.x2 < fx1 || c.x1 > fx2 || c.y2 < fy1 || c.y1 > fy2;
    EXPECT_EQ(innen, f.innen);
    EXPECT_EQ(aussen, !f.innen);
    // Nothing else changed: the handles, the inside, region A but for its own letter.
    for (int k : {0, 2}) {
      const Rect griff{SX(p[k].x) - 4, SY(p[k].y) - 4, SX(p[k].x) + 4, SY(p[k].y) + 4};
      EXPECT_TRUE(Unterschied(ohne, mit, griff).punkte.empty()) << "corner " << k;
    }
    const Maske alle = Unterschied(ohne, mit, Rect{0, 0, pf::ScreenWidth - 1, pf::ScreenHeight - 1});
    const Maske a = Unterschied(ohne, mit, Rect{SX(0), SY(160), SX(150), SY(110)});
    EXPECT_TRUE(a == Buchstabe_allein('A'));
    EXPECT_TRUE(Alle(a.farben, 185));  // the active frame's colour
    EXPECT_EQ(alle.punkte.size(), a.punkte.size() + c.punkte.size());
  }
  Freie_Buchstaben[1] = ' ';
}

// The redraw of what changed leaves the screen a fresh redraw gives, with the letters on: a frame
// moved, a letter switched on and off, a letter changed under an unmoved frame.
TEST_F(RahmenZeichnenTest, RedrawingWhatChangedKeepsTheLettersRight) {
  ASSERT_TRUE(test::GraphikStarten());
  Bereich(1, Achsenquadrat(20, 20, 220, 220));
  Bereich(2, Achsenquadrat(300, 100, 500, 300));
  Aktiver_Bereich = 1;
  Rahmen_Buchstaben = true;
  auto frisch = [] {
    const std::vector<uint8_t> ist = Bildschirm();
    Arbeitsfeld_Neu_Zeichnen();
    const std::vector<uint8_t> soll = Bildschirm();
    std::memcpy(pf::ScreenPixelsMutable(), ist.data(), ist.size());
    return ist == soll;
  };
  Arbeitsfeld_Auffrischen();
  EXPECT_TRUE(frisch());
  struct Schritt {
    const char* was;
    void (*tun)();
  };
  const Schritt schritte[] = {
      {"frame moved", [] { for (int k = 0; k < 5; ++k) Rahmen_Tab[2].Bereichsrahmen[k].x += 130; }},
      {"letters off", [] { Rahmen_Buchstaben = false; }},
      {"letters on", [] { Rahmen_Buchstaben = true; }},
      {"B freed: slot 2 is C", [] { Freie_Buchstaben[1] = 'B'; }},
      {"frame moved back", [] { for (int k = 0; k < 5; ++k) Rahmen_Tab[2].Bereichsrahmen[k].x -= 130; }},
  };
  for (const Schritt& t : schritte) {
    SCOPED_TRACE(t.was);
    t.tun();
    Arbeitsfeld_Auffrischen();
    EXPECT_TRUE(frisch());
  }
  Freie_Buchstaben[1] = ' ';
  Rahmen_Buchstaben = false;
}

// Scrolling and clipping ---------------------------------------------------------------------

TEST_F(RahmenZeichnenTest, ScrollMovesEverythingLeft) {
  Bereich(1, Achsenquadrat(40, 40, 300, 260));
  Linear(1, 1, Achsenquadrat(60, 60, 120, 120), {90, 90});
  Gitter(1, 2, 150, 100);
  Arbeitsbereich_zeichnen(1, 1, true, true);
  const std::vector<uint8_t> vorher = Bildschirm();
  Scroll_X = 11;
  pf::ClearDevice();
  Arbeitsbereich_zeichnen(1, 1, true, true);
  const std::vector<uint8_t> nachher = Bildschirm();
  size_t abweichungen = 0, gemalt = 0;
  for (int py = 0; py < pf::ScreenHeight; ++py)
    for (int px = 0; px + 11 < pf::ScreenWidth; ++px) {
      const uint8_t a = vorher[py * pf::ScreenWidth + px + 11], b = nachher[py * pf::ScreenWidth + px];
      abweichungen += a != b;
      gemalt += b != 0;
    }
  EXPECT_EQ(abweichungen, 0u);
  EXPECT_GT(gemalt, 1000u);
}

TEST_F(RahmenZeichnenTest, FarPointsAreClippedToTheWorkArea) {
  ASSERT_TRUE(test::GraphikStarten());  // the fonts, for the frames' letters
  const double fern = 1e30;
  Bereich(1, Quadrat{{{-fern, -fern}, {fern, -fern}, {fern, fern}, {-fern, fern}, {-fern, -fern}}});
  Linear(1, 1, Quadrat{{{100, 100}, {fern, 100}, {fern, fern}, {100, fern}, {100, 100}}}, {fern, fern});
  Bereich(2, Quadrat{{{100, 200}, {1e9, 200}, {1e9, 1e9}, {100, 1e9}, {100, 200}}});
  for (const bool buchstaben : {false, true}) {
    SCOPED_TRACE(buchstaben);
    Rahmen_Buchstaben = buchstaben;
    pf::SetFillStyle(pf::SolidFill, 9);
    pf::Bar(0, 0, x, y);
    Arbeitsbereich_loeschen();
    Arbeitsbereich_zeichnen(2, 0, true, true);
    Arbeitsbereich_zeichnen(1, 1, true, true);
    // Outside the work area nothing changed.
    const int unten = y - Streifen;
    const int aussen = CountIndex({0, 0, x, Kopf_Hoehe - 1}, 9) + CountIndex({0, unten + 1, x, y}, 9) +
                       CountIndex({0, Kopf_Hoehe, Arbeit_Links - 1, unten}, 9);
    EXPECT_EQ(aussen, (x + 1) * Kopf_Hoehe + (x + 1) * (y - unten) + Arbeit_Links * (unten - Kopf_Hoehe + 1));
    // Inside, the near edges are there.
    EXPECT_EQ(PixelIndex(SX(300), SY(100)), 69);
    EXPECT_EQ(PixelIndex(SX(300), SY(200)), 63);
    ExpectStateRestored();
  }
  Rahmen_Buchstaben = false;
}

}  // namespace
}  // namespace farnwerk
