// Fuzz target: a "help.hlp" shown topic by topic in the help window, each closed by a click on
// its button. The file is only read, so there is nothing to save or export.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_editor.h"
#include "mouse/mymouse.h"
#include "platform/headless.h"
#include "screen/textfenster.h"

namespace fz = farnwerk::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace farnwerk;
  namespace pf = farnwerk::platform;
  fz::Fuzz_Editor();
  fz::Fuzz_Neu();
  fz::Fuzz_Datei("help.hlp", data, size);
  // The first, a middle and the last topic the program asks for, and one it never asks for.
  for (uint8_t thema : {0, 7, 15, 200}) {
    // The window puts the cursor on its button: a press and a release there close it.
    pf::ScriptEvent ab{pf::ScriptEvent::Down}, auf{pf::ScriptEvent::Up};
    pf::SetScript({ab, auf});
    Hilfe_Zeigen(thema);
    MouseWeg();
  }
  return 0;
}
