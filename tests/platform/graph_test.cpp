// Drawing core of the graphics layer: lines, clipping, styles, exclusive-or, viewport, bars,
// polygons, circles, images, palette and the start of the graphics.
#include "platform/graph.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/backend.h"

namespace farnwerk::platform {
namespace {

using Pt = std::pair<int64_t, int64_t>;
using PtSet = std::set<Pt>;

// Reads the screen buffer directly in row-major order with no range check, so x must lie in
// 0..ScreenWidth-1 and y in 0..ScreenHeight-1. It ignores the viewport, unlike GetPixel, so the
// tests can compare one with the other.
uint8_t Px(int x, int y) { return ScreenPixels()[y * ScreenWidth + x]; }

// Every pixel of the screen that is not 0.
PtSet Lit() {
  // A set drops order and repeats, so two drawings compare equal if they light the same pixels,
  // whichever end they started from. It also drops the colour, which the tests check separately
  // through Px.
  PtSet s;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x)
      if (Px(x, y) != 0) s.insert({x, y});
  return s;
}

// Copies the buffer, so later drawing does not change the snapshot. Unlike Lit it keeps the colour
// values, including pixels that are 0.
std::vector<uint8_t> Snapshot() {
  return std::vector<uint8_t>(ScreenPixels(), ScreenPixels() + ScreenWidth * ScreenHeight);
}

// The textbook integer Bresenham over the whole, unclipped line, in 64 bits.
std::vector<Pt> ReferenceLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  std::vector<Pt> out;
  // dx is kept positive and dy negative, so one error term serves all octants. For (0,0)-(5,1): dx
  // = 5, dy = -1, err = 4. The doubled error runs 8, 6, 4, and y steps only at the 4, which gives
  // (0,0), (1,0), (2,0), (3,1).
  const int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x0 < x1 ? 1 : -1;
  const int64_t dy = -(y1 > y0 ? y1 - y0 : y0 - y1), sy = y0 < y1 ? 1 : -1;
  int64_t err = dx + dy;
  for (;;) {
    out.push_back({x0, y0});
    // The test comes after the push, so both ends belong to the line and a zero-length line still
    // yields one point.
    if (x0 == x1 && y0 == y1) break;
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    // Both steps are decided from the same e2, taken before err changed. This allows a diagonal
    // step in a single pass; testing the updated err here would give a different staircase.
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  return out;
}

// The textbook incremental midpoint circle, all eight octants.
PtSet ReferenceCircle(int64_t cx, int64_t cy, int64_t r) {
  PtSet s;
  // For r = 2 the start is (0, 2) with d = -1. The first pass makes d = 2 and puts (1, 2); the
  // second makes d = 5 and moves to (2, 1), which ends the loop. With their mirrors these are the
  // twelve pixels the circle test lists. With r = 0 the loop never runs and the centre alone
  // remains.
  int64_t x = 0, y = r, d = 1 - r;
  auto put8 = [&](int64_t a, int64_t b) {
    for (auto [px, py] : {Pt{a, b}, Pt{-a, b}, Pt{a, -b}, Pt{-a, -b}, Pt{b, a}, Pt{-b, a}, Pt{b, -a}, Pt{-b, -a}})
      s.insert({cx + px, cy + py});
  };
  put8(x, y);
  while (x < y) {
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
    // A pass that crosses the diagonal lands on the mirror of the point before it, as (2, 1)
    // mirrors (1, 2), so there is nothing new to put.
    if (x <= y) put8(x, y);
  }
  return s;
}

// Keeps the points inside [x1, x2] x [y1, y2] and moves them by (ox, oy).
PtSet Inside(const std::vector<Pt>& pts, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
             int64_t ox = 0, int64_t oy = 0) {
  PtSet s;
  for (auto [x, y] : pts) {
    // The offset is added before the comparison, so the window is in screen coordinates while the
    // points are relative to the viewport origin.
    const int64_t ax = x + ox, ay = y + oy;
    if (ax >= x1 && ax <= x2 && ay >= y1 && ay <= y2) s.insert({ax, ay});
  }
  return s;
}

class GraphTest : public ::testing::Test {
 protected:
  // Colour, styles, viewport, palette and pixels are state shared by the whole process. Resetting
  // both before and after keeps one test from depending on what another left behind.
  void SetUp() override { ResetGraphics(); }
  void TearDown() override { ResetGraphics(); }
};

// Lines ----------------------------------------------------------------------------------------

TEST_F(GraphTest, LinesInEveryOctantHitTheHandComputedPixels) {
  struct Case { int x1, y1, x2, y2; std::vector<Pt> pixels; };
  // The first eight cases run from (10, 10) into the eight octants with a slope of one half, so
  // they also fix how ties are broken: the diagonal step comes first. (10,10)-(14,12) goes to (11,
  // 11) and not to (11, 10), so the same line drawn from its other end would light different
  // pixels.
  const std::vector<Case> cases = {
      {10, 10, 14, 12, {{10, 10}, {11, 11}, {12, 11}, {13, 12}, {14, 12}}},
      {10, 10, 12, 14, {{10, 10}, {11, 11}, {11, 12}, {12, 13}, {12, 14}}},
      {10, 10, 8, 14, {{10, 10}, {9, 11}, {9, 12}, {8, 13}, {8, 14}}},
      {10, 10, 6, 12, {{10, 10}, {9, 11}, {8, 11}, {7, 12}, {6, 12}}},
      {10, 10, 6, 8, {{10, 10}, {9, 9}, {8, 9}, {7, 8}, {6, 8}}},
      {10, 10, 8, 6, {{10, 10}, {9, 9}, {9, 8}, {8, 7}, {8, 6}}},
      {10, 10, 12, 6, {{10, 10}, {11, 9}, {11, 8}, {12, 7}, {12, 6}}},
      {10, 10, 14, 8, {{10, 10}, {11, 9}, {12, 9}, {13, 8}, {14, 8}}},
      {7, 7, 7, 7, {{7, 7}}},                                    // zero length: one pixel
      {3, 5, 0, 5, {{0, 5}, {1, 5}, {2, 5}, {3, 5}}},            // both ends inclusive
      {2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {0, 0, 5, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}}},
  };
  for (const auto& c : cases) {
    // Lit looks at the whole screen, so the previous case must be wiped first. The reset also
    // restores the colour, which is why it is set again.
    ResetGraphics();
    SetColor(9);
    Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Lit(), PtSet(c.pixels.begin(), c.pixels.end()))
        << "line " << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    EXPECT_EQ(Px(c.x1, c.y1), 9);
  }
}

