// Distort: the region, linear-function and mesh-point steps against hand-computed values, the
// pick rule and the button's hit test; then the commands run with scripts: the region and linear
// drags, and the mesh point editor with its "Beenden" window (commit, cancel, undo, redraw).
#include "transforms/verzerren.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "screen/textfenster.h"
#include "editing/ruecknehmen.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "mouse/mymouse.h"
#include "platform/headless.h"
#include "platform/mousedrv.h"
#include "transform_test_util.h"

namespace farnwerk {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-9;

struct K4 {
  double a, b, c, d;
};
void ExpectNear(const Lin_Koeff& k, const K4& soll, const char* name) {
  EXPECT_NEAR(k.a, soll.a, kEps) << name;
  EXPECT_NEAR(k.b, soll.b, kEps) << name;
  EXPECT_NEAR(k.c, soll.c, kEps) << name;
  EXPECT_NEAR(k.d, soll.d, kEps) << name;
}

// ---- steps ----

// Region step. The frame's corners are given as the store would hold them for W, H, z.
struct BereichFall {
  const char* name;
  K4 vorher;
  double theta, W, H, z, dX, dY;
  K4 nachher;
};

TEST(VerzerrenSchritt, RegionTable) {
  const BereichFall faelle[] = {
      // dx right: P2 and P3 go right by dx, P0 and P1 stay.
      {"right", {0.5, 0, 0, 0.5}, 0, 200, 100, 1, 10, 0, {0.5, 0.05, 0, 0.5}},
      // dy down: P2 and P1 go down by dy.
      {"down", {0.5, 0, 0, 0.5}, 0, 200, 100, 1, 0, 10, {0.5, 0, -0.1, 0.5}},
      // At view scale 2 the same mickeys (dX = dx / 2) move the corner half as far in the map.
      {"scale 2", {0.5, 0, 0, 0.5}, 0, 200, 100, 2, 5, 0, {0.5, 0.0125, 0, 0.5}},
      // Frame turned by 90 degrees: a motion to the right moves P1 in the frame's own y.
      {"turned", {0, -0.5, 0.5, 0}, kPi / 2, 100, 100, 1, 10, 0, {0.1, -0.5, 0.5, 0}},
      // Dragging P2 onto the line through P0 and P1 folds the frame flat; it is kept.
      {"flat", {0.5, 0, 0, 0.5}, 0, 100, 100, 1, 0, 50, {0.5, 0, -0.5, 0.5}},
      // A flat frame opens again.
      {"reopen", {0.5, 0, -0.5, 0.5}, 0, 100, 100, 1, 0, -20, {0.5, 0, -0.3, 0.5}},
  };
  for (const BereichFall& f : faelle) {
    Rahmen_Rec R{{f.vorher.a, f.vorher.b, f.vorher.c, f.vorher.d, 0.1, 0.2}, f.theta};
    const double sx = f.W * f.z, sy = f.H * f.z;
    const Rahmen_Punkt O{0.1 * sx, 0.2 * sy};
    const Rahmen_Punkt P1{(f.vorher.a + 0.1) * sx, (f.vorher.c + 0.2) * sy};
    const Rahmen_Punkt P3{(f.vorher.b + 0.1) * sx, (f.vorher.d + 0.2) * sy};
    const Rahmen_Punkt P2{(f.vorher.a + f.vorher.b + 0.1) * sx, (f.vorher.c + f.vorher.d + 0.2) * sy};
    Bereich_Verzerren_Schritt(R, O, P1, P2, P3, f.dX, f.dY, f.W, f.H, f.z);
    ExpectNear(R.Koeff, f.nachher, f.name);
    EXPECT_EQ(double(R.Koeff.e), double(real(0.1))) << f.name;
    EXPECT_EQ(double(R.Koeff.f), double(real(0.2))) << f.name;
    EXPECT_EQ(R.Winkel, f.theta) << f.name;
  }
}

struct LinFall {
  const char* name;
  Rahmen_Rec R;
  K4 vorher;
  double phi, dX, dY, W, H;
  bool geaendert;
  K4 nachher;
};

TEST(VerzerrenSchritt, LinearFunctionTable) {
  const Rahmen_Rec halb{{0.5, 0, 0, 0.5, 0, 0}, 0};
  // Unequal frame sides (Ra = 0.5, Rd = 0.25) in a region twice as wide as high, so a motion
  // divided by the wrong side or the wrong axis scale shows.
  const Rahmen_Rec flach{{0.5, 0, 0, 0.25, 0, 0}, 0};
  const LinFall faelle[] = {
      {"right", halb, {0.5, 0, 0, 0.5}, 0, 10, 0, 100, 100, true, {0.5, 0.2, 0, 0.5}},
      {"down", halb, {0.5, 0, 0, 0.5}, 0, 0, 10, 100, 100, true, {0.5, 0, -0.2, 0.5}},
      // F turned by 90 degrees: the motion is turned back by phi first.
      {"function turned", halb, {0, -0.5, 0.5, 0}, kPi / 2, 10, 0, 100, 100, true, {0.2, -0.5, 0.5, 0}},
      // Region turned by 90 degrees (its axis scales Ra = Rd = 0.5 still).
      {"region turned", {{0, -0.5, 0.5, 0, 0, 0}, kPi / 2}, {0.5, 0, 0, 0.5}, 0, 10, 0, 100, 100, true,
       {0.5, 0, -0.2, 0.5}},
      // x goes by W and the frame's first side, y by H and its second.
      {"right, unequal sides", flach, {0.5, 0, 0, 0.5}, 0, 10, 0, 200, 100, true, {0.5, 0.1, 0, 0.5}},
      {"down, unequal sides", flach, {0.5, 0, 0, 0.5}, 0, 0, 10, 200, 100, true, {0.5, 0, -0.4, 0.5}},
      {"both, unequal sides", flach, {0.5, 0, 0, 0.5}, 0, 20, 5, 200, 100, true, {0.5, 0.2, -0.2, 0.5}},
      // A frame collapsed along its first or second axis: no defined shear, nothing changes.
      {"Ra = 0", {{0, 0, 0, 0.5, 0, 0}, 0}, {0.5, 0.1, 0.2, 0.5}, 0, 10, 5, 100, 100, false,
       {0.5, 0.1, 0.2, 0.5}},
      {"Rd = 0", {{0.5, 0.3, 0, 0, 0, 0}, 0}, {0.5, 0.1, 0.2, 0.5}, 0, 10, 5, 100, 100, false,
       {0.5, 0.1, 0.2, 0.5}},
  };
  for (const LinFall& f : faelle) {
    Lin_Koeff F{f.vorher.a, f.vorher.b, f.vorher.c, f.vorher.d, 0.3, 0.4};
    EXPECT_EQ(Lin_Verzerren_Schritt(F, f.phi, f.R, f.dX, f.dY, f.W, f.H, 1), f.geaendert) << f.name;
    ExpectNear(F, f.nachher, f.name);
    EXPECT_EQ(double(F.e), double(real(0.3))) << f.name;
  }
}

TEST(VerzerrenSchritt, TinyRegionScaleSaturatesInsteadOfStoringInfinity) {
  const double klein = std::ldexp(1.0, -127);  // about the smallest real
  const Rahmen_Rec R{{klein, 0, 0, klein, 0, 0}, 0};
  Lin_Koeff F{0.5, 0, 0, 0.5, 0, 0};
  ASSERT_TRUE(Lin_Verzerren_Schritt(F, 0, R, 30000, -30000, 549, 549, 1));
  EXPECT_EQ(double(F.b), RealMax());
  EXPECT_EQ(double(F.c), RealMax());
  EXPECT_TRUE(std::isfinite(double(F.b)));
}

TEST(VerzerrenSchritt, MeshPointMovesAloneWithoutTurnOrRegionScale) {
  NL_Koeff N;
  for (int i = 0; i < 16; ++i) N.Punkt[i] = {0.1 * i, -0.05 * i};
  const NL_Koeff vorher = N;
  ASSERT_TRUE(Punkt_Verzerren_Schritt(N, 6, 27.45, -54.9, 549, 549));
  for (int i = 0; i < 16; ++i) {
    EXPECT_DOUBLE_EQ(N.Punkt[i].x, vorher.Punkt[i].x + (i == 6 ? 0.05 : 0)) << i;
    EXPECT_DOUBLE_EQ(N.Punkt[i].y, vorher.Punkt[i].y + (i == 6 ? 0.1 : 0)) << i;
  }
  EXPECT_FALSE(Punkt_Verzerren_Schritt(N, 6, INFINITY, 0, 549, 549));
  EXPECT_FALSE(Punkt_Verzerren_Schritt(N, 16, 1, 0, 549, 549));
  EXPECT_DOUBLE_EQ(N.Punkt[6].x, vorher.Punkt[6].x + 0.05);
}

TEST(VerzerrenSchritt, MeshPointInANonSquareRegionGoesByEachAxisOwnSide) {
  NL_Koeff N;
  for (int i = 0; i < 16; ++i) N.Punkt[i] = {0.1 * i, -0.05 * i};
  const NL_Koeff vorher = N;
  ASSERT_TRUE(Punkt_Verzerren_Schritt(N, 3, 40, 10, 400, 200));
  EXPECT_DOUBLE_EQ(N.Punkt[3].x, vorher.Punkt[3].x + 0.1);
  EXPECT_DOUBLE_EQ(N.Punkt[3].y, vorher.Punkt[3].y - 0.05);
}

TEST(VerzerrenSchritt, PickTakesTheFirstPointCloserThanFivePixels) {
  Rahmen_Punkt g[16];
  for (int k = 0; k < 16; ++k) g[k] = {100.0 + 40 * (k % 4), 100.0 + 40 * (k / 4)};
  struct Fall {
    const char* name;
    double X, Y;
    int k;
  } faelle[] = {
      {"on point 5", 140, 140, 5},
      {"4.9 away", 144.9, 140, 5},
      {"exactly 5 away", 145, 140, -1},
      {"3-4-5 triangle", 143, 144, -1},
      {"nowhere", 20, 20, -1},
  };
  for (const Fall& f : faelle) EXPECT_EQ(Gitterpunkt_waehlen(g, f.X, f.Y), f.k) << f.name;
  // Two points in reach: the lower index wins although the other is nearer.
  g[9] = {303, 301};
  g[12] = {300, 300};
  EXPECT_EQ(Gitterpunkt_waehlen(g, 300, 300), 9);
  EXPECT_EQ(Gitterpunkt_waehlen(nullptr, 0, 0), -1);
}

TEST(VerzerrenSchritt, ButtonHitExcludesItsBorder) {
  Layout_Berechnen_Fuer(799, 599);
  const int L = Arbeit_Links, U = y - Streifen;  // 250 and 579
  struct Fall {
    int px, py;
    bool drin;
  } faelle[] = {
      {L + 50, U - 25, true}, {L + 11, U - 39, true}, {L + 89, U - 11, true},
      {L + 10, U - 25, false}, {L + 90, U - 25, false}, {L + 50, U - 40, false},
      {L + 50, U - 10, false}, {L + 10, U - 40, false},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(Beenden_getroffen(int16_t(f.px), int16_t(f.py)), f.drin) << f.px << ", " << f.py;
}

// ---- commands ----

using test::Bildart;
using test::GleichFrischemBild;
using test::GleicherSchirm;
using test::Modellbytes;
using test::Rueckbytes;
using test::Schirm_ohne_Cursor;
using test::Skript;
using test::SX;
using test::SY;

class VerzerrenTest : public test::TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    Fenster_Start();
    Bereich_mit_Nachbar();
  }

