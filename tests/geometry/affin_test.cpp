/*
 * Checks the plane geometry behind the drawing: unit coordinates become frame units and then
 * pixels, affine maps are composed, inverted and solved for their fixed point, and areas are
 * turned into probabilities. The conversions read global state, namely the layout, the scale, the
 * scroll and the working region, so the fixture sets a known layout and view before each test.
 * Many expected values build on the resulting work area of 549 by 549 and on scale 1. Tests that
 * need another scale, scroll or region assign the globals themselves, and the fixture resets the
 * view and the region afterwards.
 */
#include "geometry/affin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "model/modell.h"

namespace farnwerk {
namespace {

// Absolute tolerance for values of up to several hundred frame units. Results near 1 are mostly
// held to 1e-12, and pixels are compared exactly.
constexpr double kEps = 1e-9;

class AffinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Layout_Berechnen_Fuer(799, 599);  // W = H = 549
    Ansicht_Start();
    Einheitsecken_setzen();
  }
  void TearDown() override {
    // The region lives on the stack of the test that set it, so the global pointer must not
    // outlast that test.
    Arbeitsbereich = nullptr;
    Ansicht_Start();
  }
};

// The last two values are the shift: A(0.5, 0, 0, 0.5, 0.1, 0.1) halves the unit square and moves
// its origin to (0.1, 0.1).
Affin A(double a, double b, double c, double d, double e, double f) { return {a, b, c, d, e, f}; }

// ---- conversions ----

struct Umrechnung {
  // Largest pixel coordinates, one less than the resolution: 799 and 599 stand for 800x600.
  int16_t maxX, maxY;
  double massstab;
  double u, v;      // unit coordinates
  double X, Y;      // frame units
};

class Umrechnungen : public AffinTest, public ::testing::WithParamInterface<Umrechnung> {};

TEST_P(Umrechnungen, UnitToFrameUnits) {
  const Umrechnung& c = GetParam();
  // Replaces the layout that SetUp made, because each row brings its own screen size.
  Layout_Berechnen_Fuer(c.maxX, c.maxY);
  Massstab = c.massstab;
  EXPECT_NEAR(X_Pixel(c.u), c.X, kEps);
  EXPECT_NEAR(Y_Pixel(c.v), c.Y, kEps);
}

// A frame value is unit value * scale * side of the work area. In the third row 0.5 * 2 * 549 =
// 549 and -0.25 * 2 * 549 = -274.5; in the last one the side is 703, so 1 * 0.5 * 703 = 351.5.
// Values outside 0 to 1 are converted like the others, without clipping.
INSTANTIATE_TEST_SUITE_P(
    Table, Umrechnungen,
    ::testing::Values(Umrechnung{799, 599, 1.0, 1.0, 1.0, 549, 549},
                      Umrechnung{799, 599, 1.0, 0.1, 0.6, 54.9, 329.4},
                      Umrechnung{799, 599, 2.0, 0.5, -0.25, 549, -274.5},
                      Umrechnung{639, 479, 1.0, 0.5, 0.5, 219.5, 219.5},
                      Umrechnung{1023, 767, 0.5, 1.0, 2.0, 351.5, 703}));

// A screen position converted to unit coordinates and back is drawn where it was, at every
// scroll and scale.
struct Rundweg {
  double massstab;
  int16_t sx, sy;
  int mx, my;
};

