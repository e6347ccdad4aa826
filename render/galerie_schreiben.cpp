// galerie_schreiben DIR: writes the gallery's designs into DIR as .mfs files (data/ifs in the
// source tree holds what it writes; run it again there after a change of a design or of the
// file format).
#include <cstdio>
#include <string>
#include <vector>

#include "formats/galerie.h"
#include "model/heap.h"
#include "platform/dos.h"

int main(int argc, char** argv) {
  using namespace farnwerk;
  if (argc != 2) {
    std::fprintf(stderr, "Aufruf: galerie_schreiben VERZEICHNIS\n");
    return 2;
  }
  Heap_Start();
  Vorgaben_Grundwerte();
  for (const Entwurf& e : Galerie_Entwuerfe()) {
    std::vector<uint8_t> d;
    std::string meldung;
    if (!Entwurf_Datei(e, d, meldung)) {
      std::fprintf(stderr, "%s: %s\n", e.name.c_str(), meldung.c_str());
      return 1;
    }
    const std::string pfad = std::string(argv[1]) + "/" + e.name + ".mfs";
    int fehler = 0;
    if (!platform::WriteFileAtomically(pfad, d.data(), d.size(), &fehler)) {
      std::fprintf(stderr, "kann %s nicht schreiben\n", pfad.c_str());
      return 1;
    }
  }
  return 0;
}
