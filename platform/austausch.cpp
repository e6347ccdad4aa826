#include "platform/austausch.h"

// The browser build's versions stand beside its window (window_web.cpp).
#if !defined(__EMSCRIPTEN__)

namespace farnwerk::platform {

bool Austausch_Moeglich() { return false; }
void Hochladen_Anbieten() {}
void Herunterladen_Anbieten() {}

}  // namespace farnwerk::platform

#endif
