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
// Of the code ReadKey returned last (for an extended key, its scan code): whether Shift was held,
// and whether the keyboard sent it again because the key is held.
bool KeyShifted();
bool KeyRepeated();
// Whether the next waiting key is a held key's repeat of this one (an extended key's scan code, or
// a character), so a reader can take a held key's repeats together.
bool KeyRepeatWaiting(uint8_t code, bool extended);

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