  // Runs a command over a script; every step and the end must look like a fresh redraw.
  void Lauf(const std::function<void()>& befehl, Skript s, const Bildart& waehrend) {
    s.Setzen();
    schritte = 0;
    Nach_Zugschritt = [&, waehrend](bool ende) {
      ++schritte;
      EXPECT_TRUE(GleichFrischemBild(ende ? test::kFertig : waehrend)) << "step " << schritte;
      // Every step follows the hand with the mouse held; the end has let go of it.
      EXPECT_EQ(platform::MouseHeld(), !ende) << "step " << schritte;
    };
    MouseHer();  // the main loop shows the cursor before it hands over
    befehl();
    Nach_Zugschritt = nullptr;
    EXPECT_TRUE(platform::ScriptFinished());
    EXPECT_FALSE(platform::MouseHeld());
    EXPECT_FALSE(Cursor_Sichtbar());
    EXPECT_EQ(mx, 120);
    EXPECT_EQ(my, 560);
  }

  // Cancelled: model, the kind recorded and screen exactly as before.
  void Abbruch(const std::function<void()>& befehl, Skript s, const Bildart& waehrend) {
    Bild_zeichnen();
    const auto bild = Schirm_ohne_Cursor();
    const auto modell = Modellbytes();
    const auto rueck = Rueckbytes();
    Lauf(befehl, s, waehrend);
    EXPECT_EQ(Modellbytes(), modell);
    EXPECT_EQ(Rueckbytes(), rueck);
    EXPECT_TRUE(GleicherSchirm(Schirm_ohne_Cursor(), bild));
  }

