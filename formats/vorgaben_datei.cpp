// Writing the defaults record from the working region and its active function.
#include "formats/vorgaben_datei.h"

#include <cmath>
#include <cstdint>

#include "model/ifs_def.h"
#include "model/modell.h"
#include "platform/cp437.h"
#include "platform/dos.h"

namespace farnwerk {

bool Vorgaben_Speichern(const std::string& pfad, std::string& meldung) {
  meldung.clear();
  if (Arbeitsbereich == nullptr || Aktiver_Bereich == 0) {
    meldung = platform::Cp437("Kein IFS geladen");
    return false;
  }
  Vorgaben_Rec v = Vorgaben;
  v.Def_Rahmen = Arbeitsbereich->Rahmen;
  const uint8_t nr = Aktive_Fkt[Aktiver_Bereich];
  const Funktions_Rec* F =
      nr >= 1 && nr <= Arbeitsbereich->Anzahl_Fkt ? Arbeitsbereich->Funktion[nr] : nullptr;
  if (F != nullptr && F->Linear && F->Lin != nullptr) {
    v.Def_Lin = *F->Lin;
    v.Def_Winkel = F->Winkel;
  } else {
    meldung = platform::Cp437(F == nullptr ? "Nur der Rahmen gespeichert: keine aktive Funktion"
                                           : "Nur der Rahmen gespeichert: Funktion ist nichtlinear");
  }
  // The reader takes a non-finite Def_Winkel as 0; the frame's angle has no such guard there.
  if (!std::isfinite(v.Def_Winkel)) v.Def_Winkel = 0.0;
  if (!std::isfinite(v.Def_Rahmen.Winkel)) v.Def_Rahmen.Winkel = 0.0;
  uint8_t bytes[Groesse_Vorgaben];
  Vorgaben_Schreiben(v, bytes);
  if (!platform::WriteFileAtomically(pfad, bytes, sizeof bytes)) {
    meldung = platform::Cp437("Vorgaben nicht gespeichert, die alte Datei ist unverändert");
    return false;
  }
  Vorgaben = v;
  return true;
}

}  // namespace farnwerk
