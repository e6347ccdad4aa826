/*
 * Widens each colour channel by bit replication.
 */
#include "picture/farbe.h"

namespace farnwerk {

Farbe_RGB Farbe_aus_6bit(int r, int g, int b) {
  auto acht = [](int v) {
    const int s = v & 63;
    // Top bits refill the low two: 63 gives 252 + 3 = 255.
    return static_cast<uint8_t>((s << 2) | (s >> 4));
  };
  return {acht(r), acht(g), acht(b)};
}

}  // namespace farnwerk
