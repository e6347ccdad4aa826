// Reading and writing the defaults record.
#include "formats/vorgaben_datei.h"

#include <cmath>
#include <cstdint>

#include "platform/dos.h"

namespace farnwerk {

void Vorgaben_Laden() {
  Vorgaben_Grundwerte();
  platform::TypedFile datei;
  if (!platform::ResetTyped(datei, "Defaults.def", Groesse_Vorgaben)) return;  // built in
  uint8_t bytes[Groesse_Vorgaben];
  platform::ReadRecordChecked(datei, bytes);  // a short file ends the program (error 100)
  platform::CloseTyped(datei);
  Vorgaben = Vorgaben_Lesen(bytes);
  // The angle is copied into every new function; a NaN or infinity there would poison every
  // transform computed from it.
  if (!std::isfinite(Vorgaben.Def_Winkel)) Vorgaben.Def_Winkel = 0.0;
}

bool Vorgaben_Datei_Schreiben(const std::string& pfad, const Vorgaben_Rec& v, int* fehler) {
  uint8_t bytes[Groesse_Vorgaben];
  Vorgaben_Schreiben(v, bytes);
  if (!platform::WriteFileAtomically(pfad, bytes, sizeof bytes, fehler)) return false;
  Vorgaben = v;  // new regions and functions take them at once
  return true;
}

}  // namespace farnwerk