TEST_F(AffinTest, ScreenToUnitAndBackLandsOnTheSamePixel) {
  const std::vector<Rundweg> faelle = {{1.0, 0, 0, 250, 30},   {1.0, 0, 0, 799, 579},
                                       {1.0, 11, -33, 500, 290}, {2.0, -33, 11, 260, 570},
                                       {0.5, 330, 330, 400, 100}};
  for (const Rundweg& c : faelle) {
    Massstab = c.massstab;
    Scroll_X = c.sx;
    Scroll_Y = c.sy;
    // Pixel_X subtracts the scroll and Pixel_Y adds it, so the way back needs the opposite signs.
    // With the scroll at (11, -33), the screen point (500, 290) goes in as (511, 323).
    const double u = X_Einheit(c.mx + Scroll_X);
    const double v = Y_Einheit(c.my - Scroll_Y);
    // Pixel_X and Pixel_Y count from the corner of the work area, so its left edge and the header
    // height are added to get screen positions.
    EXPECT_EQ(Pixel_X(X_Pixel(u)) + Arbeit_Links, c.mx) << c.mx << "," << c.my;
    EXPECT_EQ(Pixel_Y(Y_Pixel(v)) + Kopf_Hoehe, c.my) << c.mx << "," << c.my;
  }
  // The work area's bottom-left corner is the unit origin, its top-right corner (1, 1).
  Ansicht_Start();
  // These corners hold only for the start view; the last case of the loop left the scale at 0.5
  // and both scrolls at 330.
  EXPECT_NEAR(X_Einheit(Arbeit_Links), 0, kEps);
  EXPECT_NEAR(Y_Einheit(y - Streifen), 0, kEps);
  EXPECT_NEAR(X_Einheit(x), 1, kEps);
  EXPECT_NEAR(Y_Einheit(Kopf_Hoehe), 1, kEps);
}

TEST_F(AffinTest, PixelsRoundHalfToEvenAndApplyScroll) {
  EXPECT_EQ(Pixel_X(54.5), 54);
  EXPECT_EQ(Pixel_X(55.5), 56);
  // The flip of the y axis comes before the rounding: 494.5 goes to the even 494, while rounding
  // 54.5 first would give 549 - 54 = 495.
  EXPECT_EQ(Pixel_Y(54.5), 494);  // [549 - 54.5] = [494.5]
  EXPECT_EQ(Pixel_Y(53.5), 496);  // [495.5]
  Scroll_X = 11;
  Scroll_Y = -33;
  // The scroll acts with opposite signs on the two axes: 55 - 11 = 44 in x, and 494 + (-33) = 461
  // in y.
  EXPECT_EQ(Pixel_X(54.9), 55 - 11);
  EXPECT_EQ(Pixel_Y(54.9), 494 - 33);
}

TEST_F(AffinTest, FarOffPixelsSaturateInsteadOfWrapping) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // Beyond 16 bits the exact value is kept.
  Scroll_X = 11;
  // 109800 - 11 = 109789 is well above 32767, so a 16-bit result would wrap.
  EXPECT_EQ(Pixel_X(109800.0), 109789);
  EXPECT_EQ(Pixel_Y(-70000.0), 549 + 70000);
  // Beyond 32 bits the value saturates, also when the scroll pushes it further out.
  Scroll_X = -32768;
  Scroll_Y = 32767;
  // Subtracting a scroll of -32768 adds 32768, so a value already clamped to the maximum would
  // overflow if the scroll were then applied in 32 bits.
  EXPECT_EQ(Pixel_X(1e12), kMax);
  EXPECT_EQ(Pixel_X(double(kMax)), kMax);
  EXPECT_EQ(Pixel_Y(-1e12), kMax);
  Scroll_X = 32767;
  Scroll_Y = -32768;
  // The scrolls are now reversed, so that they push towards the lower limit in the same way.
  EXPECT_EQ(Pixel_X(-1e300), kMin);
  EXPECT_EQ(Pixel_Y(1e12), kMin);
  EXPECT_EQ(Pixel_X(std::numeric_limits<double>::infinity()), kMax);
  // Converting NaN to an integer is undefined in C++, so the rounding has to give it a value of
  // its own, 0.
  EXPECT_EQ(Runden_Saettigen(std::nan("")), 0);
}

// ---- frame maps ----

