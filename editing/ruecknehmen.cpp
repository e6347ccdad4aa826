// The undo command and the undo services of the overlaid units.
//
//   Helpers        redraws, letters, the recorded region made the working region
//   Functions      kinds 1 to 4
//   Regions        kinds 11 to 13
//   Command        Ruecknehmen
//   Services       Rueck_Setzen, Rueck_Lin_Sichern, Rueck_Fkt_Sichern
//
// Each kind first checks what it needs (records, block, points, a sane undo record) and changes
// the model only when all of it is there; a refused undo leaves the model, the frame-point store
// and the undo record as they were.
#include "editing/ruecknehmen.h"

#include <string>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "editing/bereich_edit.h"
#include "geometry/affin.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/bereich_speicher.h"
#include "model/heap.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/xms_speicher.h"
#include "mouse/mymouse.h"
#include "platform/cp437.h"

namespace farnwerk {

namespace {

// Helpers --------------------------------------------------------------------------------------

constexpr bool Zeichnen = true, Loeschen = false;

uint8_t Aktive() { return Aktiver_Bereich == 0 ? 0 : Aktive_Fkt[Aktiver_Bereich]; }

void Titel() {
  Titelkasten();
  Titel_zeigen(Arbeitsbereich->Buchstabe, Arbeitsbereich->Name.str());
}

// Erasing a frame that lies on the work area's border cuts the border line; the full redraw
// repairs it with the frames.
void Alles_zeichnen() {
  Arbeitsbereich_zeichnen(Aktiver_Bereich, Aktive(), true, true);
  Arbeitsrand_zeichnen();
}

// F's row under the formula list.
int16_t Listenzeile(const Funktions_Rec& F) {
  return static_cast<int16_t>(Tab_Unten - 70 - (F.Nummer - 1) * Zeile_Hoehe);
}

void Punkte_berechnen(uint8_t r, uint8_t j) {
  const Funktions_Rec& F = *Arbeitsbereich->Funktion[j];
  if (F.Linear) {
    Fktrahmen_berechnen(r, j, Arbeitsbereich->Rahmen.Koeff, *F.Lin);
  } else {
    NL_Gitter_berechnen(r, j, Arbeitsbereich->Rahmen.Koeff, *F.NL);
  }
}

bool Eintrag_oeffnen(uint8_t r, uint8_t j, bool linear) {
  return linear ? Lin_einfuegen(r, j) : NL_einfuegen(r, j);
}

// Inserts a letter into Freie_Buchstaben in ascending order (nothing when it is there already).
void Frei_einfuegen(char c) {
  int k = 1;
  while (k <= 15 && Freie_Buchstaben[k] != ' ' && Freie_Buchstaben[k] < c) ++k;
  if (k > 15 || Freie_Buchstaben[k] == c) return;
  for (int i = 15; i > k; --i) Freie_Buchstaben[i] = Freie_Buchstaben[i - 1];
  Freie_Buchstaben[k] = c;
}

int Frei_Index(char c) {
  for (int k = 1; k <= 15; ++k)
    if (Freie_Buchstaben[k] == c) return k;
  return 0;
}

void Frei_entfernen(int k) {
  for (int i = k; i < 15; ++i) Freie_Buchstaben[i] = Freie_Buchstaben[i + 1];
  Freie_Buchstaben[15] = ' ';
}

// The function record's fields from a saved one; its own pointers stay.
void Felder_uebernehmen(Funktions_Rec& F, const Funktions_Rec& Q, uint8_t j) {
  F.Nummer = j;  // always its index, whatever the saved copy says
  F.Linear = Q.Linear;
  F.Bereich = Q.Bereich;
  F.Winkel = Q.Winkel;
  F.Wahrscheinlichkeit = Q.Wahrscheinlichkeit;
  F.Farbe = Q.Farbe;
}

// Makes the recorded region the working region; alt receives the former position. False when
// the switch is impossible: nothing has changed.
bool Bereich_herholen(uint8_t& alt) {
  alt = Aktiver_Bereich;
  if (Rueck_Bereich < 1 || Rueck_Bereich > Anzahl_Bereiche) return false;
  if (Aktiver_Bereich != Rueck_Bereich) {
    if (!Bereich_Wechseln(Rueck_Bereich)) return false;
    Titel();
  }
  return Arbeitsbereich != nullptr;
}

// Goes back to the former working region after a refused undo.
void Zurueck_zu(uint8_t alt) {
  if (alt == Aktiver_Bereich || alt == 0) return;
  if (Bereich_Wechseln(alt)) Titel();
}

// Functions ------------------------------------------------------------------------------------

// Kind 1: remove the added (last) function.
bool Fkt_entfernen() {
  const uint8_t r = Rueck_Bereich, j = Rueck_Fkt;
  Bereichs_Rec& B = *Arbeitsbereich;
  if (j < 1 || j != B.Anzahl_Fkt) return false;
  Fktrahmen_zeichnen(r, j, Loeschen, false, true);
  Bereichsrahmen_zeichnen(r, Zeichnen, true, true);
  Fkt_Frei(B.Funktion[j]);
  B.Funktion[j] = nullptr;
  Lin_entfernen(r, j);
  Aktive_Fkt[r] = static_cast<uint8_t>(j - 1);
  B.Anzahl_Fkt = static_cast<uint8_t>(B.Anzahl_Fkt - 1);
  Wahrscheinlichkeiten_berechnen();
  Alles_zeichnen();
  Tabelle_oder_Liste(*Arbeitsbereich, Aktive());
  Rueck_Art = 101;
  return true;
}

// Kind 2: re-insert the deleted function at its old number.
bool Fkt_zurueck() {
  const uint8_t r = Rueck_Bereich, j = Rueck_Fkt;
  Bereichs_Rec& B = *Arbeitsbereich;
  const uint8_t n = B.Anzahl_Fkt;
  if (n >= 15 || j < 1 || j > n + 1) return false;
  const bool linear = Rueck_Fkt_Rec.Linear;
  // Every record first, so a short heap changes nothing.
  Funktions_Rec* F = Fkt_Neu();
  if (F != nullptr) {
    if (linear) {
      F->Lin = Heap_Neu<Lin_Koeff>(Groesse_Lin);
    } else {
      F->NL = Heap_Neu<NL_Koeff>(Groesse_NL);
    }
    F->Liste = Heap_Neu<Fkt_Liste>(Groesse_Liste);
  }
  if (F == nullptr || (linear ? F->Lin == nullptr : F->NL == nullptr) || F->Liste == nullptr ||
      !Eintrag_oeffnen(r, j, linear)) {
    Fkt_Frei(F);
    return false;
  }
  Aktive_Fkt[r] = j;
  B.Anzahl_Fkt = static_cast<uint8_t>(n + 1);
  for (int k = n + 1; k > j; --k) {
    B.Funktion[k] = B.Funktion[k - 1];
    B.Funktion[k]->Nummer = static_cast<uint8_t>(B.Funktion[k]->Nummer + 1);
  }
  Felder_uebernehmen(*F, Rueck_Fkt_Rec, j);
  if (linear) {
    *F->Lin = Rueck_Lin;
  } else {
    *F->NL = Rueck_NL;
  }
  *F->Liste = Rueck_Liste;
  B.Funktion[j] = F;
  Punkte_berechnen(r, j);
  Wahrscheinlichkeiten_berechnen();
  Tabelle_oder_Liste(*Arbeitsbereich, Aktive());
  Arbeitsbereich_zeichnen(r, j, true, true);
  Arbeitsrand_zeichnen();
  Rueck_Art = 102;
  return true;
}

// Kind 3: the function's record, coefficients and list from before the transform.
bool Fkt_wiederherstellen() {
  const uint8_t r = Rueck_Bereich, j = Rueck_Fkt;
  Bereichs_Rec& B = *Arbeitsbereich;
  if (j < 1 || j > B.Anzahl_Fkt) return false;
  Funktions_Rec& F = *B.Funktion[j];
  // The saved coefficients fit only a function of the same kind (its own record is reused).
  if (F.Linear != Rueck_Fkt_Rec.Linear) return false;
  if ((F.Linear ? F.Lin == nullptr : F.NL == nullptr) || F.Liste == nullptr) return false;
  Aktive_Fkt[r] = j;
  Fktrahmen_zeichnen(r, j, Loeschen, false, true);
  Felder_uebernehmen(F, Rueck_Fkt_Rec, j);
  if (F.Linear) {
    *F.Lin = Rueck_Lin;
  } else {
    *F.NL = Rueck_NL;
  }
  Punkte_berechnen(r, j);
  *F.Liste = Rueck_Liste;
  Fktrahmen_zeichnen(r, j, Zeichnen, true, true);
  Alles_zeichnen();
  Wahrscheinlichkeiten_berechnen();
  if (Fkt_scroll) {
    Tabelle_zeigen(B, j);
  } else {
    Tabellenzeile(F, true, Listenzeile(F));
  }
  Rueck_Art = 103;
  return true;
}

// Kind 4: the function linear again, with the coefficients it had.
bool Fkt_linear_zurueck() {
  const uint8_t r = Rueck_Bereich, j = Rueck_Fkt;
  Bereichs_Rec& B = *Arbeitsbereich;
  if (j < 1 || j > B.Anzahl_Fkt) return false;
  Funktions_Rec& F = *B.Funktion[j];
  if (F.Linear || F.NL == nullptr) return false;  // nothing nonlinear to take back
  Lin_Koeff* lin = Heap_Neu<Lin_Koeff>(Groesse_Lin);
  if (lin == nullptr) return false;
  Fktrahmen_zeichnen(r, j, Loeschen, false, true);
  NL_entfernen(r, j);
  if (!Lin_einfuegen(r, j)) {
    // Put the mesh back; its block was just released.
    NL_einfuegen(r, j);
    Punkte_berechnen(r, j);
    Heap_Freigeben(lin, Groesse_Lin);
    Alles_zeichnen();
    return false;
  }
  Aktive_Fkt[r] = j;
  F.Linear = true;
  Heap_Freigeben(F.NL, Groesse_NL);
  F.NL = nullptr;
  *lin = Rueck_Lin;
  F.Lin = lin;
  Punkte_berechnen(r, j);
  Tabellenzeile(F, true, Fkt_scroll ? Tab_Oben : Listenzeile(F));
  Alles_zeichnen();
  Rueck_Art = 104;
  return true;
}

// Regions --------------------------------------------------------------------------------------

// Kind 11: remove the added region (it is the working region now).
bool Bereich_entfernen_rueck() {
  const uint8_t r = Rueck_Bereich, n = Anzahl_Bereiche;
  const char letter = Arbeitsbereich->Buchstabe;
  // The region that becomes the working one, in the numbering before the removal.
  const uint8_t folgend = n == 1 ? 0 : (r == n ? r - 1 : r + 1);
  // Functions of other regions may have been pointed at the added one since; they turn back to
  // their own region, as deleting it would turn them. Room is checked first, so a refusal
  // changes nothing.
  if (folgend != 0 && !Passt_nach_Auslagern(folgend)) return false;
  if (!Verweise_Umleiten(letter)) return false;
  // Park the region in the undo block rather than dropping it, so that it can come back when
  // the following region does not fit into the heap.
  if (!Bereich_Auslagern(r, 1)) return false;
  if (folgend != 0 && !Bereich_Einlagern(folgend, 0)) {
    Bereich_Einlagern(r, 1);
    return false;
  }
  Frei_einfuegen(letter);
  XMS_Freigeben(Bereich_Handle[r]);
  for (int i = r; i < n; ++i) {
    Bereich_Handle[i] = Bereich_Handle[i + 1];
    Aktive_Fkt[i] = Aktive_Fkt[i + 1];
  }
  Bereich_Handle[n] = 0;
  Aktive_Fkt[n] = 0;
  if (r == n) Aktiver_Bereich = static_cast<uint8_t>(r - 1);
  Bereichsrahmen_zeichnen(r, Loeschen, false, true);
  Bereich_entfernen(r);
  Anzahl_Bereiche = static_cast<uint8_t>(n - 1);
  if (Anzahl_Bereiche > 0) {
    Alles_zeichnen();
    Titel();
    Tabelle_oder_Liste(*Arbeitsbereich, Aktive());
  } else {
    Titelkasten();
    Titel_zeigen('*', platform::Cp437("Kein IFS"));
    Tabellenkasten();  // no table of a region that is gone
  }
  Rueck_Art = 111;
  return true;
}

// Kind 12: re-insert the deleted region from the undo block at its old position.
bool Bereich_zurueck() {
  const uint8_t r = Rueck_Bereich, n = Anzahl_Bereiche;
  if (n >= 15 || r < 1 || r > n + 1) return false;
  // Its letter must still be free, or two regions would share it.
  const int frei = Frei_Index(Rueck_Kopf.Buchstabe);
  if (frei == 0) return false;
  const uint16_t h = XMS_Belegen(Bereich_KB);
  if (h == 0) return false;
  const uint8_t alt = Aktiver_Bereich;
  auto abbrechen = [&]() {
    XMS_Freigeben(h);
    if (alt != 0) Bereich_Einlagern(alt, 0);
    return false;
  };
  if (alt != 0 && !Bereich_Auslagern(alt, 0)) {
    XMS_Freigeben(h);
    return false;
  }
  if (!Bereich_Einlagern(r, 1)) return abbrechen();
  Bereichs_Rec& B = *Arbeitsbereich;
  if (B.Buchstabe != Rueck_Kopf.Buchstabe || !Bereich_einfuegen(r)) {
    Bereich_Baum_Freigeben(Arbeitsbereich);
    return abbrechen();
  }
  Bereichsflags_zurueck(r);
  for (uint8_t j = 1; j <= B.Anzahl_Fkt; ++j) {
    if (!Eintrag_oeffnen(r, j, B.Funktion[j]->Linear)) {
      Bereich_entfernen(r);
      Bereich_Baum_Freigeben(Arbeitsbereich);
      return abbrechen();
    }
  }
  Anzahl_Bereiche = static_cast<uint8_t>(n + 1);
  for (int i = n; i >= r; --i) {
    Bereich_Handle[i + 1] = Bereich_Handle[i];
    Aktive_Fkt[i + 1] = Aktive_Fkt[i];
  }
  Bereich_Handle[r] = h;
  Aktiver_Bereich = r;
  Aktive_Fkt[r] = Rueck_Fkt <= B.Anzahl_Fkt ? Rueck_Fkt : B.Anzahl_Fkt;
  Frei_entfernen(frei);
  Bereichsrahmen_berechnen(B, r);
  for (uint8_t j = 1; j <= B.Anzahl_Fkt; ++j) Punkte_berechnen(r, j);
  Alles_zeichnen();
  Titel();
  Tabellenkasten();
  Tabelle_oder_Liste(*Arbeitsbereich, Aktive());
  Rueck_Art = 112;
  return true;
}

// Kind 13: swap the region record with the saved one; the next undo swaps back.
bool Bereich_tauschen() {
  const uint8_t r = Rueck_Bereich;
  Bereichs_Rec& B = *Arbeitsbereich;
  // A saved record of another region would give this one a letter in use elsewhere.
  if (Rueck_Kopf.Buchstabe != B.Buchstabe) return false;
  Bereichs_Rec kopie = B;
  for (auto& f : kopie.Funktion) f = nullptr;  // the saved copy owns nothing
  B.Buchstabe = Rueck_Kopf.Buchstabe;
  B.Name = Rueck_Kopf.Name;
  B.Kennzeichen = Rueck_Kopf.Kennzeichen;
  B.Rahmen = Rueck_Kopf.Rahmen;
  Bereichsrahmen_zeichnen(r, Loeschen, false, true);
  Bereichsrahmen_berechnen(B, r);
  const uint8_t aktiv = Aktive_Fkt[r];
  for (uint8_t i = 1; i <= B.Anzahl_Fkt; ++i) {
    Fktrahmen_zeichnen(r, i, Loeschen, false, true);
    Punkte_berechnen(r, i);
    Fktrahmen_zeichnen(r, i, Zeichnen, i == aktiv, true);
  }
  Alles_zeichnen();
  Rueck_Kopf = kopie;
  return true;
}

}  // namespace

// Command --------------------------------------------------------------------------------------

void Ruecknehmen() {
  MouseWeg();
  switch (Rueck_Art) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 11:
    case 13: {
      uint8_t alt = 0;
      if (!Bereich_herholen(alt)) {
        Zurueck_zu(alt);
        return;
      }
      bool ok = false;
      switch (Rueck_Art) {
        case 1: ok = Fkt_entfernen(); break;
        case 2: ok = Fkt_zurueck(); break;
        case 3: ok = Fkt_wiederherstellen(); break;
        case 4: ok = Fkt_linear_zurueck(); break;
        case 11: ok = Bereich_entfernen_rueck(); break;
        default: ok = Bereich_tauschen(); break;
      }
      if (!ok) Zurueck_zu(alt);
      return;
    }
    case 12:
      Bereich_zurueck();
      return;
    default:
      return;  // nothing recorded, or already undone
  }
}

// Services -------------------------------------------------------------------------------------

void Rueck_Setzen(uint8_t Art) { Rueck_Art = Art; }

void Rueck_Lin_Sichern(const Lin_Koeff& K) {
  Rueck_Lin = K;
  Rueck_Bereich = Aktiver_Bereich;
  Rueck_Fkt = Aktive();
}

void Rueck_Fkt_Sichern(const Funktions_Rec& F) {
  Rueck_Fkt_Rec = F;
  // The saved copy owns nothing; undo copies into records of its own.
  Rueck_Fkt_Rec.Lin = nullptr;
  Rueck_Fkt_Rec.NL = nullptr;
  Rueck_Fkt_Rec.Liste = nullptr;
  if (F.Linear) {
    if (F.Lin != nullptr) Rueck_Lin = *F.Lin;
  } else if (F.NL != nullptr) {
    Rueck_NL = *F.NL;
  }
  Rueck_Bereich = Aktiver_Bereich;
  Rueck_Fkt = Aktive();
}

}  // namespace farnwerk
