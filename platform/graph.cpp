// The drawing core of the graphics layer: screen, palette, state, primitives and images.
//
// All state of the graphics layer except the text settings is file-local here and anchored in
// one struct (`g`). Coordinates arrive as 32-bit ints relative to the viewport origin; they are
// widened to 64 bits at once and every primitive clips before it rasterises, so far-off
// coordinates cost nothing and never wrap.
//
//   State and defaults              TouchBox, TouchAll, DrawClip, KeepClip, Touch, DefaultPalette
//   Driver registration, InitGraph, CloseGraph, GraphResult  InstallUserDriver, InitGraph
//   Palette                         SetRGBPalette, GetRGBPalette, PaletteArgb
//   Drawing state                   SetColor, GetColor, SetLineStyle, GetLineSettings, SetWriteMode
//   Rasterisers                     Plot, Span, FillRect, Inside, WalkLine, SolidRuns, WalkRange
//   Public drawing calls            ClearViewPort, ClearDevice, PutPixel, GetPixel, MoveTo, MoveRel
//   Images                          ImageSize, GetImage, PutImage
//   Direct access and reset         ScreenPixels, UsePlainRasterisers, ScreenPixelsMutable
//   The picture layer               PictureLayerShow, PictureLayerOff, PictureLayerOn
//
// Choices where BGI leaves room or differs:
//  - After InitGraph the drawing colour and the fill colour are 15, the line style solid, the
//    write mode CopyPut, the viewport the full screen with clipping on, the position (0, 0).
//  - Line patterns are read most significant bit first; pixel i of a line (counting from its
//    first end point, 0-based) is drawn when bit 15 - (i mod 16) is set. Each line restarts
//    the pattern, and clipping does not shift it.
//  - A line with |dx| >= |dy| steps in x; its pixel i lies at y0 + round(i * dy / dx), with
//    halves rounded away from the start point (the classic integer Bresenham). The same holds
//    with x and y swapped for steep lines. Clipping keeps exactly those pixels.
//  - DrawPoly and Rectangle in XORPut mode toggle a shared vertex only once (a later segment
//    skips its first pixel when the previous one drew its last; a closed figure's last segment
//    skips the start point). In CopyPut every segment is drawn whole, as BGI does.
//  - Circle ignores the line style (always solid, as BGI draws arcs); its octant points are
//    (x, round(sqrt(r^2 - x^2))), which is what the integer midpoint algorithm produces. Each
//    pixel is set once, so XORPut twice restores the screen. A negative radius draws nothing.
//  - EmptyFill fills with colour 0 (the background), every other pattern solid in the fill colour.
//  - Bar, FillPoly's interior, PutPixel, ClearViewPort always write (never exclusive-or).
//  - An image wider or taller than 65535 pixels, or one whose size does not fit 32 bits, has
//    ImageSize 0 (GraphResult grError) and GetImage writes nothing for it.
#include "platform/graph.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/contrast.h"
#include "platform/fonts.h"

namespace farnwerk::platform {
namespace {

using i64 = int64_t;
using i128 = __int128;

// State and defaults -----------------------------------------------------------------------------

constexpr int kDriverNumber = 10;  // the number InstallUserDriver hands out for "SVGA256"
constexpr int kMode = 3;           // 800 x 600 x 256

struct ClipRect { i64 x1, y1, x2, y2; };

struct GraphState {
  uint8_t screen[ScreenWidth * ScreenHeight];
  Rgb6 palette[256];
  uint64_t generation = 0;
  bool limited = false;
  int limX1 = 0, limY1 = 0, limX2 = 0, limY2 = 0;
  ClipRect clip{0, 0, ScreenWidth - 1, ScreenHeight - 1};  // DrawClip, kept with the viewport and limit
  bool open = false;
  int result = grOk;
  DetectFunc detect = nullptr;
  bool registered = false;

  int color = 15;
  int lineStyle = SolidLn;
  unsigned userPattern = 0xFFFF;
  int thickness = NormWidth;
  int writeMode = CopyPut;
  int fillPattern = SolidFill;
  int fillColor = 15;
  ViewPortType vp{0, 0, ScreenWidth - 1, ScreenHeight - 1, true};
  int cpX = 0, cpY = 0;

