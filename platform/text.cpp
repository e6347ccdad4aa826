// Text output of the graphics layer: text settings, layout and the stroke rasteriser.
//
//   Settings
//   Glyph lookup        MakeGlyph, SharpS, Resolve
//   Metrics and layout  CurrentMetrics, RoundToInt, Bounds, PenPositions, CapRows
//   Drawing             LayOut, InkLimit, InkHi, RasterGlyph, DrawPlain, GlyphsOfSize, ForgetGlyphs
//   Public calls        ResetTextSettings, UsePlainText, SetTextStyle, SetTextJustify
//
// Choices:
//  - Strokes are rasterised here and set in the current colour, so text is always solid and
//    copied whatever the line style and write mode are, and the viewport clips it as it clips
//    every drawing call. Nothing of the drawing state needs saving. Each glyph is stroked once
//    per font, size and width and then copied as runs (the plain path sets every stroke pixel
//    through PutPixel; both give the same pixels).
//  - Every glyph owns the cell [pen, pen + advance) and its pixels are kept inside it, so a
//    string's pixels lie within [x, x + TextWidth) for left justification.
//  - Stroked fonts: size n scales x by n * 11/160 and y by n/14, so at size 4 capitals are
//    7 pixels high and the tabular characters (digits, space, '.', '-', which share the
//    advance of '0') advance 5.5 pixels: six of them make the table's 33-pixel column pitch.
//    Pen positions are kept in font units and rounded once per glyph, so TextWidth of a prefix
//    is exactly where the next glyph starts.
//  - Default font: an 8 * size pixel cell per character, the simplex glyph centred in it,
//    capitals 7 * size pixels high from the top of the cell, descenders cut at the cell's
//    bottom (as an 8 x 8 character set draws them). TextHeight is the cell height.
//  - Vertical justification of stroked text: bottom = baseline at y, top = top of the
//    capitals at y, centre = halfway. Vertical direction rotates the horizontal layout by 90
//    degrees counter-clockwise about (x, y), so the text reads upwards.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/fonts.h"
#include "platform/graph.h"

