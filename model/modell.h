// The model: one MRFS of up to 15 regions. Only the working region lives on the heap, owned by
// Arbeitsbereich; the others are parked as packed images in store blocks of their own.
// Per-position tables are indexed 1..15 (entry 0 unused) and shift together when a region is
// inserted or removed.
#pragma once

#include <cstdint>

#include "model/ifs_def.h"

namespace farnwerk {

extern uint8_t Anzahl_Bereiche;          // 0..15
extern uint8_t Aktiver_Bereich;          // position of the working region, 0 = none
extern Bereichs_Rec* Arbeitsbereich;     // nil when none is loaded
extern Bereichs_Rec* Pruefbereich;       // scratch copy for the reference check
extern uint8_t Aktive_Fkt[16];           // [1..15] number of the active function, 0 = none
extern uint16_t Bereich_Handle[16];      // [1..15] store block of each region, 0 = none
extern uint16_t Bereich_KB;              // 6
extern char Freie_Buchstaben[16];        // [1..15] free letters ascending, then blanks
extern uint8_t Neu_Linear;               // 1

// A region's letter: 'A' to 'O'.
inline bool Ist_Buchstabe(char c) { return c >= 'A' && c <= 'O'; }
char Get_Bereichsnummer(uint8_t i);
uint8_t Bereichsindex(char letter);

// Model start: empty MRFS, an empty history with its store block (Verlauf_Start). Returns false
// when that block cannot be had (the start-up then ends with exit code 1).
bool Modell_Start();
// Releases the working region's records, every region block and the history's blocks.
void Modell_Ende();

// Record helpers with exact sizes through the heap accounting. nullptr when the heap is short.
Funktions_Rec* Fkt_Neu();                 // 30 bytes
void Fkt_Frei(Funktions_Rec* f);          // its coefficients and list too
Bereichs_Rec* Bereich_Neu();              // 120 bytes
void Bereich_Frei(Bereichs_Rec* b);       // its functions too

}  // namespace farnwerk
