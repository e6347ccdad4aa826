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

// Ctrl with a letter (Shift optional) is a command shortcut, not a DOS key: ReadKey never sees
// it. The main loop asks ShortcutPressed every pass. KeyPressed and ReadKey pass over a shortcut
// at the head of the queue once and drop it the next time, so one typed into a dialog does not
// fire once the dialog has closed.
struct Shortcut {
  char letter = 0;  // 'A'..'Z'; 0 for none
  bool shift = false;
};
bool ShortcutPressed();
Shortcut ReadShortcut();  // the waiting shortcut, or letter 0 when none waits

}  // namespace farnwerk::platform
