// The fast rasterisers (cached glyph runs, unclipped line walks, tabled circles) against the
// plain per-pixel ones: every case is drawn both ways on the same starting screen and the two
// screens must agree pixel for pixel.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "font_dir.h"
#include "platform/cp437.h"
#include "platform/fonts.h"
#include "platform/graph.h"

namespace fs = std::filesystem;
using namespace farnwerk::platform;

namespace {

using farnwerk::test::FontDir;

std::vector<uint8_t> Snapshot() { return {ScreenPixels(), ScreenPixels() + ScreenWidth * ScreenHeight}; }

// A start screen with something on it, so exclusive-or and overdraw show.
void Background() {
  ClearDevice();
  uint8_t* s = ScreenPixelsMutable();
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) s[y * ScreenWidth + x] = static_cast<uint8_t>((x / 7 + y / 5) % 3 == 0 ? 9 : 0);
}

struct Clip { int x1, y1, x2, y2; bool clip; };
constexpr Clip kClips[] = {
    {0, 0, ScreenWidth - 1, ScreenHeight - 1, true},  // the whole screen
    {200, 250, 420, 330, true},                       // cuts through the middle of the drawing
    {305, 296, 309, 303, true},                       // a few pixels only
    {200, 250, 420, 330, false},                      // offset, but drawing may leave it
    {0, 0, 0, 0, true},                               // one pixel
};

// Draws with the plain paths and with the fast ones and compares; the message names the case.
void ExpectSame(const std::string& what, const std::function<void()>& draw) {
  for (const Clip& c : kClips) {
    auto run = [&](bool plain) {
      UsePlainRasterisers(plain);
      Background();
      SetViewPort(c.x1, c.y1, c.x2, c.y2, c.clip);
      draw();
      UsePlainRasterisers(false);
      return Snapshot();
    };
    const std::vector<uint8_t> plain = run(true), fast = run(false);
    size_t diff = 0;
    for (size_t i = 0; i < plain.size(); ++i) diff += plain[i] != fast[i];
    EXPECT_EQ(diff, 0u) << what << " in viewport (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2
                        << ") clip " << c.clip;
  }
}

class FastPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGraphics();
    ASSERT_EQ(LoadFonts(FontDir()), grOk) << FontDir();
  }
  void TearDown() override {
    UsePlainRasterisers(false);
    ResetGraphics();
  }
};

TEST_F(FastPathsTest, TextInEveryFontSizeJustificationAndDirection) {
  const std::string texts[] = {
      Cp437("Wahrscheinlichkeit 0.25"), Cp437("ÄÖÜäöüß"), "-0.37 12.5", "Mg|_(){}",
      Cp437("Ü"),
  };
  struct SizeCase { int font, size; };
  const SizeCase sizes[] = {{SmallFont, 4}, {SmallFont, 5}, {SmallFont, 1}, {SmallFont, 11},
                            {DefaultFont, 1}, {DefaultFont, 2}, {DefaultFont, 3}, {TriplexFont, 4},
                            {SansSerifFont, 7}, {GothicFont, 2}};
  for (const SizeCase& sc : sizes)
    for (int dir : {HorizDir, VertDir})
      ExpectSame("text in font " + std::to_string(sc.font) + " size " + std::to_string(sc.size) + " dir " +
                     std::to_string(dir),
                 [&] {
                   SetColor(69);
                   SetTextStyle(sc.font, dir, sc.size);
                   int k = 0;
                   for (int h : {LeftText, CenterText, RightText})
                     for (int v : {BottomText, CenterText, TopText}) {
                       SetTextJustify(h, v);
                       for (const std::string& t : texts) {
                         // Relative to the viewport; some start outside it.
                         const int along = 11 * (k % 7) - 20, across = 13 * (k / 7) - 10;
                         // Every other one bold: in one pass, against two plain draws.
                         auto out = k % 2 == 0 ? &OutTextXY : &OutTextXYBold;
                         if (dir == HorizDir) out(107 + along, 53 + across, t);
                         else out(107 + across, 53 - along, t);
                         ++k;
                       }
                     }
                 });
}