// A clipped line must not be redrawn between its rounded intersections with the edge, since that
// would restart the error term and shift pixels. The expected set is therefore the full reference
// line, cut to the window afterwards.
TEST_F(GraphTest, ClippedLinesKeepThePixelsOfTheUnclippedLine) {
  struct Case { int x1, y1, x2, y2; };
  std::vector<Case> cases = {
      {-300, -200, 1200, 900},     {1200, 900, -300, -200},   {-5000, 37, 5000, 512},
      {400, -5000, 413, 5000},     {-1000, 599, 1799, 0},     {-7, -3, 3000, 2},
      {-1000000, 3, 1000000, 597}, {13, -1000000, 787, 1000000}, {-1000000, -999000, 999999, 1000123},
      {799, 1000000, 0, -1000000}, {-20, 300, 820, 300},      {123, -20, 123, 620},
  };
  // A spread of lines through and past the screen in all directions.
  uint32_t seed = 12345;
  // Gives a value in -range..range; for 1500 the remainder runs 0..3000 and is then shifted down.
  // The unsigned multiplication wraps by definition, and the low 8 bits are dropped because they
  // repeat after a short period. The fixed seed yields the same lines on each run, so a failure
  // can be repeated.
  auto rnd = [&](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % (2u * range + 1)) - range;
  };
  for (int k = 0; k < 60; ++k) cases.push_back({400 + rnd(1500), 300 + rnd(1500), 400 + rnd(1500), 300 + rnd(1500)});

  // The second round uses the same numbers, but they now count from the viewport origin. The line
  // therefore moves by (150, 100) and is cut at the viewport's edges instead of the screen's.
  for (bool withViewport : {false, true}) {
    for (const auto& c : cases) {
      ResetGraphics();
      int64_t ox = 0, oy = 0, x1 = 0, y1 = 0, x2 = ScreenWidth - 1, y2 = ScreenHeight - 1;
      if (withViewport) {
        SetViewPort(150, 100, 549, 399, true);
        ox = 150, oy = 100, x1 = 150, y1 = 100, x2 = 549, y2 = 399;
      }
      SetColor(1);
      Line(c.x1, c.y1, c.x2, c.y2);
      EXPECT_EQ(Lit(), Inside(ReferenceLine(c.x1, c.y1, c.x2, c.y2), x1, y1, x2, y2, ox, oy))
          << "line " << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2
          << (withViewport ? " in the viewport" : "");
    }
  }
}