namespace farnwerk::platform {
namespace {

// Settings ---------------------------------------------------------------------------------------

constexpr int kMaxCharSize = 100;

TextSettingsType settings{DefaultFont, HorizDir, 1, LeftText, TopText};

// Glyph lookup -----------------------------------------------------------------------------------

HersheyGlyph MakeGlyph(int left, int right, std::vector<std::vector<HersheyPoint>> strokes) {
  HersheyGlyph g;
  g.left = left;
  g.right = right;
  g.strokes = std::move(strokes);
  bool first = true;
  for (const auto& s : g.strokes)
    for (const HersheyPoint& p : s) {
      if (first) {
        g.inkMinX = g.inkMaxX = p.x;
        g.inkMinY = g.inkMaxY = p.y;
        first = false;
      }
      g.inkMinX = std::min<int>(g.inkMinX, p.x);
      g.inkMaxX = std::max<int>(g.inkMaxX, p.x);
      g.inkMinY = std::min<int>(g.inkMinY, p.y);
      g.inkMaxY = std::max<int>(g.inkMaxY, p.y);
    }
  return g;
}

// The sharp s in the proportions of the simplex face: a stem rising from the baseline, an arc
// over the top into a small upper bowl, and a larger lower bowl closing towards the stem.
const HersheyGlyph& SharpS() {
  static const HersheyGlyph g = MakeGlyph(
      -9, 10,
      {{{-6, 9}, {-6, -6}, {-5, -9}, {-4, -11}, {-2, -12}, {1, -12}, {3, -11}, {4, -9},
        {4, -7}, {3, -5}, {1, -4}, {0, -4}, {3, -3}, {5, -2}, {6, 0}, {7, 2}, {7, 5},
        {6, 7}, {4, 9}, {1, 9}, {-1, 8}}});
  return g;
}

struct Resolved {
  const HersheyGlyph* glyph = nullptr;
  bool dots = false;     // two dots above the glyph's ink (the umlauts)
  bool tabular = false;  // shares the advance of '0'
};

Resolved Resolve(const HersheyFace& face, unsigned char c) {
  Resolved r;
  char base = 0;
  switch (c) {
    case 132: base = 'a'; break;
    case 148: base = 'o'; break;
    case 129: base = 'u'; break;
    case 142: base = 'A'; break;
    case 153: base = 'O'; break;
    case 154: base = 'U'; break;
    case 225: r.glyph = &SharpS(); return r;
    default: break;
  }
  if (base != 0) {
    r.glyph = &face.Glyph(static_cast<unsigned char>(base));
    r.dots = true;
    return r;
  }
  if (c < 32 || c > 126) c = '?';
  r.glyph = &face.Glyph(c);
  r.tabular = (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '-';
  return r;
}

// Metrics and layout -----------------------------------------------------------------------------

struct Metrics {
  const HersheyFace* face = nullptr;
  bool cell = false;  // default font: fixed cell
  int cellSize = 8;
  double xs = 1, ys = 1;
  int capUnits = 21;
  int digitAdvance = 20;
};

Metrics CurrentMetrics() {
  Metrics m;
  m.face = FontFace(settings.font);
  const int size = settings.charsize;
  if (m.face != nullptr) {
    m.capUnits = m.face->baseline - m.face->capTop;
    const HersheyGlyph& zero = m.face->Glyph('0');
    m.digitAdvance = zero.right - zero.left;
  }
  if (settings.font == DefaultFont) {
    m.cell = true;
    m.cellSize = 8 * size;
    m.xs = m.ys = (7.0 * size - 1) / m.capUnits;  // capitals span rows 0 .. 7 * size - 1
  } else {
    m.xs = size * 11.0 / 160.0;
    m.ys = size / 14.0;
  }
  return m;
}

int RoundToInt(double v) {
  if (!(v > INT_MIN)) return INT_MIN;
  if (!(v < INT_MAX)) return INT_MAX;
  return static_cast<int>(std::lround(v));
}

// Left bound and advance of a glyph in font units (tabular glyphs are centred in the advance
// of '0').
void Bounds(const Metrics& m, const Resolved& r, double& left, int& advance) {
  if (r.tabular) {
    advance = m.digitAdvance;
    left = -advance / 2.0;
  } else {
    advance = r.glyph->right - r.glyph->left;
    left = r.glyph->left;
  }
}

// Pen positions P[0..n] in pixels from the start of the string.
std::vector<int> PenPositions(const Metrics& m, const std::string& text) {
  std::vector<int> pen(text.size() + 1, 0);
  if (m.cell) {
    for (size_t i = 0; i <= text.size(); ++i)
      pen[i] = static_cast<int>(std::min<int64_t>(INT_MAX, static_cast<int64_t>(i) * m.cellSize));
    return pen;
  }
  if (m.face == nullptr) return pen;
  int64_t units = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const Resolved r = Resolve(*m.face, static_cast<unsigned char>(text[i]));
    double left;
    int advance;
    Bounds(m, r, left, advance);
    units += advance;
    pen[i + 1] = RoundToInt(static_cast<double>(units) * m.xs);
  }
  return pen;
}

int CapRows(const Metrics& m) { return RoundToInt(m.capUnits * m.ys); }

// Drawing ----------------------------------------------------------------------------------------

// Collects layout pixels (lx to the right along the text, ly downward), kept inside the
// glyph's cell [cellLo, cellHi] x [rowLo, rowHi].
template <class Sink>
struct Plotter {
  Sink& sink;
  int64_t cellLo, cellHi;
  int64_t rowLo, rowHi;

  void Pixel(int64_t lx, int64_t ly) const {
    sink(std::clamp(lx, cellLo, cellHi), std::clamp(ly, rowLo, rowHi));
  }

