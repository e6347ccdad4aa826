// The current backend and the quit request a window close raises.
#include "platform/backend.h"

#include <algorithm>
#include <vector>

namespace farnwerk::platform {

namespace {
const Backend* g_backend = nullptr;  // nullptr means the headless default
bool g_quitRequested = false;
std::vector<PollHook> g_pollHooks;
bool g_inHook = false;
std::string g_title;
}  // namespace

void SetWindowTitle(const std::string& utf8) { g_title = utf8; }
const std::string& WindowTitle() { return g_title; }

void PumpInput(QueryKind kind) {
  CurrentBackend()->pump(kind);
  if (g_pollHooks.empty() || g_inHook) return;
  // A hook may end the program by unwinding; the guard is released either way.
  struct Guard {
    Guard() { g_inHook = true; }
    ~Guard() { g_inHook = false; }
  } guard;
  // A copy: a hook may remove itself or another.
  const std::vector<PollHook> hooks = g_pollHooks;
  for (PollHook h : hooks) h();
}

void AddPollHook(PollHook hook) {
  if (hook != nullptr && std::find(g_pollHooks.begin(), g_pollHooks.end(), hook) == g_pollHooks.end())
    g_pollHooks.push_back(hook);
}

void RemovePollHook(PollHook hook) { std::erase(g_pollHooks, hook); }

void ClearPollHooks() { g_pollHooks.clear(); }

void UseBackend(const Backend* backend) { g_backend = backend; }

const Backend* CurrentBackend() { return g_backend ? g_backend : HeadlessBackend(); }

bool ScreenWatched() { return CurrentBackend()->watched(); }

bool QuitRequested() { return g_quitRequested; }
void SetQuitRequested(bool on) { g_quitRequested = on; }

}  // namespace farnwerk::platform
