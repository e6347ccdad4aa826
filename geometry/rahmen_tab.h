// The frame-point store: per loaded region (slot r = region position 1..15) the points of its
// frame, of every linear function's frame and fixed point and of every nonlinear function's mesh,
// in frame units, with the region's three display switches. Drawing and picking read only these
// points; the commands that change a record recompute its points right after the change.
//
// Scans: slots run r = 1, 2, ... and stop at the first slot without a region frame; a slot's
// entries run j = 1, 2, ... and stop at the first j with neither a frame nor a mesh.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/affin.h"
#include "model/ifs_def.h"

namespace farnwerk {

constexpr int Rahmen_Punkte = 5;   // frame: corners 0..3 and corner 0 again
constexpr int Gitter_Punkte = 16;  // mesh: index 4 * row + column

using Punktblock = std::unique_ptr<Rahmen_Punkt[]>;  // nullptr = no block

struct Rahmen_Slot {
  Punktblock Bereichsrahmen;           // 5 points, or none: the slot is not in use
  Punktblock Fktrahmen[16];            // [1..15] 5 points of linear function j, or none
  Punktblock NL_Gitter[16];            // [1..15] 16 points of nonlinear function j, or none
  Rahmen_Punkt Fixpunkte[16];          // [1..15] fixed point of linear function j
  bool Fixpunkt_da[16] = {};           // [1..15] false: the map has no unique fixed point
  bool Zeige_Bereich = true;
  bool Zeige_Fkt = true;
  bool Zeige_Fixpunkt = true;
};

extern Rahmen_Slot Rahmen_Tab[16];  // [1..15]; [0] unused

// All slots without blocks, all switches on, no saved switches; sets Einheitsecken.
void Rahmen_init();
// Releases every block of every slot.
void Rahmen_freigeben();

// Points from the records. The block to be written must exist; otherwise nothing happens.
void Bereichsrahmen_berechnen(const Bereichs_Rec& B, uint8_t r);
void Fktrahmen_berechnen(uint8_t r, uint8_t j, const Lin_Koeff& R, const Lin_Koeff& F);
void NL_Gitter_berechnen(uint8_t r, uint8_t j, const Lin_Koeff& R, const NL_Koeff& N);
// The region frame and every existing entry of slot r from B and its functions.
void Bereich_Punkte_berechnen(const Bereichs_Rec& B, uint8_t r);

// The three display switches of slot r packed into bits 0 (region), 1 (functions) and
// 2 (fixed points), and set from such a byte; the history keeps them with its steps.
uint8_t Schalter_gepackt(uint8_t r);
uint8_t Schalter_gepackt(const Rahmen_Slot& s);
void Schalter_setzen(uint8_t r, uint8_t schalter);

// Opening and closing. An opening returns false, and changes nothing, when no memory is left
// for the new block.
bool Bereich_einfuegen(uint8_t r);
void Bereich_entfernen(uint8_t r);
// Gives slot r the switches of the slot last closed by Bereich_entfernen (none saved yet:
// the switches stay as they are).
void Bereichsflags_zurueck(uint8_t r);
bool Lin_einfuegen(uint8_t r, uint8_t j);
bool NL_einfuegen(uint8_t r, uint8_t j);
void Lin_entfernen(uint8_t r, uint8_t j);
void NL_entfernen(uint8_t r, uint8_t j);

// Reading points (0 for a block that does not exist).
double Bereichspunkt_X(uint8_t r, uint8_t k);
double Bereichspunkt_Y(uint8_t r, uint8_t k);
double Fktpunkt_X(uint8_t r, uint8_t j, uint8_t k);
double Fktpunkt_Y(uint8_t r, uint8_t j, uint8_t k);
double Gitterpunkt_X(uint8_t r, uint8_t j, uint8_t k);
double Gitterpunkt_Y(uint8_t r, uint8_t j, uint8_t k);
// The fixed point of linear entry j; false when there is none to show.
bool Fixpunkt_vorhanden(uint8_t r, uint8_t j);

// Slots in use (scan from 1) and entries of slot r (scan from 1).
uint8_t Rahmen_Slots_belegt();
uint8_t Rahmen_Eintraege(uint8_t r);

// Multiplies every stored point by s (a change of Massstab by the factor s).
void Rahmen_skalieren(double s);

}  // namespace farnwerk
