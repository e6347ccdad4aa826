// Full redraws of the services that replace the model or change the view.
#include "overlaid/anzeige.h"

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/bereich_speicher.h"
#include "model/modell.h"
#include "overlaid/einheiten.h"
#include "platform/cp437.h"

namespace farnwerk {

unsigned char Aktive_Nummer() {
  return Aktiver_Bereich == 0 || Arbeitsbereich == nullptr ? 0 : Aktive_Fkt[Aktiver_Bereich];
}

void Punkte_Neu_Aufbauen() {
  Rahmen_freigeben();
  Rahmen_init();
  for (uint8_t r = 1; r <= Anzahl_Bereiche; ++r) {
    const Bereichs_Rec* B = nullptr;
    if (r == Aktiver_Bereich) {
      B = Arbeitsbereich;
    } else if (Bereich_Kopieren(r)) {
      B = Pruefbereich;
    }
    if (B == nullptr || !Bereich_einfuegen(r)) break;  // no memory: the scan stops here
    for (uint8_t j = 1; j <= B->Anzahl_Fkt; ++j) {
      const Funktions_Rec* F = B->Funktion[j];
      const bool linear = F == nullptr || F->Linear;
      if (!(linear ? Lin_einfuegen(r, j) : NL_einfuegen(r, j))) break;
    }
    Bereich_Punkte_berechnen(*B, r);
  }
  Bereich_Baum_Freigeben(Pruefbereich);
}

void Arbeitsfeld_Neu_Zeichnen() {
  Arbeitsbereich_loeschen();
  Arbeitsrand_zeichnen();
  Arbeitsbereich_zeichnen(Aktiver_Bereich, Aktive_Nummer(), true, true);
}

void Tafel_Neu_Zeichnen() {
  Titelkasten();
  if (Aktiver_Bereich != 0 && Arbeitsbereich != nullptr)
    Titel_zeigen(Arbeitsbereich->Buchstabe, Arbeitsbereich->Name.str());
  else
    Titel_zeigen('*', platform::Cp437("Kein IFS"));
  Tabellenkasten();
  Tabellenseite_zeichnen();
}

void Tabellenseite_zeichnen() {
  void (*kopf)(int16_t, int16_t) = Tab_Seite == 0 ? &Kopf_af : &Kopf_pF;
  const bool aktiv = Aktiver_Bereich != 0 && Arbeitsbereich != nullptr;
  if (Fkt_scroll) {
    kopf(0, Tab_Oben);
    if (aktiv) Tabelle_zeigen(*Arbeitsbereich, Aktive_Nummer());
  } else {
    kopf(0, static_cast<int16_t>(Tab_Unten - 70));
    if (aktiv) Formel_zeigen(*Arbeitsbereich, Aktive_Nummer());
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
