// 8-bit RGB PNG files: written through a temporary file beside the target and renamed over it,
// so a failed or interrupted write leaves the old file (or none) and never half an image.
#pragma once

#include <cstdint>
#include <string>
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

// Reads an 8-bit RGB or RGBA PNG (alpha dropped) into rgb; false when it is not one.
bool ReadPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb);
// The same keeping alpha (255 for an RGB file).
bool ReadPngRgba(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);

}  // namespace farnwerk::platform
