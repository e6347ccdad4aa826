// Graphics on the headless backend for the benchmarks that draw, with the fonts of the build's
// run directory.
#pragma once

#include <unistd.h>

#include <string>

#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/headless.h"

namespace farnwerk::bench {

inline int Mode3() { return 3; }

// The build's run directory (fonts in bgi/), beside this program's bench/ folder.
inline std::string Lauf_Verzeichnis() {
  char pfad[4096];
  const ssize_t n = readlink("/proc/self/exe", pfad, sizeof pfad - 1);
  if (n <= 0) return "run";
  std::string p(pfad, size_t(n));
  p = p.substr(0, p.rfind('/'));
  return p.substr(0, p.rfind('/')) + "/run";
}

// Opens the 800 x 600 screen headless; false when graphics do not start.
inline bool Grafik_Starten() {
  namespace pf = farnwerk::platform;
  pf::UseBackend(pf::HeadlessBackend());
  if (pf::InstallUserDriver("SVGA256", Mode3) < 0) return false;
  int driver = pf::Detect, mode = 0;
  pf::InitGraph(driver, mode, Lauf_Verzeichnis() + "/bgi");
  return pf::GraphResult() == pf::grOk;
}

}  // namespace farnwerk::bench
