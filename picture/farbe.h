// Colours as the picture uses them: 8-bit RGB, the palette widened from its 6-bit intensities.
#pragma once

#include <array>
#include <cstdint>

namespace farnwerk {

struct Farbe_RGB {
  uint8_t r = 0, g = 0, b = 0;
};
using Palette_RGB = std::array<Farbe_RGB, 256>;


// Six-bit palette intensities widened to 8 bits as the screen shows them.
Farbe_RGB Farbe_aus_6bit(int r, int g, int b);

}  // namespace farnwerk