TEST_F(AffinTest, RegionFrameAt800x600) {
  Rahmen_Punkt p[5];
  // The corners come in the order (0,0), (1,0), (1,1), (0,1), and the fifth point closes the
  // outline. The corner (1,1) maps to 0.5 + 0.1 = 0.6, which is 0.6 * 549 = 329.4 frame units; its
  // pixel row is 549 - 329.4 = 219.6, rounded to 220.
  Bereichsrahmen_Punkte(A(0.5, 0, 0, 0.5, 0.1, 0.1), p);
  const double want[5][2] = {{54.9, 54.9}, {329.4, 54.9}, {329.4, 329.4}, {54.9, 329.4}, {54.9, 54.9}};
  const int pixel[4][2] = {{55, 494}, {329, 494}, {329, 220}, {55, 220}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(p[k].x, want[k][0], kEps) << k;
    EXPECT_NEAR(p[k].y, want[k][1], kEps) << k;
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Pixel_X(p[k].x), pixel[k][0]) << k;
    EXPECT_EQ(Pixel_Y(p[k].y), pixel[k][1]) << k;
  }
}

// A function's frame is the unit square mapped by F first, then by R. The pairs do not commute,
// so a swapped composition shows.
TEST_F(AffinTest, FunctionFrameIsRAfterF) {
  struct Fall {
    Affin R, F;
  };
  const std::vector<Fall> faelle = {
      {A(1, 0, 0, 1, 0, 0), A(0.5, 0, 0, 0.5, 0, 0)},
      {A(0.5, 0, 0, 0.5, 0.1, 0.1), A(0, -1, 1, 0, 1, 0)},
      {A(0.8, 0.3, -0.2, 0.6, 0.05, 0.2), A(0.4, 0.1, 0.3, -0.5, 0.25, 0.6)},
      {A(2, 1, 0, 1, -0.5, 0), A(1, 0, 1, 1, 0, 0.5)},
  };
  for (const Fall& c : faelle) {
    Rahmen_Punkt p[5];
    Fktrahmen_Punkte(c.R, c.F, p);
    const double ex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
      // The expectation maps each corner point by point, F and then R, independently of how the
      // maps are combined inside. In the second case the corner (0,0) goes to (1, 0) by F and to
      // (0.6, 0.1) by R, so p[0] is (329.4, 54.9).
      const Rahmen_Punkt f = Abbilden(c.F, ex[k][0], ex[k][1]);
      const Rahmen_Punkt u = Abbilden(c.R, f.x, f.y);
      EXPECT_NEAR(p[k].x, 549 * u.x, 1e-9) << k;
      EXPECT_NEAR(p[k].y, 549 * u.y, 1e-9) << k;
    }
    // Compared exactly, because an outline whose end differs even slightly from its start is not
    // closed.
    EXPECT_EQ(p[4].x, p[0].x);
    EXPECT_EQ(p[4].y, p[0].y);
  }
  // A half-size function in the identity frame.
  Rahmen_Punkt p[5];
  Fktrahmen_Punkte(A(1, 0, 0, 1, 0, 0), A(0.5, 0, 0, 0.5, 0, 0), p);
  EXPECT_NEAR(p[1].x, 274.5, kEps);
  EXPECT_NEAR(p[2].y, 274.5, kEps);
  EXPECT_NEAR(p[3].x, 0, kEps);
}

TEST_F(AffinTest, MeshPointsAreMappedByTheFrame) {
  NL_Koeff N;
  // Points are stored row by row, four to a row. The extra 0.01 * k gives each point a different
  // height, so swapped or transposed points cannot pass.
  for (int k = 0; k < 16; ++k) N.Punkt[k] = {(k % 4) / 3.0, (k / 4) / 3.0 + 0.01 * k};
  const Affin R = A(0.5, 0.2, -0.1, 0.7, 0.1, 0.2);
  Rahmen_Punkt p[16];
  NL_Gitter_Punkte(R, N, p);
  for (int k = 0; k < 16; ++k) {
    const Rahmen_Punkt u = Abbilden(R, N.Punkt[k].x, N.Punkt[k].y);
    EXPECT_NEAR(p[k].x, 549 * u.x, kEps) << k;
    EXPECT_NEAR(p[k].y, 549 * u.y, kEps) << k;
  }
}

// ---- inverse ----

