// The main loop and everything it hands a click to.
//
//   Where control goes           Hauptschleife_Start
//   Area tests                   In_Kopfleiste, In_Menue, In_Arbeitsfeld, In_Tabelle, Scroll_Feld
//   Scroll fields                Tabellenseite, Schwenken, Scroll_Klick
//   Menu handler and dispatcher  Menue_Befehl, Befehl
//   Context help                 Hilfe_Thema, Kontext_Hilfe
//   Shortcuts                    Speichern_Kuerzel, Beenden_Kuerzel, Kuerzel_Behandeln
//   The loop                     Hauptschleife
#include "app/hauptschleife.h"

#include <algorithm>
#include <cstdlib>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "app/menue.h"
#include "screen/textfenster.h"
#include "editing/bereich_edit.h"
#include "editing/fkt_edit.h"
#include "editing/ruecknehmen.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "geometry/waehlen.h"
#include "model/modell.h"
#include "model/verlauf.h"
#include "mouse/mymouse.h"
#include "overlaid/anzeige.h"
#include "overlaid/datei_dienste.h"
#include "overlaid/einheiten.h"
#include "overlaid/kennzahlen_fenster.h"
#include "overlaid/optionen.h"
#include "platform/backend.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/mousedrv.h"
#include "transforms/dehnen.h"
#include "transforms/drehen.h"
#include "transforms/skalieren.h"
#include "transforms/spiegeln.h"
#include "transforms/tasten.h"
#include "transforms/verschieben.h"
#include "transforms/verzerren.h"

