// The mouse driver (INT 33h) stand-in: detection, three buttons, motion counters in mickeys.
// The cursor on the screen is the mouse unit's business, not this one's.
#pragma once

#include <cstdint>

namespace farnwerk::platform {

// False when no driver is installed (vector 33h nil or pointing at IRET).
bool MouseDriverInstalled();
// Function 00h: returns 0xFFFF when a driver answered, else 0; clears the counters.
uint16_t MouseReset();
// Function 03h: bit 0 left, bit 1 right, bit 2 middle.
uint16_t MouseButtonState();
// Function 0Bh: motion since the last call, as signed 16-bit counts (wraps like the driver's).
void MouseReadMickeys(int16_t& dx, int16_t& dy);

// Forgets clicks already released that no button query has seen: clicks made while the program
// read only keys, which would otherwise reach its next button query as a press.
void ForgetReleasedClicks();

// For tests and for the window backend: whether a driver is present at all.
void SetMouseDriverInstalled(bool on);

}  // namespace farnwerk::platform
