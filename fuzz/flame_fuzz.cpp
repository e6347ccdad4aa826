// Fuzz target: a .flame file through the reader and the import of each usable flame, each then
// drawn, saved and exported; and exported as a flame again, which must read back whole and
// bring back as many regions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_editor.h"
#include "formats/flame_datei.h"
#include "model/ifs_def.h"
#include "formats/mrfs_datei.h"

namespace fz = farnwerk::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace farnwerk;
  fz::Fuzz_Editor();
  fz::Fuzz_Datei("ifs/eingabe.flame", data, size);
  Flame_Datei datei;
  std::string meldung;
  if (!Flame_Datei_Lesen("ifs/eingabe.flame", datei, meldung)) {
    fz::Fuzz_Pruefen(!meldung.empty() && meldung.find('\n') == std::string::npos,
                     "a refused file without its one line");
    return 0;
  }
  fz::Fuzz_Pruefen(!datei.Systeme.empty(), "a file read without a flame");
  int geladen = 0;
  for (const Flame_System& sys : datei.Systeme) {
    if (!sys.Fehler.empty()) continue;
    fz::Fuzz_Neu();
    MRFS_Name.set("eingabe.mfs");
    Flame_Modell fm;
    if (!Flame_Importieren(sys, fm, meldung)) {
      fz::Fuzz_Pruefen(!meldung.empty(), "a refused flame without a message");
      continue;
    }
    fz::Fuzz_Zeichnen_Speichern_Exportieren();
    std::vector<std::vector<uint8_t>> bilder;
    fz::Fuzz_Pruefen(Modell_Bilder(bilder, meldung), "the imported model cannot be read: " + meldung);
    Flame_Export ex;
    fz::Fuzz_Pruefen(Flame_Text_Bauen(bilder, "x", MRFS_Ansicht{}, Flame_Kamera{}, Flame_Palette{}, ex),
                     "an imported flame cannot be exported again: " + ex.Meldung);
    Flame_Datei zurueck;
    fz::Fuzz_Pruefen(Flame_Text_Lesen(ex.Text, zurueck, meldung), "the exported flame does not read: " + meldung);
    fz::Fuzz_Pruefen(zurueck.Systeme.size() == 1 && zurueck.Systeme[0].Fehler.empty(),
                     "the exported flame is refused: " + (zurueck.Systeme.empty() ? "" : zurueck.Systeme[0].Fehler));
    Flame_Modell z;
    fz::Fuzz_Pruefen(Flame_Bilder(zurueck.Systeme[0], z, meldung) && z.Bilder.size() == bilder.size(),
                     "the exported flame does not come back: " + meldung);
    if (++geladen == 3) break;  // enough to see how flames follow each other
  }
  return 0;
}