  // Committed: kind written, then "Rücknehmen" gives back model and screen.
  void Commit_und_Undo(const std::function<void()>& befehl, Skript s, const Bildart& waehrend,
                       uint8_t art) {
    Bild_zeichnen();
    const auto bild = Schirm_ohne_Cursor();
    const auto modell = Modellbytes();
    Lauf(befehl, s, waehrend);
    EXPECT_EQ(Rueck_Art, art);
    EXPECT_NE(Modellbytes(), modell);
    MouseHer();
    Ruecknehmen();
    EXPECT_EQ(Modellbytes(), modell);
    EXPECT_TRUE(GleicherSchirm(Schirm_ohne_Cursor(), bild));
  }

  int schritte = 0;
};

TEST_F(VerzerrenTest, RegionDragCommitsShearAndUndoes) {
  Lin_hinzu(test::Lin(0.4, 0.1, 0, 0.4, 0.05, 0.05));
  const Rahmen_Rec vorher = Arbeitsbereich->Rahmen;
  Commit_und_Undo(Bereich_Verzerren, test::Zug_Skript({{10, 0}, {0, 8}}, 1), test::kBereichszug, 13);
  EXPECT_EQ(schritte, 3);
  Wiederholen();
  const Rahmen_Rec nach = Arbeitsbereich->Rahmen;  // the committed frame again
  ExpectNear(nach.Koeff, {0.5, 10 / 549.0, -8 / 549.0, 0.5}, "committed");
  EXPECT_EQ(nach.Koeff.e, vorher.Koeff.e);
  EXPECT_EQ(nach.Koeff.f, vorher.Koeff.f);
}

