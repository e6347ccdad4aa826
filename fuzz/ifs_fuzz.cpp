// Fuzz target: a classic .ifs text through the parser and the import of each usable system,
// each then drawn, saved and exported.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_editor.h"
#include "formats/ifs_datei.h"
#include "model/ifs_def.h"

namespace fz = farnwerk::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace farnwerk;
  fz::Fuzz_Editor();
  fz::Fuzz_Datei("ifs/eingabe.ifs", data, size);
  IFS_Datei datei;
  std::string meldung;
  if (!IFS_Datei_Lesen("ifs/eingabe.ifs", datei, meldung)) {
    fz::Fuzz_Pruefen(!meldung.empty(), "a refused file without a message");
    return 0;
  }
  fz::Fuzz_Pruefen(!datei.Systeme.empty(), "a file read without a system");
  int geladen = 0;
  for (const IFS_System& sys : datei.Systeme) {
    if (!sys.Fehler.empty()) continue;
    fz::Fuzz_Neu();
    MRFS_Name.set("eingabe.mfs");
    if (!IFS_Importieren(sys, meldung)) {
      fz::Fuzz_Pruefen(!meldung.empty(), "a refused system without a message");
      continue;
    }
    fz::Fuzz_Zeichnen_Speichern_Exportieren();
    if (++geladen == 3) break;  // enough to see how systems follow each other
  }
  return 0;
}
