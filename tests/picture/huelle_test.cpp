// The chaos game's bounding boxes and the square frames around them.
#include "picture/huelle.h"

#include <gtest/gtest.h>

#include <vector>

namespace farnwerk {
namespace {

Affin A(double a, double b, double c, double d, double e, double f) { return {a, b, c, d, e, f}; }

// Region 0: the two halvings of [0, 1] on the x axis, so its attractor is that segment; region 1
// takes region 0's points through one map; region 2 has no maps.
std::vector<Huellen_Abb> Kette() {
  return {{A(0.5, 0, 0, 0.5, 0, 0), 0, 0, 1}, {A(0.5, 0, 0, 0.5, 0.5, 0), 0, 0, 1},
          {A(2, 0, 0, 1, 3, 1), 1, 0, 1}};
}

TEST(Huelle, EachRegionGetsTheBoxOfItsAttractor) {
  for (const bool gewichtet : {true, false}) {
    SCOPED_TRACE(gewichtet ? "by weight" : "all alike");
    std::vector<Huellbox> box(3);
    ASSERT_TRUE(Huellen_Schaetzen(Kette(), std::vector<Rahmen_Punkt>(3), 20, 5000, gewichtet, box));
    EXPECT_NEAR(box[0].x0, 0, 1e-3);
    EXPECT_NEAR(box[0].x1, 1, 1e-3);
    EXPECT_EQ(box[0].y0, 0);
    EXPECT_EQ(box[0].y1, 0);
    // Region 1 is region 0's segment moved through its map: [3, 5] at height 1.
    EXPECT_NEAR(box[1].x0, 3, 2e-3);
    EXPECT_NEAR(box[1].x1, 5, 2e-3);
    EXPECT_EQ(box[1].y0, 1);
    EXPECT_TRUE(box[2].Leer());
    // The same system gives the same boxes.
    std::vector<Huellbox> wieder(3);
    ASSERT_TRUE(Huellen_Schaetzen(Kette(), std::vector<Rahmen_Punkt>(3), 20, 5000, gewichtet, wieder));
    EXPECT_EQ(wieder[1].x0, box[1].x0);
    EXPECT_EQ(wieder[1].x1, box[1].x1);
  }
}

// By weight, a map of weight 0 is never chosen: only the left half's fixed point 0 is reached.
TEST(Huelle, WeightsChooseTheMaps) {
  std::vector<Huellen_Abb> abb = Kette();
  abb[1].gewicht = 0;
  std::vector<Huellbox> box(3);
  ASSERT_TRUE(Huellen_Schaetzen(abb, {{0.5, 0}}, 60, 1000, true, box));
  EXPECT_LT(box[0].x1, 1e-9);
  // A box given in advance keeps its points.
  std::vector<Huellbox> vorab(3);
  vorab[0].Aufnehmen(-2, 0.5);
  ASSERT_TRUE(Huellen_Schaetzen(abb, {{0.5, 0}}, 60, 1000, true, vorab));
  EXPECT_EQ(vorab[0].x0, -2);
  EXPECT_EQ(vorab[0].y1, 0.5);
}

TEST(Huelle, ARunawayPointMeansNoBoundedAttractor) {
  // Doubling around 0 from a point off it.
  const std::vector<Huellen_Abb> abb = {{A(2, 0, 0, 2, 0, 0), 0, 0, 1}};
  std::vector<Huellbox> box(1);
  EXPECT_FALSE(Huellen_Schaetzen(abb, {{1e-6, 0}}, 0, 100, false, box));
  // ... but 100 steps starting on the fixed point stay there.
  std::vector<Huellbox> fest(1);
  EXPECT_TRUE(Huellen_Schaetzen(abb, {{0, 0}}, 0, 100, false, fest));
  EXPECT_EQ(fest[0].x1, 0);
}

TEST(Huelle, SquareAroundTheBoxWithItsMargin) {
  struct Fall {
    const char* name;
    double x0, y0, x1, y1;
    Affin quadrat;
  };
  const Fall faelle[] = {
      {"wide box: the width counts", 3, 1, 5, 1.5, A(2.2, 0, 0, 2.2, 2.9, 0.15)},
      {"tall box: the height counts", 0, -1, 0.5, 3, A(4.4, 0, 0, 4.4, -1.95, -1.2)},
      {"a single point: side 0.1", 1, 2, 1, 2, A(0.11, 0, 0, 0.11, 0.945, 1.945)},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Huellbox h;
    h.Aufnehmen(f.x0, f.y0);
    h.Aufnehmen(f.x1, f.y1);
    const Affin q = Quadrat_um(h, 0.05);
    EXPECT_NEAR(q.a, f.quadrat.a, 1e-12);
    EXPECT_EQ(q.b, 0);
    EXPECT_EQ(q.c, 0);
    EXPECT_NEAR(q.d, f.quadrat.d, 1e-12);
    EXPECT_NEAR(q.e, f.quadrat.e, 1e-12);
    EXPECT_NEAR(q.f, f.quadrat.f, 1e-12);
  }
}

}  // namespace
}  // namespace farnwerk
