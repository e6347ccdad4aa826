// Unit B: its start-up part. Its other entries are reached only from the services themselves.
#include "overlaid/einheiten.h"

namespace farnwerk {

// Runs in text mode before the directory checks; holds no state yet and draws nothing.
void Init_Einheit_B() {}

}  // namespace farnwerk