  // The true-colour picture layer and the rectangle it covers (inclusive).
  uint32_t layer[ScreenWidth * ScreenHeight];
  bool layerOn = false;
  int lx1 = 0, ly1 = 0, lx2 = -1, ly2 = -1;
  uint32_t layerBackground = 0;  // the picture's own background, 0xRRGGBB
};

GraphState g;

// The 16 colours of the EGA palette as 6-bit intensities; the rest of the palette starts black.
constexpr Rgb6 kEgaColors[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// What changed, as a short history of boxes: consecutive changes inside the same box share one
// entry, so a redraw under one limit (or in one viewport) is one entry however many calls it
// makes. A box holds every pixel its changes may have set.
struct Change {
  uint64_t last;  // the generation of the entry's last change
  int x1, y1, x2, y2;
};
constexpr size_t kChanges = 64;
Change changes[kChanges];
size_t changeCount = 0, changeNext = 0;  // a ring: changeNext is where the next entry goes
uint64_t changesFloor = 0;  // changes up to this generation are no longer told apart

void TouchBox(int x1, int y1, int x2, int y2) {
  ++g.generation;
  if (changeCount > 0) {
    Change& back = changes[(changeNext + kChanges - 1) % kChanges];
    if (back.x1 == x1 && back.y1 == y1 && back.x2 == x2 && back.y2 == y2) {
      back.last = g.generation;
      return;
    }
  }
  if (changeCount == kChanges) changesFloor = changes[changeNext].last;  // the oldest goes
  else ++changeCount;
  changes[changeNext] = Change{g.generation, x1, y1, x2, y2};
  changeNext = (changeNext + 1) % kChanges;
}

// A change anywhere on the screen (or of the palette).
void TouchAll() { TouchBox(0, 0, ScreenWidth - 1, ScreenHeight - 1); }

ClipRect DrawClip();
void KeepClip();

// A change by a drawing call, which keeps to the viewport's clip and the drawing limit.
void Touch() {
  const ClipRect c = DrawClip();
  if (c.x1 > c.x2 || c.y1 > c.y2) {
    ++g.generation;  // nothing can have been drawn
    return;
  }
  TouchBox(static_cast<int>(c.x1), static_cast<int>(c.y1), static_cast<int>(c.x2), static_cast<int>(c.y2));
}

void DefaultPalette() {
  for (int i = 0; i < 256; ++i) g.palette[i] = i < 16 ? kEgaColors[i] : Rgb6{0, 0, 0};
}

void DefaultDrawingState() {
  g.color = 15;
  g.lineStyle = SolidLn;
  g.userPattern = 0xFFFF;
  g.thickness = NormWidth;
  g.writeMode = CopyPut;
  g.fillPattern = SolidFill;
  g.fillColor = 15;
  g.vp = ViewPortType{0, 0, ScreenWidth - 1, ScreenHeight - 1, true};
  g.cpX = g.cpY = 0;
  g.limited = false;
  KeepClip();
}

int ClampToInt(i64 v) {
  return static_cast<int>(std::clamp<i64>(v, INT_MIN, INT_MAX));
}

ClipRect ScreenRect() { return {0, 0, ScreenWidth - 1, ScreenHeight - 1}; }

// Where drawing may reach: the viewport with clipping on, the screen without, within the limit.
// Worked out whenever the viewport or the limit changes.
void KeepClip() {
  ClipRect c = ScreenRect();
  if (g.vp.clip)
    c = {std::max<i64>(g.vp.x1, 0), std::max<i64>(g.vp.y1, 0),
         std::min<i64>(g.vp.x2, ScreenWidth - 1), std::min<i64>(g.vp.y2, ScreenHeight - 1)};
  if (g.limited) {
    c.x1 = std::max<i64>(c.x1, g.limX1);
    c.y1 = std::max<i64>(c.y1, g.limY1);
    c.x2 = std::min<i64>(c.x2, g.limX2);
    c.y2 = std::min<i64>(c.y2, g.limY2);
  }
  g.clip = c;
}

ClipRect DrawClip() { return g.clip; }

i64 AbsX(int x) { return static_cast<i64>(g.vp.x1) + x; }
i64 AbsY(int y) { return static_cast<i64>(g.vp.y1) + y; }

uint16_t LinePattern() {
  switch (g.lineStyle) {
    case DottedLn: return 0xCCCC;
    case CenterLn: return 0xFC78;
    case DashedLn: return 0xF8F8;
    case UserBitLn: return static_cast<uint16_t>(g.userPattern);
    default: return 0xFFFF;
  }
}

bool PatternBit(uint16_t pattern, i64 i) { return (pattern >> (15 - (i & 15))) & 1; }

uint8_t FillColorByte() {
  return g.fillPattern == EmptyFill ? 0 : static_cast<uint8_t>(g.fillColor);
}

}  // namespace

// Driver registration, InitGraph, CloseGraph, GraphResult ----------------------------------------

int InstallUserDriver(const std::string& name, DetectFunc detect) {
  if (name != "SVGA256") {
    g.result = grInvalidDriver;
    return grInvalidDriver;
  }
  g.registered = true;
  g.detect = detect;
  return kDriverNumber;
}

void InitGraph(int& driver, int& mode, const std::string& fontDir) {
  if (g.open) CloseGraph();
  auto fail = [&](int code) {
    g.result = code;
    driver = code;
  };
  if (driver == Detect) {
    if (!g.registered || g.detect == nullptr) return fail(grNotDetected);
    int detected = g.detect();
    if (detected < 0) return fail(grNotDetected);
    driver = kDriverNumber;
    mode = detected;
  } else if (!g.registered || driver != kDriverNumber) {
    return fail(grInvalidDriver);
  }
  if (mode != kMode) return fail(grInvalidMode);

  int fonts = LoadFonts(fontDir);
  if (fonts < 0) return fail(fonts);
  const Backend* backend = CurrentBackend();
  int opened = backend != nullptr && backend->open != nullptr ? backend->open() : grNotDetected;
  if (opened < 0) {
    UnloadFonts();
    return fail(opened);
  }
  g.open = true;
  DefaultPalette();
  DefaultDrawingState();
  std::memset(g.screen, 0, sizeof g.screen);
  TouchAll();
  g.result = grOk;
}

int GraphResult() {
  int r = g.result;
  g.result = grOk;
  return r;
}

void CloseGraph() {
  if (!g.open) return;
  const Backend* backend = CurrentBackend();
  if (backend != nullptr && backend->close != nullptr) backend->close();
  UnloadFonts();
  g.open = false;
}

bool GraphOpen() { return g.open; }
int GetMaxX() { return ScreenWidth - 1; }
int GetMaxY() { return ScreenHeight - 1; }

// Palette ----------------------------------------------------------------------------------------

void SetRGBPalette(int index, int red, int green, int blue) {
  if (index < 0 || index > 255) {
    g.result = grError;
    return;
  }
  // The DAC keeps the low six bits; negative values too (two's complement).
  g.palette[index] = Rgb6{static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
                          static_cast<uint8_t>(blue & 63)};
  TouchAll();
}

Rgb6 GetRGBPalette(int index) {
  if (index < 0 || index > 255) return Rgb6{0, 0, 0};
  return g.palette[index];
}

uint32_t PaletteArgb(int index) {
  Rgb6 c = GetRGBPalette(index);
  auto widen = [](uint32_t v) { return (v << 2) | (v >> 4); };
  return 0xFF000000u | (widen(c.r) << 16) | (widen(c.g) << 8) | widen(c.b);
}

// Drawing state ----------------------------------------------------------------------------------

void SetColor(int color) { g.color = color & 0xFF; }
int GetColor() { return g.color; }

void SetLineStyle(int style, unsigned pattern, int thickness) {
  if (style < SolidLn || style > UserBitLn) {
    g.result = grError;
    return;
  }
  g.lineStyle = style;
  if (style == UserBitLn) g.userPattern = pattern & 0xFFFF;
  g.thickness = thickness == ThickWidth ? ThickWidth : NormWidth;  // kept, drawn as 1 anyway
}

void GetLineSettings(LineSettingsType& ls) {
  ls.linestyle = g.lineStyle;
  ls.upattern = g.lineStyle == UserBitLn ? g.userPattern : LinePattern();
  ls.thickness = g.thickness;
}

void SetWriteMode(int mode) {
  if (mode == CopyPut || mode == XORPut) g.writeMode = mode;
}

void SetFillStyle(int pattern, int color) {
  if (pattern < EmptyFill || pattern > 12) {  // 12: BGI's user fill
    g.result = grError;
    return;
  }
  g.fillPattern = pattern;
  g.fillColor = color & 0xFF;
}

void GetFillSettings(FillSettingsType& fs) {
  fs.pattern = g.fillPattern;
  fs.color = g.fillColor;
}

void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
  if (x1 < 0 || y1 < 0 || x2 > ScreenWidth - 1 || y2 > ScreenHeight - 1 || x1 > x2 || y1 > y2) {
    g.result = grError;
    return;
  }
  g.vp = ViewPortType{x1, y1, x2, y2, clip};
  KeepClip();
  g.cpX = g.cpY = 0;
}

void GetViewSettings(ViewPortType& vp) { vp = g.vp; }

void LimitDrawing(int x1, int y1, int x2, int y2) {
  if (x1 > x2 || y1 > y2) {  // an empty limit would draw nothing anywhere: refused
    g.result = grError;
    return;
  }
  g.limited = true;
  g.limX1 = x1;
  g.limY1 = y1;
  g.limX2 = x2;
  g.limY2 = y2;
  KeepClip();
}

void UnlimitDrawing() {
  g.limited = false;
  KeepClip();
}

bool DrawingLimit(int& x1, int& y1, int& x2, int& y2) {
  if (!g.limited) return false;
  x1 = g.limX1;
  y1 = g.limY1;
  x2 = g.limX2;
  y2 = g.limY2;
  return true;
}

// Rasterisers ------------------------------------------------------------------------------------
namespace {

// One pixel in absolute screen coordinates, already known to be inside the clip.
inline void Plot(i64 x, i64 y, uint8_t color, bool xorMode) {
  uint8_t& p = g.screen[y * ScreenWidth + x];
  p = xorMode ? static_cast<uint8_t>(p ^ color) : color;
}

// Fills x1..x2 of row y (absolute, inclusive) clipped to c.
void Span(i64 x1, i64 x2, i64 y, const ClipRect& c, uint8_t color) {
  if (y < c.y1 || y > c.y2) return;
  x1 = std::max(x1, c.x1);
  x2 = std::min(x2, c.x2);
  if (x1 > x2) return;
  std::memset(g.screen + y * ScreenWidth + x1, color, static_cast<size_t>(x2 - x1 + 1));
}

void FillRect(i64 x1, i64 y1, i64 x2, i64 y2, const ClipRect& c, uint8_t color) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  y1 = std::max(y1, c.y1);
  y2 = std::min(y2, c.y2);
  for (i64 y = y1; y <= y2; ++y) Span(x1, x2, y, c, color);
}

bool plainRasterisers = false;

bool Inside(i64 x, i64 y, const ClipRect& c) { return x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2; }

// The walk of RasterLine for pixels ia..ib of a line that lies wholly inside the clip: the same
// error term, stepping a pointer instead of plotting through coordinates.
template <bool kXor, bool kSolid>
void WalkLine(i64 p, i64 ia, i64 ib, i64 qr, i64 twoMin, i64 twoN, i64 majStep, i64 minStep,
              uint8_t color, uint16_t pattern) {
  for (i64 i = ia; i <= ib; ++i) {
    if (kSolid || PatternBit(pattern, i)) {
      uint8_t& d = g.screen[p];
      d = kXor ? static_cast<uint8_t>(d ^ color) : color;
    }
    p += majStep;
    qr += twoMin;
    if (qr >= twoN) {
      qr -= twoN;
      p += minStep;
    }
  }
}

// The same walk for a solid line, a run at a time: the pixels between two steps of the minor
// axis share a row (or column), and the run lengths come from the error term without a test
// per pixel. count pixels from p; qr is the error term of the first.
template <bool kXor>
void SolidRuns(i64 p, i64 count, i64 qr, i64 twoMin, i64 twoN, i64 majStep, i64 minStep, uint8_t color) {
  auto put = [&](i64 len) {
    for (i64 j = 0; j < len; ++j, p += majStep) {
      uint8_t& d = g.screen[p];
      d = kXor ? static_cast<uint8_t>(d ^ color) : color;
    }
  };
  if (twoMin == 0) {
    put(count);
    return;
  }
  // Every run after the first starts with qr < twoMin and is base or base + 1 long. twoN is
  // below 2^31 (the caller sees to it), so 32-bit division (much cheaper than 64-bit) is exact.
  const uint32_t n32 = static_cast<uint32_t>(twoN), m32 = static_cast<uint32_t>(twoMin);
  const i64 base = n32 / m32, twoRem = n32 % m32;
  i64 k = (static_cast<uint32_t>(twoN - qr) + m32 - 1) / m32;
  for (;;) {
    const i64 len = std::min(k, count);
    put(len);
    count -= len;
    if (count == 0) return;
    qr += k * twoMin - twoN;
    p += minStep;
    k = base + (qr < twoRem ? 1 : 0);
  }
}

// Pixels ia..ib of a line whose pixels there all lie inside the clip, from p (the screen index
// of pixel ia) with r the error term at ia: runs for solid lines that are nearly straight or
// nearly diagonal, else the pixel walk. Gives the pixels of RasterLine's loop.
void WalkRange(i64 p, i64 ia, i64 ib, i64 r, i64 n, i64 dMin, i64 majStep, i64 minStep, uint8_t color,
               bool xorMode, uint16_t pattern) {
  const i64 twoN = 2 * n, twoMin = 2 * dMin;
  const i64 limit = twoN > 0 ? twoN : 1;  // a single pixel never steps the minor axis
  const bool runs = pattern == 0xFFFF && twoN < (i64{1} << 31);  // the runs divide in 32 bits
  if (runs && 4 * dMin <= n) {  // short runs cost more as runs than as pixels
    if (xorMode) SolidRuns<true>(p, ib - ia + 1, r, twoMin, twoN, majStep, minStep, color);
    else SolidRuns<false>(p, ib - ia + 1, r, twoMin, twoN, majStep, minStep, color);
  } else if (runs && 4 * (n - dMin) <= n) {
    // Nearly diagonal: the same runs along the diagonal, the straight steps being the rare ones.
    // Their error term counts the other way: u = 2n - 1 - r grows by 2(n - dMin) a pixel and
    // wraps exactly where r does not.
    const i64 u = twoN - 1 - r, twoRest = twoN - twoMin;
    if (xorMode) SolidRuns<true>(p, ib - ia + 1, u, twoRest, twoN, majStep + minStep, -minStep, color);
    else SolidRuns<false>(p, ib - ia + 1, u, twoRest, twoN, majStep + minStep, -minStep, color);
  } else if (pattern == 0xFFFF) {
    if (xorMode) WalkLine<true, true>(p, ia, ib, r, twoMin, limit, majStep, minStep, color, pattern);
    else WalkLine<false, true>(p, ia, ib, r, twoMin, limit, majStep, minStep, color, pattern);
  } else {
    if (xorMode) WalkLine<true, false>(p, ia, ib, r, twoMin, limit, majStep, minStep, color, pattern);
    else WalkLine<false, false>(p, ia, ib, r, twoMin, limit, majStep, minStep, color, pattern);
  }
}

// a / b rounded down and up, for b > 0, without narrowing the quotient.
i128 FloorDiv128(i128 a, i128 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
i128 CeilDiv128(i128 a, i128 b) { return -FloorDiv128(-a, b); }
i64 FloorDiv64(i64 a, i64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
i64 CeilDiv64(i64 a, i64 b) { return -FloorDiv64(-a, b); }

// The line from (x0, y0) to (x1, y1), absolute coordinates, both ends inclusive unless skipped.
// Pixel i (0 .. n, n the longer extent) lies at major0 + sMaj * i and minor0 + sMin * q(i) with
// q(i) = floor((2 i dMin + n) / (2 n)). Only the index range whose pixels fall inside the clip
// is visited; the error term is set up exactly at its first index, so the pixels are those of
// the unclipped line.
void RasterLine(i64 x0, i64 y0, i64 x1, i64 y1, const ClipRect& c, uint8_t color, bool xorMode,
                uint16_t pattern, bool skipFirst, bool skipLast) {
  const i64 adx = x1 > x0 ? x1 - x0 : x0 - x1;
  const i64 ady = y1 > y0 ? y1 - y0 : y0 - y1;
  const bool xMajor = adx >= ady;
  const i64 n = xMajor ? adx : ady;
  const i64 dMin = xMajor ? ady : adx;
  const i64 maj0 = xMajor ? x0 : y0;
  const i64 min0 = xMajor ? y0 : x0;
  const int sMaj = (xMajor ? x1 >= x0 : y1 >= y0) ? 1 : -1;
  const int sMin = (xMajor ? y1 >= y0 : x1 >= x0) ? 1 : -1;
  const i64 majLo = xMajor ? c.x1 : c.y1, majHi = xMajor ? c.x2 : c.y2;
  const i64 minLo = xMajor ? c.y1 : c.x1, minHi = xMajor ? c.y2 : c.x2;

  i64 ia = skipFirst ? 1 : 0;
  i64 ib = skipLast ? n - 1 : n;
  if (n == 0 && (skipFirst || skipLast)) return;
  // Major axis: a linear condition on i.
  if (sMaj > 0) {
    ia = std::max(ia, majLo - maj0);
    ib = std::min(ib, majHi - maj0);
  } else {
    ia = std::max(ia, maj0 - majHi);
    ib = std::min(ib, maj0 - majLo);
  }
  if (ia > ib) return;
  // Minor axis: q(i) is non-decreasing, so its admissible indices form one interval.
  const i64 qLo = sMin > 0 ? minLo - min0 : min0 - minHi;
  const i64 qHi = sMin > 0 ? minHi - min0 : min0 - minLo;
  // A line of the size of a screen, cut by a clip not far from it (the usual case), needs no
  // 128-bit arithmetic on the fast path: 2 n |q| and 2 i dMin stay below 2^62.
  const bool klein = !plainRasterisers && n < (i64{1} << 30) && qLo > -(i64{1} << 31) && qHi < (i64{1} << 31);
  auto q = [&](i64 i) -> i64 {
    if (n == 0) return 0;
    if (klein) return (2 * i * dMin + n) / (2 * n);
    return static_cast<i64>((static_cast<i128>(2) * i * dMin + n) / (static_cast<i128>(2) * n));
  };
  if (q(ia) > qHi || q(ib) < qLo) return;
  if (!plainRasterisers && dMin > 0) {
    // q(i) >= qLo  <=>  2 i dMin + n >= 2 n qLo;  q(i) <= qHi  <=>  2 i dMin + n < 2 n (qHi + 1).
    // After the test above both bounds fall inside [ia, ib], so they fit 64 bits.
    if (klein) {
      const i64 n2 = 2 * n, d2 = 2 * dMin;
      ia = std::max(ia, CeilDiv64(n2 * qLo - n, d2));
      ib = std::min(ib, FloorDiv64(n2 * (qHi + 1) - 1 - n, d2));
    } else {
      const i128 n2 = static_cast<i128>(2) * n, d2 = static_cast<i128>(2) * dMin;
      ia = static_cast<i64>(std::max<i128>(ia, CeilDiv128(n2 * qLo - n, d2)));
      ib = static_cast<i64>(std::min<i128>(ib, FloorDiv128(n2 * (static_cast<i128>(qHi) + 1) - 1 - n, d2)));
    }
  } else {
    if (q(ia) < qLo) {  // first index with q >= qLo
      i64 lo = ia, hi = ib;
      while (lo < hi) {
        i64 mid = lo + (hi - lo) / 2;
        if (q(mid) >= qLo) hi = mid; else lo = mid + 1;
      }
      ia = lo;
    }
    if (q(ib) > qHi) {  // last index with q <= qHi
      i64 lo = ia, hi = ib;
      while (lo < hi) {
        i64 mid = lo + (hi - lo + 1) / 2;
        if (q(mid) <= qHi) lo = mid; else hi = mid - 1;
      }
      ib = lo;
    }
  }
  if (ia > ib) return;

  i64 qi = 0, r = 0;
  const i64 twoN = 2 * n, twoMin = 2 * dMin;
  if (n > 0 && klein) {
    const i64 num = 2 * ia * dMin + n;
    qi = num / twoN;
    r = num % twoN;
  } else if (n > 0) {
    i128 num = static_cast<i128>(2) * ia * dMin + n;
    qi = static_cast<i64>(num / twoN);
    r = static_cast<i64>(num % twoN);
  }
  if (!plainRasterisers) {
    const i64 x = xMajor ? maj0 + sMaj * ia : min0 + sMin * qi;
    const i64 y = xMajor ? min0 + sMin * qi : maj0 + sMaj * ia;
    const i64 majStep = xMajor ? sMaj : sMaj * ScreenWidth, minStep = xMajor ? sMin * ScreenWidth : sMin;
    WalkRange(y * ScreenWidth + x, ia, ib, r, n, dMin, majStep, minStep, color, xorMode, pattern);
    return;
  }
  for (i64 i = ia; i <= ib; ++i) {
    if (PatternBit(pattern, i)) {
      i64 maj = maj0 + sMaj * i, mnr = min0 + sMin * qi;
      if (xMajor) Plot(maj, mnr, color, xorMode); else Plot(mnr, maj, color, xorMode);
    }
    r += twoMin;
    if (r >= twoN) {
      r -= twoN;
      ++qi;
    }
  }
}

// RasterLine for a line whose ends are both inside the clip, so every pixel is (the clip is
// convex): no search for the visible index range, and the coordinates are small enough for
// 64-bit arithmetic. Gives exactly RasterLine's pixels.
void InsideLine(i64 x0, i64 y0, i64 x1, i64 y1, uint8_t color, bool xorMode, uint16_t pattern,
                bool skipFirst, bool skipLast) {
  const i64 adx = x1 > x0 ? x1 - x0 : x0 - x1;
  const i64 ady = y1 > y0 ? y1 - y0 : y0 - y1;
  const bool xMajor = adx >= ady;
  const i64 n = xMajor ? adx : ady;
  const i64 dMin = xMajor ? ady : adx;
  if (n == 0 && (skipFirst || skipLast)) return;
  const i64 ia = skipFirst ? 1 : 0;
  const i64 ib = skipLast ? n - 1 : n;
  if (ia > ib) return;
  const i64 sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? ScreenWidth : -ScreenWidth;
  const i64 majStep = xMajor ? sx : sy, minStep = xMajor ? sy : sx;
  i64 qi = 0, r = 0;
  const i64 twoN = 2 * n;
  if (n > 0) {
    // ia is 0 or 1 and dMin <= n, so the quotient is 0 or 1: no division.
    const i64 num = 2 * ia * dMin + n;
    qi = num >= twoN ? 1 : 0;
    r = num - qi * twoN;
  }
  const i64 p = y0 * ScreenWidth + x0 + majStep * ia + minStep * qi;
  WalkRange(p, ia, ib, r, n, dMin, majStep, minStep, color, xorMode, pattern);
}

// A line in viewport coordinates with the current colour, style and write mode.
void StyledLine(i64 x0, i64 y0, i64 x1, i64 y1, bool skipFirst = false, bool skipLast = false) {
  const ClipRect c = DrawClip();
  const uint8_t color = static_cast<uint8_t>(g.color);
  const bool xorMode = g.writeMode == XORPut;
  if (!plainRasterisers && Inside(x0, y0, c) && Inside(x1, y1, c)) {
    InsideLine(x0, y0, x1, y1, color, xorMode, LinePattern(), skipFirst, skipLast);
    return;
  }
  // Both ends beyond one edge: no pixel of the line can be inside (a partial redraw clips most).
  if ((x0 < c.x1 && x1 < c.x1) || (x0 > c.x2 && x1 > c.x2) || (y0 < c.y1 && y1 < c.y1) || (y0 > c.y2 && y1 > c.y2))
    return;
  RasterLine(x0, y0, x1, y1, c, color, xorMode, LinePattern(), skipFirst, skipLast);
}

// Consecutive segments through absolute points. In XORPut mode a vertex shared by two segments
// is toggled once; closed figures (last point equal to the first) also share the start point.
void Polyline(const std::vector<std::pair<i64, i64>>& pts) {
  if (pts.empty()) return;
  const bool xorMode = g.writeMode == XORPut;
  const uint16_t pattern = LinePattern();
  if (pts.size() == 1) {
    StyledLine(pts[0].first, pts[0].second, pts[0].first, pts[0].second);
    return;
  }
  const size_t segments = pts.size() - 1;
  const bool closed = pts.front() == pts.back();
  bool vertexDrawn = false;     // whether the pixel at the current vertex is already toggled
  bool startDrawn = false;      // whether the first segment drew the start point
  for (size_t s = 0; s < segments; ++s) {
    auto [ax, ay] = pts[s];
    auto [bx, by] = pts[s + 1];
    const i64 n = std::max(ax > bx ? ax - bx : bx - ax, ay > by ? ay - by : by - ay);
    bool skipFirst = xorMode && s > 0 && vertexDrawn;
    bool skipLast = xorMode && closed && s + 1 == segments && startDrawn;
    if (n == 0 && skipLast) skipFirst = true;
    StyledLine(ax, ay, bx, by, skipFirst, skipLast);
    bool firstDrawn = !skipFirst && PatternBit(pattern, 0);
    if (s == 0) startDrawn = firstDrawn;
    if (n == 0) {
      vertexDrawn = vertexDrawn || firstDrawn;
    } else {
      vertexDrawn = !skipLast && PatternBit(pattern, n);
    }
  }
}

// round(sqrt(v)) for v >= 0; never a tie for integers.
i64 RoundSqrt(i64 v) {
  i64 s = static_cast<i64>(std::sqrt(static_cast<double>(v)));
  while (s > 0 && static_cast<i128>(s) * s > v) --s;
  while (static_cast<i128>(s + 1) * (s + 1) <= v) ++s;
  // s = floor(sqrt(v)); round up when v > s^2 + s (then sqrt(v) > s + 1/2).
  return v > s * s + s ? s + 1 : s;
}

// Circle of radius r around the absolute point (cx, cy). The first octant holds the points
// (x, y(x)) with y(x) = round(sqrt(r^2 - x^2)) for x = 0 .. m, m the last x with x <= y(x);
// the other seven are its mirror images. Each mirror image is monotone in x on both axes, so
// the visible part of each is one index range, found without walking the invisible rest.
// The octant of a small radius comes from a table kept for the last radius drawn: frames draw
// many circles of one size, and the square roots dominate their cost.
constexpr i64 kTableRadius = 1024;
std::vector<i64> octantTable;
i64 octantRadius = -1;

template <class PlotFn>
void CircleOctants(i64 cx, i64 cy, i64 r, const ClipRect& c, PlotFn&& plot) {
  if (r < 0) return;
  if (r == 0) {
    if (cx >= c.x1 && cx <= c.x2 && cy >= c.y1 && cy <= c.y2) plot(cx, cy);
    return;
  }
  const i64 r2 = r * r;
  std::vector<i64>& table = octantTable;
  i64& tableRadius = octantRadius;
  const bool tabled = !plainRasterisers && r <= kTableRadius;
  if (tabled && tableRadius != r) {
    table.resize(static_cast<size_t>(r) + 1);
    for (i64 x = 0; x <= r; ++x) table[static_cast<size_t>(x)] = RoundSqrt(r2 - x * x);
    tableRadius = r;
  }
  auto yOf = [&](i64 x) { return tabled ? table[static_cast<size_t>(x)] : RoundSqrt(r2 - x * x); };
  i64 lo = 0, hi = r;  // last x with x <= y(x)
  while (lo < hi) {
    i64 mid = lo + (hi - lo + 1) / 2;
    if (mid <= yOf(mid)) lo = mid; else hi = mid - 1;
  }
  const i64 m = lo;

  for (int copy = 0; copy < 8; ++copy) {
    const int sx = (copy & 1) ? -1 : 1;
    const int sy = (copy & 2) ? -1 : 1;
    const bool swap = (copy & 4) != 0;
    // The axis that carries x itself (linear), and the one that carries y(x).
    const i64 linC = swap ? cy : cx, linS = swap ? sy : sx;
    const i64 linLo = swap ? c.y1 : c.x1, linHi = swap ? c.y2 : c.x2;
    const i64 curC = swap ? cx : cy, curS = swap ? sx : sy;
    const i64 curLo = swap ? c.x1 : c.y1, curHi = swap ? c.x2 : c.y2;

    i64 a = 0, b = m;
    if (linS > 0) {
      a = std::max(a, linLo - linC);
      b = std::min(b, linHi - linC);
    } else {
      a = std::max(a, linC - linHi);
      b = std::min(b, linC - linLo);
    }
    // The copy that negates x repeats the points at x = 0 of its partner.
    if (linS < 0) a = std::max<i64>(a, 1);
    if (a > b) continue;
    // y(x) must lie in [yLo, yHi]; y is non-increasing in x.
    const i64 yLo = curS > 0 ? curLo - curC : curC - curHi;
    const i64 yHi = curS > 0 ? curHi - curC : curC - curLo;
    if (yOf(a) < yLo || yOf(b) > yHi) continue;
    if (yOf(a) > yHi) {  // first x with y(x) <= yHi
      i64 l = a, h = b;
      while (l < h) {
        i64 mid = l + (h - l) / 2;
        if (yOf(mid) <= yHi) h = mid; else l = mid + 1;
      }
      a = l;
    }
    if (yOf(b) < yLo) {  // last x with y(x) >= yLo
      i64 l = a, h = b;
      while (l < h) {
        i64 mid = l + (h - l + 1) / 2;
        if (yOf(mid) >= yLo) l = mid; else h = mid - 1;
      }
      b = l;
    }
    for (i64 x = a; x <= b; ++x) {
      const i64 y = yOf(x);
      if (swap && x == y) continue;  // the 45-degree point belongs to the unswapped copies
      const i64 px = swap ? cx + sx * y : cx + sx * x;
      const i64 py = swap ? cy + sy * x : cy + sy * y;
      plot(px, py);
    }
  }
}

// The pixels of the last small circle drawn wholly inside the clip, as offsets in the screen
// from its centre.
std::vector<i64> circleOffsets;
i64 offsetsRadius = -1;

void RasterCircle(i64 cx, i64 cy, i64 r, const ClipRect& c, uint8_t color, bool xorMode) {
  if (cx + r < c.x1 || cx - r > c.x2 || cy + r < c.y1 || cy - r > c.y2) return;  // wholly outside
  const bool inside = r > 0 && r <= kTableRadius && cx - r >= c.x1 && cx + r <= c.x2 && cy - r >= c.y1 &&
                      cy + r <= c.y2;
  if (plainRasterisers || !inside) {
    CircleOctants(cx, cy, r, c, [&](i64 px, i64 py) { Plot(px, py, color, xorMode); });
    return;
  }
  if (offsetsRadius != r) {
    circleOffsets.clear();
    CircleOctants(0, 0, r, ClipRect{-r, -r, r, r},
                  [](i64 px, i64 py) { circleOffsets.push_back(py * ScreenWidth + px); });
    offsetsRadius = r;
  }
  uint8_t* center = g.screen + cy * ScreenWidth + cx;
  if (xorMode)
    for (i64 o : circleOffsets) center[o] ^= color;
  else
    for (i64 o : circleOffsets) center[o] = color;
}

// floor(a / b) and ceil(a / b) for b > 0.
i64 FloorDiv(i128 a, i128 b) {
  i128 q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return static_cast<i64>(q);
}
i64 CeilDiv(i128 a, i128 b) { return -FloorDiv(-a, b); }

// Even-odd scanline fill sampled at pixel centres: on row y every pixel whose x lies in
// [x_left, x_right] of a pair of crossings is filled.
void FillPolygon(const std::vector<std::pair<i64, i64>>& pts, const ClipRect& c, uint8_t color) {
  if (pts.size() < 2) return;
  i64 yMin = pts[0].second, yMax = pts[0].second;
  for (auto& p : pts) {
    yMin = std::min(yMin, p.second);
    yMax = std::max(yMax, p.second);
  }
  yMin = std::max(yMin, c.y1);
  yMax = std::min(yMax, c.y2);
  struct Crossing { i64 fl, ce; };
  std::vector<Crossing> xs;
  for (i64 y = yMin; y <= yMax; ++y) {
    xs.clear();
    for (size_t k = 0; k < pts.size(); ++k) {
      auto [ax, ay] = pts[k];
      auto [bx, by] = pts[(k + 1) % pts.size()];
      if (ay == by) continue;
      if (!((ay <= y && y < by) || (by <= y && y < ay))) continue;
      // x = ax + (y - ay) (bx - ax) / (by - ay), kept exact.
      i128 num = static_cast<i128>(y - ay) * (bx - ax);
      i128 den = by - ay;
      if (den < 0) {
        num = -num;
        den = -den;
      }
      xs.push_back({ax + FloorDiv(num, den), ax + CeilDiv(num, den)});
    }
    std::sort(xs.begin(), xs.end(),
              [](const Crossing& p, const Crossing& q) { return p.fl != q.fl ? p.fl < q.fl : p.ce < q.ce; });
    for (size_t k = 0; k + 1 < xs.size(); k += 2) Span(xs[k].ce, xs[k + 1].fl, y, c, color);
  }
}

std::vector<std::pair<i64, i64>> AbsPoints(int numPoints, const PointType* points) {
  std::vector<std::pair<i64, i64>> pts;
  if (numPoints <= 0 || points == nullptr) return pts;
  pts.reserve(static_cast<size_t>(numPoints) + 1);
  for (int k = 0; k < numPoints; ++k) pts.emplace_back(AbsX(points[k].x), AbsY(points[k].y));
  return pts;
}

}  // namespace

// Public drawing calls ---------------------------------------------------------------------------

void ClearViewPort() {
  ClipRect c = ScreenRect();
  if (g.limited) c = {std::max<i64>(g.limX1, 0), std::max<i64>(g.limY1, 0), std::min<i64>(g.limX2, c.x2),
                      std::min<i64>(g.limY2, c.y2)};
  FillRect(g.vp.x1, g.vp.y1, g.vp.x2, g.vp.y2, c, 0);
  g.cpX = g.cpY = 0;
  Touch();
}

void ClearDevice() {
  std::memset(g.screen, 0, sizeof g.screen);
  g.vp = ViewPortType{0, 0, ScreenWidth - 1, ScreenHeight - 1, true};
  KeepClip();
  g.cpX = g.cpY = 0;
  TouchAll();
}

void PutPixel(int x, int y, int color) {
  const ClipRect c = DrawClip();
  const i64 ax = AbsX(x), ay = AbsY(y);
  if (ax < c.x1 || ax > c.x2 || ay < c.y1 || ay > c.y2) return;
  Plot(ax, ay, static_cast<uint8_t>(color), false);
  Touch();
}

int GetPixel(int x, int y) {
  const i64 ax = AbsX(x), ay = AbsY(y);
  if (ax < 0 || ax >= ScreenWidth || ay < 0 || ay >= ScreenHeight) return 0;
  return g.screen[ay * ScreenWidth + ax];
}

void MoveTo(int x, int y) {
  g.cpX = x;
  g.cpY = y;
}

void MoveRel(int dx, int dy) {
  g.cpX = ClampToInt(static_cast<i64>(g.cpX) + dx);
  g.cpY = ClampToInt(static_cast<i64>(g.cpY) + dy);
}

int GetX() { return g.cpX; }
int GetY() { return g.cpY; }

void Line(int x1, int y1, int x2, int y2) {
  StyledLine(AbsX(x1), AbsY(y1), AbsX(x2), AbsY(y2));
  Touch();
}

void LineTo(int x, int y) {
  Line(g.cpX, g.cpY, x, y);
  g.cpX = x;
  g.cpY = y;
}

void LineRel(int dx, int dy) {
  LineTo(ClampToInt(static_cast<i64>(g.cpX) + dx), ClampToInt(static_cast<i64>(g.cpY) + dy));
}

void DrawPoly(int numPoints, const PointType* points) {
  Polyline(AbsPoints(numPoints, points));
  Touch();
}

void FillPoly(int numPoints, const PointType* points) {
  auto pts = AbsPoints(numPoints, points);
  if (pts.empty()) return;
  FillPolygon(pts, DrawClip(), FillColorByte());
  if (pts.front() != pts.back()) pts.push_back(pts.front());
  Polyline(pts);
  Touch();
}

void Rectangle(int x1, int y1, int x2, int y2) {
  const i64 l = AbsX(x1), t = AbsY(y1), r = AbsX(x2), b = AbsY(y2);
  Polyline({{l, t}, {r, t}, {r, b}, {l, b}, {l, t}});
  Touch();
}

void Bar(int x1, int y1, int x2, int y2) {
  FillRect(AbsX(x1), AbsY(y1), AbsX(x2), AbsY(y2), DrawClip(), FillColorByte());
  Touch();
}

void Circle(int x, int y, int radius) {
  RasterCircle(AbsX(x), AbsY(y), radius, DrawClip(), static_cast<uint8_t>(g.color),
               g.writeMode == XORPut);
  Touch();
}

// Images -----------------------------------------------------------------------------------------
namespace {

// Width and height of the block x1..x2, y1..y2 (any order); false when it cannot be an image.
bool ImageExtent(int x1, int y1, int x2, int y2, i64& w, i64& h) {
  w = (x2 > x1 ? static_cast<i64>(x2) - x1 : static_cast<i64>(x1) - x2) + 1;
  h = (y2 > y1 ? static_cast<i64>(y2) - y1 : static_cast<i64>(y1) - y2) + 1;
  return w <= 0xFFFF && h <= 0xFFFF && 4 + w * h <= static_cast<i64>(UINT32_MAX);
}

}  // namespace

uint32_t ImageSize(int x1, int y1, int x2, int y2) {
  i64 w, h;
  if (!ImageExtent(x1, y1, x2, y2, w, h)) {
    g.result = grError;
    return 0;
  }
  return static_cast<uint32_t>(4 + w * h);
}

void GetImage(int x1, int y1, int x2, int y2, void* bitmap) {
  i64 w, h;
  if (bitmap == nullptr || !ImageExtent(x1, y1, x2, y2, w, h)) {
    g.result = grError;
    return;
  }
  auto* out = static_cast<uint8_t*>(bitmap);
  out[0] = static_cast<uint8_t>(w & 0xFF);
  out[1] = static_cast<uint8_t>(w >> 8);
  out[2] = static_cast<uint8_t>(h & 0xFF);
  out[3] = static_cast<uint8_t>(h >> 8);
  uint8_t* px = out + 4;
  std::memset(px, 0, static_cast<size_t>(w * h));
  const i64 left = AbsX(std::min(x1, x2)), top = AbsY(std::min(y1, y2));
  const i64 sx1 = std::max<i64>(left, 0), sx2 = std::min<i64>(left + w - 1, ScreenWidth - 1);
  if (sx1 > sx2) return;
  for (i64 row = std::max<i64>(top, 0); row <= std::min<i64>(top + h - 1, ScreenHeight - 1); ++row) {
    std::memcpy(px + (row - top) * w + (sx1 - left), g.screen + row * ScreenWidth + sx1,
                static_cast<size_t>(sx2 - sx1 + 1));
  }
}

void PutImage(int x, int y, const void* bitmap, int op) {
  if (bitmap == nullptr) return;
  if (op != CopyPut && op != XORPut && op != OrPut && op != AndPut && op != NotPut &&
      op != TransparentPut) {
    g.result = grError;
    return;
  }
  const auto* in = static_cast<const uint8_t*>(bitmap);
  const i64 w = in[0] | (in[1] << 8), h = in[2] | (in[3] << 8);
  const uint8_t* px = in + 4;
  const i64 left = AbsX(x), top = AbsY(y);
  const i64 c0 = std::max<i64>(left, 0), c1 = std::min<i64>(left + w - 1, ScreenWidth - 1);
  const i64 r0 = std::max<i64>(top, 0), r1 = std::min<i64>(top + h - 1, ScreenHeight - 1);
  for (i64 row = r0; row <= r1; ++row) {
    const uint8_t* src = px + (row - top) * w;
    uint8_t* dst = g.screen + row * ScreenWidth;
    for (i64 col = c0; col <= c1; ++col) {
      const uint8_t s = src[col - left];
      uint8_t& d = dst[col];
      switch (op) {
        case CopyPut: d = s; break;
        case XORPut: d ^= s; break;
        case OrPut: d |= s; break;
        case AndPut: d &= s; break;
        case NotPut: d = static_cast<uint8_t>(~s); break;
        case TransparentPut: if (s != 0) d = s; break;
      }
    }
  }
  TouchAll();  // images are not limited
}

// Direct access and reset ------------------------------------------------------------------------

const uint8_t* ScreenPixels() { return g.screen; }
void UsePlainRasterisers(bool plain) {
  plainRasterisers = plain;
  UsePlainText(plain);
}
uint8_t* ScreenPixelsMutable() {
  TouchAll();  // a writer is about to change pixels behind our back
  return g.screen;
}
uint8_t* ScreenPixelsInClip() {
  Touch();
  return g.screen;
}
uint64_t ScreenGeneration() { return g.generation; }

bool ScreenChangedSince(uint64_t generation, int& x1, int& y1, int& x2, int& y2) {
  if (generation >= g.generation) return false;
  x1 = 0, y1 = 0, x2 = ScreenWidth - 1, y2 = ScreenHeight - 1;
  if (generation < changesFloor) return true;  // too long ago to tell
  bool any = false;
  for (size_t k = 0; k < changeCount; ++k) {
    const Change& c = changes[(changeNext + kChanges - 1 - k) % kChanges];
    if (c.last <= generation) break;
    if (!any) {
      x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
      any = true;
    } else {
      x1 = std::min(x1, c.x1), y1 = std::min(y1, c.y1), x2 = std::max(x2, c.x2), y2 = std::max(y2, c.y2);
    }
  }
  // Changes without a box (nothing could be drawn) leave none: the whole screen then, to be safe.
  if (!any) x1 = 0, y1 = 0, x2 = ScreenWidth - 1, y2 = ScreenHeight - 1;
  return true;
}

void ResetGraphics() {
  if (g.open) {
    const Backend* backend = CurrentBackend();
    if (backend != nullptr && backend->close != nullptr) backend->close();
  }
  UnloadFonts();
  g.open = false;
  g.result = grOk;
  g.registered = false;
  g.detect = nullptr;
  DefaultPalette();
  DefaultDrawingState();
  std::memset(g.screen, 0, sizeof g.screen);
  g.layerOn = false;
  TouchAll();
}

// The picture layer ------------------------------------------------------------------------------

void PictureLayerShow(int x0, int y0, int width, int height, const uint8_t* rgb, uint32_t background) {
  const int x1 = std::max(0, x0), y1 = std::max(0, y0);
  const int x2 = std::min(ScreenWidth - 1, x0 + width - 1), y2 = std::min(ScreenHeight - 1, y0 + height - 1);
  if (rgb == nullptr || x1 > x2 || y1 > y2) {
    PictureLayerOff();
    return;
  }
  for (int y = y1; y <= y2; ++y) {
    const uint8_t* src = rgb + (static_cast<size_t>(y - y0) * width + (x1 - x0)) * 3;
    uint32_t* dst = g.layer + static_cast<size_t>(y) * ScreenWidth;
    for (int x = x1; x <= x2; ++x, src += 3)
      dst[x] = 0xFF000000u | (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | src[2];
  }
  g.layerOn = true;
  g.lx1 = x1;
  g.ly1 = y1;
  g.lx2 = x2;
  g.ly2 = y2;
  g.layerBackground = background & 0xFFFFFF;
  TouchAll();
}

void PictureLayerOff() {
  if (!g.layerOn) return;
  g.layerOn = false;
  TouchAll();
}

bool PictureLayerOn() { return g.layerOn; }

namespace {

// What each palette colour shows as where it is drawn over the picture, kept until the palette
// or the picture's background changes (both backends compose every presented frame).
struct LayerColours {
  uint32_t palette[256] = {};
  uint32_t background = 0;
  uint64_t generation = 0;  // of the screen when last checked: unchanged, nothing to compare
  bool valid = false;
  uint32_t shown[256] = {};
  bool differs[256] = {};
};
LayerColours layerColours;

const LayerColours& CurrentLayerColours() {
  LayerColours& c = layerColours;
  if (c.valid && c.generation == g.generation && c.background == g.layerBackground) return c;
  c.generation = g.generation;
  uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = PaletteArgb(i);
  if (c.valid && c.background == g.layerBackground && std::memcmp(palette, c.palette, sizeof palette) == 0) return c;
  std::memcpy(c.palette, palette, sizeof palette);
  c.background = g.layerBackground;
  c.valid = true;
  for (int i = 0; i < 256; ++i) {
    c.shown[i] = 0xFF000000u | ColourOverPicture(palette[i], g.layerBackground, palette[0]);
    c.differs[i] = c.shown[i] != palette[i];
  }
  return c;
}

// A pixel of another colour is drawn over the picture when the picture shows beside it; the
// inside of a window or of the cursor's arrow is not, so only their edges change colour.
bool BesidePicture(int x, int y) {
  const auto shows = [](int xx, int yy) {
    return xx >= g.lx1 && xx <= g.lx2 && yy >= g.ly1 && yy <= g.ly2 &&
           g.screen[static_cast<size_t>(yy) * ScreenWidth + xx] == 0;
  };
  return shows(x - 1, y) || shows(x + 1, y) || shows(x, y - 1) || shows(x, y + 1);
}

// The colour shown at (x, y) inside the layer's rectangle.
inline uint32_t ComposedArgb(const LayerColours& c, int x, int y) {
  const size_t i = static_cast<size_t>(y) * ScreenWidth + x;
  const uint8_t index = g.screen[i];
  if (index == 0) return g.layer[i];
  return c.differs[index] && BesidePicture(x, y) ? c.shown[index] : c.palette[index];
}

}  // namespace

void ApplyPictureLayer(uint32_t* argb, size_t pitch) {
  if (!g.layerOn) return;
  const LayerColours& c = CurrentLayerColours();
  for (int y = g.ly1; y <= g.ly2; ++y) {
    uint32_t* dst = argb + static_cast<size_t>(y) * pitch;
    for (int x = g.lx1; x <= g.lx2; ++x) dst[x] = ComposedArgb(c, x, y);
  }
}

uint32_t ShownArgb(int x, int y) {
  if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) return 0;
  if (g.layerOn && x >= g.lx1 && x <= g.lx2 && y >= g.ly1 && y <= g.ly2) return ComposedArgb(CurrentLayerColours(), x, y);
  return PaletteArgb(g.screen[static_cast<size_t>(y) * ScreenWidth + x]);
}

}  // namespace farnwerk::platform
