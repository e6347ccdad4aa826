// BGI-style graphics on one 800 x 600 indexed screen.
//
// This is the stand-in for the graphics library the programs were written against. Callers see
// BGI's names, numbers and coordinate rules; the pixels live in memory and a backend (backend.h)
// presents them in a window or keeps them for tests.
//
// Differences from the original platform:
//  - One driver, one mode: "SVGA256" mode 3, 800 x 600, 256 colours. InstallUserDriver accepts
//    only that name; InitGraph with driver 0 (detect) calls the registered detect routine.
//  - Palette intensities are taken modulo 64 (the low six bits, as the VGA DAC keeps them) and
//    widened to 8 bits as (v << 2) | (v >> 4). Out-of-range values are defined, never an error.
//  - Stroked fonts are the Hershey faces read from "<font dir>/*.jhf"; character sizes scale
//    linearly (size 4 is the face's base scale for the stroked fonts, size 1 an 8-pixel cell for
//    the default font). Text is CP437; the umlauts are a base glyph plus two dots.
//  - Every coordinate is a 32-bit int and is clipped before rasterising, so far-off values never
//    wrap. Only solid fill is drawn (every fill pattern fills solid), line thickness is always 1.
//  - Images (GetImage/PutImage) have a 4-byte header (width, height as 16-bit words,
//    little-endian) and one byte per pixel, row by row; they are clipped at the screen edge.
//  - Exclusive-or write mode applies to lines, polylines, rectangles and circles only.
//  - A true-colour picture layer shows through colour 0 of the screen (PictureLayerShow); a line
//    beside it that would vanish against the picture's background shows in a contrasting colour.
#pragma once

#include <cstdint>
#include <string>

