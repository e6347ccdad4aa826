// Input collected by the backends and consumed by the driver stand-ins. Only backends and the
// driver stand-ins (mousedrv, keyboard) include this.
#pragma once

#include <cstdint>
#include <deque>

namespace farnwerk::platform {

struct InputState {
  int32_t mickeyX = 0;      // motion since the last mickey read
  int32_t mickeyY = 0;
  unsigned buttons = 0;     // bit 0 left, bit 1 right, bit 2 middle
  std::deque<uint8_t> keys; // DOS key codes: a CP437 character, or 0 followed by a scan code
};

InputState& Input();
void ResetInput();

}  // namespace farnwerk::platform
