// The current backend and the quit request a window close raises.
#include "platform/backend.h"

namespace farnwerk::platform {

namespace {
const Backend* g_backend = nullptr;  // nullptr means the headless default
bool g_quitRequested = false;
PollHook g_pollHook = nullptr;
bool g_inHook = false;
std::string g_title;
}  // namespace

void SetWindowTitle(const std::string& utf8) { g_title = utf8; }
const std::string& WindowTitle() { return g_title; }

void PumpInput(QueryKind kind) {
  CurrentBackend()->pump(kind);
  if (g_pollHook == nullptr || g_inHook) return;
  // The hook may end the program by unwinding; the guard is released either way.
  struct Guard {
    Guard() { g_inHook = true; }
    ~Guard() { g_inHook = false; }
  } guard;
  g_pollHook();
}

void SetPollHook(PollHook hook) { g_pollHook = hook; }

void UseBackend(const Backend* backend) { g_backend = backend; }

const Backend* CurrentBackend() { return g_backend ? g_backend : HeadlessBackend(); }

bool ScreenWatched() { return CurrentBackend()->watched(); }

bool QuitRequested() { return g_quitRequested; }
void SetQuitRequested(bool on) { g_quitRequested = on; }

}  // namespace farnwerk::platform
