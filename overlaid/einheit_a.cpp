// Unit A: the top bar's four services, the table click and the pan rulers.
//
// For now the services keep only the contract the resident program relies on: the start-up part
// touches nothing on the screen, the end service sets the flag, the others draw nothing and leave
// the cursor and the pan offsets as they found them.
#include "app/ansicht.h"
#include "overlaid/einheiten.h"

namespace farnwerk {

namespace {
// The units are linked into the program; only a test takes them away.
bool g_verfuegbar = true;
}  // namespace

bool Einheiten_Verfuegbar() { return g_verfuegbar; }
void Einheiten_Verfuegbar_Setzen(bool verfuegbar) { g_verfuegbar = verfuegbar; }

// Runs in text mode: resets the state this unit owns, draws nothing.
void Init_Einheit_A() {
  Programm_Ende = false;
  Rahmen_Neu = false;
  Fkt_scroll = true;
  Massstab = real(1.0);
}

void Zeige_Scroll_X() {}
void Zeige_Scroll_Y() {}
void Scroll_Vorbereiten(bool /*horizontal*/) {}
void Start_Zeichnen() {}
void Kopf_Menue_1() {}
void Kopf_Menue_2() {}
void Kopf_Menue_3() {}

// The end service: choosing it ends the program. It draws nothing, so the cursor stays shown.
void Kopf_Menue_4(bool& Programm_Ende) { Programm_Ende = true; }

}  // namespace farnwerk
