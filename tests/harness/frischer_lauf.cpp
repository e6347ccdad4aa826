// A fresh platform (see frischer_lauf.h).
#include "frischer_lauf.h"

#include "platform/backend.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/input_state.h"
#include "platform/mousedrv.h"
#include "platform/textscreen.h"
#include "platform/xms.h"

namespace farnwerk::test {

namespace pf = farnwerk::platform;

// Puts the platform's global state back to one fixed start, so that nothing an earlier test left
// reaches the next; graphics is reset first, while the backend that opened it is still the
// selected one, and only then is the headless backend put in its place.
void FrischerLauf() {
  pf::ResetGraphics();  // closes whatever backend was open first
  pf::UseBackend(pf::HeadlessBackend());
  pf::SetHeadlessOpenResult(pf::grOk);
  pf::SetHeadlessWatched(false);
  pf::SetIdlePollLimit(10000);
  pf::SetScript({});
  pf::ResetInput();
  pf::SetMouseDriverInstalled(true);
  pf::SetQuitRequested(false);
  pf::SetWindowTitle("");
  pf::ClearPollHooks();
  pf::XmsReset();
  pf::ResetTextScreen();
  pf::CaptureTextScreen("");
  pf::RandSeed(1);
  pf::SetSimulatedClock(false);
}

}  // namespace farnwerk::test