namespace farnwerk {

// Where control goes -----------------------------------------------------------------------------

Schleifen_Ziele Ziele{};

void Hauptschleife_Start() {
  Ziele = Schleifen_Ziele{};
  // The command table: function mode 0..8, region mode 10..18.
  Ziele.Befehle[0] = &Fkt_Hinzufuegen;
  Ziele.Befehle[1] = &Fkt_Loeschen;
  Ziele.Befehle[2] = &Fkt_Verschieben;
  Ziele.Befehle[3] = &Fkt_Verzerren;
  Ziele.Befehle[4] = &Fkt_Groesser_Kleiner;
  Ziele.Befehle[5] = &Fkt_Dehnen_Pressen;
  Ziele.Befehle[6] = &Fkt_Drehen;
  Ziele.Befehle[7] = &Fkt_Spiegeln;
  Ziele.Befehle[8] = &Ruecknehmen;
  Ziele.Befehle[10] = &Bereich_Hinzufuegen;
  Ziele.Befehle[11] = &Bereich_Loeschen;
  Ziele.Befehle[12] = &Bereich_Verschieben;
  Ziele.Befehle[13] = &Bereich_Verzerren;
  Ziele.Befehle[14] = &Bereich_Groesser_Kleiner;
  Ziele.Befehle[15] = &Bereich_Dehnen_Pressen;
  Ziele.Befehle[16] = &Bereich_Drehen;
  Ziele.Befehle[17] = &Bereich_Spiegeln;
  Ziele.Befehle[18] = &Ruecknehmen;
  Ziele.Fkt_waehlen = &Fkt_waehlen;
  Ziele.Bereich_waehlen = &Bereich_waehlen;
  Ziele.Kopf_Menue_1 = &Kopf_Menue_1;
  Ziele.Kopf_Menue_2 = &Kopf_Menue_2;
  Ziele.Kopf_Menue_3 = &Kopf_Menue_3;
  Ziele.Kopf_Menue_4 = &Kopf_Menue_4;
  Ziele.Tabelle_Klick = &Tabelle_Klick;
  Ziele.Leerlauf_Dienst = &Leerlauf_Dienst;
  Ziele.Hilfe_Zeigen = &Hilfe_Zeigen;
}

namespace {

void Rufe(Dienst d) {
  if (d != nullptr) d();
}

uint8_t Aktive_Funktion() { return Aktiver_Bereich == 0 ? 0 : Aktive_Fkt[Aktiver_Bereich]; }

}  // namespace

// Area tests -------------------------------------------------------------------------------------

bool In_Kopfleiste() { return my < Kopf_Hoehe; }

bool In_Menue() { return mx < Tafel_Breite && my > Menue_Oben; }

bool In_Arbeitsfeld() { return mx > Arbeit_Links && my > Kopf_Hoehe && my < y - Streifen; }

bool In_Tabelle() { return mx < Tafel_Breite && Tab_Oben < my && my < Tab_Unten; }

uint8_t Scroll_Feld() {
  const bool im_streifen = Tab_Unten < my && my < Menue_Oben;
  if (mx < Streifen && im_streifen) return 1;
  if (Tafel_Breite - Streifen < mx && mx < Tafel_Breite && im_streifen) return 2;
  if (Tafel_Breite < mx && mx < Tafel_Breite + Streifen && my > y - Streifen)
    return mx - Tafel_Breite < y - my ? 6 : 3;
  if (mx > x - Streifen && my > y - Streifen) return 4;
  if (Tafel_Breite < mx && mx < Arbeit_Links && Kopf_Hoehe < my && my < Kopf_Hoehe + Streifen)
    return 5;
  return 0;
}

// Scroll fields ----------------------------------------------------------------------------------

namespace {

// Fields 1 and 2: the table's column page, header and rows (or the formula list).
void Tabellenseite(uint8_t seite) {
  Tab_Seite = seite;
  MouseWeg();
  Tabellenseite_zeichnen();
  MouseHer();
}

// A held pan button steps at the press, again after a pause and then at a steady rate: one
// step's redraw takes milliseconds here, so the hand, not the machine, sets the pace.
constexpr uint32_t Schwenk_Pause_ms = 300;
constexpr uint32_t Schwenk_Takt_ms = 40;

// Fields 3 to 6: pan while a button stays pressed, the field is not tested again.
void Schwenken(uint8_t feld) {
  uint32_t faellig = platform::TicksMs();
  bool erster = true;
  do {
    const uint32_t jetzt = platform::TicksMs();
    if (static_cast<int32_t>(jetzt - faellig) < 0) continue;
    // Late steps are not made up for: a slow redraw slows the pan, it never bursts.
    faellig = (erster ? jetzt + Schwenk_Pause_ms
                      : std::max(faellig + Schwenk_Takt_ms, jetzt));
    if (erster) erster = false;
    const int16_t schritt = RightButton() ? 33 : 11;
    switch (feld) {
      case 3: Scroll_X = static_cast<int16_t>(Scroll_X - schritt); break;
      case 4: Scroll_X = static_cast<int16_t>(Scroll_X + schritt); break;
      case 5: Scroll_Y = static_cast<int16_t>(Scroll_Y + schritt); break;
      default: Scroll_Y = static_cast<int16_t>(Scroll_Y - schritt); break;
    }
    // Hidden before clearing, so the cursor never puts stale pixels back over the new picture.
    MouseWeg();
    Arbeitsbereich_loeschen();
    Arbeitsrand_zeichnen();
    const bool horizontal = feld == 3 || feld == 4;
    Scroll_Vorbereiten(horizontal);
    if (horizontal)
      Zeige_Scroll_X();
    else
      Zeige_Scroll_Y();
    Arbeitsbereich_zeichnen(Aktiver_Bereich, Aktive_Funktion(), true, true);
    MouseHer();
  } while (ButtonPressed());
}

void Scroll_Klick() {
  const uint8_t feld = Scroll_Feld();
  if (feld == 1 || feld == 2)
    Tabellenseite(static_cast<uint8_t>(feld - 1));
  else if (feld >= 3)
    Schwenken(feld);
}

}  // namespace

// Menu handler and dispatcher --------------------------------------------------------------------

void Menue_Befehl(bool Hilfe) {
  const uint8_t basis = Fkt_Modus ? 0 : 10;
  const uint8_t i = Menue_Index();
  if (Hilfe) {
    if (Ziele.Hilfe_Zeigen != nullptr) Ziele.Hilfe_Zeigen(i);
    return;
  }
  if (i != 9 && Rahmen_Neu) {
    Arbeitsbereich_loeschen();
    Arbeitsbereich_zeichnen(Aktiver_Bereich, Aktive_Funktion(), true, true);
    Rahmen_Neu = false;
  }
  MouseWeg();
  int16_t bx, by;
  Knopf_Ecke(i, bx, by);
  if (i != 9) {
    Knopf_Unten(bx, by);
    Menue_Texte();
    Befehl(static_cast<uint8_t>(i + basis));
    Knopf_Oben(bx, by);
  } else {
    // The switch shows the mode now in force.
    if (Fkt_Modus)
      Schalter_Bereich(bx, by);
    else
      Schalter_Funktion(bx, by);
    Fkt_Modus = !Fkt_Modus;
  }
  Menue_Texte();
  MouseHer();
}

void Befehl(uint8_t code) {
  if (Aktiver_Bereich != 0) {
    const Rahmen_Slot& s = Rahmen_Tab[Aktiver_Bereich];
    if (code >= 12 && code <= 17 && !s.Zeige_Bereich) return;
    if (code >= 2 && code <= 7 && (!s.Zeige_Bereich || !s.Zeige_Fkt)) return;
  }
  if (code < 20) Rufe(Ziele.Befehle[code]);
}

// Context help -----------------------------------------------------------------------------------

int Hilfe_Thema() {
  if (In_Menue()) return Menue_Index();
  if (In_Kopfleiste()) return 10;
  if (In_Kennzahlen()) return Hilfe_Kennzahlen;
  if (Bereichsgraph_An() && In_Arbeitsfeld()) return Hilfe_Bereichsgraph;
  if (mx < Tafel_Breite && Kopf_Hoehe < my && my < Tab_Oben) return 11;
  if (In_Tabelle()) return 12;
  if (In_Arbeitsfeld()) return 13;
  const bool linker_streifen =
      Tafel_Breite < mx && mx < Arbeit_Links && Kopf_Hoehe < my && my < y - Streifen;
  const bool unterer_streifen = mx > Arbeit_Links && my > y - Streifen;
  if (linker_streifen || unterer_streifen) return 14;
  if (Scroll_Feld() > 0) return 15;
  return -1;
}

void Kontext_Hilfe() {
  if (In_Menue()) {
    Menue_Befehl(true);
    return;
  }
  const int thema = Hilfe_Thema();
  if (thema >= 0 && Ziele.Hilfe_Zeigen != nullptr) Ziele.Hilfe_Zeigen(static_cast<uint8_t>(thema));
}

// Shortcuts --------------------------------------------------------------------------------------

namespace {

void Speichern_Kuerzel() { Datei_Speichern(); }
void Beenden_Kuerzel() {
  if (Ziele.Kopf_Menue_4 != nullptr) Ziele.Kopf_Menue_4(Programm_Ende);
}

// Ctrl + letter (+ Shift). A row's service runs with the cursor hidden, as the top bar's do,
// unless it hides and shows the cursor itself.
struct Kuerzel {
  char Taste;
  bool Umschalt;
  Dienst Ziel;
  bool Cursor_Selbst;
};
const Kuerzel Kuerzel_Tabelle[] = {
    {'S', false, &Speichern_Kuerzel, false},
    {'O', false, &Datei_Laden, false},
    {'N', false, &Datei_Neu, false},
    {'Q', false, &Beenden_Kuerzel, true},  // through the end question
    {'Z', false, &Ruecknehmen, false},
    {'Y', false, &Wiederholen, false},
    {'Z', true, &Wiederholen, false},
};

void Kuerzel_Behandeln() {
  const platform::Shortcut k = platform::ReadShortcut();
  for (const Kuerzel& z : Kuerzel_Tabelle) {
    if (z.Taste != k.letter || z.Umschalt != k.shift) continue;
    if (z.Cursor_Selbst) {
      z.Ziel();
    } else {
      MouseWeg();
      z.Ziel();
      MouseHer();
    }
    return;
  }
}

}  // namespace

// The loop ---------------------------------------------------------------------------------------

namespace {

// A key the loop acts on: F1, or one of the keyboard's transform steps.
struct Taste_Gelesen {
  uint8_t code = 0;
  bool erweitert = false, umschalt = false, wiederholt = false;
};

Taste_Gelesen Taste_Lesen() {
  Taste_Gelesen t;
  t.code = platform::ReadKey();
  if (t.code == 0) {
    t.erweitert = true;
    t.code = platform::ReadKey();
  }
  t.umschalt = platform::KeyShifted();
  t.wiederholt = platform::KeyRepeated();
  return t;
}

// F1 opens the help; every other key still waiting is dropped.
void Taste_Behandeln(const Taste_Gelesen& t) {
  if (t.erweitert && t.code == platform::kF1) Kontext_Hilfe();
  while (platform::KeyPressed()) platform::ReadKey();
}

// An arrow, + - , or . on the transforms' target. A press is one step of the history: it closes
// the change before it, and its own stays open for the repeats of the held key, which join it;
// repeats already waiting are taken in the same redraw, so a held key never runs behind.
void Tastenschritt_Behandeln(const Taste_Gelesen& t, Tastenschritt s) {
  if (!t.wiederholt) Verlauf_Schritt();
  int n = 1;
  while (platform::KeyRepeatWaiting(t.code, t.erweitert)) {
    if (t.erweitert) platform::ReadKey();
    platform::ReadKey();
    ++n;
  }
  Tastenschritt_Anwenden(s, n, t.umschalt ? Tasten_Pixel_Umschalt : 1);
}

// The wheel over the work area zooms about the pointer, a notch a step of the zoom (the view is
// no step of the history).
void Rad_Behandeln(int16_t rasten) {
  if (rasten == 0 || !In_Arbeitsfeld()) return;
  MouseWeg();
  for (int i = 0; i < std::abs(int(rasten)); ++i)
    if (!Zoomen_Bei(rasten > 0 ? 2.0 : 0.5, mx, my)) break;
  MouseHer();
}

void Kopfleiste_Klick() {
  if (mx >= (3 * x) / 4) {
    if (Ziele.Kopf_Menue_4 != nullptr) Ziele.Kopf_Menue_4(Programm_Ende);  // handles the cursor
    return;
  }
  const Dienst d = mx < x / 4   ? Ziele.Kopf_Menue_1
                   : mx < x / 2 ? Ziele.Kopf_Menue_2
                                : Ziele.Kopf_Menue_3;
  MouseWeg();
  Rufe(d);
  MouseHer();
}

void Klick_Verteilen() {
  if (In_Kopfleiste())
    Kopfleiste_Klick();
  else if (In_Menue())
    Menue_Befehl(false);
  else if (In_Kennzahlen())
    Kennzahlen_Klick();
  else if (In_Arbeitsfeld())
    Rufe(Fkt_Modus ? Ziele.Fkt_waehlen : Ziele.Bereich_waehlen);
  else if (In_Tabelle())
    Rufe(Ziele.Tabelle_Klick);
  else
    Scroll_Klick();
}

}  // namespace

void Hauptschleife() {
  // The window's title follows the file and its unsaved changes after everything handled.
  Titel_Nachfuehren();
  do {
    Mouse_bewegen();
    if (Leerlauf_Aktiv) Rufe(Ziele.Leerlauf_Dienst);
    if (platform::QuitRequested()) {
      // Closing the window asks to end the way the top bar's end service does; the flag is
      // cleared after the call so a declined end is not asked again at once.
      if (Ziele.Kopf_Menue_4 != nullptr) Ziele.Kopf_Menue_4(Programm_Ende);
      platform::SetQuitRequested(false);
      Titel_Nachfuehren();
    } else if (platform::ShortcutPressed()) {
      Kuerzel_Behandeln();
      Entprellen();
      Titel_Nachfuehren();
      Analyse_Nachfuehren();
    } else {
      Rad_Behandeln(platform::MouseReadWheel());
      const bool knopf = ButtonPressed();
      const bool taste = platform::KeyPressed();
      Taste_Gelesen t;
      Tastenschritt s;
      if (taste) t = Taste_Lesen();
      if (taste && Tastenschritt_von(t.code, t.erweitert, s)) {
        Tastenschritt_Behandeln(t, s);
        Entprellen();
        Titel_Nachfuehren();
        Analyse_Nachfuehren();
      } else if (knopf || taste) {
        // One gesture, one step of the history: the state before it (with the selection made
        // since the last step) and whatever it changed.
        Verlauf_Schritt();
        // A key wins over a button pressed at the same time; the click is consumed.
        if (taste)
          Taste_Behandeln(t);
        else
          Klick_Verteilen();
        Entprellen();
        Verlauf_Schritt();
        Titel_Nachfuehren();
        Analyse_Nachfuehren();
      }
    }
  } while (!Programm_Ende);
}

}  // namespace farnwerk
