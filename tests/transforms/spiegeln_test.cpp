// Mirror: the axis angle, the reflection of coefficients and meshes, the turn of the axis into a
// region's plane; then both commands run with scripts: the two axis clicks, the rubber band in
// exclusive-or, keeping and dropping, undo, and the guard for a collapsed region frame.
#include "transforms/spiegeln.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "editing/ruecknehmen.h"
#include "geometry/rahmen_tab.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "mouse/mymouse.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/mousedrv.h"
#include "transform_test_util.h"
#include "transforms/ziehen.h"

namespace farnwerk {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-9;

struct K6 {
  double a, b, c, d, e, f;
};
void ExpectNear(const Lin_Koeff& k, const K6& s, const std::string& name) {
  EXPECT_NEAR(k.a, s.a, kEps) << name;
  EXPECT_NEAR(k.b, s.b, kEps) << name;
  EXPECT_NEAR(k.c, s.c, kEps) << name;
  EXPECT_NEAR(k.d, s.d, kEps) << name;
  EXPECT_NEAR(k.e, s.e, kEps) << name;
  EXPECT_NEAR(k.f, s.f, kEps) << name;
}

// ---- steps ----

TEST(SpiegelnSchritt, AxisAngleIsInZeroToTwoPi) {
  struct Fall {
    NL_Punkt A, B;
    double alpha;
  } faelle[] = {
      {{0.3, 0.3}, {0.3, 0.3}, 3 * kPi / 2},  // one point twice: vertical
      {{0, 0}, {1, 0}, 0},
      {{0, 0}, {0, 1}, kPi / 2},
      {{0, 0}, {-1, 0}, kPi},
      {{0, 0}, {1, -1}, 7 * kPi / 4},  // negative direction angles move up by 2pi
      {{0, 0}, {0, -1}, 3 * kPi / 2},
  };
  for (const Fall& f : faelle) EXPECT_NEAR(Achsenwinkel(f.A, f.B), f.alpha, 1e-12) << f.alpha;
}

TEST(SpiegelnSchritt, ReflectionTable) {
  struct Fall {
    const char* name;
    K6 vorher;
    NL_Punkt A;
    double alpha;
    K6 nachher;
  } faelle[] = {
      // Left to right through y = 0.5: upside down about the axis.
      {"horizontal", {1, 0, 0, 1, 0, 0}, {0, 0.5}, 0, {1, 0, 0, -1, 0, 1}},
      // Bottom to top through x = 0.3: left to right.
      {"vertical", {1, 0, 0, 1, 0, 0}, {0.3, 0}, kPi / 2, {-1, 0, 0, 1, 0.6, 0}},
      {"vertical downward", {0.5, 0.1, 0.2, 0.4, 0.1, 0.2}, {0.3, 7}, 3 * kPi / 2,
       {-0.5, -0.1, 0.2, 0.4, 0.5, 0.2}},
      // The diagonal through the origin swaps x and y.
      {"diagonal", {0.5, 0.1, 0.2, 0.4, 0.1, 0.3}, {0, 0}, kPi / 4, {0.2, 0.4, 0.5, 0.1, 0.3, 0.1}},
  };
  for (const Fall& f : faelle) {
    Lin_Koeff k{f.vorher.a, f.vorher.b, f.vorher.c, f.vorher.d, f.vorher.e, f.vorher.f};
    Koeff_spiegeln(k, f.A, f.alpha);
    ExpectNear(k, f.nachher, f.name);
  }
}

TEST(SpiegelnSchritt, RegionTwiceAtTheSameAxisGivesTheFrameBack) {
  const Rahmen_Rec vorher{{0.5, 0.1, -0.2, 0.4, 0.1, 0.3}, 0.7};
  Rahmen_Rec R = vorher;
  const NL_Punkt A{0.2, 0.35}, B{0.6, 0.1};
  Bereich_Spiegeln_Schritt(R, A, B);
  const double alpha = Achsenwinkel(A, B);
  EXPECT_NEAR(R.Winkel, 2 * alpha - 0.7, 1e-12);
  Bereich_Spiegeln_Schritt(R, A, B);
  ExpectNear(R.Koeff, {0.5, 0.1, -0.2, 0.4, 0.1, 0.3}, "twice");
  EXPECT_NEAR(R.Winkel, 0.7, 1e-12);
}

TEST(SpiegelnSchritt, AxisPointInTheRegionsPlane) {
  struct Fall {
    const char* name;
    Rahmen_Rec R;
    double z, u, v;
    bool ok;
    NL_Punkt A;
  } faelle[] = {
      {"plain", {{0.5, 0, 0, 0.5, 0.1, 0.2}, 0}, 1, 0.35, 0.45, true, {0.5, 0.5}},
      // At view scale 2 the map-plane point and the frame's origin share the same units.
      {"scale 2", {{0.5, 0, 0, 0.5, 0.1, 0.2}, 0}, 2, 0.35, 0.45, true, {0.5, 0.5}},
      {"mirrored", {{-0.5, 0, 0, 0.25, 0.6, 0.2}, 0}, 1, 0.35, 0.45, true, {0.5, 1}},
      {"Ra = 0", {{0, -0.5, 0.5, 0, 0.6, 0.1}, 0}, 1, 0.35, 0.45, false, {9, 9}},
      {"Rd = 0", {{0.5, 0.3, 0, 0, 0.1, 0.1}, 0}, 1, 0.35, 0.45, false, {9, 9}},
  };
  for (const Fall& f : faelle) {
    const double W = 549, H = 549;
    const Rahmen_Punkt P0{double(f.R.Koeff.e) * W * f.z, double(f.R.Koeff.f) * H * f.z};
    NL_Punkt A{9, 9};
    EXPECT_EQ(Achsenpunkt_im_Bereich(f.R, P0, W, H, f.z, f.u, f.v, A), f.ok) << f.name;
    EXPECT_NEAR(A.x, f.A.x, kEps) << f.name;
    EXPECT_NEAR(A.y, f.A.y, kEps) << f.name;
  }
}

TEST(SpiegelnSchritt, FunctionAxisIsTurnedByTheRegionsAngleAndMeshFollowsTheLinearRule) {
  // A linear F and a mesh of F's own points must be reflected alike.
  Lin_Koeff lin{0.5, 0.1, 0.2, 0.4, 0.1, 0.3};
  NL_Koeff nl;
  for (int i = 0; i < 16; ++i) {
    const double u = (i % 4) / 3.0, v = (i / 4) / 3.0;
    nl.Punkt[i] = {0.5 * u + 0.1 * v + 0.1, 0.2 * u + 0.4 * v + 0.3};
  }
  Funktions_Rec FL, FN;
  FL.Lin = &lin;
  FN.Linear = false;
  FN.NL = &nl;
  FL.Winkel = FN.Winkel = 0.4;
  const NL_Punkt A{0.2, 0.1}, B{0.5, 0.7};
  const double theta = 0.3;
  double al = 0, an = 0;
  ASSERT_TRUE(Fkt_Spiegeln_Schritt(FL, A, B, theta, al));
  ASSERT_TRUE(Fkt_Spiegeln_Schritt(FN, A, B, theta, an));
  EXPECT_NEAR(al, Achsenwinkel(A, B) - theta, 1e-12);
  EXPECT_EQ(al, an);
  EXPECT_EQ(FL.Winkel, 0.4);  // left for the commit
  for (int i = 0; i < 16; ++i) {
    const double u = (i % 4) / 3.0, v = (i / 4) / 3.0;
    EXPECT_NEAR(nl.Punkt[i].x, double(lin.a) * u + double(lin.b) * v + double(lin.e), kEps) << i;
    EXPECT_NEAR(nl.Punkt[i].y, double(lin.c) * u + double(lin.d) * v + double(lin.f), kEps) << i;
  }
  // A mesh that would leave the doubles is refused whole.
  nl.Punkt[3] = {1e308, -1e308};
  const NL_Koeff vorher = nl;
  EXPECT_FALSE(Fkt_Spiegeln_Schritt(FN, {-1e308, 1e308}, {1e308, 0}, 0, an));
  EXPECT_EQ(0, std::memcmp(nl.Punkt, vorher.Punkt, sizeof nl.Punkt));
}

// ---- commands ----

using test::GleicherSchirm;
using test::Skript;
using test::SX;
using test::SY;

// The axis used below: from (320, 260) to the right, above the working frame's inside edge.
constexpr int kAx = 320, kAy = 260, kBx = 450, kBy = 260;

class SpiegelnTest : public test::TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    Bereich_mit_Nachbar();
  }

  // The menu click released, the first motion read away, the cursor on the start point.
  static Skript Anfang(const Rahmen_Punkt& start) {
    Skript s;
    s.Druecke(1).Loslasse(1).Bewege(0, 0).Position(SX(start.x), SY(start.y));
    return s;
  }
  static void Klick(Skript& s, int px, int py, unsigned taste) {
    s.BewegeZu(px, py).Druecke(taste).Druecke(taste).Loslasse(taste);
  }
  // First end, a wobbling rubber band, second end, then the third click (0: none).
  static Skript Achse(const Rahmen_Punkt& start, int ax, int ay, int bx, int by, unsigned t1,
                      unsigned t2, unsigned t3) {
    Skript s = Anfang(start);
    Klick(s, ax, ay, t1);
    if (t1 & 2) return s;
    s.Bewege(30, 17).Bewege(-5, 40).Bewege(12, -3);
    Klick(s, bx, by, t2);
    if (t2 & 2) return s;
    if (t3) s.Druecke(t3).Druecke(t3).Loslasse(t3);
    return s;
  }

  void Lauf(const std::function<void()>& befehl, Skript s) {
    s.Setzen();
    int enden = 0;
    Nach_Zugschritt = [&](bool ende) {
      ++enden;
      EXPECT_TRUE(ende);
      EXPECT_TRUE(test::GleichFrischemBild(test::kFertig));
    };
    MouseHer();
    befehl();
    Nach_Zugschritt = nullptr;
    EXPECT_TRUE(platform::ScriptFinished());
    EXPECT_FALSE(platform::MouseHeld());  // let go on every way out
    EXPECT_FALSE(Cursor_Sichtbar());
    EXPECT_EQ(mx, 120);
    EXPECT_EQ(my, 560);
    EXPECT_LE(enden, 1);
    // The confinement to the work area is lifted: the cursor reaches the top-left corner.
    Skript frei;
    frei.Bewege(-2000, -2000).Setzen();
    Mouse_bewegen();
    EXPECT_EQ(mx, 0);
    EXPECT_EQ(my, 0);
    mx = 120;
    my = 560;
  }

  void Abbruch(const std::function<void()>& befehl, const Skript& s) {
    Bild_zeichnen();
    const auto bild = test::Schirm_ohne_Cursor();
    const auto modell = test::Modellbytes();
    const auto rueck = test::Rueckbytes();
    Lauf(befehl, s);
    EXPECT_EQ(test::Modellbytes(), modell);
    EXPECT_EQ(test::Rueckbytes(), rueck);
    EXPECT_TRUE(GleicherSchirm(test::Schirm_ohne_Cursor(), bild));
  }

  void Commit_und_Undo(const std::function<void()>& befehl, const Skript& s, uint8_t art) {
    Bild_zeichnen();
    const auto bild = test::Schirm_ohne_Cursor();
    const auto modell = test::Modellbytes();
    Lauf(befehl, s);
    EXPECT_EQ(Rueck_Art, art);
    EXPECT_NE(test::Modellbytes(), modell);
    nachher = *Arbeitsbereich;
    if (Arbeitsbereich->Anzahl_Fkt > 0) {
      nachher_fkt = *Arbeitsbereich->Funktion[1];
      if (nachher_fkt.Lin) nachher_lin = *nachher_fkt.Lin;
      if (nachher_fkt.NL) nachher_nl = *nachher_fkt.NL;
    }
    MouseHer();
    Ruecknehmen();
    EXPECT_EQ(test::Modellbytes(), modell);
    EXPECT_TRUE(GleicherSchirm(test::Schirm_ohne_Cursor(), bild));
    if (Arbeitsbereich->Anzahl_Fkt > 0) rueck_fkt = *Arbeitsbereich->Funktion[1];
  }

  Bereichs_Rec nachher;
  Funktions_Rec rueck_fkt;  // the first function after the undo
  Funktions_Rec nachher_fkt;
  Lin_Koeff nachher_lin;
  NL_Koeff nachher_nl;
};