  // Bresenham between two lattice points, both ends drawn.
  void Segment(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
    const int64_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t err = dx + dy;
    for (;;) {
      Pixel(x0, y0);
      if (x0 == x1 && y0 == y1) break;
      const int64_t e2 = 2 * err;
      if (e2 >= dy) { err += dy; x0 += sx; }
      if (e2 <= dx) { err += dx; y0 += sy; }
    }
  }
};

// Where a string's glyphs go: the justified start and the baseline row, in layout pixels.
struct Layout {
  int64_t startX = 0;
  int64_t baseRow = 0;
  int64_t rowLo = INT64_MIN / 4, rowHi = INT64_MAX / 4;
};

Layout LayOut(const Metrics& m, int64_t width) {
  Layout l;
  if (settings.horiz == CenterText) l.startX = -(width / 2);
  else if (settings.horiz == RightText) l.startX = -width;
  // The default font keeps its rows inside the cell.
  if (m.cell) {
    int64_t top = 0;
    if (settings.vert == BottomText) top = -(m.cellSize - 1);
    else if (settings.vert == CenterText) top = -(m.cellSize / 2);
    l.baseRow = top + CapRows(m);
    l.rowLo = top;
    l.rowHi = top + m.cellSize - 1;
  } else {
    const int caps = CapRows(m);
    if (settings.vert == TopText) l.baseRow = caps;
    else if (settings.vert == CenterText) l.baseRow = caps / 2;
  }
  return l;
}

// The last ink column of a glyph in the cell [lo, hi]. The rounded pen positions make a cell one
// pixel wider or narrower depending on where the glyph stands; the ink keeps to the narrower
// width so a glyph looks the same everywhere.
int64_t InkLimit(const Metrics& m, const Resolved& r) {
  if (m.cell) return INT64_MAX / 4;
  double left;
  int advance;
  Bounds(m, r, left, advance);
  return static_cast<int64_t>(std::max(0.0, std::floor(advance * m.xs) - 1));
}
int64_t InkHi(const Metrics& m, const Resolved& r, int64_t lo, int64_t hi) {
  return std::min<int64_t>(hi, lo + InkLimit(m, r));
}

// Strokes (and the dots of an umlaut) of one glyph whose cell starts at column lo and ends at
// hi, with the baseline at baseRow; every pixel goes to sink(lx, ly).
template <class Sink>
void RasterGlyph(const Metrics& m, const Resolved& r, int64_t lo, int64_t hi, int64_t baseRow,
                 int64_t rowLo, int64_t rowHi, Sink& sink) {
  const HersheyGlyph& g = *r.glyph;
  const int baseline = m.face->baseline;
  double left;
  int advance;
  Bounds(m, r, left, advance);
  // x of a font unit relative to the cell's left edge, in pixels (not yet rounded)
  auto colOf = [&](double vx) {
    if (m.cell) return m.cellSize / 2.0 + (vx - (g.inkMinX + g.inkMaxX) / 2.0) * m.xs;
    return (vx - left) * m.xs;
  };
  // Dots of an umlaut: square, their size and the gap below them growing with the size.
  const int dotSize = std::max(1, RoundToInt(1.3 * m.ys));
  const int dotGap = std::max(1, RoundToInt(1.5 * m.ys));
  double yk = 1;  // vertical squeeze, so a capital umlaut's dots stay in the default cell
  if (r.dots && m.cell) {
    const int64_t top = baseRow + RoundToInt((g.inkMinY - baseline) * m.ys);
    const int64_t room = baseRow - (rowLo + dotSize + dotGap);
    if (top - dotGap - dotSize < rowLo && baseRow > top && room > 0)
      yk = static_cast<double>(room) / static_cast<double>(baseRow - top);
  }
  auto rowOf = [&](double vy) { return baseRow + RoundToInt((vy - baseline) * m.ys * yk); };
  const Plotter<Sink> p{sink, lo, hi, rowLo, rowHi};
  for (const auto& stroke : g.strokes) {
    int64_t px = lo + RoundToInt(colOf(stroke[0].x)), py = rowOf(stroke[0].y);
    if (stroke.size() == 1) p.Pixel(px, py);
    for (size_t k = 1; k < stroke.size(); ++k) {
      const int64_t qx = lo + RoundToInt(colOf(stroke[k].x)), qy = rowOf(stroke[k].y);
      p.Segment(px, py, qx, qy);
      px = qx;
      py = qy;
    }
  }
  if (r.dots) {
    const int s = dotSize;
    const int64_t bottom = rowOf(g.inkMinY) - dotGap - 1;
    const double cx = colOf((g.inkMinX + g.inkMaxX) / 2.0);
    const double d = std::max(1.5, 4.0 * m.xs);
    for (double c : {cx - d, cx + d}) {
      const int64_t col = lo + RoundToInt(c - s / 2.0);
      for (int dy = 0; dy < s; ++dy)
        for (int dx = 0; dx < s; ++dx) p.Pixel(col + dx, bottom - dy);
    }
  }
}

// Layout pixels to the screen: rotated for vertical text, then set through PutPixel.
struct ScreenSink {
  int64_t ox, oy;  // the text's reference point
  bool vertical;
  int color;
  void operator()(int64_t lx, int64_t ly) const {
    const int64_t sx = vertical ? ox + ly : ox + lx;
    const int64_t sy = vertical ? oy - lx : oy + ly;
    if (sx < INT_MIN || sx > INT_MAX || sy < INT_MIN || sy > INT_MAX) return;
    PutPixel(static_cast<int>(sx), static_cast<int>(sy), color);
  }
};

// The plain path: every glyph stroked pixel by pixel.
void DrawPlain(int x, int y, const Metrics& m, const std::string& text) {
  const std::vector<int> pen = PenPositions(m, text);
  const Layout l = LayOut(m, pen.back());
  ScreenSink sink{x, y, settings.direction == VertDir, GetColor()};
  for (size_t i = 0; i < text.size(); ++i) {
    const int64_t lo = l.startX + pen[i];
    const int64_t hi = l.startX + pen[i + 1] - 1;
    if (hi < lo) continue;
    const Resolved r = Resolve(*m.face, static_cast<unsigned char>(text[i]));
    if (!r.glyph->HasInk()) continue;
    RasterGlyph(m, r, lo, InkHi(m, r, lo, hi), l.baseRow, l.rowLo, l.rowHi, sink);
  }
}

// A glyph's pixels do not depend on where it stands: strokes are placed relative to the cell's
// left column and the baseline, and the cell's rows keep a fixed distance to the baseline. So
// each glyph is stroked once per font, size and ink width and kept as horizontal runs relative
// to (left column, baseline).
struct Run { int32_t dx, dy, len; };

// The glyphs of one font in one size, filled in as they are first drawn.
struct SizeGlyphs {
  struct Entry {
    bool known = false;  // r, ink and inkLimit filled in
    Resolved r;
    bool ink = false;
    int64_t inkLimit = 0;
    int advance = 0;  // in font units
    bool made = false;
    int64_t width = -1;  // ink width the runs were made for
    std::vector<Run> runs;
    std::vector<int32_t> offsets;  // each pixel's offset in the screen from (left column, baseline)
    std::vector<int32_t> boldOffsets;  // the same with every pixel doubled to its right
    int64_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;  // the runs' bounding box
  };
  std::array<Entry, 256> entries;

