// Farnwerk in a browser tab: the same editor, its window the page's canvas (web/ holds the page).
#include <sys/stat.h>

#include <cstdio>

#include "app/start.h"
#include "platform/backend.h"
#include "platform/dos.h"

int main() {
  // The browser's file system starts with a umask that would save every file unreadable.
  umask(022);
  // The page waits for this line before it lets a test drive the editor: input before the main
  // loop is flushed with the start-up's keys.
  farnwerk::Vor_Hauptschleife = [] {
    std::printf("farnwerk: bereit\n");
    std::fflush(stdout);
  };
  farnwerk::platform::UseBackend(farnwerk::platform::WindowBackend());
  return farnwerk::platform::RunProgram(farnwerk::Farnwerk_Programm);
}