// TextBox is the box of exactly the pixels a text sets, plain or fast, bold or not, in every
// justification and direction, from the viewport's origin.
TEST_F(FastPathsTest, TextBoxIsTheBoxOfTheTextsPixels) {
  const std::string texts[] = {Cp437("Wahrscheinlichkeit 0.25"), Cp437("ÄÖÜäöüß"), "-0.37  12.5", "Mg|_(){}", "i",
                               "   "};
  struct SizeCase { int font, size; };
  const SizeCase sizes[] = {{SmallFont, 4}, {SmallFont, 5}, {SmallFont, 7}, {DefaultFont, 1}, {DefaultFont, 2},
                            {TriplexFont, 4}, {GothicFont, 2}};
  int k = 0, verglichen = 0;
  for (bool plain : {false, true})
    for (const SizeCase& sc : sizes)
      for (int dir : {HorizDir, VertDir})
        for (int h : {LeftText, CenterText, RightText})
          for (int v : {BottomText, CenterText, TopText})
            for (const std::string& t : texts) {
              const bool bold = ++k % 2 == 0;
              UsePlainRasterisers(plain);
              ClearDevice();
              SetViewPort(250 + k % 7, 200 + k % 5, 700, 500, false);  // nothing cut off
              SetTextStyle(sc.font, dir, sc.size);
              SetTextJustify(h, v);
              SetColor(9);
              const int px = 60 + k % 11, py = 90 - k % 13;
              int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
              const bool da = TextBox(px, py, t, bold, x1, y1, x2, y2);
              (bold ? OutTextXYBold : OutTextXY)(px, py, t);
              int ex1 = INT_MAX, ey1 = INT_MAX, ex2 = INT_MIN, ey2 = INT_MIN;
              const uint8_t* s = ScreenPixels();
              for (int yy = 0; yy < ScreenHeight; ++yy)
                for (int xx = 0; xx < ScreenWidth; ++xx)
                  if (s[yy * ScreenWidth + xx] != 0)
                    ex1 = std::min(ex1, xx), ey1 = std::min(ey1, yy), ex2 = std::max(ex2, xx), ey2 = std::max(ey2, yy);
              const std::string was = "'" + t + "' font " + std::to_string(sc.font) + " size " +
                                      std::to_string(sc.size) + " dir " + std::to_string(dir) + " just " +
                                      std::to_string(h) + "," + std::to_string(v) + (bold ? " bold" : "") +
                                      (plain ? " plain" : "");
              ASSERT_EQ(da, ex1 <= ex2) << was;
              if (da && (x1 < 0 || y1 < 0 || x2 >= ScreenWidth || y2 >= ScreenHeight)) continue;  // cut by the screen
              ++verglichen;
              if (da) {
                EXPECT_EQ(x1, ex1) << was;
                EXPECT_EQ(y1, ey1) << was;
                EXPECT_EQ(x2, ex2) << was;
                EXPECT_EQ(y2, ey2) << was;
              }
            }
  UsePlainRasterisers(false);
  EXPECT_GT(verglichen, k * 3 / 4) << "most texts must lie on the screen to be compared";
}

