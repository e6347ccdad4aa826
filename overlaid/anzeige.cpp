// Full redraws of the services that replace the model or change the view.
#include "overlaid/anzeige.h"

#include <memory>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/bereich_speicher.h"
#include "model/modell.h"
#include "model/xms_speicher.h"
#include "overlaid/einheiten.h"
#include "platform/cp437.h"

namespace farnwerk {

unsigned char Aktive_Nummer() {
  return Aktiver_Bereich == 0 || Arbeitsbereich == nullptr ? 0 : Aktive_Fkt[Aktiver_Bereich];
}

namespace {

// A parked region decoded beside the heap. The points are built after the model has been
// replaced, when a short heap can no longer refuse anything, so they must not need room there.
struct Geparkt {
  Bereichs_Rec B;
  Funktions_Rec F[16];
  Lin_Koeff L[16];
  NL_Koeff N[16];
};

bool Geparkt_Lesen(uint8_t r, Geparkt& g) {
  std::vector<uint8_t> bild(Bild_Puffer, 0);
  if (Bereich_Handle[r] == 0) return false;
  if (XMS_Kopieren(Bereich_Handle[r], 0, 0, reinterpret_cast<uintptr_t>(bild.data()), Bild_Puffer / 2) !=
          XMS_Ergebnis::Ok ||
      Bereich_Bild_Pruefen(bild.data(), Bild_Puffer) == 0)
    return false;
  g.B = Bereichs_Rec_Lesen(bild.data());
  uint32_t off = Bild_Kopf;
  for (uint8_t j = 1; j <= g.B.Anzahl_Fkt && j <= 15; ++j) {
    Funktions_Rec& F = g.F[j];
    F = Funktions_Rec_Lesen(bild.data() + off);
    off += Groesse_Fkt;
    F.Lin = nullptr;
    F.NL = nullptr;
    F.Liste = nullptr;
    if (F.Linear) {
      g.L[j] = Lin_Koeff_Lesen(bild.data() + off);
      F.Lin = &g.L[j];
      off += Groesse_Lin;
    } else {
      g.N[j] = NL_Koeff_Lesen(bild.data() + off);
      F.NL = &g.N[j];
      off += Groesse_NL;
    }
    off += Groesse_Liste;
    g.B.Funktion[j] = &F;
  }
  return true;
}

}  // namespace

void Punkte_Neu_Berechnen() {
  auto geparkt = std::make_unique<Geparkt>();
  for (uint8_t r = 1; r <= Anzahl_Bereiche && r <= 15; ++r) {
    if (!Rahmen_Tab[r].Bereichsrahmen) break;  // the scan ends at the first slot not in use
    if (r == Aktiver_Bereich) {
      if (Arbeitsbereich != nullptr) Bereich_Punkte_berechnen(*Arbeitsbereich, r);
    } else if (Geparkt_Lesen(r, *geparkt)) {
      Bereich_Punkte_berechnen(geparkt->B, r);
    }
  }
}

void Punkte_Neu_Aufbauen() {
  Rahmen_freigeben();
  Rahmen_init();
  auto geparkt = std::make_unique<Geparkt>();
  for (uint8_t r = 1; r <= Anzahl_Bereiche; ++r) {
    const Bereichs_Rec* B = nullptr;
    if (r == Aktiver_Bereich) {
      B = Arbeitsbereich;
    } else if (Geparkt_Lesen(r, *geparkt)) {
      B = &geparkt->B;
    }
    if (B == nullptr || !Bereich_einfuegen(r)) break;  // no memory: the scan stops here
    for (uint8_t j = 1; j <= B->Anzahl_Fkt; ++j) {
      const Funktions_Rec* F = B->Funktion[j];
      const bool linear = F == nullptr || F->Linear;
      if (!(linear ? Lin_einfuegen(r, j) : NL_einfuegen(r, j))) break;
    }
    Bereich_Punkte_berechnen(*B, r);
  }
}

void Alles_Neu_Zeichnen() {
  Zeige_Scroll_X();
  Zeige_Scroll_Y();
  Arbeitsfeld_Neu_Zeichnen();
  Tafel_Neu_Zeichnen();
  Rahmen_Neu = false;
}

}  // namespace farnwerk
