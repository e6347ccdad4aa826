// Unit B: the property dialogs. They are reached only from the services themselves.
#include "overlaid/dialoge.h"
#include "overlaid/einheiten.h"

namespace farnwerk {

// Runs in text mode before the directory checks: colours and locks as at a fresh start, so a
// second run in one process begins clean. Draws nothing.
void Init_Einheit_B() { Dialoge_Start(); }

}  // namespace farnwerk
