// Start-up and shutdown of Farnwerk: the modules in their fixed order, the directory checks, the
// graphics start, the title screen while the palette loads, the main screen, the main loop and
// the release of everything at the end.
#pragma once

namespace farnwerk {

// The whole program; ends through platform::Halt (run it with platform::RunProgram). Every
// unit's start procedure runs on the way in, so a test can run it again in the same process.
void Farnwerk_Programm();

// Tests: when set, called once the main screen stands and the cursor is shown, right before the
// main loop runs, so a whole-program test can look at the screen or wrap single loop targets
// (Ziele) as the loop's own tests do. The program never sets it.
extern void (*Vor_Hauptschleife)();

// The detect routine of the "SVGA256" driver: mode 3, 800 x 600 with 256 colours.
int SVGA_Erkennen();
// Registers the driver and opens graphics; on failure the message, a wait for Enter, exit 0.
void Graphik_Start();
// The title screen: stacked title, palette from "Farben.tab", frames, layout values, stars.
void Titelbild();

}  // namespace farnwerk
