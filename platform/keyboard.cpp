// KeyPressed/ReadKey over the key queue the backends fill in.
#include "platform/keyboard.h"

#include "platform/backend.h"
#include "platform/input_state.h"

namespace farnwerk::platform {

namespace {

bool IsShortcut(uint16_t entry) { return (entry & kShortcutEntry) != 0; }

uint16_t g_last = 0;  // the entry ReadKey returned last

// A key reader passes over a shortcut once and drops it the next time: the main loop, which asks
// ShortcutPressed every pass, still gets one that came in during another of its polls, but one
// typed while a dialog reads keys is gone before the dialog closes.
void DropShortcuts() {
  std::deque<uint16_t>& keys = Input().keys;
  while (!keys.empty() && IsShortcut(keys.front())) {
    if (!(keys.front() & kShortcutPassed)) {
      keys.front() |= kShortcutPassed;
      return;
    }
    keys.pop_front();
  }
}

}  // namespace

bool KeyPressed() {
  DropShortcuts();
  PumpInput(QueryKind::Keys);
  const std::deque<uint16_t>& keys = Input().keys;
  return !keys.empty() && !IsShortcut(keys.front());
}

uint8_t ReadKey() {
  std::deque<uint16_t>& keys = Input().keys;
  for (;;) {
    DropShortcuts();
    if (!keys.empty() && !IsShortcut(keys.front())) break;
    if (!keys.empty()) continue;  // passed over once: dropped on the next round
    // A closed window never types again: answer Esc so a waiting dialog can give up instead of
    // hanging the program on its way to the end.
    if (QuitRequested()) return kEsc;
    PumpInput(QueryKind::Keys);
  }
  g_last = keys.front();
  keys.pop_front();
  return static_cast<uint8_t>(g_last);
}

bool KeyShifted() { return (g_last & kKeyShift) != 0; }
bool KeyRepeated() { return (g_last & kKeyRepeat) != 0; }

bool KeyRepeatWaiting(uint8_t code, bool extended) {
  PumpInput(QueryKind::Keys);
  const std::deque<uint16_t>& keys = Input().keys;
  const size_t i = extended ? 1 : 0;
  if (keys.size() <= i || (extended && static_cast<uint8_t>(keys[0]) != 0)) return false;
  return !IsShortcut(keys[i]) && (keys[i] & kKeyRepeat) && static_cast<uint8_t>(keys[i]) == code;
}

bool ShortcutPressed() {
  PumpInput(QueryKind::Keys);
  const std::deque<uint16_t>& keys = Input().keys;
  return !keys.empty() && IsShortcut(keys.front());
}

Shortcut ReadShortcut() {
  std::deque<uint16_t>& keys = Input().keys;
  Shortcut s;
  if (keys.empty() || !IsShortcut(keys.front())) return s;
  s.letter = static_cast<char>(keys.front() & 0xFF);
  s.shift = (keys.front() & kShortcutShift) != 0;
  keys.pop_front();
  return s;
}

}  // namespace farnwerk::platform