// ScreenChangedSince never leaves a changed pixel outside its box, whatever drew it: random
// drawing calls under random viewports (clipping on and off) and drawing limits, images, direct
// writes; and it says "nothing" only when no pixel changed.
TEST_F(FastPathsTest, ChangedSinceHoldsEveryChangedPixel) {
  std::mt19937 rng(15);
  auto zahl = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<uint8_t> bild(ImageSize(0, 0, 19, 9));
  GetImage(0, 0, 19, 9, bild.data());
  for (int versuch = 0; versuch < 400; ++versuch) {
    const uint64_t mark = ScreenGeneration();
    const std::vector<uint8_t> vorher = Snapshot();
    const int schritte = zahl(1, 4);
    for (int k = 0; k < schritte; ++k) {
      const int vx = zahl(0, 700), vy = zahl(0, 500);
      SetViewPort(vx, vy, std::min(ScreenWidth - 1, vx + zahl(0, 150)), std::min(ScreenHeight - 1, vy + zahl(0, 150)),
                  zahl(0, 3) != 0);
      if (zahl(0, 2) != 0) {
        const int lx = zahl(0, 780), ly = zahl(0, 580);
        LimitDrawing(lx, ly, lx + zahl(0, 40), ly + zahl(0, 40));
      }
      UsePlainRasterisers(zahl(0, 3) == 0);
      SetColor(zahl(1, 255));
      SetWriteMode(zahl(0, 3) == 0 ? XORPut : CopyPut);
      const int a = zahl(-100, 300), b = zahl(-100, 300), c = zahl(-100, 300), d = zahl(-100, 300);
      switch (zahl(0, 11)) {
        case 0: Line(a, b, c, d); break;
        case 1: SetFillStyle(SolidFill, zahl(0, 255)), Bar(a, b, c, d); break;
        case 2: Circle(a, b, zahl(0, 60)); break;
        case 3: PutPixel(a, b, zahl(0, 255)); break;
        case 4: {
          const PointType p[4] = {{a, b}, {c, d}, {b, c}, {a, b}};
          zahl(0, 1) ? DrawPoly(4, p) : FillPoly(3, p);
          break;
        }
        case 5: Rectangle(a, b, c, d); break;
        case 6:
          SetTextStyle(zahl(0, 1) ? SmallFont : DefaultFont, zahl(0, 3) == 0 ? VertDir : HorizDir, zahl(1, 5));
          (zahl(0, 1) ? OutTextXYBold : OutTextXY)(a, b, Cp437("Maß 0.25 ->B"));
          break;
        case 7: ClearViewPort(); break;
        case 8: PutImage(a, b, bild.data(), zahl(0, 1) ? XORPut : CopyPut); break;
        case 9: ScreenPixelsMutable()[zahl(0, ScreenWidth * ScreenHeight - 1)] ^= 0x55; break;
        case 10: SetRGBPalette(zahl(0, 255), a, b, c); break;
        default: break;  // nothing drawn
      }
      UnlimitDrawing();
    }
    UsePlainRasterisers(false);
    SetWriteMode(CopyPut);
    const std::vector<uint8_t> nachher = Snapshot();
    int ex1 = INT_MAX, ey1 = INT_MAX, ex2 = INT_MIN, ey2 = INT_MIN;
    for (int yy = 0; yy < ScreenHeight; ++yy)
      for (int xx = 0; xx < ScreenWidth; ++xx)
        if (vorher[size_t(yy) * ScreenWidth + xx] != nachher[size_t(yy) * ScreenWidth + xx])
          ex1 = std::min(ex1, xx), ey1 = std::min(ey1, yy), ex2 = std::max(ex2, xx), ey2 = std::max(ey2, yy);
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    const bool geaendert = ScreenChangedSince(mark, x1, y1, x2, y2);
    if (ex1 > ex2) continue;  // no pixel changed (either answer is right)
    ASSERT_TRUE(geaendert) << "trial " << versuch;
    EXPECT_TRUE(x1 <= ex1 && y1 <= ey1 && x2 >= ex2 && y2 >= ey2)
        << "trial " << versuch << ": changes in (" << ex1 << "," << ey1 << ")-(" << ex2 << "," << ey2 << "), box ("
        << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
  }
  // Nothing since now; a mark from before many other boxes gives the whole screen.
  int x1, y1, x2, y2;
  EXPECT_FALSE(ScreenChangedSince(ScreenGeneration(), x1, y1, x2, y2));
  const uint64_t alt = ScreenGeneration();
  SetViewPort(0, 0, ScreenWidth - 1, ScreenHeight - 1, true);
  for (int k = 0; k < 200; ++k) {
    LimitDrawing(k, k, k + 1, k + 1);
    PutPixel(k, k, 3);
  }
  UnlimitDrawing();
  ASSERT_TRUE(ScreenChangedSince(alt, x1, y1, x2, y2));
  EXPECT_TRUE(x1 == 0 && y1 == 0 && x2 == ScreenWidth - 1 && y2 == ScreenHeight - 1);
  // The last few alone are told apart.
  const uint64_t neu = ScreenGeneration();
  LimitDrawing(10, 20, 30, 40);
  Line(0, 0, 799, 599);
  Bar(0, 0, 799, 599);
  UnlimitDrawing();
  ASSERT_TRUE(ScreenChangedSince(neu, x1, y1, x2, y2));
  EXPECT_TRUE(x1 == 10 && y1 == 20 && x2 == 30 && y2 == 40) << x1 << "," << y1 << "," << x2 << "," << y2;
}

