// Fuzz target: an .mfs file through the editor's loader, then drawn, saved and exported.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "fuzz/fuzz_editor.h"
#include "formats/mrfs_datei.h"
#include "overlaid/anzeige.h"
#include "screen/ansicht.h"

namespace fz = farnwerk::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace farnwerk;
  fz::Fuzz_Editor();
  fz::Fuzz_Neu();
  // A mutated file almost never keeps its checksum right, and the check would stop it before
  // anything of interest: the checksum is set afresh (its refusal is tested elsewhere).
  std::vector<uint8_t> d(data, data + size);
  if (d.size() >= MRFS_Kopf + MRFS_Pruefsumme) {
    const size_t n = d.size() - MRFS_Pruefsumme;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), d.data(), static_cast<uInt>(n));
    for (size_t i = 0; i < 4; ++i) d[n + i] = static_cast<uint8_t>(crc >> (8 * i));
  }
  fz::Fuzz_Datei("ifs/eingabe.mfs", d.data(), d.size());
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