TEST_F(SpiegelnTest, RegionAtAHorizontalAxisFlipsUpsideDownAndUndoes) {
  Lin_hinzu(test::Lin(0.4, 0.1, 0, 0.4, 0.05, 0.05));
  const Lin_Koeff fkt = *Arbeitsbereich->Funktion[1]->Lin;
  // Through the frame, so that the mirrored frame stays inside the work area.
  Commit_und_Undo(Bereich_Spiegeln, Achse(Bereichsecke(1, 0), kAx, 400, kBx, 400, 1, 1, 1), 13);
  const double v = (y - Streifen - 400) / 549.0;
  ExpectNear(nachher.Rahmen.Koeff, {0.5, 0, 0, -0.5, 0.1, 2 * v - 0.1}, "frame");
  EXPECT_EQ(nachher.Rahmen.Winkel, 0);
  // The function's own coefficients do not change; its picture follows the frame.
  EXPECT_EQ(nachher_lin.a, fkt.a);
}

TEST_F(SpiegelnTest, RegionDroppedAtEachOfTheThreeClicks) {
  Lin_hinzu(test::Lin(0.4, 0.1, 0, 0.4, 0.05, 0.05));
  for (int klick = 1; klick <= 3; ++klick) {
    SCOPED_TRACE(klick);
    Abbruch(Bereich_Spiegeln, Achse(Bereichsecke(1, 0), kAx, kAy, kBx, kBy, klick == 1 ? 2 : 1,
                                    klick == 2 ? 2 : 1, 2));
  }
}