TEST_F(FastPathsTest, EveryByteAndFarOffPositions) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  for (int font : {DefaultFont, SmallFont})
    ExpectSame("all bytes, font " + std::to_string(font), [&] {
      SetTextStyle(font, HorizDir, font == DefaultFont ? 1 : 4);
      SetColor(15);
      OutTextXY(-400, 40, all);
      SetTextStyle(font, VertDir, 2);
      OutTextXY(30, 590, all);
      SetTextStyle(font, HorizDir, 3);
      OutTextXY(INT_MAX - 10, 10, all);
      OutTextXY(INT_MIN + 10, INT_MIN + 10, all);
      OutTextXY(10, INT_MAX, all);
      OutTextXYBold(INT_MAX - 1, 10, all);
      OutTextXYBold(INT_MAX, 10, all);
    });
}

// A glyph cached at one position and colour is drawn right at another: the cache holds the
// shape, never the place.
TEST_F(FastPathsTest, CachedGlyphsMoveWithTheTextAndTakeItsColour) {
  ExpectSame("the same strings at pixel and sub-advance offsets", [] {
    SetTextStyle(SmallFont, HorizDir, 4);
    SetTextJustify(LeftText, BottomText);
    for (int k = 0; k < 12; ++k) {
      SetColor(60 + k);
      OutTextXY(3 + k * 17 + k / 3, 20 + k * 9, "0.5 -1.25 Aa");
      OutTextXYBold(4 + k * 17 + k / 3, 30 + k * 9, "0.5 -1.25 Aa");
    }
  });
}

TEST_F(FastPathsTest, LinesInEveryStyleAndWriteMode) {
  struct Seg { int x1, y1, x2, y2; };
  const Seg segs[] = {
      {100, 60, 180, 60},   {100, 60, 100, 140}, {100, 60, 180, 140}, {180, 60, 100, 140},
      {100, 60, 240, 97},   {240, 97, 100, 60},  {100, 60, 131, 177}, {131, 177, 100, 60},
      {50, 50, 50, 50},     {-30, 70, 300, 20},  {10, -500, 20, 900}, {0, 0, 799, 599},
      {INT_MIN, 5, INT_MAX, 6}, {107, 53, 1000000, 53},
  };
  const unsigned patterns[] = {0xFFFF, 0xF8F8, 0xCCCC, 0x8001};
  for (int mode : {CopyPut, XORPut})
    for (int style : {SolidLn, DashedLn, DottedLn, CenterLn, UserBitLn})
      for (unsigned pat : patterns) {
        if (style != UserBitLn && pat != patterns[0]) continue;
        ExpectSame("lines style " + std::to_string(style) + " pattern " + std::to_string(pat) + " mode " +
                       std::to_string(mode),
                   [&] {
                     SetColor(63);
                     SetWriteMode(mode);
                     SetLineStyle(style, pat, NormWidth);
                     for (const Seg& s : segs) Line(s.x1, s.y1, s.x2, s.y2);
                     // Shared vertices of polylines and rectangles in XOR are toggled once.
                     const PointType poly[5] = {{110, 55}, {200, 70}, {190, 120}, {105, 110}, {110, 55}};
                     DrawPoly(5, poly);
                     Rectangle(120, 60, 160, 95);
                     Rectangle(140, 80, 140, 80);
                     MoveTo(150, 20);
                     LineTo(60, 100);
                     LineRel(40, 0);
                   });
      }
}

TEST_F(FastPathsTest, RandomLinesAroundTheViewport) {
  std::mt19937 rng(14);
  std::uniform_int_distribution<int> coord(-60, 300), style(0, 3), mode(0, 1);
  ExpectSame("random lines", [&] {
    std::mt19937 local = rng;  // the same lines in both runs
    SetColor(77);
    for (int k = 0; k < 400; ++k) {
      SetLineStyle(style(local), 0, NormWidth);
      SetWriteMode(mode(local) == 1 ? XORPut : CopyPut);
      const int x1 = coord(local), y1 = coord(local), x2 = coord(local), y2 = coord(local);
      Line(x1, y1, x2, y2);
    }
  });
}

