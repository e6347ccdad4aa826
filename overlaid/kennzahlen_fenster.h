// The figures of the model on screen: the "Kennzahlen" window at the right of the work area
// (dimensions, the box count's log-log plot, contraction of the working region's functions, the
// cycles and the verdict), the region graph drawn over the work area, balanced probabilities and
// the step-by-step picture.
//
// The window and the graph are no modal windows: they stay while the user works and follow every
// change. The main loop calls Analyse_Nachfuehren after each gesture; it redraws them when the
// model or the view changed or when something was drawn over them.
#pragma once

#include <cstdint>

namespace farnwerk {

constexpr uint8_t Hilfe_Kennzahlen = 27, Hilfe_Bereichsgraph = 28, Hilfe_Schrittweise = 29,
                  Hilfe_Ausgleichen = 30;

void Analyse_Start();

// The window. Schalten opens or closes it (cursor hidden).
bool Kennzahlen_Offen();
void Kennzahlen_Schalten();
// Whether (mx, my) lies over the open window, and a click there ("Schließen" closes it); the
// cursor is shown on entry and exit.
bool In_Kennzahlen();
void Kennzahlen_Klick();
// The window's rectangle (absolute screen pixels) and its "Schließen" button, for tests.
struct Kenn_Rechteck {
  int16_t x0, y0, x1, y1;
};
Kenn_Rechteck Kennzahlen_Lage();
Kenn_Rechteck Kennzahlen_Schliessen_Knopf();

// The region graph over the work area; frames carry their region's letter while it is on.
bool Bereichsgraph_An();
void Bereichsgraph_Schalten();  // cursor hidden

// After every gesture (cursor shown on entry and exit).
void Analyse_Nachfuehren();

// "Wahrscheinlichkeiten ausgleichen": every region's probabilities spread the points evenly over
// the attractor; the working region's functions locked in the probability dialog keep theirs.
// One step of the history. False, with nothing changed, when there is nothing to balance.
bool Wahrscheinlichkeiten_Ausgleichen_Befehl();

// "Schrittweise": the frames filled, then their images under the system once, twice, ...; a key
// or a left click steps on, Esc or a right click ends. Cursor hidden on entry and exit. Returns
// the last step shown (-1: nothing to show).
int Schrittweise();

}  // namespace farnwerk