// An invertible map composed with its inverse is the identity on either side; a singular map or
// one whose inverse cannot be held in doubles has none, and the output is left as it was.
TEST_F(AffinTest, InverseUndoesTheMapOrIsRefused) {
  struct Fall {
    const char* name;
    Affin M;
    bool umkehrbar;
  };
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  // The extreme rows turn on the range of a double. 1e-150 squared is 1e-300 and still
  // representable, 1e-200 squared becomes 0 and 1e200 squared becomes infinite. The last map has
  // the nonzero determinant 1e-310, but its reciprocal, 1e310, is too large.
  const Fall faelle[] = {
      {"scale and shift", A(0.5, 0, 0, 0.25, 0.1, -0.2), true},
      {"rotation with shear and mirror", A(0.4, -0.3, 0.7, 0.1, 2.5, 0.7), true},
      {"a tiny but regular map", A(1e-150, 0, 0, 1e-150, 1, 1), true},
      {"singular: a projection", A(1, 2, 0.5, 1, 0, 0), false},
      {"singular: all zero", A(0, 0, 0, 0, 0.3, 0.3), false},
      {"a NaN coefficient", A(1, 0, 0, NaN, 0, 0), false},
      {"an infinite shift", A(1, 0, 0, 1, HUGE_VAL, 0), false},
      {"the determinant overflows", A(1e200, 0, 0, 1e200, 0, 0), false},
      {"the determinant underflows to 0", A(1e-200, 0, 0, 1e-200, 0, 0), false},
      {"the inverse overflows", A(1e-310, 0, 0, 1, 0, 0), false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // The sevens are a marker: a refused inversion must leave them in place.
    Affin I = A(7, 7, 7, 7, 7, 7);
    ASSERT_EQ(Affin_umkehren(f.M, I), f.umkehrbar);
    if (!f.umkehrbar) {
      EXPECT_EQ(I.a, 7);
      EXPECT_EQ(I.f, 7);
      continue;
    }
    // Both orders are needed, since a wrong shift in the inverse may be hidden by the linear part
    // on one side.
    for (const Affin& G : {Verkettung(f.M, I), Verkettung(I, f.M)}) {
      EXPECT_NEAR(G.a, 1, 1e-12);
      EXPECT_NEAR(G.b, 0, 1e-12);
      EXPECT_NEAR(G.c, 0, 1e-12);
      EXPECT_NEAR(G.d, 1, 1e-12);
      EXPECT_NEAR(G.e, 0, 1e-12);
      EXPECT_NEAR(G.f, 0, 1e-12);
    }
  }
}

// ---- fixed points ----

TEST_F(AffinTest, FixedPointSolvesTheMap) {
  const std::vector<Affin> maps = {A(0.5, 0, 0, 0.5, 0, 0), A(0.5, 0, 0, 0.5, 0.5, 0),
                                   A(0.4, -0.3, 0.3, 0.4, 0.2, 0.7), A(-1, 0, 0, 0.5, 0.3, 0.1),
                                   A(0, 0, 0, 0, 0.25, 0.75)};
  const Affin identity;
  for (const Affin& F : maps) {
    Rahmen_Punkt p;
    ASSERT_TRUE(Fixpunkt_berechnen(identity, F, p));
    // With the identity as region frame and scale 1, dividing by 549 leads back to function
    // coordinates, where the map must return the point itself.
    const double xs = p.x / 549, ys = p.y / 549;
    const Rahmen_Punkt q = Abbilden(F, xs, ys);
    EXPECT_NEAR(q.x, xs, 1e-12);
    EXPECT_NEAR(q.y, ys, 1e-12);
  }
  Rahmen_Punkt p;
  ASSERT_TRUE(Fixpunkt_berechnen(identity, A(0.5, 0, 0, 0.5, 0.5, 0), p));
  // x = 0.5 x + 0.5 gives x = 1, and y = 0.5 y gives y = 0.
  EXPECT_NEAR(p.x, 549, kEps);  // (1, 0) in function coordinates
  EXPECT_NEAR(p.y, 0, kEps);
  // Mapped by the region frame and the scale.
  Massstab = 2.0;
  ASSERT_TRUE(Fixpunkt_berechnen(A(0.5, 0, 0, 0.5, 0.1, 0.1), A(0.5, 0, 0, 0.5, 0.5, 0), p));
  // The fixed point (1, 0) is mapped by the region to (0.5 * 1 + 0.1, 0.1) = (0.6, 0.1), then
  // multiplied by the scale 2 and by 549.
  EXPECT_NEAR(p.x, 2 * 549 * 0.6, kEps);
  EXPECT_NEAR(p.y, 2 * 549 * 0.1, kEps);
}

TEST_F(AffinTest, MapWithoutUniqueFixedPointHasNone) {
  // D = (a - 1)(d - 1) - bc = 0: the identity, a translation, a map fixing a line, a shear.
  const std::vector<Affin> maps = {A(1, 0, 0, 1, 0, 0), A(1, 0, 0, 1, 0.2, 0.1),
                                   A(1, 0, 0, 0.5, 0.2, 0), A(2, 1, 1, 2, 0, 0),
                                   A(1, 0.5, 0, 1, 0, 0)};
  // A vanishing D does not require a or d to be 1: for A(2, 1, 1, 2, 0, 0) it is 1 * 1 - 1 * 1 =
  // 0, and every point with x + y = 0 stays fixed. That map is invertible, so this condition
  // differs from singularity.
  for (const Affin& F : maps) {
    Rahmen_Punkt p{-7, -7};
    EXPECT_FALSE(Fixpunkt_berechnen(Affin(), F, p));
    EXPECT_EQ(p.x, -7);  // left alone
    EXPECT_EQ(p.y, -7);
  }
}

// ---- areas and probabilities ----

TEST_F(AffinTest, LinearArea) {
  struct Fall {
    double a, b, c, d, flaeche;
  };
  for (const Fall& c : std::vector<Fall>{{0.5, 0, 0, 0.5, 0.25},
                                         {0.5, 0, 0, -0.5, 0.25},  // mirrored: |ad - bc|
                                         {0, 1, 1, 0, 1},
                                         {0.3, 0.4, 0.6, 0.8, 0},
                                         {0.4, -0.3, 0.3, 0.4, 0.25}}) {
    // The shift is nonzero in all rows because it must not affect the area. The last row gives 0.4
    // * 0.4 + 0.3 * 0.3 = 0.25.
    Lin_Koeff k{c.a, c.b, c.c, c.d, 0.7, -0.2};
    EXPECT_NEAR(Lin_Flaeche(k), c.flaeche, 1e-9);
  }
}

// Samples a surface at 4 by 4 points: s runs along a row and t from row to row, both in thirds
// from 0 to 1. The parameters are plain function pointers, so the lambdas passed in cannot capture
// anything.
NL_Koeff Gitter(double (*fx)(double, double), double (*fy)(double, double)) {
  NL_Koeff N;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) N.Punkt[4 * i + j] = {fx(j / 3.0, i / 3.0), fy(j / 3.0, i / 3.0)};
  return N;
}