// Lines cut by small rectangles at every slope: where a line enters and leaves a rectangle
// across its minor axis is worked out, not searched, on the fast path; both must keep exactly
// the pixels of the whole line. Fans of lines from near and far-off ends, through rectangles of
// one to a few pixels, solid, dashed and exclusive-or.
TEST_F(FastPathsTest, LinesCutBySmallRectanglesKeepTheirPixels) {
  ExpectSame("fans through small rectangles", [] {
    const int rects[][4] = {{150, 150, 150, 150}, {148, 147, 151, 153}, {140, 158, 149, 160},
                            {152, 138, 157, 139}, {120, 120, 180, 124}, {163, 131, 165, 171}};
    int k = 0;
    for (const auto& r : rects) {
      LimitDrawing(r[0], r[1], r[2], r[3]);
      for (int radius : {37, 90, 1000000}) {
        for (int a = 0; a < 96; ++a, ++k) {
          const double w = a * 6.283185307179586 / 96 + radius * 1e-7;
          const int x0 = 150 + int(std::lround(radius * std::cos(w)));
          const int y0 = 150 + int(std::lround(radius * std::sin(w)));
          const int x1 = 150 - int(std::lround(radius * 0.61 * std::cos(w + 0.3)));
          const int y1 = 150 - int(std::lround(radius * 0.61 * std::sin(w + 0.3)));
          SetColor(40 + k % 50);
          SetLineStyle(k % 3 == 0 ? DashedLn : SolidLn, 0, NormWidth);
          SetWriteMode(k % 4 == 1 ? XORPut : CopyPut);
          Line(x0, y0, x1, y1);
          Line(x0, y0, 2 * 150 - x0 + a % 5, y0 + (a % 7) - 3);  // through the centre, near its axis
        }
      }
      UnlimitDrawing();
    }
    SetWriteMode(CopyPut);
    SetLineStyle(SolidLn, 0, NormWidth);
  });
  // Lines of 2^31 pixels, too long for 64-bit products, whose rounding ties fall exactly on a
  // rectangle's edge: the pixel at the tie is the first inside (entering) or the first outside
  // (leaving), so an off-by-one where the visible part begins or ends shows.
  ExpectSame("long lines with ties on the rectangle's edges", [] {
    const int64_t lo[2] = {300, 300}, hi[2] = {309, 306};  // x, y
    LimitDrawing(int(lo[0]), int(lo[1]), int(hi[0]), int(hi[1]));
    SetWriteMode(XORPut);
    const int64_t n = int64_t{1} << 31;
    int k = 0;
    for (int steep = 0; steep < 2; ++steep) {
      const int ma = steep, mi = 1 - steep;  // the major and the minor axis
      auto linie = [&](int64_t maj0, int64_t min0, int64_t dMin) {
        int64_t p[2][2];
        p[0][ma] = maj0, p[0][mi] = min0, p[1][ma] = maj0 + n, p[1][mi] = min0 + dMin;
        SetColor(1 + k++ % 200);
        Line(int(p[0][0]), int(p[0][1]), int(p[1][0]), int(p[1][1]));
      };
      for (int64_t d : {1, 2, 4, 8})
        for (int64_t q = 0; q <= 3; ++q) {
          // Leaving: from row hi - q downwards, the tie at index t steps past the last row.
          const int64_t t = (int64_t{1} << 30) * (2 * q + 1) / d;
          if (t < n - 1000) linie(lo[ma] + 3 - t, hi[mi] - q, d);
          // Entering: from q + 1 rows above, the tie at index t steps onto the first row.
          const int64_t u = (int64_t{1} << 30) * (2 * q + 1) / d;
          if (u < n - 1000) linie(lo[ma] + 3 - u, lo[mi] - (q + 1), d);
        }
    }
    SetWriteMode(CopyPut);
    UnlimitDrawing();
  });
  // Every line between two points of a small square around a smaller rectangle, in exclusive-or
  // so that one pixel too many or too few anywhere shows.
  ExpectSame("all short lines through a rectangle", [] {
    LimitDrawing(303, 302, 308, 309);
    SetWriteMode(XORPut);
    int k = 0;
    for (int x0 = 296; x0 <= 314; ++x0)
      for (int y0 = 296; y0 <= 314; ++y0)
        for (int x1 = 296; x1 <= 314; ++x1)
          for (int y1 = 296; y1 <= 314; ++y1, ++k) {
            SetColor(1 + k % 251);
            Line(x0, y0, x1, y1);
          }
    SetWriteMode(CopyPut);
    UnlimitDrawing();
  });
}

TEST_F(FastPathsTest, CirclesOfManyRadiiInsideAndAcrossTheClip) {
  for (int mode : {CopyPut, XORPut})
    ExpectSame("circles mode " + std::to_string(mode), [&] {
      SetColor(185);
      SetWriteMode(mode);
      for (int r : {0, 1, 2, 3, 5, 17, 60, 1023, 1024, 1025, 5000}) {
        Circle(107, 53, r);
        Circle(2, 3, r);      // across the viewport's corner
        Circle(110, 55, r);   // a radius drawn twice in a row, then another centre
      }
      Circle(107, 53, 2);     // back to a radius drawn before
      Circle(107, 53, -1);
    });
}

}  // namespace

