// Unit C: the idle service the main loop polls while Leerlauf_Aktiv is set.
#include "app/ansicht.h"
#include "overlaid/einheiten.h"

namespace farnwerk {

void Init_Einheit_C() { Leerlauf_Aktiv = true; }

// Called on every pass of the main loop; returns at once. The loop's input polls sleep when
// nothing is new, so an idle program does not spin a core here.
void Leerlauf_Dienst() {}

}  // namespace farnwerk
