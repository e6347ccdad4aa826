// Converting the indexed screen to ARGB for presenting (shared by the window backend and its benchmark).
#pragma once

#include <cstddef>
#include <cstdint>

namespace farnwerk::platform {

void ConvertToArgb(const uint8_t* indices, const uint32_t* argbPalette, uint32_t* out, size_t count);

}  // namespace farnwerk::platform
