// The history of model changes: every change of the model is one step, kept in a block of the
// extended-memory store, so "Rücknehmen" can go back any number of steps and "Wiederholen"
// forward again.
//
// A step holds, for each region it changed, the region's packed image before and after (none for
// a region that did not exist on that side), and both times the model's state around the regions:
// count, working position, active functions, letters by position, free letters, the MRFS name,
// the picture settings, the picture frame, the model's palette, the film (only in a step that changed it) and the display switches of every position. Going back or forward puts exactly that state back.
//
// Steps are found by comparison, not announced: Verlauf_Schritt compares the model with the state
// after the last step and records the difference as one step. The main loop calls it around every
// click and key, so one gesture is one step; selecting, panning and the view change no record, so
// they make none. The kind of a step is Rueck_Art at the time it is recorded (the commands write
// it as before).
//
// The history keeps at most a number of steps and of KB, dropping the oldest first; when the store
// refuses a block to anyone, the oldest steps are dropped to make room (it registers as XMS_Platz_Anmelden's giver), so
// the history never makes a command fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/bild_einstellungen.h"

namespace farnwerk {

// Kinds of steps beyond the commands' kinds 1 to 4 and 11 to 13.
constexpr uint8_t Art_Fkt_Eigenschaft = 5;      // reference, probability, colour of a function
constexpr uint8_t Art_Bereich_Eigenschaft = 14; // the region's name
constexpr uint8_t Art_Modell_Ersetzt = 20;      // new, loaded, imported
constexpr uint8_t Art_Bild_Einstellungen = 21;  // only the picture settings changed
constexpr uint8_t Art_Bildausschnitt = 22;      // only the picture frame (or the palette) changed
constexpr uint8_t Art_Film = 23;                // only the film's keyframes changed

constexpr uint32_t Verlauf_Standard_Schritte = 1000;
constexpr uint32_t Verlauf_Standard_KB = 64 * 1024;

// The display switches of every position, which the frame-point store keeps (geometry/, above
// this floor): bit 0 region, 1 functions, 2 fixed points; index 0 unused. A step records them
// with the state around the regions, so a region that comes back gets the switches it had. The
// callers that know them pass them; editing/ruecknehmen.h offers the calls with the store's own.
struct Verlauf_Anzeige {
  uint8_t Schalter[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
};

// An empty history whose starting point is the model as it is now (Modell_Start calls it, with
// no region loaded). It reserves one block of Bereich_KB KB of the store from here to
// Verlauf_Ende; false when the store cannot give it.
bool Verlauf_Start();
// Releases the blocks of every step (Modell_Ende calls it).
void Verlauf_Ende();
// Drops every step; the model as it is now, shown with these switches, becomes the starting point.
void Verlauf_Leeren(const Verlauf_Anzeige& anzeige);
void Verlauf_Grenzen(uint32_t max_schritte, uint32_t max_kb);

// Records the change since the last step as one step (dropping the steps ahead of it). True when
// there was a change and it was recorded. When the store has no room even after dropping every
// older step, the history is emptied: the change itself stands.
bool Verlauf_Schritt(const Verlauf_Anzeige& anzeige);

// What going back or forward did to the positions, for the frame-point store: for every position
// of the new state, the position its region had before (0: the region came back), and the
// display switches recorded with it (bit 0 region, 1 functions, 2 fixed points).
struct Verlauf_Umzug {
  uint8_t Vorher[16] = {};
  uint8_t Schalter[16] = {};
  bool Geaendert[16] = {};  // the region's records changed
};

// One step back or forward (a change still open is recorded first, with these switches). False,
// with nothing changed, when there is no step that way or the heap or the store cannot take the
// other state.
bool Verlauf_Zurueck(const Verlauf_Anzeige& anzeige, Verlauf_Umzug& u);
bool Verlauf_Vor(const Verlauf_Anzeige& anzeige, Verlauf_Umzug& u);

size_t Verlauf_Zurueck_Moeglich();  // steps that can be taken back
size_t Verlauf_Vor_Moeglich();      // steps that can be re-applied
uint8_t Verlauf_Art(size_t i);      // kind of step i, 0 the oldest kept
uint32_t Verlauf_KB();              // KB of the store the steps hold
uint32_t Verlauf_Bloecke();         // store blocks the steps hold

// The whole history as bytes (every step, how many are done, and the state after the last step),
// to be kept with a recovery copy; and put back from such bytes, replacing the history. The
// restored history is checked step by step as it is used, as any history is, so one that does
// not fit the model is never applied; bytes that are not a history are refused (false) and the
// history is left as it was. Steps beyond the limits are dropped, oldest first.
bool Verlauf_Packen(std::vector<uint8_t>& d);
bool Verlauf_Auspacken(const uint8_t* d, size_t n);

// The packed image of the region at position p in the state of the last step (the model as it is
// after Verlauf_Schritt, Verlauf_Zurueck or Verlauf_Vor); empty when there is none.
const std::vector<uint8_t>& Verlauf_Bild(uint8_t p);

}  // namespace farnwerk
