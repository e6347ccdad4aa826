// Adding and deleting regions ("Hinzufügen" and "Löschen" in region mode), the letters they take
// and give back, the references to a deleted region, and rebuilding the free letters.
#pragma once

#include <cstdint>

#include "model/ifs_def.h"

namespace farnwerk {

// Adds a region with the smallest free letter as the working region. Refuses silently at 15
// regions or when the store or the heap cannot give room; then nothing has changed.
void Bereich_Hinzufuegen();
// The frame a new region gets: the default frame, moved by whole fortieths of the visible work
// area to the place in view that the loaded regions' frames cover least (the nearest of equals),
// so it never lands unseen on top of another; the default frame itself when it is in view and
// nothing covers it, or when no place shows it whole.
Rahmen_Rec Freier_Rahmen();
// Deletes the working region; references of other regions' functions to it become references
// to their own region. Refuses silently when no region is loaded or a region that must be
// unpacked for it does not fit into the heap.
void Bereich_Loeschen();
// Makes every function that refers to the letter X of the working region refer to its own
// region instead, as deleting the region must. False, with nothing changed, when a region that
// must be unpacked for it does not fit into the heap.
bool Verweise_Umleiten(char X);
// Whether the region parked at pos can be unpacked once the working region is parked.
bool Passt_nach_Auslagern(uint8_t pos);
// Rebuilds Freie_Buchstaben from the letters of the loaded regions (for services that load
// regions themselves).
void Buchstaben_neu();

// The heap bytes the working region's tree holds (0 when there is none).
uint32_t Baum_Groesse();

}  // namespace farnwerk