TEST_F(GraphTest, ExtremeCoordinatesNeitherWrapNorHang) {
  SetColor(4);
  // The width of this line, INT_MAX - INT_MIN, is 2^32 - 1 and does not fit an int. Stepping
  // through it pixel by pixel from its start would take billions of steps, so the clipping has to
  // skip ahead.
  Line(INT_MIN, 300, INT_MAX, 300);  // the whole row
  PtSet row;
  for (int x = 0; x < ScreenWidth; ++x) row.insert({x, 300});
  EXPECT_EQ(Lit(), row);

  ClearDevice();
  Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // exactly the diagonal y = x
  PtSet diag;
  for (int i = 0; i < ScreenHeight; ++i) diag.insert({i, i});
  EXPECT_EQ(Lit(), diag);

  ClearDevice();
  Line(INT_MAX, INT_MAX, INT_MAX - 5, INT_MAX);  // all off-screen
  // On this line x + y is -1 at each step, so it goes through (-1, 0) and (0, -1) and misses (0,
  // 0) by one pixel. Any rounding in the clipping would show here.
  Line(INT_MIN, INT_MAX, INT_MAX, INT_MIN);      // passes just off the top-left corner
  Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  Circle(400, 300, INT_MAX);
  // The rightmost point is INT_MIN + INT_MAX = -1, one column left of the screen.
  Circle(INT_MIN, INT_MIN, INT_MAX);
  PutPixel(INT_MAX, INT_MIN, 7);
  EXPECT_TRUE(Lit().empty());
  EXPECT_EQ(GetPixel(INT_MIN, INT_MAX), 0);

  // A circle of the largest radius whose leftmost point lies on the screen's left edge.
  SetViewPort(1, 0, ScreenWidth - 1, ScreenHeight - 1, false);
  // The viewport origin adds 1, so the centre is at screen x = INT_MAX and the leftmost point at
  // 0. So close to that point the arc is practically vertical, hence (0, 299) is lit as well and
  // (1, 300) is not.
  Circle(INT_MAX - 1, 300, INT_MAX);
  EXPECT_EQ(Px(0, 300), 4);
  EXPECT_EQ(Px(0, 299), 4);
  EXPECT_EQ(Px(1, 300), 0);

  ClearDevice();
  SetFillStyle(SolidFill, 6);
  // The corners come in reversed order and both lie far outside, so they must be sorted and
  // clipped before filling.
  Bar(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  EXPECT_EQ(Px(0, 0), 6);
  EXPECT_EQ(Px(799, 599), 6);
  ClearDevice();
  const PointType huge[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
  // The outline lies off the screen. Drawing it in colour 0 makes sure that a stray outline pixel
  // would leave a hole in the count below.
  SetColor(0);
  FillPoly(4, huge);
  EXPECT_EQ(Lit().size(), static_cast<size_t>(ScreenWidth * ScreenHeight));

  // Relative moves saturate instead of overflowing.
  MoveTo(INT_MAX - 1, INT_MIN + 1);
  // INT_MAX - 1 + 10 and INT_MIN + 1 - 10 both leave the range of int, so each coordinate stops at
  // its own limit.
  MoveRel(10, -10);
  EXPECT_EQ(GetX(), INT_MAX);
  EXPECT_EQ(GetY(), INT_MIN);
  // Here the sums fit: INT_MAX + INT_MIN is -1 for both coordinates, so nothing saturates and the
  // exact result is expected.
  LineRel(INT_MIN, INT_MAX);
  EXPECT_EQ(GetX(), -1);
  EXPECT_EQ(GetY(), -1);
}

TEST_F(GraphTest, LineStylesRestartTheirPatternAtEveryLine) {
  // Dashed is F8F8h, read from the most significant bit: five on, three off.
  auto dashed = [](int64_t i) { return (i & 7) < 5; };
  SetColor(2);
  // The middle argument is a bit pattern that matters only for UserBitLn; the built-in styles
  // ignore it, as the SolidLn case with 1234h below shows.
  SetLineStyle(DashedLn, 0, NormWidth);
  Line(0, 0, 9, 0);
  Line(10, 0, 29, 0);  // restarts at x = 10, not carried on from the first line
  MoveTo(0, 4);
  LineTo(12, 4);
  LineTo(12, 20);  // LineTo restarts too
  Line(-3, 30, 40, 30);  // clipping does not shift the pattern
  SetViewPort(100, 100, 200, 200, true);
  Line(5, 50, 5, 90);  // vertical in the viewport
  SetViewPort(0, 0, ScreenWidth - 1, ScreenHeight - 1, true);

  for (int x = 0; x < 10; ++x) EXPECT_EQ(Px(x, 0) != 0, dashed(x)) << x;
  for (int x = 10; x < 30; ++x) EXPECT_EQ(Px(x, 0) != 0, dashed(x - 10)) << x;
  for (int x = 0; x <= 12; ++x) EXPECT_EQ(Px(x, 4) != 0, dashed(x)) << x;
  // The corner (12, 4) belongs to both lines: it is step 12 of the first, which is on, and step 0
  // of the second, also on.
  for (int y = 4; y <= 20; ++y) EXPECT_EQ(Px(12, y) != 0, dashed(y - 4) || y == 4) << y;
  // The line starts at x = -3, so x = 0 is already step 3 of the pattern: 0 and 1 are lit, 2 to 4
  // are dark, and 5 begins the next dash.
  for (int x = 0; x <= 40; ++x) EXPECT_EQ(Px(x, 30) != 0, dashed(x + 3)) << x;
  for (int y = 150; y <= 190; ++y) EXPECT_EQ(Px(105, y) != 0, dashed(y - 150)) << y;

  struct Case { int style; unsigned pattern; uint16_t bits; };
  for (const Case& c : {Case{DottedLn, 0, 0xCCCC}, Case{CenterLn, 0, 0xFC78},
                        Case{UserBitLn, 0x8421, 0x8421}, Case{SolidLn, 0x1234, 0xFFFF}}) {
    ResetGraphics();
    SetLineStyle(c.style, c.pattern, NormWidth);
    LineSettingsType ls{};
    GetLineSettings(ls);
    EXPECT_EQ(ls.linestyle, c.style);
    Line(0, 0, 31, 0);
    // Pixel 0 takes bit 15, pixel 15 takes bit 0, and pixel 16 starts over. Thirty-two pixels show
    // the pattern twice, so a wrong repeat length is caught.
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(Px(x, 0) != 0, ((c.bits >> (15 - x % 16)) & 1) != 0) << "style " << c.style << " x " << x;
  }
}

// Exclusive-or -----------------------------------------------------------------------------------

TEST_F(GraphTest, ExclusiveOrTwiceRestoresTheScreen) {
  uint8_t* s = ScreenPixelsMutable();
  // A varied background is needed: on a uniform one, drawing that replaces pixels instead of
  // combining them could be harder to tell apart from a true exclusive-or.
  for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) s[i] = static_cast<uint8_t>(i * 7 + i / 800);
  const auto before = Snapshot();
  // The arrays are static so that the lambdas below can use them without capturing, which is what
  // lets them convert to a plain function pointer. This one holds a repeated point, hence a
  // zero-length segment, and ends off the screen.
  static const PointType open[] = {{10, 10}, {200, 40}, {200, 40}, {50, 300}, {-20, 100}};
  static const PointType closed[] = {{300, 300}, {500, 310}, {420, 500}, {300, 300}};
  static const PointType fan[] = {{600, 100}, {700, 100}, {600, 100}, {650, 200}, {600, 100}};
  using Draw = void (*)();
  struct Case { const char* name; int style; Draw draw; };
  const std::vector<Case> cases = {
      {"line", SolidLn, [] { Line(-50, 20, 900, 580); }},
      {"dashed line", DashedLn, [] { Line(5, 590, 790, 3); }},
      {"linerel chain", SolidLn, [] { MoveTo(100, 100); LineRel(50, 0); LineRel(0, 50); LineRel(-50, -50); }},
      {"rectangle", SolidLn, [] { Rectangle(40, 40, 140, 90); }},
      {"thin rectangle", SolidLn, [] { Rectangle(40, 40, 40, 90); }},
      {"dashed rectangle", DashedLn, [] { Rectangle(700, 500, 610, 410); }},
      {"open poly", SolidLn, [] { DrawPoly(5, open); }},
      {"closed poly", SolidLn, [] { DrawPoly(4, closed); }},
      {"poly revisiting its start", DashedLn, [] { DrawPoly(5, fan); }},
      {"circle", SolidLn, [] { Circle(400, 300, 120); }},
      {"clipped circle", SolidLn, [] { Circle(790, 10, 50); }},
  };
  for (const auto& k : cases) {
    // The state is set again for each case without ResetGraphics, because a reset would also wipe
    // the background pattern that the comparison relies on.
    SetWriteMode(XORPut);
    SetColor(0x5A);
    SetLineStyle(k.style, 0, NormWidth);
    k.draw();
    // Without this check a drawing that did nothing would pass the restore test.
    EXPECT_NE(Snapshot(), before) << k.name;
    k.draw();
    EXPECT_EQ(Snapshot(), before) << k.name;
  }
}

// Drawing twice restores the screen even if a corner is toggled twice each time, so that test
// cannot see shared pixels being hit again. Here a single drawing is compared: a pixel toggled an
// even number of times falls back to 0 and goes missing from Lit.
TEST_F(GraphTest, ExclusiveOrFiguresToggleEachPixelOnce) {
  // On a black screen one exclusive-or drawing lights exactly the pixels a copy drawing lights.
  static const PointType tri[] = {{100, 100}, {180, 120}, {130, 170}, {100, 100}};
  using Draw = void (*)();
  // The circle centres are 90 apart and the radii at most 40, so neighbours never share a pixel
  // and toggle each other out. FillPoly gets three of the four points and closes the triangle
  // itself.
  const std::vector<std::pair<const char*, Draw>> cases = {
      {"rectangle", [] { Rectangle(10, 10, 60, 30); }},
      {"reversed rectangle", [] { Rectangle(60, 30, 10, 10); }},
      {"closed triangle", [] { DrawPoly(4, tri); }},
      {"filled triangle outline", [] { FillPoly(3, tri); }},
      {"circles", [] { for (int r = 0; r <= 40; ++r) Circle(300 + 90 * (r % 5), 100 + 90 * (r / 5), r); }},
  };
  for (const auto& [name, draw] : cases) {
    ResetGraphics();
    // The empty fill writes the background colour, so FillPoly leaves only its outline on the
    // black screen. The reset before the second drawing restores the default fill, so it is set
    // there again.
    SetFillStyle(EmptyFill, 0);
    SetColor(3);
    draw();
    const PtSet copy = Lit();
    ResetGraphics();
    SetFillStyle(EmptyFill, 0);
    SetWriteMode(XORPut);
    SetColor(3);
    draw();
    EXPECT_EQ(Lit(), copy) << name;
    for (const auto& [x, y] : Lit()) ASSERT_EQ(Px(static_cast<int>(x), static_cast<int>(y)), 3) << name;
  }
}

// Viewport, bars, rectangles, polygons ---------------------------------------------------------

TEST_F(GraphTest, ViewportMovesTheOriginAndClips) {
  SetViewPort(100, 50, 199, 149, true);
  ViewPortType vp{};
  GetViewSettings(vp);
  EXPECT_EQ(vp.x1, 100);
  EXPECT_EQ(vp.y2, 149);
  EXPECT_TRUE(vp.clip);
  PutPixel(0, 0, 7);
  // The viewport is 100 wide, so x = 100 maps to screen column 200, one past its last column 199.
  PutPixel(100, 0, 7);  // just right of the viewport
  EXPECT_EQ(Px(100, 50), 7);
  EXPECT_EQ(Px(200, 50), 0);
  EXPECT_EQ(GetPixel(0, 0), 7);
  SetColor(5);
  Line(-50, 10, 300, 10);
  // The one pixel from PutPixel plus the clipped line: it would span screen columns 50 to 400, and
  // 100 to 199 remain.
  EXPECT_EQ(Lit().size(), 1u + 100u);
  EXPECT_EQ(Px(99, 60), 0);
  EXPECT_EQ(Px(100, 60), 5);
  EXPECT_EQ(Px(199, 60), 5);
  EXPECT_EQ(Px(200, 60), 0);

  SetViewPort(100, 50, 199, 149, false);  // without clipping only the screen edge clips
  Line(-150, 20, 800, 20);
  for (int x = 0; x < ScreenWidth; ++x) ASSERT_EQ(Px(x, 70), 5) << x;
  // With clipping off, reading also reaches outside the viewport: (-100, 20) is screen (0, 70).
  EXPECT_EQ(GetPixel(-100, 20), 5);

  MoveTo(3, 4);
  SetViewPort(100, 50, 199, 149, true);
  // Setting a viewport moves the current position back to the origin, even when the rectangle is
  // the same as before.
  EXPECT_EQ(GetX(), 0);
  // Fills the viewport so that ClearViewPort has something to remove. The unclipped line on row 70
  // still stands on both sides and shows below that the clearing stops at the edges.
  Bar(-1000, -1000, 1000, 1000);
  MoveTo(3, 4);
  ClearViewPort();
  EXPECT_EQ(GetX(), 0);
  EXPECT_EQ(GetY(), 0);
  for (int y = 50; y <= 149; ++y)
    for (int x = 100; x <= 199; ++x) ASSERT_EQ(Px(x, y), 0);
  EXPECT_EQ(Px(99, 70), 5);
  EXPECT_EQ(Px(200, 70), 5);

  for (auto bad : {ViewPortType{-1, 0, 10, 10, true}, ViewPortType{0, 0, 800, 10, true},
                   ViewPortType{20, 0, 10, 10, true}, ViewPortType{0, 30, 10, 10, true}}) {
    // Reading the result resets it, so the error expected after the call can only come from this
    // SetViewPort.
    GraphResult();
    SetViewPort(bad.x1, bad.y1, bad.x2, bad.y2, bad.clip);
    EXPECT_EQ(GraphResult(), grError);
    // A refused rectangle leaves the viewport in force as it was, not partly updated.
    GetViewSettings(vp);
    EXPECT_EQ(vp.x1, 100);
    EXPECT_EQ(vp.x2, 199);
  }

  ClearDevice();
  // ClearDevice also brings back the full-screen viewport, while colour and fill style survive it;
  // other tests go on drawing with the colour they set before.
  GetViewSettings(vp);
  EXPECT_EQ(vp.x1, 0);
  EXPECT_EQ(vp.x2, ScreenWidth - 1);
  EXPECT_EQ(vp.y2, ScreenHeight - 1);
  EXPECT_TRUE(Lit().empty());
}

TEST_F(GraphTest, BarsAndRectanglesIncludeTheirCorners) {
  struct Case { int x1, y1, x2, y2; };
  // The same rectangle given by each of its four corner orders; all must produce the same 6 x 3
  // pixels.
  for (const Case& c : {Case{10, 10, 15, 12}, Case{15, 12, 10, 10}, Case{15, 10, 10, 12}, Case{10, 12, 15, 10}}) {
    ResetGraphics();
    SetFillStyle(SolidFill, 8);
    SetColor(9);
    Bar(c.x1, c.y1, c.x2, c.y2);
    PtSet bar;
    for (int y = 10; y <= 12; ++y)
      for (int x = 10; x <= 15; ++x) bar.insert({x, y});
    EXPECT_EQ(Lit(), bar);
    EXPECT_EQ(Px(10, 10), 8);  // fill colour, no outline
    EXPECT_EQ(Px(15, 12), 8);

    ClearDevice();
    Rectangle(c.x1, c.y1, c.x2, c.y2);
    PtSet frame;
    for (auto [x, y] : bar)
      if (x == 10 || x == 15 || y == 10 || y == 12) frame.insert({x, y});
    EXPECT_EQ(Lit(), frame);
    EXPECT_EQ(Px(15, 12), 9);
  }
  ResetGraphics();
  Bar(0, 0, 9, 9);  // default fill is solid colour 15
  EXPECT_EQ(Px(9, 9), 15);
  SetFillStyle(EmptyFill, 8);  // the background colour
  Bar(0, 0, 4, 4);
  EXPECT_EQ(Px(4, 4), 0);
  EXPECT_EQ(Px(5, 5), 15);
  FillSettingsType fs{};
  // The settings report what was set: colour 8 is kept although the empty fill paints 0.
  GetFillSettings(fs);
  EXPECT_EQ(fs.pattern, EmptyFill);
  EXPECT_EQ(fs.color, 8);
}

TEST_F(GraphTest, FillPolyFillsInsideAndOutlinesInTheDrawingColour) {
  SetFillStyle(SolidFill, 3);
  SetColor(9);
  // The first point is not repeated at the end, as FillPoly closes the figure itself.
  const PointType square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  MoveTo(1, 2);
  FillPoly(4, square);
  EXPECT_EQ(GetX(), 1);  // the current position stays
  for (int y = 8; y <= 22; ++y) {
    for (int x = 8; x <= 22; ++x) {
      const bool border = (x == 10 || x == 20 || y == 10 || y == 20) && x >= 10 && x <= 20 && y >= 10 && y <= 20;
      const bool inside = x > 10 && x < 20 && y > 10 && y < 20;
      ASSERT_EQ(Px(x, y), border ? 9 : inside ? 3 : 0) << x << "," << y;
    }
  }

  // A concave arrow: the notch stays empty, every filled pixel lies inside the outline's rows.
  ClearDevice();
  // On row 150 the notch reaches from the left to x = 130, so 115 is outside. On row 110 the
  // figure spans about x = 106 to 120, so 110 is inside.
  const PointType arrow[] = {{100, 100}, {200, 150}, {100, 200}, {130, 150}};
  FillPoly(4, arrow);
  EXPECT_EQ(Px(115, 150), 0);  // in the notch
  EXPECT_EQ(Px(150, 150), 3);
  EXPECT_EQ(Px(110, 110), 3);
  EXPECT_EQ(Px(100, 100), 9);
  EXPECT_EQ(Px(130, 150), 9);

  // Even-odd: the middle of a pentagram is outside.
  ClearDevice();
  // Row 200 crosses the edges near x = 244, 267, 333 and 356. Filling between the first and second
  // and between the third and fourth leaves 300 empty. On row 140 there are just two crossings,
  // near 287 and 313, so 300 is filled.
  const PointType star[] = {{300, 100}, {360, 280}, {200, 170}, {400, 170}, {240, 280}};
  FillPoly(5, star);
  EXPECT_EQ(Px(300, 200), 0);
  EXPECT_EQ(Px(300, 140), 3);

  // Clipped by the viewport, relative to its origin.
  ClearDevice();
  SetViewPort(50, 50, 59, 59, true);
  // The outline would lie at screen -50 and 150, outside the viewport, so all hundred pixels carry
  // the fill colour.
  const PointType big[] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
  FillPoly(4, big);
  PtSet block;
  for (int y = 50; y < 60; ++y)
    for (int x = 50; x < 60; ++x) block.insert({x, y});
  EXPECT_EQ(Lit(), block);
  EXPECT_EQ(Px(55, 55), 3);
}

// Circles ----------------------------------------------------------------------------------------

TEST_F(GraphTest, CirclesFollowTheMidpointAlgorithm) {
  SetColor(6);
  Circle(10, 10, 2);
  EXPECT_EQ(Lit(), (PtSet{{10, 8}, {10, 12}, {8, 10}, {12, 10}, {9, 8}, {11, 8}, {9, 12}, {11, 12},
                          {8, 9}, {8, 11}, {12, 9}, {12, 11}}));
  ClearDevice();
  Circle(10, 10, 0);
  EXPECT_EQ(Lit(), (PtSet{{10, 10}}));
  ClearDevice();
  Circle(10, 10, -3);
  EXPECT_TRUE(Lit().empty());

  struct Case { int cx, cy, r; };
  // Several of these reach the screen with a small arc, such as (400, -500) with radius 700, whose
  // lowest point is at y = 200. Radius 600 around the middle draws nothing, because the screen's
  // corners are about 500 away.
  std::vector<Case> cases = {{400, 300, 1}, {400, 300, 3}, {400, 300, 17}, {400, 300, 250},
                             {0, 0, 100}, {799, 599, 333}, {400, -500, 700}, {-1000, 300, 1300},
                             {400, 300, 600}, {5000, 5000, 6800}};
  for (bool withViewport : {false, true}) {
    for (const auto& c : cases) {
      ResetGraphics();
      int64_t ox = 0, oy = 0, x1 = 0, y1 = 0, x2 = ScreenWidth - 1, y2 = ScreenHeight - 1;
      if (withViewport) {
        SetViewPort(200, 150, 599, 449, true);
        ox = 200, oy = 150, x1 = 200, y1 = 150, x2 = 599, y2 = 449;
      }
      SetColor(6);
      Circle(c.cx, c.cy, c.r);
      const PtSet ref = ReferenceCircle(c.cx, c.cy, c.r);
      EXPECT_EQ(Lit(), Inside({ref.begin(), ref.end()}, x1, y1, x2, y2, ox, oy))
          << "circle " << c.cx << "," << c.cy << " r " << c.r << (withViewport ? " in the viewport" : "");
    }
  }
}

// Images -----------------------------------------------------------------------------------------

TEST_F(GraphTest, ImagesRoundTripAndClipAtTheScreenEdge) {
  // The size is a header of 4 bytes plus one byte per pixel, both corners included: 16 * 16 + 4 =
  // 260. The order of the corners does not matter.
  EXPECT_EQ(ImageSize(0, 0, 15, 15), 260u);
  EXPECT_EQ(ImageSize(15, 15, 0, 0), 260u);
  EXPECT_EQ(ImageSize(3, 4, 3, 4), 5u);
  EXPECT_EQ(ImageSize(INT_MIN, 0, INT_MAX, 0), 0u);  // cannot be an image
  EXPECT_EQ(GraphResult(), grError);

  uint8_t* s = ScreenPixelsMutable();
  // The values are never 0, so a pixel read from off the screen, which gives 0, can be told from a
  // real one. Rows differ because 251 does not divide 800.
  for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) s[i] = static_cast<uint8_t>(1 + i % 251);
  std::vector<uint8_t> img(ImageSize(0, 0, 299, 15));
  GetImage(10, 20, 309, 35, img.data());
  // Width and height are stored low byte first: 300 is 012Ch, so the first bytes are 2Ch and 01h.
  // The pixel rows follow without padding.
  EXPECT_EQ(img[0] | (img[1] << 8), 300);
  EXPECT_EQ(img[2] | (img[3] << 8), 16);
  EXPECT_EQ(img[4], Px(10, 20));
  EXPECT_EQ(img[4 + 299], Px(309, 20));
  EXPECT_EQ(img[4 + 300 * 15 + 299], Px(309, 35));
  const auto before = Snapshot();
  // Paints over the area with the default fill, colour 15, so the pixels compared below can only
  // have come from PutImage.
  Bar(0, 0, 799, 599);
  PutImage(10, 20, img.data(), CopyPut);
  for (int y = 20; y <= 35; ++y)
    for (int x = 10; x <= 309; ++x) ASSERT_EQ(Px(x, y), before[y * ScreenWidth + x]);
  EXPECT_EQ(Px(9, 20), 15);
  EXPECT_EQ(Px(310, 35), 15);

  // Partly off the screen: outside reads as 0; putting it back restores the visible part only.
  SetViewPort(5, 5, 100, 100, true);  // coordinates are relative to the viewport origin
  std::memcpy(ScreenPixelsMutable(), before.data(), before.size());
  std::vector<uint8_t> corner(ImageSize(-10, -10, 9, 9));
  // The viewport origin shifts the 20 x 20 area to screen -5..14, so image pixel (5, 5) is screen
  // (0, 0). The buffer still has its full size, with five zero rows and columns in front.
  GetImage(-10, -10, 9, 9, corner.data());  // screen -5..14
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(corner[4 + y * 20 + x], (x < 5 || y < 5) ? 0 : before[(y - 5) * ScreenWidth + (x - 5)]) << x << "," << y;
  SetViewPort(0, 0, 799, 599, true);
  Bar(0, 0, 799, 599);
  PutImage(-5, -5, corner.data(), CopyPut);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) ASSERT_EQ(Px(x, y), before[y * ScreenWidth + x]);
  EXPECT_EQ(Px(15, 0), 15);

  // Past the far corner and fully outside: clipped, no write beyond the screen.
  PutImage(790, 590, img.data(), CopyPut);
  // Only 10 x 10 pixels fit here, so the last one on the screen is column 9 of row 9 in the image,
  // not its last pixel.
  EXPECT_EQ(Px(799, 599), img[4 + 300 * 9 + 9]);
  // Adding the image's size to INT_MAX would overflow. The next call places columns -400 to -101,
  // all left of the screen.
  PutImage(INT_MAX, INT_MIN, img.data(), CopyPut);
  PutImage(-400, 300, img.data(), XORPut);
  // A viewport does not clip images, only the screen edge does.
  Bar(0, 0, 799, 599);
  SetViewPort(100, 100, 110, 110, true);
  PutImage(0, 0, img.data(), CopyPut);
  EXPECT_EQ(Px(100 + 299, 100 + 15), img[4 + 300 * 15 + 299]);
}

