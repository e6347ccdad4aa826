// The frame-point store.
//
//   Slots and start      Rahmen_init, Schalter_gepackt, Schalter_setzen, Rahmen_freigeben
//   Computing points     Bereichsrahmen_berechnen, Fktrahmen_berechnen, NL_Gitter_berechnen
//   Opening and closing  Bereich_einfuegen, Bereich_entfernen, Bereichsflags_zurueck, Lin_einfuegen
//   Reading              Bereichspunkt_X, Bereichspunkt_Y, Fktpunkt_X, Fktpunkt_Y, Gitterpunkt_X
//   Rescaling            Rahmen_skalieren
#include "geometry/rahmen_tab.h"

#include <new>
#include <utility>

namespace farnwerk {

// The index is the region's position, so opening or closing a region moves the slots above it, and
// a slot number or reference held across such a call may then mean another region.
Rahmen_Slot Rahmen_Tab[16];

namespace {

struct Flags {
  bool Bereich = true, Fkt = true, Fixpunkt = true;
};
// Set by Bereich_entfernen and cleared by Rahmen_init. Bereichsflags_zurueck leaves it set, so the
// same saved switches can be given back more than once.
bool Flags_gesichert = false;
Flags Gesicherte_Flags;

// The nothrow form yields an empty block when memory runs out, which the openings test before they
// touch the table.
Punktblock Neuer_Block(int n) { return Punktblock(new (std::nothrow) Rahmen_Punkt[n]); }

// Assigning a fresh slot releases its blocks and turns its three switches back on.
void Slot_leeren(Rahmen_Slot& s) { s = Rahmen_Slot(); }

bool Gueltig(uint8_t r) { return r >= 1 && r <= 15; }
bool Gueltig(uint8_t r, uint8_t j) { return Gueltig(r) && j >= 1 && j <= 15; }

// Moves entry `von` of slot s to `nach` (frame, mesh and fixed point together).
void Eintrag_schieben(Rahmen_Slot& s, int von, int nach) {
  // The blocks change owner and leave `von` empty, but the fixed point and its flag are only
  // copied. The callers therefore clear the entry left vacant.
  s.Fktrahmen[nach] = std::move(s.Fktrahmen[von]);
  s.NL_Gitter[nach] = std::move(s.NL_Gitter[von]);
  s.Fixpunkte[nach] = s.Fixpunkte[von];
  s.Fixpunkt_da[nach] = s.Fixpunkt_da[von];
}

void Eintrag_leeren(Rahmen_Slot& s, int j) {
  s.Fktrahmen[j].reset();
  s.NL_Gitter[j].reset();
  s.Fixpunkte[j] = {};
  s.Fixpunkt_da[j] = false;
}

// Opens entry j of slot r with a new block of n points, as a frame or as a mesh.
bool Eintrag_einfuegen(uint8_t r, uint8_t j, bool linear) {
  if (!Gueltig(r, j)) return false;
  // The block is obtained before anything shifts, so a failure leaves every entry in place.
  Punktblock neu = Neuer_Block(linear ? Rahmen_Punkte : Gitter_Punkte);
  if (!neu) return false;
  Rahmen_Slot& s = Rahmen_Tab[r];
  // For j = 3 this moves 14 to 15, then 13 to 14, down to 3 to 4; the other direction would
  // overwrite entries not yet moved. What entry 15 held is released.
  for (int i = 15; i > j; --i) Eintrag_schieben(s, i - 1, i);  // from the high end down
  Eintrag_leeren(s, j);
  (linear ? s.Fktrahmen[j] : s.NL_Gitter[j]) = std::move(neu);
  return true;
}

void Eintrag_entfernen(uint8_t r, uint8_t j) {
  if (!Gueltig(r, j)) return;
  Rahmen_Slot& s = Rahmen_Tab[r];
  Eintrag_leeren(s, j);
  // For j = 3 this moves 4 to 3, then 5 to 4, up to 15 to 14, so no gap stops the scans early.
  // Entry 15 still has its copied fixed point and is cleared afterwards.
  for (int i = j; i < 15; ++i) Eintrag_schieben(s, i + 1, i);  // from the low end up
  Eintrag_leeren(s, 15);
}

}  // namespace

// Slots and start --------------------------------------------------------------------------------

void Rahmen_init() {
  for (auto& s : Rahmen_Tab) Slot_leeren(s);
  Flags_gesichert = false;
  Gesicherte_Flags = Flags();
  Einheitsecken_setzen();
}

// An invalid slot number gives 7, all three bits set, the same as a fresh slot.
uint8_t Schalter_gepackt(uint8_t r) { return Gueltig(r) ? Schalter_gepackt(Rahmen_Tab[r]) : 7; }

// Region and fixed points on with functions off gives 1 + 4 = 5.
uint8_t Schalter_gepackt(const Rahmen_Slot& s) {
  return static_cast<uint8_t>((s.Zeige_Bereich ? 1 : 0) | (s.Zeige_Fkt ? 2 : 0) | (s.Zeige_Fixpunkt ? 4 : 0));
}

void Schalter_setzen(uint8_t r, uint8_t schalter) {
  if (!Gueltig(r)) return;
  Rahmen_Slot& s = Rahmen_Tab[r];
  s.Zeige_Bereich = (schalter & 1) != 0;
  s.Zeige_Fkt = (schalter & 2) != 0;
  s.Zeige_Fixpunkt = (schalter & 4) != 0;
}

// Only the blocks go; switches, fixed points and saved switches keep their values. Both scans then
// count 0, and reading a point gives 0.
void Rahmen_freigeben() {
  for (auto& s : Rahmen_Tab) {
    s.Bereichsrahmen.reset();
    for (int j = 0; j < 16; ++j) {
      s.Fktrahmen[j].reset();
      s.NL_Gitter[j].reset();
    }
  }
}

// Computing points -------------------------------------------------------------------------------

void Bereichsrahmen_berechnen(const Bereichs_Rec& B, uint8_t r) {
  if (!Gueltig(r) || !Rahmen_Tab[r].Bereichsrahmen) return;
  Bereichsrahmen_Punkte(Affin_aus(B.Rahmen.Koeff), Rahmen_Tab[r].Bereichsrahmen.get());
}

void Fktrahmen_berechnen(uint8_t r, uint8_t j, const Lin_Koeff& R, const Lin_Koeff& F) {
  if (!Gueltig(r, j) || !Rahmen_Tab[r].Fktrahmen[j]) return;
  Rahmen_Slot& s = Rahmen_Tab[r];
  const Affin AR = Affin_aus(R), AF = Affin_aus(F);
  Fktrahmen_Punkte(AR, AF, s.Fktrahmen[j].get());
  // The fixed point depends on both the region's and the function's coefficients, so a change to
  // either needs this call. When there is none, the stored point is zeroed so that no earlier one
  // lingers.
  s.Fixpunkt_da[j] = Fixpunkt_berechnen(AR, AF, s.Fixpunkte[j]);
  if (!s.Fixpunkt_da[j]) s.Fixpunkte[j] = {};
}

void NL_Gitter_berechnen(uint8_t r, uint8_t j, const Lin_Koeff& R, const NL_Koeff& N) {
  if (!Gueltig(r, j) || !Rahmen_Tab[r].NL_Gitter[j]) return;
  NL_Gitter_Punkte(Affin_aus(R), N, Rahmen_Tab[r].NL_Gitter[j].get());
}

void Bereich_Punkte_berechnen(const Bereichs_Rec& B, uint8_t r) {
  if (!Gueltig(r)) return;
  Bereichsrahmen_berechnen(B, r);
  // The record's kind picks the calculation, and each callee skips an entry whose matching block
  // is not open. The entries must therefore be opened before this call fills them.
  for (int j = 1; j <= B.Anzahl_Fkt && j <= 15; ++j) {
    const Funktions_Rec* F = B.Funktion[j];
    if (!F) continue;
    if (F->Linear && F->Lin) Fktrahmen_berechnen(r, j, B.Rahmen.Koeff, *F->Lin);
    if (!F->Linear && F->NL) NL_Gitter_berechnen(r, j, B.Rahmen.Koeff, *F->NL);
  }
}

// Opening and closing ----------------------------------------------------------------------------

bool Bereich_einfuegen(uint8_t r) {
  if (!Gueltig(r)) return false;
  Punktblock neu = Neuer_Block(Rahmen_Punkte);
  if (!neu) return false;
  // Runs from the top down so that no slot is overwritten before it has moved; a region in slot 15
  // is dropped. Moving empties the blocks of slot r but leaves its switches and fixed points,
  // hence the clearing below.
  for (int i = 15; i > r; --i) Rahmen_Tab[i] = std::move(Rahmen_Tab[i - 1]);
  // Slot r keeps its switches (the caller sets them) but holds no entries of its former region.
  Rahmen_Slot& s = Rahmen_Tab[r];
  for (int j = 0; j < 16; ++j) Eintrag_leeren(s, j);
  s.Bereichsrahmen = std::move(neu);
  return true;
}

void Bereich_entfernen(uint8_t r) {
  if (!Gueltig(r)) return;
  // Saved before the slot is cleared, since the shift then puts the next region's switches here.
  Gesicherte_Flags = {Rahmen_Tab[r].Zeige_Bereich, Rahmen_Tab[r].Zeige_Fkt,
                      Rahmen_Tab[r].Zeige_Fixpunkt};
  Flags_gesichert = true;
  Slot_leeren(Rahmen_Tab[r]);
  // For r = 3, slot 4 moves to 3, then 5 to 4, up to 15 to 14. Slot 15 would keep the switches of
  // the region moved out of it, so it is reset last.
  for (int i = r; i < 15; ++i) Rahmen_Tab[i] = std::move(Rahmen_Tab[i + 1]);
  Slot_leeren(Rahmen_Tab[15]);
}

void Bereichsflags_zurueck(uint8_t r) {
  if (!Gueltig(r) || !Flags_gesichert) return;
  Rahmen_Tab[r].Zeige_Bereich = Gesicherte_Flags.Bereich;
  Rahmen_Tab[r].Zeige_Fkt = Gesicherte_Flags.Fkt;
  Rahmen_Tab[r].Zeige_Fixpunkt = Gesicherte_Flags.Fixpunkt;
}

// Frames and meshes share one numbering within a slot. The flag only chooses the block's size and
// array, and either removal closes entry j whatever its kind.
bool Lin_einfuegen(uint8_t r, uint8_t j) { return Eintrag_einfuegen(r, j, true); }
bool NL_einfuegen(uint8_t r, uint8_t j) { return Eintrag_einfuegen(r, j, false); }
void Lin_entfernen(uint8_t r, uint8_t j) { Eintrag_entfernen(r, j); }
void NL_entfernen(uint8_t r, uint8_t j) { Eintrag_entfernen(r, j); }

// Reading ----------------------------------------------------------------------------------------

namespace {

// Gives nullptr for a missing block or an index past its end, which the readers below turn into 0.
const Rahmen_Punkt* Punkt(const Punktblock& b, uint8_t k, int n) {
  return (b && k < n) ? &b[k] : nullptr;
}

const Rahmen_Punkt* Bereichspunkt(uint8_t r, uint8_t k) {
  return Gueltig(r) ? Punkt(Rahmen_Tab[r].Bereichsrahmen, k, Rahmen_Punkte) : nullptr;
}
const Rahmen_Punkt* Fktpunkt(uint8_t r, uint8_t j, uint8_t k) {
  return Gueltig(r, j) ? Punkt(Rahmen_Tab[r].Fktrahmen[j], k, Rahmen_Punkte) : nullptr;
}
const Rahmen_Punkt* Gitterpunkt(uint8_t r, uint8_t j, uint8_t k) {
  return Gueltig(r, j) ? Punkt(Rahmen_Tab[r].NL_Gitter[j], k, Gitter_Punkte) : nullptr;
}

}  // namespace

// A result of 0.0 can also be a real coordinate, so it does not tell the caller whether the point
// exists.
double Bereichspunkt_X(uint8_t r, uint8_t k) {
  const Rahmen_Punkt* p = Bereichspunkt(r, k);
  return p ? p->x : 0.0;
}
double Bereichspunkt_Y(uint8_t r, uint8_t k) {
  const Rahmen_Punkt* p = Bereichspunkt(r, k);
  return p ? p->y : 0.0;
}
double Fktpunkt_X(uint8_t r, uint8_t j, uint8_t k) {
  const Rahmen_Punkt* p = Fktpunkt(r, j, k);
  return p ? p->x : 0.0;
}
double Fktpunkt_Y(uint8_t r, uint8_t j, uint8_t k) {
  const Rahmen_Punkt* p = Fktpunkt(r, j, k);
  return p ? p->y : 0.0;
}
double Gitterpunkt_X(uint8_t r, uint8_t j, uint8_t k) {
  const Rahmen_Punkt* p = Gitterpunkt(r, j, k);
  return p ? p->x : 0.0;
}
double Gitterpunkt_Y(uint8_t r, uint8_t j, uint8_t k) {
  const Rahmen_Punkt* p = Gitterpunkt(r, j, k);
  return p ? p->y : 0.0;
}

// Needs the frame block as well as the flag, because Rahmen_freigeben drops the block and leaves
// the flag set. The display switch is not consulted here.
bool Fixpunkt_vorhanden(uint8_t r, uint8_t j) {
  return Gueltig(r, j) && Rahmen_Tab[r].Fktrahmen[j] && Rahmen_Tab[r].Fixpunkt_da[j];
}

// With frames in slots 1, 2 and 4 the result is 2, as the scan stops at the gap. The test n < 15
// keeps the index n + 1 within the table.
uint8_t Rahmen_Slots_belegt() {
  uint8_t n = 0;
  while (n < 15 && Rahmen_Tab[n + 1].Bereichsrahmen) ++n;
  return n;
}

// An entry counts with either kind of block, so linear and nonlinear functions may alternate.
uint8_t Rahmen_Eintraege(uint8_t r) {
  if (!Gueltig(r)) return 0;
  const Rahmen_Slot& s = Rahmen_Tab[r];
  uint8_t n = 0;
  while (n < 15 && (s.Fktrahmen[n + 1] || s.NL_Gitter[n + 1])) ++n;
  return n;
}

// Rescaling --------------------------------------------------------------------------------------

void Rahmen_skalieren(double s) {
  // Scales about the origin in place, without the records, so rounding can build up until the
  // points are next computed from them.
  auto skaliere = [s](Rahmen_Punkt& p) {
    p.x *= s;
    p.y *= s;
  };
  for (uint8_t r = 1; r <= Rahmen_Slots_belegt(); ++r) {
    Rahmen_Slot& slot = Rahmen_Tab[r];
    // The slot scan counted only slots with a region frame, so the block exists here.
    for (int k = 0; k < Rahmen_Punkte; ++k) skaliere(slot.Bereichsrahmen[k]);
    for (uint8_t j = 1; j <= Rahmen_Eintraege(r); ++j) {
      if (slot.Fktrahmen[j]) {
        for (int k = 0; k < Rahmen_Punkte; ++k) skaliere(slot.Fktrahmen[j][k]);
        // Scaled along with its frame to stay in the same units; an absent fixed point was stored
        // as zero and remains zero.
        skaliere(slot.Fixpunkte[j]);
      } else {
        // The entry scan guarantees one of the two blocks, so without a frame there must be a
        // mesh.
        for (int k = 0; k < Gitter_Punkte; ++k) skaliere(slot.NL_Gitter[j][k]);
      }
    }
  }
}

}  // namespace farnwerk
