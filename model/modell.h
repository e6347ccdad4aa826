// The model: one MRFS of up to 15 regions. Only the working region lives on the heap, owned by
// Arbeitsbereich; the others are parked as packed images in store blocks of their own.
// Per-position tables are indexed 1..15 (entry 0 unused) and shift together when a region is
// inserted or removed.
#pragma once

#include <cstdint>

#include "model/ifs_def.h"

namespace farnwerk {

// The model state in one record, Modell_Daten, set to these start values by Modell_Start; the
// units read and write its fields by their own names (the references below).
struct Modell_Zustand {
  uint8_t Anzahl_Bereiche = 0;           // 0..15
  uint8_t Aktiver_Bereich = 0;           // position of the working region, 0 = none
  Bereichs_Rec* Arbeitsbereich = nullptr;  // nil when none is loaded
  Bereichs_Rec* Pruefbereich = nullptr;  // scratch copy for the reference check
  uint8_t Aktive_Fkt[16] = {};           // [1..15] number of the active function, 0 = none
  uint16_t Bereich_Handle[16] = {};      // [1..15] store block of each region, 0 = none
  uint16_t Bereich_KB = 6;
  // [1..15] free letters ascending, then blanks
  char Freie_Buchstaben[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  uint8_t Neu_Linear = 1;
};
extern Modell_Zustand Modell_Daten;

inline uint8_t& Anzahl_Bereiche = Modell_Daten.Anzahl_Bereiche;
inline uint8_t& Aktiver_Bereich = Modell_Daten.Aktiver_Bereich;
inline Bereichs_Rec*& Arbeitsbereich = Modell_Daten.Arbeitsbereich;
inline Bereichs_Rec*& Pruefbereich = Modell_Daten.Pruefbereich;
inline uint8_t (&Aktive_Fkt)[16] = Modell_Daten.Aktive_Fkt;
inline uint16_t (&Bereich_Handle)[16] = Modell_Daten.Bereich_Handle;
inline uint16_t& Bereich_KB = Modell_Daten.Bereich_KB;
inline char (&Freie_Buchstaben)[16] = Modell_Daten.Freie_Buchstaben;
inline uint8_t& Neu_Linear = Modell_Daten.Neu_Linear;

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
