// Unit C: the idle service the main loop polls while Leerlauf_Aktiv is set.
#include "screen/ansicht.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/einheiten.h"
#include "overlaid/kennzahlen_fenster.h"
#include "overlaid/rettung.h"

namespace farnwerk {

void Init_Einheit_C() {
  Leerlauf_Aktiv = true;
  Bild_Dienste_Start();
  Analyse_Start();
}

// Called on every pass of the main loop with the cursor shown; each call returns within a few
// milliseconds. A resting picture costs one clock read, and the loop's input polls sleep when
// nothing is new, so an idle program does not spin a core here.
void Leerlauf_Dienst() {
  Rettung_Melden();
  Bild_Leerlauf();
}

}  // namespace farnwerk
