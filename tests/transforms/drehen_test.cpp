// Rotate: the region and function steps against hand-computed coefficients and angles, then the
// two commands run with scripts (commit, cancel, undo, redraw after every step).
#include "transforms/drehen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>
#include <cstring>
#include <numbers>

#include "editing/ruecknehmen.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "mouse/mymouse.h"
#include "platform/headless.h"
#include "transform_test_util.h"

namespace farnwerk {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kS = std::numbers::sqrt2 / 2;  // sin 45 = cos 45
constexpr double kEps = 1e-9;

struct K6 {
  double a, b, c, d, e, f;
};
K6 Von(const Lin_Koeff& k) { return {k.a, k.b, k.c, k.d, k.e, k.f}; }
Lin_Koeff Zu(const K6& k) { return {k.a, k.b, k.c, k.d, k.e, k.f}; }

void ExpectNear(const K6& ist, const K6& soll, const char* name) {
  EXPECT_NEAR(ist.a, soll.a, kEps) << name;
  EXPECT_NEAR(ist.b, soll.b, kEps) << name;
  EXPECT_NEAR(ist.c, soll.c, kEps) << name;
  EXPECT_NEAR(ist.d, soll.d, kEps) << name;
  EXPECT_NEAR(ist.e, soll.e, kEps) << name;
  EXPECT_NEAR(ist.f, soll.f, kEps) << name;
}

// Region step: P0, P1 in frame units, motion (dX, dY) with dY downward.
struct BereichFall {
  const char* name;
  K6 vorher;
  double theta;
  Rahmen_Punkt P0, P1;
  double dX, dY;
  K6 nachher;
  double theta_nachher;
};

TEST(DrehenSchritt, RegionTable) {
  // The arm's end crossing the downward direction: from angle atan(10) + pi (just below 3pi/2)
  // to atan(-10) (just above -pi/2): the stored angle drops by 2pi minus the small turn.
  const double vor = std::atan(10.0) + kPi, nach = std::atan(-10.0);
  const double klein = nach - vor + 2 * kPi;  // the turn the picture makes
  const double ck = std::cos(klein), sk = std::sin(klein);
  const BereichFall faelle[] = {
      {"along the edge outward", {0.5, 0, 0, 0.5, 0.1, 0.2}, 0, {0, 0}, {100, 0}, 50, 0,
       {0.5, 0, 0, 0.5, 0.1, 0.2}, 0},
      {"along the edge inward", {0.5, 0, 0, 0.5, 0.1, 0.2}, 0.3, {0, 0}, {100, 0}, -40, 0,
       {0.5, 0, 0, 0.5, 0.1, 0.2}, 0.3},
      {"eighth turn up", {0.5, 0, 0, 0.5, 0.1, 0.2}, 0, {0, 0}, {100, 0}, 0, -100,
       {0.5 * kS, -0.5 * kS, 0.5 * kS, 0.5 * kS, 0.1, 0.2}, kPi / 4},
      {"quarter turn", {0.5, 0.1, 0, 0.5, 0.1, 0.2}, kPi / 4, {10, 10}, {110, 10}, -100, -100,
       {0, -0.5, 0.5, 0.1, 0.1, 0.2}, kPi / 4 + kPi / 2},
      {"crossing downward", {1, 0, 0, 1, 0, 0}, 0, {0, 0}, {-10, -100}, 20, 0,
       {ck, -sk, sk, ck, 0, 0}, nach - vor},
  };
  for (const BereichFall& f : faelle) {
    Rahmen_Rec R{Zu(f.vorher), f.theta};
    Bereich_Drehen_Schritt(R, f.P0, f.P1, f.dX, f.dY);
    ExpectNear(Von(R.Koeff), f.nachher, f.name);
    EXPECT_NEAR(R.Winkel, f.theta_nachher, kEps) << f.name;
  }
  EXPECT_LT(nach - vor, -2 * kPi + 0.3);  // the jump is really there
}

TEST(DrehenSchritt, NoTurnLeavesTheBytesAlone) {
  Rahmen_Rec R{Zu({0.3, 0.2, -0.1, 0.7, 0.1, 0.2}), 1.25};
  const Rahmen_Rec vorher = R;
  Bereich_Drehen_Schritt(R, {5, 5}, {55, 30}, 20, -10);  // along the edge (50, 25)
  uint8_t a[Groesse_Rahmen], b[Groesse_Rahmen];
  Rahmen_Schreiben(R, a);
  Rahmen_Schreiben(vorher, b);
  EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
}

struct FktFall {
  const char* name;
  K6 region;  // the region frame's coefficients (only a_R d_R matters)
  K6 vorher;
  double phi;
  Rahmen_Punkt pivot, arm;
  double dX, dY;
  K6 nachher;
  double phi_nachher;
};

TEST(DrehenSchritt, LinearFunctionTable) {
  const FktFall faelle[] = {
      {"plain region", {0.5, 0, 0, 0.5, 0, 0}, {0.4, 0, 0, 0.2, 0.3, 0.1}, 0, {0, 0}, {100, 0},
       -100, -100, {0, -0.2, 0.4, 0, 0.3, 0.1}, kPi / 2},
      // In a mirrored frame the arm Q1 shows to the left; moving the mouse up turns it clockwise
      // on the screen, which is a positive turn in the function's own plane.
      {"mirrored region", {-0.5, 0, 0, 0.5, 0, 0}, {0.4, 0, 0, 0.2, 0.3, 0.1}, 0.5, {0, 0},
       {-100, 0}, 0, -100, {0.4 * kS, -0.2 * kS, 0.4 * kS, 0.2 * kS, 0.3, 0.1}, 0.5 + kPi / 4},
      {"collapsed region a_R = 0", {0, 0.5, 0.5, 0.5, 0, 0}, {0.4, 0, 0, 0.2, 0.3, 0.1}, 0.5,
       {0, 0}, {100, 0}, -100, -100, {0.4, 0, 0, 0.2, 0.3, 0.1}, 0.5},
  };
  for (const FktFall& f : faelle) {
    Lin_Koeff lin = Zu(f.vorher);
    Funktions_Rec F;
    F.Linear = true;
    F.Lin = &lin;
    F.Winkel = f.phi;
    Fkt_Drehen_Schritt(F, Zu(f.region), f.pivot, f.arm, f.dX, f.dY);
    ExpectNear(Von(lin), f.nachher, f.name);
    EXPECT_NEAR(F.Winkel, f.phi_nachher, kEps) << f.name;
  }
}

TEST(DrehenSchritt, NonlinearMeshTurnsAboutItsFirstPointAndAddsTheAngle) {
  NL_Koeff n;
  for (int i = 0; i < 16; ++i) n.Punkt[i] = {0.2 + 0.1 * (i % 4), 0.3 + 0.05 * (i / 4)};
  const NL_Koeff vorher = n;
  Funktions_Rec F;
  F.Linear = false;
  F.NL = &n;
  F.Winkel = -0.25;
  // Pivot N0 with the arm N3 to its right, an eighth turn up; then the arm pointing up, moved
  // left: another eighth.
  Fkt_Drehen_Schritt(F, Zu({0.5, 0, 0, 0.5, 0, 0}), {0, 0}, {100, 0}, 0, -100);
  Fkt_Drehen_Schritt(F, Zu({0.5, 0, 0, 0.5, 0, 0}), {0, 0}, {0, 100}, -100, 0);
  EXPECT_NEAR(F.Winkel, -0.25 + kPi / 2, kEps);
  const double gesamt = F.Winkel + 0.25;
  for (int i = 0; i < 16; ++i) {
    const double wx = vorher.Punkt[i].x - 0.2, wy = vorher.Punkt[i].y - 0.3;
    EXPECT_NEAR(n.Punkt[i].x, 0.2 + wx * std::cos(gesamt) - wy * std::sin(gesamt), kEps) << i;
    EXPECT_NEAR(n.Punkt[i].y, 0.3 + wx * std::sin(gesamt) + wy * std::cos(gesamt), kEps) << i;
  }
  EXPECT_EQ(n.Punkt[0].x, 0.2);
  EXPECT_EQ(n.Punkt[0].y, 0.3);
}

TEST(DrehenSchritt, NonFiniteMotionChangesNothing) {
  Lin_Koeff lin = Zu({0.4, 0, 0, 0.2, 0.3, 0.1});
  Funktions_Rec F;
  F.Lin = &lin;
  F.Winkel = 0.5;
  Fkt_Drehen_Schritt(F, Zu({0.5, 0, 0, 0.5, 0, 0}), {0, 0}, {100, 0}, INFINITY, -INFINITY);
  EXPECT_EQ(F.Winkel, 0.5);
  ExpectNear(Von(lin), {0.4, 0, 0, 0.2, 0.3, 0.1}, "inf");
  EXPECT_EQ(Drehwinkel({0, 0}, {1, 0}, NAN, 0), 0.0);
}


// ---- commands ----

class DrehenTest : public test::TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    Bereich_mit_Nachbar();
  }

  // Runs one drag; after every step and at the end the screen equals a fresh redraw.
  void Lauf(const std::function<void()>& befehl, const std::vector<std::pair<int, int>>& motions,
            unsigned taste, const test::Bildart& waehrend) {
    test::Zug_Skript(motions, taste).Setzen();
    int schritte = 0;
    Nach_Zugschritt = [&](bool ende) {
      ++schritte;
      EXPECT_TRUE(test::GleichFrischemBild(ende ? test::kFertig : waehrend)) << "step " << schritte;
    };
    MouseHer();
    befehl();
    Nach_Zugschritt = nullptr;
    EXPECT_EQ(schritte, int(motions.size()) + 1);
    EXPECT_TRUE(platform::ScriptFinished());
    EXPECT_FALSE(Cursor_Sichtbar());
    EXPECT_EQ(mx, 120);
    EXPECT_EQ(my, 560);
  }

  // Dropped with the right button, then kept and undone.
  void Abbruch_Commit_Undo(const std::function<void()>& befehl, const test::Bildart& waehrend,
                           uint8_t art) {
    const std::vector<std::pair<int, int>> motions = {{9, -14}, {-20, -6}, {3, 3}};
    Bild_zeichnen();
    const auto bild = test::Schirm_ohne_Cursor();
    const auto modell = test::Modellbytes();
    const auto rueck = test::Rueckbytes();
    Lauf(befehl, motions, 2, waehrend);
    EXPECT_EQ(test::Modellbytes(), modell);
    EXPECT_EQ(test::Rueckbytes(), rueck);
    EXPECT_TRUE(test::Schirm_ohne_Cursor() == bild);

    Lauf(befehl, motions, 1, waehrend);
    EXPECT_EQ(Rueck_Art, art);
    EXPECT_NE(test::Modellbytes(), modell);
    MouseHer();
    Ruecknehmen();
    EXPECT_EQ(test::Modellbytes(), modell);
    EXPECT_TRUE(test::Schirm_ohne_Cursor() == bild);
  }
};

