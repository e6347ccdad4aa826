// The undo and redo commands over the history of model changes (model/verlauf.h), and the
// service that lets the overlaid units name the kind of their changes.
//
// "Rücknehmen" goes one step back each time, "Wiederholen" one step forward; a change made after
// going back drops the steps ahead. Either puts the model back exactly as it was after that step
// (regions, functions, letters, references, probabilities, store blocks), rebuilds the frame
// points and redraws the work area and the panel as a fresh redraw would. Where there is no step
// that way, or the heap or the store cannot take the other state, nothing happens.
//
// Rueck_Art (model/rueck.h) is the kind of the step being recorded, and after going back or
// forward the kind of the newest step done (0: none).
#pragma once

#include <cstdint>

#include "model/ifs_def.h"
#include "model/verlauf.h"

namespace farnwerk {

// The history's calls with the display switches the frame-point store holds now (the history,
// below the store, is given them): what the main loop and the services call around a gesture.
Verlauf_Anzeige Verlauf_Anzeige_Jetzt();
bool Verlauf_Schritt();
void Verlauf_Leeren();

// The undo command (command codes 8 and 18) and its other direction. Both return with the
// cursor hidden.
void Ruecknehmen();
void Wiederholen();

// How many times going back or forward has crossed a step that replaced the whole model (new,
// load, import) in this process: the model then no longer comes from the file it came from
// before, so the file services, which note the count with that file, drop what they keep of it.
uint32_t Ersetzungen_Uebergangen();

// For the overlaid units: the kind of the change they make.
void Rueck_Setzen(uint8_t Art);

}  // namespace farnwerk