TEST_F(AffinTest, MeshArea) {
  // The regular mesh covers the unit square.
  EXPECT_NEAR(NL_Flaeche(Gitter([](double s, double) { return s; }, [](double, double t) { return t; })),
              1.0, 1e-12);
  // An affine image: area |det| = |2 * 0.5 - 0.3 * 0| = 1, and mirrored rows too.
  EXPECT_NEAR(NL_Flaeche(Gitter([](double s, double t) { return 2 * s + 0.3 * t; },
                                [](double, double t) { return -0.5 * t; })),
              1.0, 1e-12);
  // Not affine: rows climb along y = t (1 + s), the area under 1 + s over [0, 1] is 1.5.
  EXPECT_NEAR(NL_Flaeche(Gitter([](double s, double) { return s; },
                                [](double s, double t) { return t * (1 + s); })),
              1.5, 1e-12);
  // All points equal: 0, no NaN.
  EXPECT_EQ(NL_Flaeche(Gitter([](double, double) { return 0.4; }, [](double, double) { return 0.4; })),
            0.0);
}

// A region of functions, on the stack, as the working region.
struct Bereich_Fixture {
  // B points into the arrays beside it, so a filled object must not be copied, and it must live as
  // long as Arbeitsbereich refers to it. Functions are numbered from 1, slot 0 stays unused and 15
  // is the highest index.
  Bereichs_Rec B;
  Funktions_Rec F[16];
  Lin_Koeff L[16];
  NL_Koeff N[16];
  // Sets the count to j, so functions have to be added in ascending order without gaps; adding 2
  // after 3 would drop the third from the count.
  void Linear(int j, Lin_Koeff k, double p) {
    L[j] = k;
    F[j].Nummer = static_cast<uint8_t>(j);
    F[j].Linear = true;
    F[j].Lin = &L[j];
    F[j].Wahrscheinlichkeit = p;
    B.Funktion[j] = &F[j];
    B.Anzahl_Fkt = static_cast<uint8_t>(j);
  }
  void Nichtlinear(int j, const NL_Koeff& n, double p) {
    // Keeps its own copy of the mesh, so a temporary from Gitter may be passed in.
    N[j] = n;
    F[j].Nummer = static_cast<uint8_t>(j);
    F[j].Linear = false;
    F[j].NL = &N[j];
    F[j].Wahrscheinlichkeit = p;
    B.Funktion[j] = &F[j];
    B.Anzahl_Fkt = static_cast<uint8_t>(j);
  }
};

