// The current backend and the quit request a window close raises.
#include "platform/backend.h"

#include <algorithm>
#include <string>
#include <vector>

namespace farnwerk::platform {

namespace {
// All the layer keeps, in one place.
struct Backend_State {
  const Backend* backend = nullptr;  // nullptr means the headless default
  bool quitRequested = false;
  std::vector<PollHook> pollHooks;
  bool inHook = false;  // the hooks are running (a hook that polls does not run them again)
  std::string title;
};
Backend_State be;
}  // namespace

void SetWindowTitle(const std::string& utf8) { be.title = utf8; }
const std::string& WindowTitle() { return be.title; }

void PumpInput(QueryKind kind) {
  CurrentBackend()->pump(kind);
  if (be.pollHooks.empty() || be.inHook) return;
  // A hook may end the program by unwinding; the guard is released either way.
  struct Guard {
    Guard() { be.inHook = true; }
    ~Guard() { be.inHook = false; }
  } guard;
  // A copy: a hook may remove itself or another.
  const std::vector<PollHook> hooks = be.pollHooks;
  for (PollHook h : hooks) h();
}

void AddPollHook(PollHook hook) {
  if (hook != nullptr && std::find(be.pollHooks.begin(), be.pollHooks.end(), hook) == be.pollHooks.end())
    be.pollHooks.push_back(hook);
}

void RemovePollHook(PollHook hook) { std::erase(be.pollHooks, hook); }

void ClearPollHooks() { be.pollHooks.clear(); }

void UseBackend(const Backend* backend) { be.backend = backend; }

const Backend* CurrentBackend() { return be.backend ? be.backend : HeadlessBackend(); }

bool ScreenWatched() { return CurrentBackend()->watched(); }

bool QuitRequested() { return be.quitRequested; }
void SetQuitRequested(bool on) { be.quitRequested = on; }

}  // namespace farnwerk::platform