TEST_F(GraphTest, PutImageOperations) {
  struct Case { int op; uint8_t screen, image, result; };
  // 0Ch and 0Ah share one bit and differ in two others, so the operations are easy to tell apart.
  // NotPut ignores the screen and stores the inverted image byte. TransparentPut skips image
  // pixels that are 0, where CopyPut writes them.
  const Case cases[] = {
      {CopyPut, 0x0C, 0x0A, 0x0A}, {XORPut, 0x0C, 0x0A, 0x06},        {OrPut, 0x0C, 0x0A, 0x0E},
      {AndPut, 0x0C, 0x0A, 0x08},  {NotPut, 0x0C, 0x0A, 0xF5},        {TransparentPut, 0x0C, 0x0A, 0x0A},
      {TransparentPut, 0x0C, 0x00, 0x0C}, {CopyPut, 0x0C, 0x00, 0x00},
  };
  for (const auto& c : cases) {
    ResetGraphics();
    PutPixel(50, 60, c.screen);
    // A neighbour with another value, to show that a one-pixel image writes exactly one pixel.
    PutPixel(51, 60, 0x33);
    const uint8_t img[4 + 2] = {1, 0, 1, 0, c.image};  // 1 x 1
    PutImage(50, 60, img, c.op);
    EXPECT_EQ(Px(50, 60), c.result) << "op " << c.op << " image " << int(c.image);
    EXPECT_EQ(Px(51, 60), 0x33);
  }
  // A sprite with a transparent hole over a picture.
  ResetGraphics();
  SetFillStyle(SolidFill, 7);
  Bar(0, 0, 9, 9);
  const uint8_t sprite[4 + 9] = {3, 0, 3, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1};
  PutImage(2, 2, sprite, TransparentPut);
  EXPECT_EQ(Px(3, 3), 7);
  EXPECT_EQ(Px(2, 2), 1);
  EXPECT_EQ(Px(4, 4), 1);
}

