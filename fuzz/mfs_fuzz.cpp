// Fuzz target: an .mfs file through the editor's loader, then drawn, saved and exported.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_editor.h"
#include "model/mrfs_datei.h"
#include "overlaid/anzeige.h"
#include "screen/ansicht.h"

namespace fz = farnwerk::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace farnwerk;
  fz::Fuzz_Editor();
  fz::Fuzz_Neu();
  fz::Fuzz_Datei("ifs/eingabe.mfs", data, size);
  MRFS_Ansicht ansicht;
  std::string meldung;
  if (!MRFS_Laden("ifs/eingabe.mfs", ansicht, meldung)) {
    fz::Fuzz_Pruefen(!meldung.empty(), "a refused file without a message");
    return 0;
  }
  // What the editor does after a load.
  Massstab = Massstab_Berichtigt(ansicht.Massstab);
  Scroll_X = ansicht.Scroll_X;
  Scroll_Y = ansicht.Scroll_Y;
  fz::Fuzz_Zeichnen_Speichern_Exportieren();
  return 0;
}
