// The steps of move, scale and stretch against hand-computed coefficients, for the region's frame
// and for linear and nonlinear functions, with the guards of the factors.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "geometry/affin.h"
#include "model/real6.h"
#include "transform_test_util.h"
#include "transforms/dehnen.h"
#include "transforms/skalieren.h"
#include "transforms/verschieben.h"

namespace farnwerk {
namespace {

using test::Gitter;
using test::Lin;
using test::Rahmen;
constexpr double kPi = std::numbers::pi;
constexpr double kTol = 1e-9;

// The step data of a target whose map (frame composed with function) is M: corners of the unit
// square in frame units, O = corner 0.
Zugschritt Schritt_fuer(const Affin& M, int dx, int dy, double W, double H, double z = 1, double theta = 0) {
  Zugschritt s;
  s.dx = int16_t(dx);
  s.dy = int16_t(dy);
  s.z = z;
  s.dX = dx / z;
  s.dY = dy / z;
  s.W = W;
  s.H = H;
  s.Theta = theta;
  const double u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
  for (int k = 0; k < 4; ++k) {
    const Rahmen_Punkt p = Abbilden(M, u[k], v[k]);
    s.Ecke[k] = {W * z * p.x, H * z * p.y};
  }
  s.O = s.Ecke[0];
  return s;
}

// The same for a mesh: its corners N0, N3, N15, N12 mapped by the frame.
Zugschritt Gitterschritt(const Affin& R, const NL_Koeff& N, int dx, int dy, double W, double H, double theta = 0) {
  Zugschritt s = Schritt_fuer(R, dx, dy, W, H, 1, theta);
  const int ecke[4] = {0, 3, 15, 12};
  for (int k = 0; k < 4; ++k) {
    const Rahmen_Punkt p = Abbilden(R, N.Punkt[ecke[k]].x, N.Punkt[ecke[k]].y);
    s.Ecke[k] = {W * p.x, H * p.y};
  }
  s.O = s.Ecke[0];
  return s;
}

void Erwarte_Koeff(const Lin_Koeff& k, const Lin_Koeff& soll, const std::string& fall) {
  const double ist[6] = {k.a, k.b, k.c, k.d, k.e, k.f};
  const double erw[6] = {soll.a, soll.b, soll.c, soll.d, soll.e, soll.f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(ist[i], erw[i], kTol) << fall << ", coefficient " << "abcdef"[i];
}

using Bereichsschritt_t = void (*)(Rahmen_Rec&, const Zugschritt&);

struct BereichsFall {
  const char* name;
  Bereichsschritt_t schritt;
  Rahmen_Rec R;
  int dx, dy;
  double z;
  Lin_Koeff soll;
};

// W = 600, H = 500. Frame (0.5, 0, 0, 0.4, 0.1, 0.2): P0 (60, 100), P1 (360, 100), P2 (360, 300),
// P3 (60, 300); width 300, height 200.
TEST(BereichsschrittTest, MoveScaleAndStretchOfTheFrame) {
  const Rahmen_Rec R = Rahmen(0.5, 0, 0, 0.4, 0.1, 0.2);
  // Upright 0.5 x 0.4 frame turned by pi/2 (W = H = 500 for it, see below).
  const Rahmen_Rec Rq = Rahmen(0, -0.4, 0.5, 0, 0.5, 0.1, kPi / 2);
  const BereichsFall faelle[] = {
      {"move right and up", Bereich_Verschieben_Schritt, R, 30, -20, 1, Lin(0.5, 0, 0, 0.4, 0.15, 0.24)},
      {"move at view scale 2", Bereich_Verschieben_Schritt, R, 30, 10, 2, Lin(0.5, 0, 0, 0.4, 0.125, 0.19)},
      {"scale horizontally", Bereich_Groesser_Kleiner_Schritt, R, 30, 0, 1, Lin(0.55, 0, 0, 0.44, 0.1, 0.2)},
      {"scale vertically uses ky", Bereich_Groesser_Kleiner_Schritt, R, 10, -40, 1, Lin(0.6, 0, 0, 0.48, 0.1, 0.2)},
      {"scale diagonal tie takes kx", Bereich_Groesser_Kleiner_Schritt, R, 30, -30, 1, Lin(0.55, 0, 0, 0.44, 0.1, 0.2)},
      {"scale across the edge turns by 180", Bereich_Groesser_Kleiner_Schritt, R, -600, 0, 1, Lin(-0.5, 0, 0, -0.4, 0.1, 0.2)},
      {"scale to 0 collapses", Bereich_Groesser_Kleiner_Schritt, R, -300, 0, 1, Lin(0, 0, 0, 0, 0.1, 0.2)},
      {"scale with zero height, vertical motion", Bereich_Groesser_Kleiner_Schritt, Rahmen(0.5, 0, 0, 0, 0.1, 0.2), 0, 25, 1,
       Lin(0.5, 0, 0, 0, 0.1, 0.2)},
      {"stretch horizontally: first column", Bereich_Dehnen_Pressen_Schritt, R, 30, 0, 1, Lin(0.55, 0, 0, 0.4, 0.1, 0.2)},
      {"stretch vertically: second column", Bereich_Dehnen_Pressen_Schritt, R, 0, -40, 1, Lin(0.5, 0, 0, 0.48, 0.1, 0.2)},
      {"stretch both", Bereich_Dehnen_Pressen_Schritt, R, 30, 20, 1, Lin(0.55, 0, 0, 0.36, 0.1, 0.2)},
      {"stretch negative mirrors", Bereich_Dehnen_Pressen_Schritt, R, -450, 0, 1, Lin(-0.25, 0, 0, 0.4, 0.1, 0.2)},
      {"stretch with zero width keeps that axis", Bereich_Dehnen_Pressen_Schritt, Rahmen(0, 0, 0, 0.4, 0.1, 0.2), 30, 20, 1,
       Lin(0, 0, 0, 0.36, 0.1, 0.2)},
      // Turned frame: the first edge points up on the screen; moving up along it changes only kx.
      {"stretch turned frame along its first edge", Bereich_Dehnen_Pressen_Schritt, Rq, 0, -25, 1,
       Lin(0, -0.4, 0.55, 0, 0.5, 0.1)},
      // Scale picks its factor by the raw mouse axis: a vertical motion takes ky, which the motion
      // along this turned frame's first edge leaves at 1.
      {"scale turned frame: vertical motion takes ky", Bereich_Groesser_Kleiner_Schritt, Rq, 0, -25, 1,
       Lin(0, -0.4, 0.5, 0, 0.5, 0.1)},
  };
  for (const BereichsFall& c : faelle) {
    const bool quadrat = c.R.Winkel != 0;
    const double W = quadrat ? 500 : 600, H = 500;
    Rahmen_Rec R2 = c.R;
    const Zugschritt s = Schritt_fuer(Affin_aus(c.R.Koeff), c.dx, c.dy, W, H, c.z, c.R.Winkel);
    c.schritt(R2, s);
    Erwarte_Koeff(R2.Koeff, c.soll, c.name);
    EXPECT_EQ(R2.Winkel, c.R.Winkel) << c.name;
  }
}

// A scale step through the real frame: at z = 1 a horizontal drag moves P2 by dx pixels.
TEST(BereichsschrittTest, HorizontalFactorIsWidthPlusMotionOverWidth) {
  const Rahmen_Rec R = Rahmen(0.25, 0, 0, 0.25, 0.3, 0.3);
  for (int dx : {1, 7, -13, 150}) {
    Rahmen_Rec R2 = R;
    const Zugschritt s = Schritt_fuer(Affin_aus(R.Koeff), dx, 0, 720, 520);
    Bereich_Groesser_Kleiner_Schritt(R2, s);
    const double w = 0.25 * 720;
    EXPECT_NEAR(double(R2.Koeff.a), 0.25 * (w + dx) / w, kTol) << dx;
    EXPECT_NEAR(double(R2.Koeff.d), 0.25 * (w + dx) / w, kTol) << dx;
  }
}

struct FktFall {
  const char* name;
  void (*schritt)(Funktions_Rec&, const Zugschritt&);
  Rahmen_Rec R;
  Lin_Koeff F;
  double phi;
  int dx, dy;
  Lin_Koeff soll;
};

// W = H = 500, frame (0.5, 0, 0, 0.5, 0.1, 0.1); F (0.4, 0, 0, 0.3, 0.1, 0.2): Q0 (75, 100),
// Q1 (175, 100), Q2 (175, 175), Q3 (75, 175); width 100, height 75.
TEST(FktschrittTest, LinearFunctionMoveScaleStretch) {
  const Rahmen_Rec R = Rahmen(0.5, 0, 0, 0.5, 0.1, 0.1);
  const Rahmen_Rec R90 = Rahmen(0, -0.5, 0.5, 0, 0.6, 0.1, kPi / 2);
  const Lin_Koeff F = Lin(0.4, 0, 0, 0.3, 0.1, 0.2);
  // F turned by pi/2: first column (0, 0.4), second (-0.3, 0).
  const Lin_Koeff Fq = Lin(0, -0.3, 0.4, 0, 0.5, 0.2);
  const FktFall faelle[] = {
      {"move, theta 0", Fkt_Verschieben_Schritt, R, F, 0, 30, 20, Lin(0.4, 0, 0, 0.3, 0.16, 0.16)},
      {"move, theta pi/2: right decreases f", Fkt_Verschieben_Schritt, R90, F, 0, 30, 0, Lin(0.4, 0, 0, 0.3, 0.1, 0.14)},
      {"move, theta pi/2: down decreases e", Fkt_Verschieben_Schritt, R90, F, 0, 0, 25, Lin(0.4, 0, 0, 0.3, 0.05, 0.2)},
      {"scale horizontally", Fkt_Groesser_Kleiner_Schritt, R, F, 0, 10, 0, Lin(0.44, 0, 0, 0.33, 0.1, 0.2)},
      {"scale vertically", Fkt_Groesser_Kleiner_Schritt, R, F, 0, 0, -15, Lin(0.48, 0, 0, 0.36, 0.1, 0.2)},
      {"scale of a zero-area function", Fkt_Groesser_Kleiner_Schritt, R, Lin(0, 0, 0, 0, 0.1, 0.2), 0, 10, -3,
       Lin(0, 0, 0, 0, 0.1, 0.2)},
      {"stretch horizontally", Fkt_Dehnen_Pressen_Schritt, R, F, 0, 10, 0, Lin(0.44, 0, 0, 0.3, 0.1, 0.2)},
      {"stretch vertically", Fkt_Dehnen_Pressen_Schritt, R, F, 0, 0, -15, Lin(0.4, 0, 0, 0.36, 0.1, 0.2)},
      {"stretch to a line keeps the other axis", Fkt_Dehnen_Pressen_Schritt, R, F, 0, -100, 15,
       Lin(0, 0, 0, 0.24, 0.1, 0.2)},
      // Q0 (175, 100), Q1 (175, 200): the first edge points up; dragging up lengthens only it.
      {"stretch turned function along its first edge", Fkt_Dehnen_Pressen_Schritt, R, Fq, kPi / 2, 0, -20,
       Lin(0, -0.3, 0.48, 0, 0.5, 0.2)},
  };
  for (const FktFall& c : faelle) {
    Lin_Koeff k = c.F;
    Funktions_Rec Fn;
    Fn.Linear = true;
    Fn.Lin = &k;
    Fn.Winkel = c.phi;
    const Affin M = Verkettung(Affin_aus(c.R.Koeff), Affin_aus(c.F));
    c.schritt(Fn, Schritt_fuer(M, c.dx, c.dy, 500, 500, 1, c.R.Winkel));
    Erwarte_Koeff(k, c.soll, c.name);
    EXPECT_EQ(Fn.Winkel, c.phi) << c.name;
  }
}

struct GitterFall {
  const char* name;
  void (*schritt)(Funktions_Rec&, const Zugschritt&);
  NL_Koeff N;
  double phi;
  int dx, dy;
  // Expected points 0, 3, 12 and 15.
  NL_Punkt soll[4];
};

// W = H = 500, frame (0.5, 0, 0, 0.5, 0.1, 0.1).
TEST(FktschrittTest, MeshMoveScaleStretch) {
  const Rahmen_Rec R = Rahmen(0.5, 0, 0, 0.5, 0.1, 0.1);
  // 0.3 x 0.3 grid at (0.2, 0.1): N0 (100, 75), N3 (175, 75), N15 (175, 150); width 75.
  const NL_Koeff N = Gitter(0.3, 0, 0, 0.3, 0.2, 0.1);
  // The same grid turned by pi/2 about (0.5, 0.1): point 3 at (0.5, 0.4), point 12 at (0.2, 0.1).
  const NL_Koeff Nq = Gitter(0, -0.3, 0.3, 0, 0.5, 0.1);
  const GitterFall faelle[] = {
      {"move", Fkt_Verschieben_Schritt, N, 0, 50, -25, {{0.3, 0.15}, {0.6, 0.15}, {0.3, 0.45}, {0.6, 0.45}}},
      {"scale about point 0", Fkt_Groesser_Kleiner_Schritt, N, 0, 15, 0, {{0.2, 0.1}, {0.56, 0.1}, {0.2, 0.46}, {0.56, 0.46}}},
      {"stretch horizontally", Fkt_Dehnen_Pressen_Schritt, N, 0, 15, 0, {{0.2, 0.1}, {0.56, 0.1}, {0.2, 0.4}, {0.56, 0.4}}},
      {"stretch vertically", Fkt_Dehnen_Pressen_Schritt, N, 0, 0, 15, {{0.2, 0.1}, {0.5, 0.1}, {0.2, 0.34}, {0.5, 0.34}}},
      {"stretch along the turned first edge", Fkt_Dehnen_Pressen_Schritt, Nq, kPi / 2, 0, -15,
       {{0.5, 0.1}, {0.5, 0.46}, {0.2, 0.1}, {0.2, 0.46}}},
  };
  for (const GitterFall& c : faelle) {
    NL_Koeff n = c.N;
    Funktions_Rec Fn;
    Fn.Linear = false;
    Fn.NL = &n;
    Fn.Winkel = c.phi;
    c.schritt(Fn, Gitterschritt(Affin_aus(R.Koeff), c.N, c.dx, c.dy, 500, 500));
    const int idx[4] = {0, 3, 12, 15};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(n.Punkt[idx[i]].x, c.soll[i].x, kTol) << c.name << ", point " << idx[i];
      EXPECT_NEAR(n.Punkt[idx[i]].y, c.soll[i].y, kTol) << c.name << ", point " << idx[i];
    }
  }
}

TEST(FktschrittTest, MovingAMeshKeepsItsShape) {
  const NL_Koeff N = Gitter(0.3, 0.05, -0.1, 0.3, 0.2, 0.1, 0.01);
  NL_Koeff n = N;
  Funktions_Rec Fn;
  Fn.Linear = false;
  Fn.NL = &n;
  Fkt_Verschieben_Schritt(Fn, Gitterschritt(Affin_aus(Lin(0.5, 0, 0, 0.5, 0.1, 0.1)), N, 12, 7, 600, 500, 0.3));
  const Rahmen_Punkt d = Drehen_minus({12, -7}, 0.3);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(n.Punkt[i].x - N.Punkt[i].x, d.x / 600, 1e-15) << i;
    EXPECT_NEAR(n.Punkt[i].y - N.Punkt[i].y, d.y / 500, 1e-15) << i;
  }
}

// A reference width too small for its ratio to be a number, a ratio that saturates a real, and
// one that would make mesh points infinite: nothing non-finite is ever stored.
TEST(FaktorenTest, NonFiniteRatiosAreOneAndNothingNonFiniteIsStored) {
  Zugschritt s;
  s.dx = 30;
  s.dX = 30;
  s.Ecke[1] = {1e-310, 0};
  s.Ecke[2] = {1e-310, 1e-310};
  s.Ecke[3] = {0, 1e-310};
  double kx = 0, ky = 0;
  Faktoren(s, 0, 0, kx, ky);
  EXPECT_EQ(kx, 1.0);
  EXPECT_EQ(ky, 1.0);

  // Height 5e-28 pixels, second column long: ky = 6e31 makes b too large for a real.
  Rahmen_Rec R = Rahmen(1, 1e10, 0, 1e-30, 0, 0);
  Bereich_Dehnen_Pressen_Schritt(R, Schritt_fuer(Affin_aus(R.Koeff), 0, -30000, 600, 500));
  EXPECT_EQ(double(R.Koeff.b), RealMax());
  for (double v : {double(R.Koeff.a), double(R.Koeff.c), double(R.Koeff.d)}) EXPECT_TRUE(std::isfinite(v));

  // A mesh of width 6e-148 pixels with one point far out: the factor 5e151 would send it to
  // infinity, so the step leaves the mesh as it was.
  NL_Koeff n = Gitter(1e-150, 0, 0, 1e-150, 0.2, 0.1);
  n.Punkt[1].x = 1e200;
  const NL_Koeff vorher = n;
  Funktions_Rec Fn;
  Fn.Linear = false;
  Fn.NL = &n;
  Fkt_Groesser_Kleiner_Schritt(Fn, Gitterschritt(Affin_aus(Lin(1, 0, 0, 1, 0, 0)), n, 30000, 0, 600, 500));
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(n.Punkt[i].x, vorher.Punkt[i].x) << i;
    EXPECT_EQ(n.Punkt[i].y, vorher.Punkt[i].y) << i;
  }
}

}  // namespace
}  // namespace farnwerk