// Palette and screen access ----------------------------------------------------------------------

TEST_F(GraphTest, PaletteKeepsSixBitsAndWidensToEight) {
  struct Case { int r, g, b; Rgb6 stored; uint32_t argb; };
  // Six bits are widened by shifting left two and filling the gap with the top two bits: 32 gives
  // 128 + 2 = 82h, and 63 gives 252 + 3 = FFh, so full brightness stays full.
  const Case cases[] = {
      {1, 2, 3, {1, 2, 3}, 0xFF04080Cu},
      {63, 32, 0, {63, 32, 0}, 0xFFFF8200u},
      {65, -1, 130, {1, 63, 2}, 0xFF04FF08u},  // modulo 64, negatives by their low bits
      {64, 128, -64, {0, 0, 0}, 0xFF000000u},
      {33, 16, 47, {33, 16, 47}, 0xFF8641BEu},
  };
  for (const auto& c : cases) {
    SetRGBPalette(200, c.r, c.g, c.b);
    const Rgb6 got = GetRGBPalette(200);
    EXPECT_EQ(got.r, c.stored.r);
    EXPECT_EQ(got.g, c.stored.g);
    EXPECT_EQ(got.b, c.stored.b);
    EXPECT_EQ(PaletteArgb(200), c.argb) << c.r << " " << c.g << " " << c.b;
  }
  // Components outside 0..63 are reduced without raising an error.
  EXPECT_EQ(GraphResult(), grOk);
}

