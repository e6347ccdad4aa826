// The click into the coefficient table or the formula list.
#include "overlaid/einheiten.h"

namespace farnwerk {

void Tabelle_Klick() {}

}  // namespace farnwerk
