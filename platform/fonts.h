// Font loading for InitGraph (internal to the platform layer).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace farnwerk::platform {

// Loads the stroked fonts from dir; grOk, or grFileNotFound when a needed font file is missing
// or cannot be parsed.
int LoadFonts(const std::string& dir);
// Drops the loaded fonts and resets the text settings (CloseGraph, ResetGraphics).
void UnloadFonts();

// --- Internals shared by fonts.cpp and text.cpp (and their tests) ---------------------------

// One Hershey glyph in font units: x to the right, y downward, the glyph's origin at 0.
struct HersheyPoint { int8_t x, y; };
struct HersheyGlyph {
  int left = 0, right = 0;                           // horizontal bounds; advance = right - left
  std::vector<std::vector<HersheyPoint>> strokes;    // pen-down polylines
  bool HasInk() const { return !strokes.empty(); }
  int inkMinX = 0, inkMaxX = 0, inkMinY = 0, inkMaxY = 0;  // valid when HasInk()
};

// A face read from one .jhf file: glyphs for ASCII 32..127.
struct HersheyFace {
  std::array<HersheyGlyph, 96> glyphs;
  int baseline = 9;  // y of the baseline ('H' rests on it)
  int capTop = -12;  // y of the top of 'H'
  const HersheyGlyph& Glyph(unsigned char c) const { return glyphs[c - 32]; }
};

// Parses the text of a .jhf file (glyph records, possibly wrapped onto continuation lines).
// False when the text is not a usable face (fewer than 95 glyphs, bad counts or characters,
// no 'H' to measure the face by).
bool ParseJhf(const std::string& text, HersheyFace& face);

// The face that serves a font number, or nullptr when fonts are not loaded. Fonts whose own
// file was missing fall back to the small font's face.
const HersheyFace* FontFace(int font);

// Resets SetTextStyle/SetTextJustify to their start values (text.cpp).
void ResetTextSettings();
// Text through the plain per-pixel path instead of the glyph cache (UsePlainRasterisers).
void UsePlainText(bool plain);

}  // namespace farnwerk::platform