TEST_F(GraphTest, GenerationMovesWithPixelsAndPalette) {
  // The tests ask only that the counter grows, not by how much, so a drawing call may raise it
  // more than once.
  uint64_t g0 = ScreenGeneration();
  PutPixel(1, 1, 1);
  EXPECT_GT(ScreenGeneration(), g0);
  g0 = ScreenGeneration();
  SetRGBPalette(3, 1, 2, 3);
  EXPECT_GT(ScreenGeneration(), g0);
  g0 = ScreenGeneration();
  GetPixel(1, 1);
  uint8_t img[4 + 1];
  GetImage(1, 1, 1, 1, img);
  EXPECT_EQ(ScreenGeneration(), g0);  // reading changes nothing
  PutImage(5, 5, img, CopyPut);
  EXPECT_GT(ScreenGeneration(), g0);
}

// Graphics start -------------------------------------------------------------------------------

int DetectMode3() { return 3; }

TEST_F(GraphTest, InitGraphWithoutRegisteredDriverIsNotDetected) {
  EXPECT_LT(InstallUserDriver("VGA", DetectMode3), 0);
  int driver = Detect, mode = 0;
  InitGraph(driver, mode, "bgi");
  EXPECT_EQ(GraphResult(), grNotDetected);
  EXPECT_EQ(GraphResult(), grOk);  // reading resets it
  EXPECT_FALSE(GraphOpen());

  // Registration is forgotten by a reset.
  EXPECT_GE(InstallUserDriver("SVGA256", DetectMode3), 0);
  ResetGraphics();
  // InitGraph takes the driver by reference and may change it, so automatic detection has to be
  // requested afresh before each call.
  driver = Detect;
  InitGraph(driver, mode, "bgi");
  EXPECT_EQ(GraphResult(), grNotDetected);
  EXPECT_EQ(GetMaxX(), 799);
  EXPECT_EQ(GetMaxY(), 599);
}

