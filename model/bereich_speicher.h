// Region storage: the packed image of a region in its store block, parking
// and unpacking the working region, the scratch copy for the reference check, and switching the
// working region.
//
// Image layout, at increasing offsets from 0: the region record (120 bytes), then per function
// its record (30), its Lin_Koeff (36) or NL_Koeff (276) by its Linear flag, and its list (40).
// Pointers are written as zeros. The largest image (15 nonlinear functions) is 5,310 bytes.
//
// An image is checked before anything is built from it: more than 15 functions, a letter outside
// 'A'..'O', a function number that is not its index or a Linear byte other than 0 and 1 refuse
// the image. Unpacking builds the whole tree before it is handed over; when the heap runs short
// everything allocated so far is released again and the unpacking reports failure.
#pragma once

#include <cstdint>

#include "model/ifs_def.h"

namespace farnwerk {

constexpr uint32_t Bild_Kopf = 120;           // region record
constexpr uint32_t Bild_Groesste = 5310;      // 120 + 15 * (30 + 276 + 40)
constexpr uint32_t Bild_Puffer = 6 * 1024;    // one store block of Bereich_KB KB

// The image of the tree B into out (at least Bild_Puffer bytes); returns its length. B must hold
// its coefficient record by its Linear flag and its list for every function 1..Anzahl_Fkt.
uint32_t Bereich_Bild_Schreiben(const Bereichs_Rec& B, uint8_t* out);
// Checks an image of laenge bytes; returns its length, or 0 when it is refused.
uint32_t Bereich_Bild_Pruefen(const uint8_t* in, uint32_t laenge);
// A new tree on the heap from a checked image; nullptr when the image is refused or the heap is
// short (then nothing stays allocated).
Bereichs_Rec* Bereich_Bild_Lesen(const uint8_t* in, uint32_t laenge);
// The heap bytes a tree of this image needs (0 for a refused image).
uint32_t Bereich_Bild_Heapbedarf(const uint8_t* in, uint32_t laenge);

// Parks Arbeitsbereich into Bereich_Handle[Position]; afterwards Arbeitsbereich is nil and its
// records are released. Nothing for Position 0 or without a working region. False when there is
// no block to write into or the write fails: then the region stays.
bool Bereich_Auslagern(uint8_t Position);
// Unpacks the region of Bereich_Handle[Position] as Arbeitsbereich. The caller has parked the
// former working region and sets Aktiver_Bereich. False when the block cannot be read, the image
// is refused or the heap is short: Arbeitsbereich is then left as it was.
bool Bereich_Einlagern(uint8_t Position);
// Unpacks the region parked at Position into Pruefbereich (a former scratch copy is released
// first). False, with Pruefbereich nil, when that fails.
bool Bereich_Kopieren(uint8_t Position);
// True when no function of a region other than the one at Ausser refers to Buchstabe; false when
// no region is loaded, true when exactly one is. A region whose copy cannot be made counts as
// referring to the letter, so a deletion that relies on the answer is refused. The scratch copy
// is released in every case.
bool Buchstabe_frei(uint8_t Ausser, char Buchstabe);
// The image of the region at Position into bild (at least Bild_Puffer bytes): the working region
// from the heap, any other from its block. Its length, 0 when there is none to be had.
uint32_t Bereich_Bild_Holen(uint8_t Position, uint8_t* bild);
// Releases a whole region tree and sets the pointer to nil.
void Bereich_Baum_Freigeben(Bereichs_Rec*& B);

// Makes the region at position neu the working region: parks the working region into its own
// block, sets Aktiver_Bereich and unpacks neu. When neu cannot be unpacked the former working
// region is unpacked again, Aktiver_Bereich keeps its value, and the result is false.
bool Bereich_Wechseln(uint8_t neu);

}  // namespace farnwerk
