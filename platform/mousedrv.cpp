// The INT 33h stand-in. Every query pumps the current backend first, with the kind of input it
// asks for, so the headless script hands out only what the program actually looks at.
#include "platform/mousedrv.h"

#include "platform/backend.h"
#include "platform/input_state.h"

namespace farnwerk::platform {

namespace {
// All the driver keeps beside the input state, in one place.
struct Driver_State {
  bool installed = true;
  bool held = false;
  bool placed = false;  // a position has been reported since the driver was reset
  int16_t placedX = 0, placedY = 0;
};
Driver_State drv;

// The driver's counters are 16 bits wide: keep the low 16 bits, read as signed.
int16_t Wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }
}  // namespace

bool MouseDriverInstalled() { return drv.installed; }
void SetMouseDriverInstalled(bool on) {
  drv.installed = on;
  drv.held = false;
  drv.placed = false;
}

uint16_t MouseReset() {
  if (!drv.installed) return 0;
  Input().mickeyX = 0;
  Input().mickeyY = 0;
  drv.placed = false;
  if (drv.held) MouseHold(false);
  return 0xFFFF;
}

void MouseSetPosition(int16_t x, int16_t y) {
  if (!drv.installed) return;
  if (drv.placed && x == drv.placedX && y == drv.placedY) return;
  drv.placed = true;
  drv.placedX = x;
  drv.placedY = y;
  CurrentBackend()->placePointer(x, y);
}

void MouseHold(bool on) {
  if (!drv.installed || on == drv.held) return;
  drv.held = on;
  CurrentBackend()->holdPointer(on);
}

bool MouseHeld() { return drv.held; }

bool PointerInside() { return drv.held || !Input().pointerOutside; }
void SetPointerOutside(bool outside) { Input().pointerOutside = outside; }

uint16_t MouseButtonState() {
  if (!drv.installed) return 0;
  PumpInput(QueryKind::Buttons);
  return static_cast<uint16_t>(Input().buttons & 7u);
}

void ForgetReleasedClicks() {
  PumpInput(QueryKind::Keys);  // takes in what has happened; sees no buttons
  InputState& in = Input();
  in.buttons &= ~in.pendingUp;
  in.pendingUp = 0;
}

int16_t MouseReadWheel() {
  if (!drv.installed) return 0;
  // No poll of its own: the motion read before it polled, and a poll more would take the next
  // scripted event ahead of the query it waits for.
  InputState& in = Input();
  const int16_t n = Wrap16(in.wheel);
  in.wheel = 0;
  return n;
}

void MouseReadMickeys(int16_t& dx, int16_t& dy) {
  dx = 0;
  dy = 0;
  if (!drv.installed) return;
  PumpInput(QueryKind::Motion);
  InputState& in = Input();
  dx = Wrap16(in.mickeyX);
  dy = Wrap16(in.mickeyY);
  in.mickeyX = 0;
  in.mickeyY = 0;
}

}  // namespace farnwerk::platform