TEST_F(GraphTest, InitGraphWithMissingFontsStaysClosed) {
  ASSERT_GE(InstallUserDriver("SVGA256", DetectMode3), 0);
  int driver = Detect, mode = 0;
  InitGraph(driver, mode, "no-such-font-directory");
  EXPECT_EQ(GraphResult(), grFileNotFound);
  EXPECT_FALSE(GraphOpen());
}

TEST_F(GraphTest, InitGraphOpensACleanScreenWithDefaults) {
  UseBackend(HeadlessBackend());
  const int number = InstallUserDriver("SVGA256", DetectMode3);
  ASSERT_GE(number, 0);
  // Leaves a pixel, a colour and an unclipped viewport behind, so the checks after InitGraph show
  // that it restores the defaults itself.
  PutPixel(3, 3, 44);
  SetColor(77);
  SetViewPort(10, 10, 20, 20, false);
  int driver = Detect, mode = 0;
  InitGraph(driver, mode, std::string(FARNWERK_RUN_DIR) + "/bgi");
  ASSERT_EQ(GraphResult(), grOk);
  EXPECT_TRUE(GraphOpen());
  // InitGraph replaces Detect by the number InstallUserDriver gave out and sets the mode to what
  // the detection function returned.
  EXPECT_EQ(driver, number);
  EXPECT_EQ(mode, 3);
  EXPECT_TRUE(Lit().empty());
  EXPECT_EQ(GetColor(), 15);
  ViewPortType vp{};
  GetViewSettings(vp);
  EXPECT_EQ(vp.x1, 0);
  EXPECT_EQ(vp.x2, 799);
  EXPECT_TRUE(vp.clip);
  EXPECT_EQ(GetX(), 0);
  CloseGraph();
  EXPECT_FALSE(GraphOpen());
}


