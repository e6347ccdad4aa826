// Farbtopf, the palette editor.
#include "farbtopf/farbtopf.h"
#include "platform/backend.h"
#include "platform/dos.h"

// Installs the window backend before the editor starts, then returns RunProgram's result as exit
// code.
int main() {
  farnwerk::platform::UseBackend(farnwerk::platform::WindowBackend());
  return farnwerk::platform::RunProgram(farnwerk::Farbtopf_Programm);
}