namespace {

// A drawing limited to a rectangle equals the whole drawing inside it and leaves the rest alone,
// through the plain and the fast paths and under a viewport whose origin the limit must not move:
// a part of the screen redrawn under a limit is the whole redraw there.
TEST_F(FastPathsTest, DrawingLimitedToARectangleIsTheWholeDrawingThere) {
  struct Fall { const char* name; std::function<void()> draw; };
  const Fall faelle[] = {
      {"dashed and solid lines, far-off ends",
       [] {
         SetLineStyle(DashedLn, 0, NormWidth);
         for (int k = 0; k < 40; ++k) Line(-300 + 23 * k, -50 + 7 * k, 500 - 11 * k, 400 - 13 * k);
         SetLineStyle(SolidLn, 0, NormWidth);
         for (int k = 0; k < 40; ++k) Line(17 * k - 100, 9 * k, 300 - 5 * k, -200 + 19 * k);
         Line(INT_MIN, 10, INT_MAX, 200);
         const PointType p[5] = {{10, 10}, {400, 30}, {380, 300}, {20, 280}, {10, 10}};
         DrawPoly(5, p);
       }},
      {"circles", [] { for (int k = 0; k < 30; ++k) Circle(13 * k, 11 * k, 2 + k % 9); }},
      {"bars and pixels",
       [] {
         SetFillStyle(SolidFill, 44);
         Bar(50, 40, 260, 190);
         for (int k = 0; k < 200; ++k) PutPixel(3 * k, 2 * k, 77);
       }},
      {"text", [] {
         SetTextStyle(SmallFont, HorizDir, 5);
         for (int k = 0; k < 12; ++k) OutTextXY(7 * k, 19 * k, Cp437("Wahrscheinlichkeit ÄÖÜ 0.25"));
       }},
      {"viewport cleared", [] { ClearViewPort(); }},
  };
  struct Grenze { int x1, y1, x2, y2; };
  const Grenze grenzen[] = {{150, 120, 330, 260}, {0, 0, 799, 599}, {240, 200, 240, 200}, {700, 500, 799, 599}};
  for (bool plain : {true, false})
    for (const Fall& f : faelle)
      for (const Grenze& l : grenzen) {
        UsePlainRasterisers(plain);
        Background();
        SetViewPort(100, 80, 600, 450, true);
        SetColor(63);
        f.draw();
        const std::vector<uint8_t> ganz = Snapshot();
        Background();
        const std::vector<uint8_t> vorher = Snapshot();
        SetViewPort(100, 80, 600, 450, true);
        SetColor(63);
        LimitDrawing(l.x1, l.y1, l.x2, l.y2);
        f.draw();
        UnlimitDrawing();
        const std::vector<uint8_t> teil = Snapshot();
        UsePlainRasterisers(false);
        size_t falsch = 0;
        for (int y = 0; y < ScreenHeight; ++y)
          for (int x = 0; x < ScreenWidth; ++x) {
            const size_t i = size_t(y) * ScreenWidth + x;
            const bool drin = x >= l.x1 && x <= l.x2 && y >= l.y1 && y <= l.y2;
            falsch += teil[i] != (drin ? ganz[i] : vorher[i]);
          }
        EXPECT_EQ(falsch, 0u) << f.name << (plain ? " (plain)" : " (fast)") << " limited to (" << l.x1 << ","
                              << l.y1 << ")-(" << l.x2 << "," << l.y2 << ")";
      }
}

TEST_F(FastPathsTest, AnEmptyLimitIsRefusedAndTheLimitIsLifted) {
  LimitDrawing(10, 10, 5, 20);
  EXPECT_EQ(GraphResult(), grError);
  int x1, y1, x2, y2;
  EXPECT_FALSE(DrawingLimit(x1, y1, x2, y2));
  LimitDrawing(10, 10, 20, 20);
  ASSERT_TRUE(DrawingLimit(x1, y1, x2, y2));
  EXPECT_EQ(x2, 20);
  ResetGraphics();
  EXPECT_FALSE(DrawingLimit(x1, y1, x2, y2)) << "a reset lifts the limit";
}

}  // namespace