TEST_F(AffinTest, ProbabilitiesFollowTheAreas) {
  {
    Bereich_Fixture b;  // one function, a = d = 0.3: it carries everything
    b.Linear(1, Lin_Koeff{0.3, 0, 0, 0.3, 0, 0}, 0.2);
    Arbeitsbereich = &b.B;
    EXPECT_NEAR(Gesamtflaeche(), 0.09, 1e-12);
    EXPECT_NEAR(double(Flaechenanteil(b.F[1])), 1.0, 1e-11);
  }
  {
    Bereich_Fixture b;  // linear 0.25, mirrored linear 0.25, regular mesh 1
    b.Linear(1, Lin_Koeff{0.5, 0, 0, 0.5, 0, 0}, 0);
    b.Linear(2, Lin_Koeff{0.5, 0, 0, -0.5, 0, 1}, 0);
    b.Nichtlinear(3, Gitter([](double s, double) { return s; }, [](double, double t) { return t; }),
                  0);
    Arbeitsbereich = &b.B;
    Wahrscheinlichkeiten_berechnen();
    // The areas add up to 0.25 + 0.25 + 1 = 1.5, so the shares are 0.25 / 1.5 = 1/6 twice and 1 /
    // 1.5 = 2/3. All three started at 0, so the values must come from the calculation.
    EXPECT_NEAR(double(b.F[1].Wahrscheinlichkeit), 1.0 / 6, 1e-11);
    EXPECT_NEAR(double(b.F[2].Wahrscheinlichkeit), 1.0 / 6, 1e-11);
    EXPECT_NEAR(double(b.F[3].Wahrscheinlichkeit), 2.0 / 3, 1e-11);
    double sum = 0;
    for (int j = 1; j <= 3; ++j) sum += double(b.F[j].Wahrscheinlichkeit);
    EXPECT_NEAR(sum, 1.0, 1e-11);
  }
}