TEST_F(GraphTest, PictureLayerShowsThroughColourZeroOnlyAndFramesStayOnTop) {
  // A 4 x 3 picture at (10, 20), partly over the left edge; distinct values per channel.
  std::vector<uint8_t> rgb(4 * 3 * 3);
  // Red runs from 10, green from 100 and blue from 200 without overlapping, so a swapped channel
  // or a wrong pixel offset changes the result.
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = static_cast<uint8_t>(10 + i);
    rgb[i + 1] = static_cast<uint8_t>(100 + i);
    rgb[i + 2] = static_cast<uint8_t>(200 + i / 3);
  }
  SetRGBPalette(5, 63, 0, 0);
  PutPixel(11, 21, 5);  // a frame pixel inside the layer
  const uint64_t vorher = ScreenGeneration();
  PictureLayerShow(10, 20, 4, 3, rgb.data(), PaletteArgb(0) & 0xFFFFFF);
  EXPECT_GT(ScreenGeneration(), vorher);  // the backends present it
  EXPECT_TRUE(PictureLayerOn());
  // The offset is 18, so the pixel holds 28, 118 and 206. With the picture's corner at (10, 20) it
  // appears at screen (12, 21).
  const size_t p = (1 * 4 + 2) * 3;     // picture pixel (2, 1)
  EXPECT_EQ(ShownArgb(12, 21), 0xFF000000u | (uint32_t(rgb[p]) << 16) | (uint32_t(rgb[p + 1]) << 8) | rgb[p + 2]);
  EXPECT_EQ(ShownArgb(11, 21), PaletteArgb(5));  // colour 5 stays on top
  // The picture covers columns 10 to 13 and rows 20 to 22, so column 14 and row 23 are the first
  // ones past it.
  EXPECT_EQ(ShownArgb(14, 21), PaletteArgb(0));  // outside the rectangle
  EXPECT_EQ(ShownArgb(10, 23), PaletteArgb(0));
  EXPECT_EQ(GetPixel(12, 21), 0);  // indexed reads never see the layer
  PictureLayerShow(-2, 0, 4, 3, rgb.data(), PaletteArgb(0) & 0xFFFFFF);  // clipped at the edge, the old layer replaced
  // Two columns are cut off on the left, so the screen's first pixel shows picture column 2, which
  // starts at byte 6. The mask removes the alpha byte from the comparison.
  EXPECT_EQ(ShownArgb(0, 0) & 0xFFFFFF, (uint32_t(rgb[6]) << 16) | (uint32_t(rgb[7]) << 8) | rgb[8]);
  EXPECT_EQ(ShownArgb(12, 21), PaletteArgb(0));
  PictureLayerOff();
  EXPECT_FALSE(PictureLayerOn());
  // With the layer off, colour 0 shows its own palette entry again; the indexed pixels were never
  // changed by it.
  EXPECT_EQ(ShownArgb(0, 0), PaletteArgb(0));
}

}  // namespace
}  // namespace farnwerk::platform
