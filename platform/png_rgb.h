// PNG files: written through a temporary file beside the target and renamed over it,
// so a failed or interrupted write leaves the old file (or none) and never half an image.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace farnwerk::platform {

// rgb holds width * height * 3 bytes, rows from the top. On failure returns false, removes the
// temporary file, leaves path untouched and puts why into *fehler (a few German words, CP437,
// as WriteFailureText of dos.h gives them).
bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb,
                 std::string* fehler = nullptr);

// The same with an alpha byte after each pixel's colour.
bool WritePngRgba(const std::string& path, int width, int height, const uint8_t* rgba,
                  std::string* fehler = nullptr);

// A picture as written: 3 channels (RGB) or 4 (with alpha), 8 bits each (pixel8) or 16 (pixel16,
// host order), rows from the top; texts go into compressed text chunks (keyword: 1 to 79
// printable Latin-1 characters) before the image data.
struct Png_Bild {
  int breite = 0, hoehe = 0, kanaele = 3, tiefe = 8;
  const uint8_t* pixel8 = nullptr;
  const uint16_t* pixel16 = nullptr;
  std::vector<std::pair<std::string, std::string>> texte;
};
// Filters and deflates the rows in bands on all cores into one zlib stream; otherwise as
// WritePngRgb.
bool WritePng(const std::string& path, const Png_Bild& bild, std::string* fehler = nullptr);

// Reads an 8-bit RGB or RGBA PNG (alpha dropped) into rgb; false when it is not one.
bool ReadPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb);
// The same keeping alpha (255 for an RGB file).
bool ReadPngRgba(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);

// The text of the text chunk (plain or compressed, before the image data) with this keyword.
enum class Png_Text_Ergebnis { Ok, KeinText, KeinPng };
Png_Text_Ergebnis ReadPngText(const std::string& path, const std::string& schluessel, std::string& text);

}  // namespace farnwerk::platform
