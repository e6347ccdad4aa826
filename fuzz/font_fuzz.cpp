// Fuzz target: a Hershey .jhf font through the font loader, as the face that serves the default
// and the small font; an accepted face draws and measures every character the program can show.
// A font is only read, so there is nothing to save or export.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_editor.h"
#include "platform/fonts.h"
#include "platform/graph.h"

namespace fz = farnwerk::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace pf = farnwerk::platform;
  fz::Fuzz_Editor();
  std::filesystem::create_directories("fuzzbgi");
  fz::Fuzz_Datei("fuzzbgi/rowmans.jhf", data, size);
  if (pf::LoadFonts("fuzzbgi") != pf::grOk) return 0;
  std::string alle;
  for (int c = 1; c < 256; ++c) alle += static_cast<char>(c);
  for (int font : {pf::DefaultFont, pf::SmallFont}) {
    for (int groesse : {1, 4, 10, 40}) {
      pf::SetTextStyle(font, pf::HorizDir, groesse);
      for (int h : {pf::LeftText, pf::CenterText, pf::RightText}) {
        pf::SetTextJustify(h, pf::CenterText);
        pf::OutTextXY(400, 300, alle);
        pf::OutTextXY(-30000, 30000, alle);
      }
      const int breite = pf::TextWidth(alle);
      fz::Fuzz_Pruefen(breite >= 0, "a negative text width");
      pf::TextHeight(alle);
    }
  }
  return 0;
}