TEST_F(SpiegelnTest, RubberBandIsDrawnInExclusiveOr) {
  Bild_zeichnen();
  Skript s = Anfang(Bereichsecke(1, 0));
  Klick(s, kAx, kAy, 1);
  s.BewegeZu(kBx, kBy).Setzen();
  MouseHer();
  EXPECT_THROW(Bereich_Spiegeln(), platform::ScriptRanOut);  // stopped while the band shows
  EXPECT_TRUE(platform::MouseHeld());
  MouseWeg();
  // The band without its first pixel, which the pair of lines toggles twice.
  const auto band = test::LinePixels(kAx + 1, kAy, kBx, kAy);
  EXPECT_EQ(std::count(band.begin(), band.end(), 63), long(band.size())) << test::Describe(band);
  EXPECT_EQ(test::PixelIndex(kAx, kAy), 0);
  SetMouseBereich(0, 0, 799, 599);
}

TEST_F(SpiegelnTest, LinearFunctionAtAVerticalAxisAndUndo) {
  Lin_hinzu(test::Lin(0.4, 0.1, 0, 0.4, 0.05, 0.05), 0.2);
  // From bottom to top at x = 400: alpha = pi/2; A.x = (u - e_R) / a_R in the region's plane.
  Commit_und_Undo(Fkt_Spiegeln, Achse(Fktecke(1, 1, 0), 400, 450, 400, 300, 1, 1, 1), 3);
  const double ax = ((400 - Arbeit_Links) / 549.0 - 0.1) / 0.5;
  ExpectNear(nachher_lin, {-0.4, -0.1, 0, 0.4, 2 * ax - 0.05, 0.05}, "function");
  EXPECT_NEAR(nachher_fkt.Winkel, kPi - 0.2, 1e-12);
  EXPECT_EQ(rueck_fkt.Winkel, 0.2);  // undo gives the old angle back
}