  Entry& Known(const Metrics& m, unsigned char code) {
    Entry& e = entries[code];
    if (!e.known) {
      e.r = Resolve(*m.face, code);
      e.ink = e.r.glyph->HasInk();
      e.inkLimit = InkLimit(m, e.r);
      double left;
      Bounds(m, e.r, left, e.advance);
      e.known = true;
    }
    return e;
  }
};

// Keyed by font and size; bounded so that text in ever new sizes cannot grow it without end.
constexpr size_t kMaxCachedSizes = 64;
std::unordered_map<int, std::unique_ptr<SizeGlyphs>> glyphCache;
SizeGlyphs* lastSize = nullptr;
int lastSizeKey = -1;

SizeGlyphs& GlyphsOfSize() {
  const int key = settings.font * (kMaxCharSize + 1) + settings.charsize;
  if (lastSize != nullptr && key == lastSizeKey) return *lastSize;
  auto it = glyphCache.find(key);
  if (it == glyphCache.end()) {
    if (glyphCache.size() >= kMaxCachedSizes) glyphCache.clear();
    it = glyphCache.emplace(key, std::make_unique<SizeGlyphs>()).first;
  }
  lastSize = it->second.get();
  lastSizeKey = key;
  return *lastSize;
}

void ForgetGlyphs() {
  glyphCache.clear();
  lastSize = nullptr;
  lastSizeKey = -1;
}

// The entry's runs for the given ink width, stroked now if they are not there yet.
void MakeRuns(SizeGlyphs::Entry& e, const Metrics& m, int64_t width, int64_t baseRow, int64_t rowLo,
              int64_t rowHi) {
  if (e.made && e.width == width) return;
  const Resolved& r = e.r;
  std::vector<std::pair<int64_t, int64_t>> pts;  // (row, column)
  auto collect = [&](int64_t lx, int64_t ly) { pts.emplace_back(ly, lx); };
  RasterGlyph(m, r, 0, width, 0, rowLo - baseRow, rowHi - baseRow, collect);
  std::sort(pts.begin(), pts.end());
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  e.runs.clear();
  for (const auto& [row, col] : pts) {
    if (!e.runs.empty() && e.runs.back().dy == row && e.runs.back().dx + e.runs.back().len == col)
      ++e.runs.back().len;
    else
      e.runs.push_back({static_cast<int32_t>(col), static_cast<int32_t>(row), 1});
  }
  e.offsets.clear();
  for (const auto& [row, col] : pts) e.offsets.push_back(static_cast<int32_t>(row * ScreenWidth + col));
  e.boldOffsets.clear();
  for (const Run& run : e.runs)
    for (int32_t k = 0; k <= run.len; ++k) e.boldOffsets.push_back(run.dy * ScreenWidth + run.dx + k);
  e.x0 = e.y0 = INT64_MAX;
  e.x1 = e.y1 = INT64_MIN;
  for (const Run& run : e.runs) {
    e.x0 = std::min<int64_t>(e.x0, run.dx);
    e.x1 = std::max<int64_t>(e.x1, run.dx + run.len - 1);
    e.y0 = std::min<int64_t>(e.y0, run.dy);
    e.y1 = std::max<int64_t>(e.y1, run.dy);
  }
  e.made = true;
  e.width = width;
}

// Every inked glyph of the text with its runs made: f(entry, lo, baseRow, ox, oy), lo the cell's
// left column and baseRow the baseline in layout pixels, (ox, oy) the reference point in
// absolute screen coordinates.
template <class F>
void EachGlyph(int x, int y, const Metrics& m, const std::string& text, F&& f) {
  SizeGlyphs& sizes = GlyphsOfSize();
  // PenPositions with the advances from the table.
  static std::vector<int> pen;
  pen.assign(text.size() + 1, 0);
  int64_t units = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (m.cell) {
      pen[i + 1] = static_cast<int>(std::min<int64_t>(INT_MAX, static_cast<int64_t>(i + 1) * m.cellSize));
      continue;
    }
    units += sizes.Known(m, static_cast<unsigned char>(text[i])).advance;
    pen[i + 1] = RoundToInt(static_cast<double>(units) * m.xs);
  }
  const Layout l = LayOut(m, pen.back());
  ViewPortType vp;
  GetViewSettings(vp);
  const int64_t ox = static_cast<int64_t>(vp.x1) + x, oy = static_cast<int64_t>(vp.y1) + y;
  for (size_t i = 0; i < text.size(); ++i) {
    const int64_t lo = l.startX + pen[i];
    const int64_t hi = l.startX + pen[i + 1] - 1;
    if (hi < lo) continue;
    SizeGlyphs::Entry& e = sizes.Known(m, static_cast<unsigned char>(text[i]));
    if (!e.ink) continue;
    MakeRuns(e, m, std::min(hi - lo, e.inkLimit), l.baseRow, l.rowLo, l.rowHi);
    if (e.runs.empty()) continue;
    f(static_cast<const SizeGlyphs::Entry&>(e), lo, l.baseRow, ox, oy);
  }
}

// The fast path: cached runs written straight into the screen, clipped run by run. Gives the
// pixels of DrawPlain.
// bold: the text once more one pixel to the right, set in the same pass (horizontal text only).
void DrawCached(int x, int y, const Metrics& m, const std::string& text, bool bold = false) {
  ViewPortType vp;
  GetViewSettings(vp);
  int64_t cx1 = 0, cy1 = 0, cx2 = ScreenWidth - 1, cy2 = ScreenHeight - 1;
  if (vp.clip) {
    cx1 = std::max(vp.x1, 0);
    cy1 = std::max(vp.y1, 0);
    cx2 = std::min(vp.x2, ScreenWidth - 1);
    cy2 = std::min(vp.y2, ScreenHeight - 1);
  }
  if (int lx1, ly1, lx2, ly2; DrawingLimit(lx1, ly1, lx2, ly2)) {
    cx1 = std::max<int64_t>(cx1, lx1);
    cy1 = std::max<int64_t>(cy1, ly1);
    cx2 = std::min<int64_t>(cx2, lx2);
    cy2 = std::min<int64_t>(cy2, ly2);
  }
  const bool vertical = settings.direction == VertDir;
  const uint8_t color = static_cast<uint8_t>(GetColor());
  const int extra = bold ? 1 : 0;
  uint8_t* screen = nullptr;  // fetched at the first pixel, so nothing drawn leaves the screen alone
  EachGlyph(x, y, m, text, [&](const SizeGlyphs::Entry& e, int64_t lo, int64_t baseRow, int64_t ox, int64_t oy) {
    if (!vertical) {
      const int64_t gx1 = ox + lo + e.x0, gx2 = ox + lo + e.x1 + extra;
      const int64_t gy1 = oy + baseRow + e.y0, gy2 = oy + baseRow + e.y1;
      if (gx1 > cx2 || gx2 < cx1 || gy1 > cy2 || gy2 < cy1) return;  // wholly outside the clip
      if (gx1 >= cx1 && gx2 <= cx2 && gy1 >= cy1 && gy2 <= cy2) {
        // Wholly inside the clip: no test per run.
        if (screen == nullptr) screen = ScreenPixelsInClip();
        uint8_t* origin = screen + (oy + baseRow) * ScreenWidth + (ox + lo);
        for (int32_t o : bold ? e.boldOffsets : e.offsets) origin[o] = color;
        return;
      }
    }
    for (const Run& run : e.runs) {
      const int64_t lx = lo + run.dx, ly = baseRow + run.dy;
      if (!vertical) {
        const int64_t sy = oy + ly;
        if (sy < cy1 || sy > cy2) continue;
        const int64_t a = std::max(ox + lx, cx1), b = std::min(ox + lx + run.len - 1 + extra, cx2);
        if (a > b) continue;
        if (screen == nullptr) screen = ScreenPixelsInClip();
        std::memset(screen + sy * ScreenWidth + a, color, static_cast<size_t>(b - a + 1));
      } else {
        // Upwards: layout column lx is screen row oy - lx.
        const int64_t sx = ox + ly;
        if (sx < cx1 || sx > cx2) continue;
        const int64_t top = std::max(oy - (lx + run.len - 1), cy1), bottom = std::min(oy - lx, cy2);
        if (top > bottom) continue;
        if (screen == nullptr) screen = ScreenPixelsInClip();
        for (int64_t sy = top; sy <= bottom; ++sy) screen[sy * ScreenWidth + sx] = color;
      }
    }
  });
}

bool plainText = false;

void Draw(int x, int y, const std::string& text) {
  const Metrics m = CurrentMetrics();
  if (m.face == nullptr || text.empty()) return;
  if (plainText) DrawPlain(x, y, m, text);
  else DrawCached(x, y, m, text);
}

}  // namespace

