// The input state the backends fill in and the driver stand-ins consume.
#include "platform/input_state.h"

namespace farnwerk::platform {

namespace {
InputState g_input;
}

InputState& Input() { return g_input; }

void ResetInput() { g_input = InputState{}; }

void PressButtons(unsigned bits) {
  g_input.buttons |= bits;
  // Pressed again: a release still held must not clear the new press.
  g_input.pendingUp &= ~bits;
  g_input.pressSeen = 0;
}

void ReleaseButtons(unsigned bits) {
  // Bits of buttons that are not down are dropped.
  bits &= g_input.buttons;
  if (g_input.pressSeen >= kPressQueries)
    g_input.buttons &= ~bits;
  else
    g_input.pendingUp |= bits;
}

bool ApplyHeldReleases() {
  // After a tap, three button queries see the button down; the fourth releases it first.
  if (!g_input.pendingUp || g_input.pressSeen < kPressQueries) return false;
  g_input.buttons &= ~g_input.pendingUp;
  g_input.pendingUp = 0;
  return true;
}

void ButtonsQueried() {
  // Capped, so endless polling cannot overflow the count.
  if (g_input.pressSeen < kPressQueries) ++g_input.pressSeen;
}

}  // namespace farnwerk::platform
