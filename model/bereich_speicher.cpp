// Region storage: packing a region tree into its image and back, parking and unpacking the
// working region, the reference check over the parked regions, and switching regions.
//
//   Image          Bereich_Bild_Schreiben, Bereich_Bild_Pruefen, Bereich_Bild_Lesen
//   Store          Bereich_Auslagern, Bereich_Einlagern, Bereich_Kopieren
//   Letters        Buchstabe_frei
//   Switching      Bereich_Wechseln
#include "model/bereich_speicher.h"

#include <cstring>

#include "model/heap.h"
#include "model/modell.h"
#include "model/xms_speicher.h"

namespace farnwerk {

namespace {

uint16_t Koeff_Groesse(bool linear) { return linear ? Groesse_Lin : Groesse_NL; }

uint16_t Block(uint8_t Position) { return Position >= 1 && Position <= 15 ? Bereich_Handle[Position] : 0; }

// One move from a store block into ordinary memory; false when the store refused it.
bool Lesen(uint16_t handle, uint32_t offset, uint8_t* ziel, uint32_t laenge) {
  return XMS_Kopieren(handle, offset, 0, reinterpret_cast<uintptr_t>(ziel), laenge / 2) == XMS_Ergebnis::Ok;
}

// Reads the image from a block record by record, checking as it goes so that a damaged count or
// flag never makes it read past the block. Returns the length read, 0 when refused.
uint32_t Bild_aus_Block(uint16_t handle, uint8_t* bild) {
  if (handle == 0) return 0;
  if (!Lesen(handle, 0, bild, Bild_Kopf)) return 0;
  const uint8_t anzahl = bild[59];
  if (anzahl > 15 || !Ist_Buchstabe(bild[0])) return 0;
  uint32_t off = Bild_Kopf;
  for (int i = 1; i <= anzahl; ++i) {
    if (!Lesen(handle, off, bild + off, Groesse_Fkt)) return 0;
    const uint8_t linear = bild[off + 1];
    if (linear > 1) return 0;
    off += Groesse_Fkt;
    const uint32_t rest = Koeff_Groesse(linear == 1) + Groesse_Liste;
    if (off + rest > Bild_Puffer || !Lesen(handle, off, bild + off, rest)) return 0;
    off += rest;
  }
  return Bereich_Bild_Pruefen(bild, off);
}

}  // namespace

// Image ----------------------------------------------------------------------------------------

uint32_t Bereich_Bild_Schreiben(const Bereichs_Rec& B, uint8_t* out) {
  if (B.Anzahl_Fkt > 15) return 0;
  Bereichs_Rec_Schreiben(B, out);
  uint32_t off = Bild_Kopf;
  for (int i = 1; i <= B.Anzahl_Fkt; ++i) {
    const Funktions_Rec* F = B.Funktion[i];
    if (F == nullptr || F->Liste == nullptr) return 0;
    if (F->Linear ? F->Lin == nullptr : F->NL == nullptr) return 0;
    Funktions_Rec_Schreiben(*F, out + off);
    off += Groesse_Fkt;
    if (F->Linear) {
      Lin_Koeff_Schreiben(*F->Lin, out + off);
    } else {
      NL_Koeff_Schreiben(*F->NL, out + off);
    }
    off += Koeff_Groesse(F->Linear);
    std::memcpy(out + off, F->Liste->Zeichen, Groesse_Liste);
    off += Groesse_Liste;
  }
  return off;
}

uint32_t Bereich_Bild_Pruefen(const uint8_t* in, uint32_t laenge) {
  if (laenge < Bild_Kopf || !Ist_Buchstabe(in[0])) return 0;
  const uint8_t anzahl = in[59];
  if (anzahl > 15) return 0;
  uint32_t off = Bild_Kopf;
  for (int i = 1; i <= anzahl; ++i) {
    if (off + Groesse_Fkt > laenge) return 0;
    const uint8_t* f = in + off;
    if (f[0] != i || f[1] > 1 || !Ist_Buchstabe(f[2])) return 0;
    off += Groesse_Fkt + Koeff_Groesse(f[1] == 1) + Groesse_Liste;
    if (off > laenge) return 0;
  }
  return off;
}

uint32_t Bereich_Bild_Heapbedarf(const uint8_t* in, uint32_t laenge) {
  const uint32_t n = Bereich_Bild_Pruefen(in, laenge);
  if (n == 0) return 0;
  uint32_t bedarf = Groesse_Bereich;
  uint32_t off = Bild_Kopf;
  for (int i = 1; i <= in[59]; ++i) {
    const bool linear = in[off + 1] == 1;
    bedarf += Groesse_Fkt + Koeff_Groesse(linear) + Groesse_Liste;
    off += Groesse_Fkt + Koeff_Groesse(linear) + Groesse_Liste;
  }
  return bedarf;
}

Bereichs_Rec* Bereich_Bild_Lesen(const uint8_t* in, uint32_t laenge) {
  if (Bereich_Bild_Pruefen(in, laenge) == 0) return nullptr;
  Bereichs_Rec* B = Bereich_Neu();
  if (B == nullptr) return nullptr;
  *B = Bereichs_Rec_Lesen(in);
  const uint8_t anzahl = B->Anzahl_Fkt;
  // The count grows with the functions attached, so a release on shortage finds exactly them.
  B->Anzahl_Fkt = 0;
  uint32_t off = Bild_Kopf;
  for (int i = 1; i <= anzahl; ++i) {
    Funktions_Rec* F = Fkt_Neu();
    if (F == nullptr) {
      Bereich_Frei(B);
      return nullptr;
    }
    *F = Funktions_Rec_Lesen(in + off);
    B->Funktion[i] = F;
    B->Anzahl_Fkt = static_cast<uint8_t>(i);
    off += Groesse_Fkt;
    if (F->Linear) {
      F->Lin = Heap_Neu<Lin_Koeff>(Groesse_Lin);
      if (F->Lin != nullptr) *F->Lin = Lin_Koeff_Lesen(in + off);
    } else {
      F->NL = Heap_Neu<NL_Koeff>(Groesse_NL);
      if (F->NL != nullptr) *F->NL = NL_Koeff_Lesen(in + off);
    }
    off += Koeff_Groesse(F->Linear);
    F->Liste = Heap_Neu<Fkt_Liste>(Groesse_Liste);
    if (F->Liste != nullptr) std::memcpy(F->Liste->Zeichen, in + off, Groesse_Liste);
    off += Groesse_Liste;
    if ((F->Linear ? F->Lin == nullptr : F->NL == nullptr) || F->Liste == nullptr) {
      Bereich_Frei(B);
      return nullptr;
    }
  }
  return B;
}

// Store ----------------------------------------------------------------------------------------

bool Bereich_Auslagern(uint8_t Position) {
  if (Position == 0 || Arbeitsbereich == nullptr) return true;
  const uint16_t handle = Block(Position);
  // Handle 0 would address ordinary memory: there is nowhere to park, so the region stays.
  if (handle == 0) return false;
  uint8_t bild[Bild_Puffer];
  const uint32_t laenge = Bereich_Bild_Schreiben(*Arbeitsbereich, bild);
  if (laenge == 0) return false;
  // A region whose image did not arrive keeps its records; releasing them would lose it.
  if (XMS_Kopieren(0, reinterpret_cast<uintptr_t>(bild), handle, 0, laenge / 2) != XMS_Ergebnis::Ok) return false;
  Bereich_Baum_Freigeben(Arbeitsbereich);
  return true;
}

bool Bereich_Einlagern(uint8_t Position) {
  uint8_t bild[Bild_Puffer];
  const uint32_t laenge = Bild_aus_Block(Block(Position), bild);
  if (laenge == 0) return false;
  Bereichs_Rec* B = Bereich_Bild_Lesen(bild, laenge);
  if (B == nullptr) return false;
  Arbeitsbereich = B;
  return true;
}

bool Bereich_Kopieren(uint8_t Position) {
  Bereich_Baum_Freigeben(Pruefbereich);
  uint8_t bild[Bild_Puffer];
  const uint32_t laenge = Bild_aus_Block(Block(Position), bild);
  if (laenge == 0) return false;
  Pruefbereich = Bereich_Bild_Lesen(bild, laenge);
  return Pruefbereich != nullptr;
}

uint32_t Bereich_Bild_Holen(uint8_t Position, uint8_t* bild) {
  if (Position < 1 || Position > 15) return 0;
  if (Position == Aktiver_Bereich)
    return Arbeitsbereich != nullptr ? Bereich_Bild_Schreiben(*Arbeitsbereich, bild) : 0;
  return Bild_aus_Block(Block(Position), bild);
}

void Bereich_Baum_Freigeben(Bereichs_Rec*& B) {
  Bereich_Frei(B);
  B = nullptr;
}

// Letters --------------------------------------------------------------------------------------

bool Buchstabe_frei(uint8_t Ausser, char Buchstabe) {
  if (Anzahl_Bereiche == 0) return false;
  if (Anzahl_Bereiche == 1) return true;
  for (uint8_t i = 1; i <= Anzahl_Bereiche && i <= 15; ++i) {
    if (i == Ausser) continue;
    bool verwiesen = true;  // a region that cannot be looked at may refer to it
    if (Bereich_Kopieren(i)) {
      verwiesen = false;
      for (int j = 1; j <= Pruefbereich->Anzahl_Fkt; ++j) {
        if (Pruefbereich->Funktion[j]->Bereich == Buchstabe) {
          verwiesen = true;
          break;
        }
      }
    }
    Bereich_Baum_Freigeben(Pruefbereich);
    if (verwiesen) return false;
  }
  return true;
}

// Switching ------------------------------------------------------------------------------------

bool Bereich_Wechseln(uint8_t neu) {
  const uint8_t alt = Aktiver_Bereich;
  if (!Bereich_Auslagern(alt)) return false;
  Aktiver_Bereich = neu;
  if (Bereich_Einlagern(neu)) return true;
  // The old region's records were just released, so its tree fits the heap again.
  Aktiver_Bereich = alt;
  if (alt != 0) Bereich_Einlagern(alt);
  return false;
}

}  // namespace farnwerk