TEST_F(VerzerrenTest, RegionDragCancelsWithRightAndWithBothButtons) {
  Lin_hinzu(test::Lin(0.4, 0.1, 0, 0.4, 0.05, 0.05));
  for (unsigned taste : {2u, 3u}) {
    SCOPED_TRACE(taste);
    Abbruch(Bereich_Verzerren, test::Zug_Skript({{10, 0}, {-3, 20}}, taste), test::kBereichszug);
  }
}

TEST_F(VerzerrenTest, LinearDragDropsMotionMadeWhileTheStartingClickIsReleased) {
  Funktions_Rec* F = Lin_hinzu(test::Lin(0.4, 0, 0, 0.4, 0.05, 0.05));
  Bild_zeichnen();
  Skript s;
  // The first motion arrives with the release wait's end; the distort drops it.
  s.Druecke(1).Loslasse(1).Bewege(30, 30).Bewege(11, 0).Druecke(1).Druecke(1).Loslasse(1);
  Lauf(Fkt_Verzerren, s, test::kFktzug);
  EXPECT_EQ(Rueck_Art, 3);
  // Only the 11 mickeys after the release count: b = 11 / W / Ra, Ra = 0.5.
  ExpectNear(*F->Lin, {0.4, 11 / 549.0 / 0.5, 0, 0.4}, "after the release");
  MouseHer();
  Ruecknehmen();  // back to before the drag
  ExpectNear(*Arbeitsbereich->Funktion[1]->Lin, {0.4, 0, 0, 0.4}, "undone");
}

