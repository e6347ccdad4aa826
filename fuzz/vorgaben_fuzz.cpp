// Fuzz target: a "Defaults.def" through the start-up reader; new regions and functions then take
// its values and are drawn, saved and exported. A file shorter than one record ends the program
// (run-time error 100, tested elsewhere), so only whole records are tried.
#include <cstddef>
#include <cstdint>

#include "editing/bereich_edit.h"
#include "editing/fkt_edit.h"
#include "formats/vorgaben_datei.h"
#include "fuzz/fuzz_editor.h"
#include "model/ifs_def.h"
#include "mouse/mymouse.h"

namespace fz = farnwerk::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace farnwerk;
  if (size < Groesse_Vorgaben) return 0;
  fz::Fuzz_Editor();
  fz::Fuzz_Neu();
  fz::Fuzz_Datei("Defaults.def", data, size);
  Vorgaben_Laden();
  // Two regions of three functions, as a user builds them from the defaults.
  for (int r = 0; r < 2; ++r) {
    Bereich_Hinzufuegen();
    for (int j = 0; j < 3; ++j) Fkt_Hinzufuegen();
  }
  MouseWeg();
  fz::Fuzz_Zeichnen_Speichern_Exportieren();
  return 0;
}
