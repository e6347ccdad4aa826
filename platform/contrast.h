// Colours that stay readable over the true-colour picture layer.
//
// Frames, marks and the cursor are drawn in palette colours chosen against the plain work area
// (palette entry 0). Over a picture with a background of its own those colours can vanish (black
// frames on a black picture); the composition then shows them in a colour of enough contrast.
#pragma once

#include <cstdint>

namespace farnwerk::platform {

// Contrast ratio of two 0xRRGGBB colours from their relative luminance, 1 (equal) to 21 (black
// and white), the measure of the web's accessibility guidelines.
double ContrastRatio(uint32_t a, uint32_t b);

// Least contrast a line needs against the picture's background (the guidelines' figure for
// graphical objects).
constexpr double MinLineContrast = 3.0;

// The colour to show for `colour` (0xRRGGBB) drawn over a picture whose background is
// `background`, on a work area whose plain background is `plain`. Unchanged when the colour has
// enough contrast or reads no worse than over the plain work area (so the default look, a picture
// on palette entry 0, never changes). Otherwise its lightness is mirrored (black becomes white,
// dark blue light blue) or, where that is not enough, it is moved towards black or white only as
// far as needed, so the hue stays while it can.
uint32_t ColourOverPicture(uint32_t colour, uint32_t background, uint32_t plain);

}  // namespace farnwerk::platform
