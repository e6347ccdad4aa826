// The undo and redo commands, and the kind the overlaid units give their changes.
//
//   Frame points   the store rebuilt after the model went back or forward
//   Commands       Ruecknehmen, Wiederholen
//   Services       Rueck_Setzen
#include "editing/ruecknehmen.h"

#include <utility>

#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/bereich_speicher.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/verlauf.h"
#include "mouse/mymouse.h"
#include "screen/ansicht.h"

namespace farnwerk {

namespace {

uint32_t g_ersetzungen = 0;  // only its changes matter, so no start resets it

// Frame points -----------------------------------------------------------------------------------

// The points of slot r, opened at the end of the slots in use, from a packed image; no heap is
// needed. False when the store has no memory for a block (the scan then stops there).
bool Slot_aus_Bild(uint8_t r, const std::vector<uint8_t>& bild, uint8_t schalter) {
  if (bild.size() < Bild_Kopf || !Bereich_einfuegen(r)) return false;
  Schalter_setzen(r, schalter);
  const Bereichs_Rec B = Bereichs_Rec_Lesen(bild.data());
  Bereichsrahmen_berechnen(B, r);
  uint32_t off = Bild_Kopf;
  for (uint8_t j = 1; j <= B.Anzahl_Fkt; ++j) {
    const Funktions_Rec F = Funktions_Rec_Lesen(bild.data() + off);
    off += Groesse_Fkt;
    if (F.Linear) {
      if (!Lin_einfuegen(r, j)) return false;
      Fktrahmen_berechnen(r, j, B.Rahmen.Koeff, Lin_Koeff_Lesen(bild.data() + off));
      off += Groesse_Lin;
    } else {
      if (!NL_einfuegen(r, j)) return false;
      NL_Gitter_berechnen(r, j, B.Rahmen.Koeff, NL_Koeff_Lesen(bild.data() + off));
      off += Groesse_NL;
    }
    off += Groesse_Liste;
  }
  return true;
}

// A region whose records did not change keeps its slot (points and switches), wherever it moved;
// the others get theirs from their images, with the switches they had (or were recorded with).
void Punkte_nach(const Verlauf_Umzug& u) {
  Rahmen_Slot alt[16];
  for (int r = 1; r <= 15; ++r) {
    alt[r] = std::move(Rahmen_Tab[r]);
    Rahmen_Tab[r] = Rahmen_Slot{};
  }
  for (uint8_t r = 1; r <= Anzahl_Bereiche; ++r) {
    const uint8_t q = u.Vorher[r];
    if (q != 0 && !u.Geaendert[r] && alt[q].Bereichsrahmen) {
      Rahmen_Tab[r] = std::move(alt[q]);
      continue;
    }
    // A region still loaded keeps the switches of its slot: they are the view, not the model.
    const uint8_t schalter = q != 0 ? Schalter_gepackt(alt[q]) : u.Schalter[r];
    if (!Slot_aus_Bild(r, Verlauf_Bild(r), schalter)) break;
  }
}

void Gehen(bool (*gehen)(const Verlauf_Anzeige&, Verlauf_Umzug&), bool zurueck) {
  MouseWeg();
  // A change still open (a shortcut's, which closes no step) is a step before the one crossed.
  Verlauf_Schritt();
  const size_t jetzt = Verlauf_Zurueck_Moeglich();
  const uint8_t art = zurueck ? (jetzt > 0 ? Verlauf_Art(jetzt - 1) : 0) : Verlauf_Art(jetzt);
  Verlauf_Umzug u;
  if (!gehen(Verlauf_Anzeige_Jetzt(), u)) return;
  if (art == Art_Modell_Ersetzt) ++g_ersetzungen;
  Punkte_nach(u);
  // Most steps move a few frames: only their rectangle is redrawn, the screen as a fresh redraw.
  Arbeitsfeld_Auffrischen();
  Tafel_Auffrischen();
  Rahmen_Neu = false;  // the work area is whole again
}

}  // namespace

// Commands ---------------------------------------------------------------------------------------

Verlauf_Anzeige Verlauf_Anzeige_Jetzt() {
  Verlauf_Anzeige a;
  for (uint8_t r = 1; r <= 15; ++r) a.Schalter[r] = Schalter_gepackt(r);
  return a;
}

bool Verlauf_Schritt() { return Verlauf_Schritt(Verlauf_Anzeige_Jetzt()); }
void Verlauf_Leeren() { Verlauf_Leeren(Verlauf_Anzeige_Jetzt()); }

uint32_t Ersetzungen_Uebergangen() { return g_ersetzungen; }

void Ruecknehmen() { Gehen(&Verlauf_Zurueck, true); }
void Wiederholen() { Gehen(&Verlauf_Vor, false); }

// Services ---------------------------------------------------------------------------------------

void Rueck_Setzen(uint8_t Art) { Rueck_Art = Art; }

}  // namespace farnwerk
