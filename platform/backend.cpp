// The current backend and the quit request a window close raises.
#include "platform/backend.h"

namespace farnwerk::platform {

namespace {
const Backend* g_backend = nullptr;  // nullptr means the headless default
bool g_quitRequested = false;
}  // namespace

void UseBackend(const Backend* backend) { g_backend = backend; }

const Backend* CurrentBackend() { return g_backend ? g_backend : HeadlessBackend(); }

bool QuitRequested() { return g_quitRequested; }
void SetQuitRequested(bool on) { g_quitRequested = on; }

}  // namespace farnwerk::platform
