// The undo record's state and its reset.
#include "model/rueck.h"

namespace farnwerk {

uint8_t Rueck_Art = 0;
uint8_t Rueck_Bereich = 0;
uint8_t Rueck_Fkt = 0;
Bereichs_Rec Rueck_Kopf;
Funktions_Rec Rueck_Fkt_Rec;
Lin_Koeff Rueck_Lin;
NL_Koeff Rueck_NL;
Fkt_Liste Rueck_Liste;
uint16_t Rueck_Handle = 0;

// Kind 0 alone already means nothing to undo; the saved records are reset with it. Rueck_Handle is
// only set to 0, without a release of the block it named.
void Rueck_Start() {
  Rueck_Art = 0;
  Rueck_Bereich = 0;
  Rueck_Fkt = 0;
  Rueck_Kopf = Bereichs_Rec{};
  Rueck_Kopf.Anzahl_Fkt = 0;
  Rueck_Fkt_Rec = Funktions_Rec{};
  Rueck_Lin = Lin_Koeff{};
  Rueck_NL = NL_Koeff{};
  Rueck_Liste = Fkt_Liste{};
  Rueck_Handle = 0;
}

}  // namespace farnwerk
