// The input state the backends fill in and the driver stand-ins consume.
#include "platform/input_state.h"

namespace farnwerk::platform {

namespace {
InputState g_input;
}

InputState& Input() { return g_input; }

void ResetInput() { g_input = InputState{}; }

}  // namespace farnwerk::platform
