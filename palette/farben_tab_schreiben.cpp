// farben_tab_schreiben <path>: writes the built-in colour table, so the run directory starts
// with a Farben.tab.
#include <cstdio>

#include "palette/farben_tab.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: farben_tab_schreiben <path>\n");
    return 2;
  }
  if (!farnwerk::Farben_Tab_Schreiben(argv[1], farnwerk::Farben_Tab_Eingebaut())) {
    std::fprintf(stderr, "farben_tab_schreiben: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