TEST_F(VerzerrenTest, LinearDragCommitCancelUndo) {
  Lin_hinzu(test::Lin(0.4, 0.1, 0, 0.4, 0.05, 0.05), 0.3);
  Abbruch(Fkt_Verzerren, test::Zug_Skript({{0, 0}, {12, -7}, {5, 5}}, 2), test::kFktzug);
  Commit_und_Undo(Fkt_Verzerren, test::Zug_Skript({{0, 0}, {12, -7}, {5, 5}}, 1), test::kFktzug, 3);
}

TEST_F(VerzerrenTest, LinearDragInCollapsedRegionKeepsTheFunction) {
  Arbeitsbereich->Rahmen = test::Rahmen(0, 0.5, 0, 0.5, 0.1, 0.1);  // Ra = 0
  Bereichsrahmen_berechnen(*Arbeitsbereich, 1);
  Funktions_Rec* F = Lin_hinzu(test::Lin(0.4, 0.1, 0, 0.4, 0.05, 0.05));
  const Lin_Koeff vorher = *F->Lin;
  Bild_zeichnen();
  Lauf(Fkt_Verzerren, test::Zug_Skript({{0, 0}, {12, -7}}, 1), test::kFktzug);
  EXPECT_EQ(Rueck_Art, 3);
  EXPECT_EQ(F->Lin->b, vorher.b);
  EXPECT_EQ(F->Lin->c, vorher.c);
}

// ---- the mesh point editor ----

class PunktEditorTest : public VerzerrenTest {
 protected:
  void SetUp() override {
    VerzerrenTest::SetUp();
    F = NL_hinzu(test::Gitter(0.8, 0, 0, 0.8, 0.1, 0.1, 0.004));
  }
  Rahmen_Punkt N(int k) const { return Rahmen_Tab[1].NL_Gitter[1][k]; }

  // The start: the click on the menu released; the cursor then sits on N15.
  Skript Anfang() const {
    Skript s;
    s.Druecke(1).Loslasse(1).Position(SX(N(15).x), SY(N(15).y));
    return s;
  }
  // Picks point k (pixel offset ox, oy), drags it by the motions, ends the drag with taste.
  void Punkt(Skript& s, int k, const std::vector<std::pair<int, int>>& motions, unsigned taste,
             int ox = 0, int oy = 0) const {
    const Rahmen_Punkt p = N(k);
    s.BewegeZu(SX(p.x) + ox, SY(p.y) + oy).Druecke(1).Loslasse(1).Bewege(0, 0);
    int gx = 0, gy = 0;
    for (const auto& [dx, dy] : motions) {
      s.Bewege(dx, dy);
      gx += dx;
      gy += dy;
    }
    s.Druecke(taste).Druecke(taste).Loslasse(taste);
    // On the screen the point moves by half the mickeys (the region's scale 0.5).
    if (taste & 2)
      s.Position(SX(p.x), SY(p.y));
    else
      s.Position(SX(p.x + 0.5 * gx), SY(p.y - 0.5 * gy));
  }
  static void Beenden(Skript& s, unsigned taste) {
    s.BewegeZu(Arbeit_Links + 50, y - Streifen - 25).Druecke(taste).Druecke(taste).Loslasse(taste);
  }

  Funktions_Rec* F = nullptr;
};