TEST_F(AffinTest, ZeroTotalAreaKeepsTheProbabilities) {
  Bereich_Fixture b;
  // The three areas vanish for different reasons: an all-zero matrix, the dependent rows 0.3 * 0.8
  // - 0.4 * 0.6 = 0, and a mesh collapsed to one point.
  b.Linear(1, Lin_Koeff{0, 0, 0, 0, 0.5, 0.5}, 0.3);
  b.Linear(2, Lin_Koeff{0.3, 0.4, 0.6, 0.8, 0, 0}, 0.7);
  b.Nichtlinear(3, Gitter([](double, double) { return 0.1; }, [](double, double) { return 0.2; }),
                0.0);
  Arbeitsbereich = &b.B;
  EXPECT_EQ(Gesamtflaeche(), 0.0);
  Wahrscheinlichkeiten_berechnen();
  // Compared with real(0.3) rather than 0.3, so that a conversion to the stored type affects both
  // sides alike.
  EXPECT_EQ(double(b.F[1].Wahrscheinlichkeit), double(real(0.3)));
  EXPECT_EQ(double(b.F[2].Wahrscheinlichkeit), double(real(0.7)));
  EXPECT_EQ(double(b.F[3].Wahrscheinlichkeit), 0.0);
  // With a total of 0, a plain division would be 0 / 0 and give NaN.
  for (int j = 1; j <= 3; ++j) EXPECT_FALSE(std::isnan(double(Flaechenanteil(b.F[j]))));
  // No working region: nothing to add up, nothing changes.
  Arbeitsbereich = nullptr;
  EXPECT_EQ(Gesamtflaeche(), 0.0);
  Wahrscheinlichkeiten_berechnen();
}

// ---- direction and segment distance ----

TEST_F(AffinTest, Richtungswinkel) {
  const double pi = std::numbers::pi;
  struct Fall {
    double x1, y1, x2, y2, w;
  };
  // Angles run from above -pi/2 up to 3 pi/2, unlike those of atan2: straight down is 3 pi/2, not
  // -pi/2, and (-1, -1) is 5 pi/4, not -3 pi/4. Two equal points also give 3 pi/2 instead of an
  // error.
  for (const Fall& c : std::vector<Fall>{{0, 0, 0, 0, 3 * pi / 2},
                                         {0, 0, 0, 1, pi / 2},
                                         {0, 1, 0, 0, 3 * pi / 2},
                                         {0, 0, -1, 0, pi},
                                         {0, 0, 1, -1, -pi / 4},
                                         {0, 0, 1, 0, 0},
                                         {0, 0, -1, -1, 5 * pi / 4},
                                         {2, 2, 1, 3, 3 * pi / 4}}) {
    EXPECT_NEAR(Richtungswinkel(c.x1, c.y1, c.x2, c.y2), c.w, 1e-12)
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

TEST_F(AffinTest, Streckenabstand) {
  struct Fall {
    Rahmen_Punkt p1, p2, q;
    double d;  // -1: not beside the segment
  };
  // A point counts as beside the segment if it lies within the segment's extent on at least one
  // axis, unless the end points coincide. In the first row x = 105 is past the end but y = 9.5 is
  // within 0 to 10, so the distance to the line is |100 * 9.5 - 10 * 105| / sqrt(100^2 + 10^2) =
  // 100 / sqrt(10100).
  for (const Fall& c : std::vector<Fall>{
           {{0, 0}, {100, 10}, {105, 9.5}, 100 / std::sqrt(10100.0)},  // beyond P2 in x only
           {{0, 0}, {100, 0}, {50, 0}, 0},
           {{0, 0}, {100, 0}, {50, 4}, 4},
           {{0, 0}, {100, 0}, {50, -5}, 5},
           {{0, 0}, {100, 0}, {150, 3}, -1},   // beyond the end in x, on the line's y
           {{0, 0}, {100, 100}, {120, 130}, -1},  // outside the extent in both axes
           {{10, 10}, {10, 10}, {10, 10}, -1},  // equal end points
           {{10, 10}, {10, 10}, {12, 11}, -1},
           {{0, 0}, {0, 100}, {3, 50}, 3},
       }) {
    EXPECT_NEAR(double(Streckenabstand(c.p1, c.p2, c.q)), c.d, 1e-9)
        << c.q.x << "," << c.q.y;
  }
  EXPECT_EQ(Vorzeichen(-0.1), -1);
  EXPECT_EQ(Vorzeichen(0.0), 0);
  EXPECT_EQ(Vorzeichen(3.0), 1);
}

}  // namespace
}  // namespace farnwerk
