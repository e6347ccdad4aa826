// Readable colours over the picture layer: see contrast.h.
#include "platform/contrast.h"

#include <algorithm>
#include <cmath>

namespace farnwerk::platform {
namespace {

double Linear(uint32_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t rgb) {
  return 0.2126 * Linear((rgb >> 16) & 0xFF) + 0.7152 * Linear((rgb >> 8) & 0xFF) + 0.0722 * Linear(rgb & 0xFF);
}

uint32_t Channel(uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

}  // namespace

double ContrastRatio(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t ColourOverPicture(uint32_t colour, uint32_t background, uint32_t plain) {
  colour &= 0xFFFFFF;
  background &= 0xFFFFFF;
  plain &= 0xFFFFFF;
  const double over = ContrastRatio(colour, background);
  if (over >= MinLineContrast || over >= ContrastRatio(colour, plain)) return colour;

  const uint32_t r = Channel(colour, 16), g = Channel(colour, 8), b = Channel(colour, 0);
  // Mirrored lightness with hue and saturation kept: each channel moves by 255 - max - min.
  const int shift = 255 - static_cast<int>(std::max({r, g, b}) + std::min({r, g, b}));
  const uint32_t mirrored = Pack(r + shift, g + shift, b + shift);
  if (ContrastRatio(mirrored, background) >= MinLineContrast) return mirrored;

  // Towards whichever of black and white stands out more; one of them always reaches the bound.
  const uint32_t target = ContrastRatio(0xFFFFFF, background) >= ContrastRatio(0, background) ? 255u : 0u;
  uint32_t mixed = colour;
  for (int k = 1; k <= 16; ++k) {
    const auto mix = [&](uint32_t c) { return (c * (16 - k) + target * k + 8) / 16; };
    mixed = Pack(mix(r), mix(g), mix(b));
    if (ContrastRatio(mixed, background) >= MinLineContrast) break;
  }
  return mixed;
}

}  // namespace farnwerk::platform
