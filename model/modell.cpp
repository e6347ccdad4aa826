// The model state: the loaded regions, their letters, and the records of the working region.
//
//   State            Modell_Daten, the record of modell.h
//   Letters          Get_Bereichsnummer, Bereichsindex
//   Records          Fkt_Neu, Fkt_Frei, Bereich_Neu, Bereich_Frei
//   Start and end    Modell_Start, Modell_Ende
#include "model/modell.h"

#include "model/bild_einstellungen.h"
#include "model/bildmodell.h"
#include "model/heap.h"
#include "model/rueck.h"
#include "model/verlauf.h"
#include "model/xms_speicher.h"

namespace farnwerk {

Modell_Zustand Modell_Daten;

// Letters --------------------------------------------------------------------------------------
// The used and the free letters together are the first k letters from 'A', so a position maps to
// its letter by stepping over the free letters at or below it.

char Get_Bereichsnummer(uint8_t i) {
  char kandidat = static_cast<char>('A' + i - 1);
  for (int n = 1; n <= 15; ++n) {
    const char frei = Freie_Buchstaben[n];
    if (frei == ' ' || frei > kandidat) break;
    ++kandidat;
  }
  return kandidat;
}

uint8_t Bereichsindex(char letter) {
  int index = letter - 'A' + 1;
  for (int n = 1; n <= 15; ++n) {
    const char frei = Freie_Buchstaben[n];
    if (frei == ' ' || frei > letter) break;
    --index;
  }
  return static_cast<uint8_t>(index);
}

// Records --------------------------------------------------------------------------------------

Funktions_Rec* Fkt_Neu() { return Heap_Neu<Funktions_Rec>(Groesse_Fkt); }

void Fkt_Frei(Funktions_Rec* f) {
  if (f == nullptr) return;
  // Each coefficient record goes with its own size, whatever Linear claims, so none is lost.
  Heap_Freigeben(f->Lin, Groesse_Lin);
  Heap_Freigeben(f->NL, Groesse_NL);
  Heap_Freigeben(f->Liste, Groesse_Liste);
  Heap_Freigeben(f, Groesse_Fkt);
}

Bereichs_Rec* Bereich_Neu() { return Heap_Neu<Bereichs_Rec>(Groesse_Bereich); }

void Bereich_Frei(Bereichs_Rec* b) {
  if (b == nullptr) return;
  const int n = b->Anzahl_Fkt > 15 ? 15 : b->Anzahl_Fkt;
  for (int i = 1; i <= n; ++i) Fkt_Frei(b->Funktion[i]);
  Heap_Freigeben(b, Groesse_Bereich);
}

// Start and end --------------------------------------------------------------------------------

namespace {

// No region loaded, as at the start; the block size and the kind of new functions stay.
void Leeres_Modell() {
  Modell_Zustand leer;
  leer.Bereich_KB = Bereich_KB;
  leer.Neu_Linear = Neu_Linear;
  Modell_Daten = leer;
}

}  // namespace

bool Modell_Start() {
  Modell_Daten = Modell_Zustand{};
  Rueck_Art = 0;
  Bildmodell_Start();
  Modell_Einstellungen = Bild_Einstellungen{};
  return Verlauf_Start();
}

void Modell_Ende() {
  Verlauf_Ende();
  if (Arbeitsbereich != nullptr) Bereich_Frei(Arbeitsbereich);
  Bereich_Frei(Pruefbereich);
  for (int i = 1; i <= Anzahl_Bereiche && i <= 15; ++i) {
    if (Bereich_Handle[i] != 0) XMS_Freigeben(Bereich_Handle[i]);
  }
  Leeres_Modell();
}

}  // namespace farnwerk
