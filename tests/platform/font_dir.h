// Where the platform tests find the stroked fonts: the build's run directory when it has them,
// else the system's Hershey fonts.
#pragma once

#include <filesystem>
#include <string>

namespace farnwerk::test {

inline std::string FontDir() {
#ifdef FARNWERK_RUN_DIR
  if (std::filesystem::exists(FARNWERK_RUN_DIR "/bgi/rowmans.jhf")) return FARNWERK_RUN_DIR "/bgi";
#endif
  return "/usr/share/hershey-fonts";
}

}  // namespace farnwerk::test