// Public calls -----------------------------------------------------------------------------------

void ResetTextSettings() {
  settings = TextSettingsType{DefaultFont, HorizDir, 1, LeftText, TopText};
  ForgetGlyphs();  // the fonts go with the settings; the next ones may differ
}

void UsePlainText(bool plain) { plainText = plain; }

void SetTextStyle(int font, int direction, int charsize) {
  if (font < DefaultFont || font > GothicFont) font = DefaultFont;
  if (direction != VertDir) direction = HorizDir;
  if (charsize <= 0) charsize = font == DefaultFont ? 1 : 4;  // 0: the font's own size
  settings.font = font;
  settings.direction = direction;
  settings.charsize = std::min(charsize, kMaxCharSize);
}

void SetTextJustify(int horiz, int vert) {
  if (horiz >= LeftText && horiz <= RightText) settings.horiz = horiz;
  if (vert >= BottomText && vert <= TopText) settings.vert = vert;
}

void GetTextSettings(TextSettingsType& ts) { ts = settings; }

void OutTextXY(int x, int y, const std::string& text) { Draw(x, y, text); }

void OutTextXYBold(int x, int y, const std::string& text) {
  const Metrics m = CurrentMetrics();
  if (m.face != nullptr && !text.empty() && !plainText && settings.direction == HorizDir && x < INT_MAX) {
    DrawCached(x, y, m, text, true);
    return;
  }
  Draw(x, y, text);
  if (x < INT_MAX) Draw(x + 1, y, text);
}

