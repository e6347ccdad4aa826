// Unit A: the top bar's four services, the pan rulers (the table click has a file of its own).
//
// Kopf_Menue_1 to _3 are called with the cursor hidden and return with it hidden; the menus
// show it only while they wait. Kopf_Menue_4 is called with the cursor shown and hides it for
// its questions.
#include "screen/ansicht.h"
#include "mouse/mymouse.h"
#include "overlaid/anzeige.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/datei_dienste.h"
#include "overlaid/einheiten.h"
#include "overlaid/kopfleiste.h"
#include "overlaid/lineale.h"
#include "overlaid/optionen.h"
#include "overlaid/rettung.h"
#include "platform/cp437.h"

namespace farnwerk {

namespace {
// The units are linked into the program; only a test takes them away.
bool g_verfuegbar = true;
}  // namespace

bool Einheiten_Verfuegbar() { return g_verfuegbar; }
void Einheiten_Verfuegbar_Setzen(bool verfuegbar) { g_verfuegbar = verfuegbar; }

// Runs in text mode after the model's start: resets the state this unit owns, draws nothing.
// The empty model counts as saved.
void Init_Einheit_A() {
  Programm_Ende = false;
  Rahmen_Neu = false;
  Fkt_scroll = true;
  Massstab = real(1.0);
  Rettung_Start();
  Datei_Dienste_Start();
}

void Zeige_Scroll_X() { Lineal_X_Zeichnen(); }
void Zeige_Scroll_Y() { Lineal_Y_Zeichnen(); }

// The work area has just been cleared for the pan step; the rulers draw themselves in full
// right after, and the live picture sees the new pan through its signature.
void Scroll_Vorbereiten(bool /*horizontal*/) {}

void Start_Zeichnen() { Kopfleiste_Zeichnen(); }

void Kopf_Menue_1() { Datei_Menue(); }
void Kopf_Menue_2() { Bild_Menue(); }
void Kopf_Menue_3() { Optionen_Menue(); }

// The end service; also the way out when the window is closed. One question: with unsaved
// changes it offers to save and end, to end without saving, or to stay.
void Kopf_Menue_4(bool& Programm_Ende) {
  MouseWeg();
  if (!Ungespeichert()) {
    if (Frage(platform::Cp437("Farnwerk beenden?"), {"Ja", "Nein"}) == 0) Programm_Ende = true;
  } else {
    switch (Frage(platform::Cp437(Ende_Frage_Text), {"Speichern", "Verwerfen", "Abbrechen"})) {
      case 0: Programm_Ende = Datei_Speichern(); break;  // a save asked for a name and was left: stay
      case 1: Programm_Ende = true; break;
      default: break;
    }
  }
  MouseHer();
}

}  // namespace farnwerk