TEST_F(PunktEditorTest, MovesPickedPointsAndCommitsThemAsOneUndoEntry) {
  const NL_Koeff vorher = *F->NL;
  Skript s = Anfang();
  Punkt(s, 5, {{10, 0}, {0, -6}}, 1);
  Punkt(s, 10, {{-4, 4}}, 2);  // this drag is dropped again
  Punkt(s, 0, {{3, 3}}, 1, 2, -2);
  Beenden(s, 1);
  Bild_zeichnen();
  const auto modell = Modellbytes();
  const auto bild = Schirm_ohne_Cursor();
  Lauf(Fkt_Verzerren, s, test::kFktzug);
  EXPECT_EQ(schritte, 5);  // four motions and the end
  for (int i = 0; i < 16; ++i) {
    const double dx = i == 5 ? 10 / 549.0 : i == 0 ? 3 / 549.0 : 0;
    const double dy = i == 5 ? 6 / 549.0 : i == 0 ? -3 / 549.0 : 0;
    EXPECT_NEAR(F->NL->Punkt[i].x, vorher.Punkt[i].x + dx, 1e-15) << i;
    EXPECT_NEAR(F->NL->Punkt[i].y, vorher.Punkt[i].y + dy, 1e-15) << i;
  }
  EXPECT_EQ(Rueck_Art, 3);
  EXPECT_EQ(Fenster[4].Handle, 0);
  MouseHer();
  Ruecknehmen();
  EXPECT_EQ(Modellbytes(), modell);
  EXPECT_TRUE(GleicherSchirm(Schirm_ohne_Cursor(), bild));
}

TEST_F(PunktEditorTest, RightClickOnBeendenDropsEveryMove) {
  Skript s = Anfang();
  Punkt(s, 5, {{10, 0}}, 1);
  Punkt(s, 15, {{-7, 2}, {1, 1}}, 1);
  Beenden(s, 2);
  Abbruch(Fkt_Verzerren, s, test::kFktzug);
}

TEST_F(PunktEditorTest, ClicksBesideThePointsOrOnTheButtonBorderReopenTheButton) {
  Skript s = Anfang();
  s.BewegeZu(Arbeit_Links + 10, y - Streifen - 25).Druecke(1).Loslasse(1);  // left border
  s.BewegeZu(Arbeit_Links + 50, y - Streifen - 10).Druecke(1).Loslasse(1);  // bottom border
  s.BewegeZu(SX(N(6).x) + 6, SY(N(6).y)).Druecke(1).Loslasse(1);           // beside N6
  Beenden(s, 2);
  Abbruch(Fkt_Verzerren, s, test::kFktzug);
}

TEST_F(PunktEditorTest, ButtonWindowShowsOverSavedPixelsWhilePicking) {
  Bild_zeichnen();
  const auto bild = Schirm_ohne_Cursor();
  Skript s = Anfang();
  s.Setzen();
  MouseHer();
  // The script ends while the editor waits for a pick: the window is open then.
  EXPECT_THROW(Fkt_Verzerren(), platform::ScriptRanOut);
  EXPECT_NE(Fenster[4].Handle, 0);
  EXPECT_TRUE(platform::MouseHeld());  // picking a point holds the mouse too
  MouseWeg();
  const int L = Arbeit_Links, U = y - Streifen;
  EXPECT_EQ(test::PixelIndex(L + 10, U - 40), 63);  // frame
  EXPECT_GT(test::CountIndex({L + 12, U - 38, L + 88, U - 12}, 69), 1000);
  EXPECT_GT(test::CountIndex({L + 20, U - 35, L + 80, U - 18}, 63), 20);  // the text
  Close_Text_Win(4, uint16_t(L + 10), uint16_t(U - 40));
  EXPECT_EQ(Fenster[4].Handle, 0);
  // Closing gives back what was under it: the dashed function over the first picture.
  Fktrahmen_zeichnen(1, 1, false, true, false);
  Fktrahmen_zeichnen(1, 1, true, true, true);
  Arbeitsbereich_zeichnen(1, 1, true, true);
  EXPECT_TRUE(GleicherSchirm(Schirm_ohne_Cursor(), bild));
}

}  // namespace
}  // namespace farnwerk
