// Farnwerk, the IFS and MRFS editor.
#include "app/start.h"
#include "platform/backend.h"
#include "platform/dos.h"

int main() {
  farnwerk::platform::UseBackend(farnwerk::platform::WindowBackend());
  return farnwerk::platform::RunProgram(farnwerk::Farnwerk_Programm);
}
