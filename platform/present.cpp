// Indexed screen to ARGB: one table lookup per pixel, unrolled so the loads and stores pipeline.
#include "platform/present.h"

namespace farnwerk::platform {

void ConvertToArgb(const uint8_t* __restrict indices, const uint32_t* __restrict argbPalette,
                   uint32_t* __restrict out, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    out[i + 0] = argbPalette[indices[i + 0]];
    out[i + 1] = argbPalette[indices[i + 1]];
    out[i + 2] = argbPalette[indices[i + 2]];
    out[i + 3] = argbPalette[indices[i + 3]];
    out[i + 4] = argbPalette[indices[i + 4]];
    out[i + 5] = argbPalette[indices[i + 5]];
    out[i + 6] = argbPalette[indices[i + 6]];
    out[i + 7] = argbPalette[indices[i + 7]];
  }
  for (; i < count; ++i) out[i] = argbPalette[indices[i]];
}

}  // namespace farnwerk::platform
