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
  // A release waits until the press has been seen by kPressQueries button queries, so a quick
  // click between two polls is never lost and a tap whose press and release came in one poll
  // still shows as that button to the query that asks which one it was (left commits, right
  // cancels) and to the wait for the release.
  unsigned pendingUp = 0;
  int pressSeen = 1 << 20;  // button queries since the last press

  // A DOS key code in the low byte (a CP437 character, or 0 followed by a scan code), with the
  // flags kKeyShift and kKeyRepeat; with kShortcutEntry a shortcut (keyboard.h), kept in the same
  // queue so the order holds.
  std::deque<uint16_t> keys;
  // The free pointer has left the window (the program's cursor is not drawn meanwhile).
  bool pointerOutside = false;
  int32_t wheel = 0;        // wheel notches since the last wheel read, positive away from the user
};

constexpr uint16_t kShortcutEntry = 0x100;  // | the letter 'A'..'Z'
constexpr uint16_t kShortcutShift = 0x200;
constexpr uint16_t kShortcutPassed = 0x400;  // a key reader has passed over it once
// On a DOS key code: typed with Shift held, and sent again by the keyboard while the key is held.
constexpr uint16_t kKeyShift = 0x1000;
constexpr uint16_t kKeyRepeat = 0x2000;
inline uint16_t ShortcutEntry(char letter, bool shift) {
  return static_cast<uint16_t>(kShortcutEntry | static_cast<uint8_t>(letter) | (shift ? kShortcutShift : 0));
}

InputState& Input();
void ResetInput();

// A press and a release as the hand makes them, whatever the program is polling.
void PressButtons(unsigned bits);
void ReleaseButtons(unsigned bits);
// How many button queries see a press before its release counts: the one that notices a press,
// the one that asks which button it was, and the wait for the release.
constexpr int kPressQueries = 3;
// Before a button query: a release held for a press seen often enough goes through. True when
// the buttons changed.
bool ApplyHeldReleases();
// After a button query's pump: the query saw the buttons once more.
void ButtonsQueried();

}  // namespace farnwerk::platform
