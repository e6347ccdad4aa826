// Keyboard in DOS codes: a CP437 character, or 0 followed by the scan code of an extended key.
#pragma once

#include <cstdint>

namespace farnwerk::platform {

enum Keys : uint8_t {
  kBackspace = 8, kEnter = 13, kEsc = 27,
  // scan codes, delivered after a 0
  kF1 = 59, kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
  kPgDn = 81, kIns = 82, kDel = 83,
};

bool KeyPressed();
uint8_t ReadKey();  // waits (pumping the backend) until a key is there

}  // namespace farnwerk::platform