TEST_F(SpiegelnTest, NonlinearFunctionCommitAndDrop) {
  NL_hinzu(test::Gitter(0.8, 0, 0, 0.8, 0.1, 0.1, 0.004), 0.1);
  const NL_Koeff vorher = *Arbeitsbereich->Funktion[1]->NL;
  Abbruch(Fkt_Spiegeln, Achse(Fktecke(1, 1, 0), 330, 300, 500, 470, 1, 1, 2));
  Commit_und_Undo(Fkt_Spiegeln, Achse(Fktecke(1, 1, 0), 330, 300, 500, 470, 1, 1, 4), 3);
  // Screen y grows downward: the axis runs at -45 degrees, which reflects (x, y) about it.
  const double u0 = ((330 - Arbeit_Links) / 549.0 - 0.1) / 0.5;
  const double v0 = ((y - Streifen - 300) / 549.0 - 0.1) / 0.5;
  for (int i = 0; i < 16; ++i) {
    const double px = vorher.Punkt[i].x - u0, py = vorher.Punkt[i].y - v0;
    EXPECT_NEAR(nachher_nl.Punkt[i].x, u0 - py, kEps) << i;
    EXPECT_NEAR(nachher_nl.Punkt[i].y, v0 - px, kEps) << i;
  }
  EXPECT_NEAR(nachher_fkt.Winkel, 2 * (7 * kPi / 4) - 0.1, 1e-12);
}

TEST_F(SpiegelnTest, FunctionInACollapsedFrameEndsAtTheFirstClick) {
  // Turned by 90 degrees but with angle 0: Ra = a_R = 0 along the frame's own first axis.
  Arbeitsbereich->Rahmen = test::Rahmen(0, -0.5, 0.5, 0, 0.6, 0.1);
  Bereichsrahmen_berechnen(*Arbeitsbereich, 1);
  Lin_hinzu(test::Lin(0.4, 0.1, 0, 0.4, 0.05, 0.05));
  Skript s = Anfang(Fktecke(1, 1, 0));
  Klick(s, 400, 300, 1);
  Abbruch(Fkt_Spiegeln, s);
}

TEST_F(SpiegelnTest, WithoutWorkingRegionOrFunctionNothingIsDrawn) {
  Bild_zeichnen();
  const auto bild = test::Schirm_ohne_Cursor();
  Skript().Setzen();
  Fkt_Spiegeln();  // no active function
  EXPECT_TRUE(GleicherSchirm(test::Schirm_ohne_Cursor(), bild));
  Aktiver_Bereich = 0;
  Bereich_Spiegeln();
  Fkt_Spiegeln();
  EXPECT_TRUE(GleicherSchirm(test::Schirm_ohne_Cursor(), bild));
  Aktiver_Bereich = 1;
  EXPECT_EQ(Rueck_Art, 0);
}

}  // namespace
}  // namespace farnwerk
