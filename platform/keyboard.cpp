// KeyPressed/ReadKey over the key queue the backends fill in.
#include "platform/keyboard.h"

#include "platform/backend.h"
#include "platform/input_state.h"

namespace farnwerk::platform {

bool KeyPressed() {
  CurrentBackend()->pump(QueryKind::Keys);
  return !Input().keys.empty();
}

uint8_t ReadKey() {
  std::deque<uint8_t>& keys = Input().keys;
  while (keys.empty()) {
    // A closed window never types again: answer Esc so a waiting dialog can give up instead of
    // hanging the program on its way to the end.
    if (QuitRequested()) return kEsc;
    CurrentBackend()->pump(QueryKind::Keys);
  }
  uint8_t k = keys.front();
  keys.pop_front();
  return k;
}

}  // namespace farnwerk::platform