namespace farnwerk::platform {

constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;

// GraphResult codes (BGI numbering).
enum GraphErrors : int {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,      // no display could be opened
  grFileNotFound = -3,     // driver or font file missing in the directory
  grInvalidDriver = -4,
  grNoLoadMem = -5,        // not enough memory
  grInvalidMode = -10,
  grError = -11,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
};

constexpr int Detect = 0;

using DetectFunc = int (*)();
// Registers an installable driver; returns its driver number (>= 0) or a negative error.
int InstallUserDriver(const std::string& name, DetectFunc detect);
// Opens the graphics screen. driver 0 = detect through the registered routine. fontDir is where
// the font files are looked for. Sets GraphResult; on failure the screen stays closed.
void InitGraph(int& driver, int& mode, const std::string& fontDir);
// Returns the result of the last graphics call and resets it to grOk.
int GraphResult();
void CloseGraph();
bool GraphOpen();
int GetMaxX();
int GetMaxY();

// Palette -----------------------------------------------------------------------------------
void SetRGBPalette(int index, int red, int green, int blue);
struct Rgb6 { uint8_t r, g, b; };  // each 0..63, as stored after the modulo
Rgb6 GetRGBPalette(int index);
// 0xAARRGGBB of palette entry i after widening to 8 bits.
uint32_t PaletteArgb(int index);

// State ---------------------------------------------------------------------------------------
void SetColor(int color);
int GetColor();
enum LineStyles : int { SolidLn = 0, DottedLn = 1, CenterLn = 2, DashedLn = 3, UserBitLn = 4 };
enum LineWidths : int { NormWidth = 1, ThickWidth = 3 };
void SetLineStyle(int style, unsigned pattern, int thickness);
struct LineSettingsType { int linestyle; unsigned upattern; int thickness; };
void GetLineSettings(LineSettingsType& ls);
enum WriteModes : int { CopyPut = 0, XORPut = 1, OrPut = 2, AndPut = 3, NotPut = 4, TransparentPut = 8 };
void SetWriteMode(int mode);  // CopyPut or XORPut
enum FillPatterns : int { EmptyFill = 0, SolidFill = 1 };
void SetFillStyle(int pattern, int color);
struct FillSettingsType { int pattern; int color; };
void GetFillSettings(FillSettingsType& fs);

struct ViewPortType { int x1, y1, x2, y2; bool clip; };
// Coordinates of every drawing call are relative to the viewport's top-left corner.
void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
void GetViewSettings(ViewPortType& vp);
void ClearViewPort();  // fills the viewport with colour 0, moves to (0, 0)
void ClearDevice();    // whole screen colour 0, full-screen viewport, position (0, 0)
// A rectangle of absolute screen coordinates (corners inclusive) that pixels, lines, circles,
// polygons, bars, text and ClearViewPort are clipped to as well, over any viewport and without
// moving its origin: a part of a picture is redrawn exactly as the whole would be there. Images
// are not limited. Stays until lifted; InitGraph and ResetGraphics lift it. An empty rectangle is
// refused (grError, nothing changes).
void LimitDrawing(int x1, int y1, int x2, int y2);
void UnlimitDrawing();
// The limit in force, if any.
bool DrawingLimit(int& x1, int& y1, int& x2, int& y2);

// Drawing -------------------------------------------------------------------------------------
void PutPixel(int x, int y, int color);
int GetPixel(int x, int y);
void MoveTo(int x, int y);
void MoveRel(int dx, int dy);
int GetX();
int GetY();
void LineTo(int x, int y);
void LineRel(int dx, int dy);
void Line(int x1, int y1, int x2, int y2);  // both end points drawn
struct PointType { int x, y; };
void DrawPoly(int numPoints, const PointType* points);
void FillPoly(int numPoints, const PointType* points);  // fill colour, then outline in the drawing colour
void Rectangle(int x1, int y1, int x2, int y2);
void Bar(int x1, int y1, int x2, int y2);  // solid fill, corners inclusive, no outline
void Circle(int x, int y, int radius);

// Images --------------------------------------------------------------------------------------
uint32_t ImageSize(int x1, int y1, int x2, int y2);  // 4 + width * height
void GetImage(int x1, int y1, int x2, int y2, void* bitmap);
void PutImage(int x, int y, const void* bitmap, int op);  // CopyPut, XORPut, TransparentPut ...

// Text ----------------------------------------------------------------------------------------
enum Fonts : int { DefaultFont = 0, TriplexFont = 1, SmallFont = 2, SansSerifFont = 3, GothicFont = 4 };
enum Directions : int { HorizDir = 0, VertDir = 1 };
enum Justification : int { LeftText = 0, CenterText = 1, RightText = 2, BottomText = 0, TopText = 2 };
struct TextSettingsType { int font, direction, charsize, horiz, vert; };
void SetTextStyle(int font, int direction, int charsize);
void SetTextJustify(int horiz, int vert);
void GetTextSettings(TextSettingsType& ts);
// Strings are CP437 bytes (see cp437.h to write them from UTF-8 literals).
void OutText(const std::string& text);   // at the current position; left justification moves it
void OutTextXY(int x, int y, const std::string& text);
// OutTextXY at (x, y) and once more at (x + 1, y): the bold text of panels and dialogs.
void OutTextXYBold(int x, int y, const std::string& text);
// The box, in absolute screen pixels, of every pixel OutTextXY (bold: OutTextXYBold) at (x, y)
// would set with the current settings and viewport origin, before any clipping. False when it
// sets none.
bool TextBox(int x, int y, const std::string& text, bool bold, int& x1, int& y1, int& x2, int& y2);
int TextWidth(const std::string& text);   // exactly the advance OutText draws over
int TextHeight(const std::string& text);

// Direct access for backends and tests ------------------------------------------------------
// The 800 x 600 palette indices, row by row.
const uint8_t* ScreenPixels();
uint8_t* ScreenPixelsMutable();
// For rasterisers that write only inside the viewport's clip and the drawing limit: the same
// pointer, the change counted as one inside them.
uint8_t* ScreenPixelsInClip();
// Bumped by every change of pixels or palette; backends present only when it moved.
uint64_t ScreenGeneration();
// Whether anything changed since the screen was at the given generation, and if so a box
// (absolute, inclusive) that holds every pixel changed since: the clip of each drawing call, the
// whole screen for images, direct writes, palette changes, or changes too long ago to tell.
bool ScreenChangedSince(uint64_t generation, int& x1, int& y1, int& x2, int& y2);
// Draws lines, circles and text through the plain per-pixel rasterisers instead of the fast
// paths (which must give the same pixels); for tests that compare the two.
void UsePlainRasterisers(bool plain);
// Resets all graphics state as at program start (tests run many programs in one process).
void ResetGraphics();

// True-colour picture layer -------------------------------------------------------------------
// A picture in full colour beneath the indexed screen: the backends show it wherever the screen
// has colour 0 inside the layer's rectangle, so everything drawn in another colour (frames,
// marks, windows) stays on top. Indexed reads (GetPixel, dumps of indices) never see it.
// Shows rgb (width * height pixels of 3 bytes, rows from the top) with its top-left corner at
// (x0, y0) of the screen, clipped to the screen; replaces the layer shown before. background
// (0xRRGGBB) is the picture's own background: a pixel of another colour beside the shown picture
// (a frame, a mark, the cursor's edge) that could not be told from it shows in a colour that can
// (contrast.h); on a picture whose background is palette entry 0 every colour stays as it is.
void PictureLayerShow(int x0, int y0, int width, int height, const uint8_t* rgb, uint32_t background);
void PictureLayerOff();
bool PictureLayerOn();
// For backends: composes the layer into an ARGB copy of the screen (pitch in pixels per row).
void ApplyPictureLayer(uint32_t* argb, size_t pitch);
// What the backends show at (x, y), layer included: 0xAARRGGBB.
uint32_t ShownArgb(int x, int y);

}  // namespace farnwerk::platform