TEST_F(DrehenTest, RegionDropKeepUndo) {
  Lin_hinzu(test::Lin(0.4, 0.1, 0, 0.4, 0.05, 0.05));
  Abbruch_Commit_Undo(Bereich_Drehen, test::kBereichszug, 13);
}

TEST_F(DrehenTest, LinearFunctionDropKeepUndo) {
  Lin_hinzu(test::Lin(0.4, 0.1, 0, 0.4, 0.05, 0.05), 0.2);
  Abbruch_Commit_Undo(Fkt_Drehen, test::kFktzug, 3);
}

TEST_F(DrehenTest, NonlinearFunctionDropKeepUndo) {
  NL_hinzu(test::Gitter(0.8, 0, 0, 0.8, 0.1, 0.1, 0.004), -0.4);
  Abbruch_Commit_Undo(Fkt_Drehen, test::kFktzug, 3);
}

TEST_F(DrehenTest, KeptTurnIsStoredInTheAngleAndTheFrameFollows) {
  Funktions_Rec* F = Lin_hinzu(test::Lin(0.4, 0, 0, 0.4, 0.05, 0.05), 0.2);
  Bild_zeichnen();
  // Q0 at (68.6, 68.6), Q1 at (178.4, 68.6) frame units: moving the arm's end up by its length
  // turns it by 45 degrees.
  const double arm = Fktecke(1, 1, 1).x - Fktecke(1, 1, 0).x;
  const int hoch = int(std::nearbyint(arm));
  Lauf(Fkt_Drehen, {{0, -hoch}}, 1, test::kFktzug);
  const double delta = std::atan2(double(hoch), arm);
  EXPECT_NEAR(F->Winkel, 0.2 + delta, 1e-12);
  EXPECT_NEAR(double(F->Lin->a), 0.4 * std::cos(delta), kEps);
  EXPECT_NEAR(double(F->Lin->c), 0.4 * std::sin(delta), kEps);
  EXPECT_EQ(F->Lin->e, real(0.05));
  // Undo gives the angle back.
  MouseHer();
  Ruecknehmen();
  EXPECT_EQ(Arbeitsbereich->Funktion[1]->Winkel, 0.2);
}

}  // namespace
}  // namespace farnwerk