void OutText(const std::string& text) {
  const int x = GetX(), y = GetY();
  Draw(x, y, text);
  if (settings.horiz != LeftText) return;
  const int64_t w = TextWidth(text);
  if (settings.direction == VertDir)
    MoveTo(x, static_cast<int>(std::max<int64_t>(INT_MIN, y - w)));
  else
    MoveTo(static_cast<int>(std::min<int64_t>(INT_MAX, x + w)), y);
}

bool TextBox(int x, int y, const std::string& text, bool bold, int& x1, int& y1, int& x2, int& y2) {
  const Metrics m = CurrentMetrics();
  if (m.face == nullptr || text.empty()) return false;
  const bool vertical = settings.direction == VertDir;
  // Bold draws one pixel further right: in one pass horizontally, as a second draw vertically.
  const int extra = bold && x < INT_MAX ? 1 : 0;
  int64_t bx1 = INT64_MAX, by1 = INT64_MAX, bx2 = INT64_MIN, by2 = INT64_MIN;
  // The same glyphs and runs the drawing uses, so the box holds exactly what the plain and the
  // fast path set.
  EachGlyph(x, y, m, text, [&](const SizeGlyphs::Entry& e, int64_t lo, int64_t baseRow, int64_t ox, int64_t oy) {
    int64_t gx1 = ox + lo + e.x0, gx2 = ox + lo + e.x1, gy1 = oy + baseRow + e.y0, gy2 = oy + baseRow + e.y1;
    if (vertical) {
      gx1 = ox + baseRow + e.y0, gx2 = ox + baseRow + e.y1;
      gy1 = oy - (lo + e.x1), gy2 = oy - (lo + e.x0);
    }
    bx1 = std::min(bx1, gx1), by1 = std::min(by1, gy1);
    bx2 = std::max(bx2, gx2 + extra), by2 = std::max(by2, gy2);
  });
  if (bx1 > bx2) return false;
  x1 = static_cast<int>(std::clamp<int64_t>(bx1, INT_MIN, INT_MAX));
  y1 = static_cast<int>(std::clamp<int64_t>(by1, INT_MIN, INT_MAX));
  x2 = static_cast<int>(std::clamp<int64_t>(bx2, INT_MIN, INT_MAX));
  y2 = static_cast<int>(std::clamp<int64_t>(by2, INT_MIN, INT_MAX));
  return true;
}

int TextWidth(const std::string& text) { return PenPositions(CurrentMetrics(), text).back(); }

int TextHeight(const std::string&) {
  const Metrics m = CurrentMetrics();
  if (m.cell) return m.cellSize;
  return CapRows(m) + 1;
}

}  // namespace farnwerk::platform
