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

// The wheel extension of function 03h: notches turned since the last call, positive away from the
// user (up), as the polls of the other queries collected them (a motion read's, say).
int16_t MouseReadWheel();

// Forgets clicks already released that no button query has seen: clicks made while the program
// read only keys, which would otherwise reach its next button query as a press.
void ForgetReleasedClicks();
// Function 04h, where the program's cursor now stands (in screen pixels). With a free pointer the
// system pointer is put there when the program placed its cursor (onto a handle, back onto a
// button, against a confining edge), without that counting as motion; calls with an unchanged
// position cost nothing.
void MouseSetPosition(int16_t x, int16_t y);
// Holds the pointer for a command that follows the hand beyond the window's edge: motion is then
// relative and the system pointer stays with the window. Released, the pointer is free and the
// program's cursor stands where the pointer is.
void MouseHold(bool on);
bool MouseHeld();
// False while the free pointer is outside the window: the program's cursor is not drawn then, so
// no arrow stays behind where the pointer left (also after one fast move out).
bool PointerInside();
// For tests: the pointer leaves the window or comes back.
void SetPointerOutside(bool outside);

// For tests and for the window backend: whether a driver is present at all.
void SetMouseDriverInstalled(bool on);

}  // namespace farnwerk::platform
