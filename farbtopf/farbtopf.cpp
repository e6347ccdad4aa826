// Farbtopf, the palette editor program.
//
//   Start        graphics, bars, mouse check, file name, reading the table
//   Editing      one key at a time changes the current entry; a mouse button ends
//   End          save question, file name once more, writing the table; a failed write says
//                why and goes back to editing, so the edits are not lost
#include "farbtopf/farbtopf.h"

#include "mouse/mymouse.h"
#include "palette/farben_tab.h"
#include "farbtopf/zeilen_edit.h"
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/eingabe.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/mousedrv.h"
#include "platform/signale.h"
#include "platform/textscreen.h"
#include "platform/zwischendateien.h"

#ifndef FARBTOPF_FONT_DIR
#define FARBTOPF_FONT_DIR "bgi"
#endif

namespace farnwerk {

namespace gr = farnwerk::platform;

std::string Datei_Name;
int16_t Farbnummer = 1;

namespace {

std::string meldung;  // the last save failure's line, CP437

constexpr int Farbe_Beschriftung = 17;
constexpr int Farbe_Eingabe = 15;
constexpr int Farbe_Info = 25;
constexpr uint8_t Namenslaenge = 11;
constexpr int16_t Name_X = 50, Name_Y = 550;
// The current entry's marker: black in the built-in table (the text colours 15, 17 and 25 take
// the table's light greys once it is loaded).
constexpr int Farbe_Marke = 63;

int SVGA256_Erkennen() { return 3; }  // the driver's 800 x 600 mode

void Eintrag_Setzen(int i) {
  const Farb_Eintrag& e = Farben_Tab[static_cast<size_t>(i)];
  gr::SetRGBPalette(i, e.r, e.g, e.b);
}

// The marker under the current entry's bar, between the bar and the index labels.
void Marke(int i, int farbe) {
  const int c = i % 64, r = i / 64;
  gr::SetFillStyle(gr::SolidFill, farbe);
  gr::Bar(11 * c, 110 * r + 92, 11 * c + 7, 110 * r + 94);
}

// The table as it was last read from or written to the file: while Farben_Tab equals it, nothing
// is unsaved, and a table changed on disk by someone else may be read again.
Farben_Tab_Rec g_geladen{};
bool g_info_da = false;  // the info line stands
uint32_t g_geprueft = 0;  // tick of the last look at the file

void Info_Schreiben() {
  g_info_da = true;
  gr::SetFillStyle(gr::SolidFill, 0);
  gr::Bar(50, 500, 550, 590);
  gr::SetColor(Farbe_Info);
  gr::OutTextXY(60, 540, Farbtopf_Infozeile());
}

void Name_Bearbeiten() {
  int16_t code = 0;
  Zeilen_Edit(Datei_Name, Namenslaenge, gr::E_String, Name_X, Name_Y, code);
}

void Tabelle_Laden() {
  const std::string name = Farbtopf_Dateiname(Datei_Name);
  switch (Farben_Tab_Lesen(name, Farben_Tab)) {
    case Farben_Tab_Ergebnis::Ok:
      break;
    case Farben_Tab_Ergebnis::NichtGefunden:
      Farben_Tab = Farben_Tab_Eingebaut();
      break;
    case Farben_Tab_Ergebnis::ZuKurz:
      gr::CloseGraph();
      gr::RunError(100, name);
  }
  g_geladen = Farben_Tab;
}

// Once a second while editing: a table someone else wrote to the file (Farnwerk's colours
// changed by hand, another Farbtopf) is shown at once, unless there are edits of our own that it
// would throw away. A file that cannot be read whole is left alone.
void Datei_Nachsehen() {
  const uint32_t jetzt = gr::TicksMs();
  if (jetzt - g_geprueft < Farbtopf_Nachsehen_ms) return;
  g_geprueft = jetzt;
  if (Farben_Tab != g_geladen) return;
  Farben_Tab_Rec neu{};
  if (Farben_Tab_Lesen(Farbtopf_Dateiname(Datei_Name), neu) != Farben_Tab_Ergebnis::Ok || neu == g_geladen) return;
  Farben_Tab = g_geladen = neu;
  // Entry 0 stays the white background, as at the start.
  for (int i = 1; i < 256; ++i) Eintrag_Setzen(i);
  if (g_info_da) Info_Schreiben();
}

enum class Ereignis { Taste, Knopf, Fenster_Zu };

// Waits for a key or a button, mouse first. A button seen down is kept, since a short click may
// be over by the next query, and a key seen waiting is read without asking again. A closed
// window never sends another key or click, so it is answered at once.
Ereignis Warten() {
  for (;;) {
    Datei_Nachsehen();
    if (gr::QuitRequested()) return Ereignis::Fenster_Zu;
    if (ButtonPressed()) return Ereignis::Knopf;
    if (gr::KeyPressed()) return Ereignis::Taste;
  }
}

enum class Ende_Ergebnis { Gespeichert, Nicht_Gespeichert, Fehlgeschlagen };

Ende_Ergebnis Ende() {
  // Keys typed while the button is held are dropped, not taken as the answer.
  do {
    while (gr::KeyPressed()) gr::ReadKey();
  } while (ButtonPressed());
  Entprellen();

  gr::OutTextXY(50, 500, "Speichern? (J/N)");
  uint8_t antwort = 0;
  do {
    antwort = gr::ReadKey();
    // Nobody can answer once the window is closed: leave the file alone.
    if (gr::QuitRequested()) antwort = 'n';
  } while (antwort != 'J' && antwort != 'j' && antwort != 'N' && antwort != 'n');

  if (antwort != 'J' && antwort != 'j') return Ende_Ergebnis::Nicht_Gespeichert;
  // The name line stands where the info line does: that goes first, or they run into each other.
  gr::SetFillStyle(gr::SolidFill, 0);
  gr::Bar(50, 520, 550, 590);
  Name_Bearbeiten();
  // Written beside the target and renamed over it: a failure leaves the old table whole.
  const std::string name = Farbtopf_Dateiname(Datei_Name);
  int fehler = 0;
  if (Farben_Tab_Schreiben(name, Farben_Tab, &fehler)) {
    g_geladen = Farben_Tab;
    gr::OutTextXY(250, 500, "Alles Paletti !!!");
    return Ende_Ergebnis::Gespeichert;
  }
  // Where the success would stand, clear of the question; the next key clears it.
  meldung = gr::Cp437("Nicht gespeichert: ") + gr::WriteFailureText(name, fehler);
  gr::SetFillStyle(gr::SolidFill, 0);
  gr::Bar(250, 500, 799, 515);
  gr::OutTextXY(250, 500, meldung);
  return Ende_Ergebnis::Fehlgeschlagen;
}

}  // namespace

void Farbtopf_Start() {
  Datei_Name = Farben_Tab_Datei;
  Farbnummer = 1;
  meldung.clear();
  Farben_Tab_Start();
  g_geladen = Farben_Tab;
  g_info_da = false;
  g_geprueft = 0;
}

std::string Farbtopf_Dateiname(const std::string& Name) {
  const size_t ende = Name.find_last_not_of(' ');
  return ende == std::string::npos ? std::string() : Name.substr(0, ende + 1);
}

void Farbtopf_Balken() {
  for (int i = 0; i < 256; ++i) {
    const int c = i % 64, r = i / 64;
    gr::SetFillStyle(gr::SolidFill, i);
    gr::Bar(11 * c, 110 * r, 11 * c + 7, 110 * r + 90);
    if (i % 10 == 0) gr::OutTextXY(11 * c, 110 * r + 96, std::to_string(i));
  }
}

std::string Farbtopf_Infozeile() {
  const Farb_Eintrag& e = Farben_Tab[static_cast<size_t>(Farbnummer)];
  return std::to_string(Farbnummer) + "   " + std::to_string(e.r) + " " + std::to_string(e.g) +
         " " + std::to_string(e.b);
}

void Farbtopf_Taste(uint8_t Taste) {
  Farb_Eintrag& e = Farben_Tab[static_cast<size_t>(Farbnummer)];
  // The components wrap as 16-bit integers; nothing limits them to 0..63.
  auto schritt = [&](int16_t& wert, int d) {
    wert = static_cast<int16_t>(wert + d);
    Eintrag_Setzen(Farbnummer);
  };
  switch (Taste) {
    case 'r': schritt(e.r, -1); break;
    case 'R': schritt(e.r, +1); break;
    case 'g': schritt(e.g, -1); break;
    case 'G': schritt(e.g, +1); break;
    case 'b': schritt(e.b, -1); break;
    case 'B': schritt(e.b, +1); break;
    case 'n':
    case 'N':
    case 'v':
    case 'V': {
      const int16_t neu = static_cast<int16_t>(Taste == 'n' || Taste == 'N' ? (Farbnummer != 255 ? Farbnummer + 1 : 255)
                                                                            : (Farbnummer != 0 ? Farbnummer - 1 : 0));
      Marke(Farbnummer, 0);
      Farbnummer = neu;
      Marke(Farbnummer, Farbe_Marke);
      break;
    }
    default: break;
  }
  Info_Schreiben();
}

void Farbtopf_Programm() {
  Farbtopf_Start();
  // What an interrupted save of an earlier run left beside the table.
  gr::RemoveStaleTemps(".");
  gr::InstallTempRemovalOnEndSignals();
  Mouse_Init();

  gr::InstallUserDriver("SVGA256", SVGA256_Erkennen);
  int treiber = gr::Detect, modus = 0;
  gr::InitGraph(treiber, modus, FARBTOPF_FONT_DIR);
  const int fehler = gr::GraphResult();
  if (fehler != gr::grOk) {
    gr::WriteLn("Fehler bei Graphikinitialisierung: " + std::to_string(fehler));
    gr::WriteLn(gr::Cp437("Return drücken"));
    gr::ReadLn();
    gr::Halt(0);
  }

  gr::SetRGBPalette(0, 255, 255, 255);
  gr::SetRGBPalette(15, 0, 0, 0);
  gr::SetColor(Farbe_Beschriftung);
  Farbtopf_Balken();

  if (!Mouse_installiert) {
    gr::CloseGraph();
    gr::WriteLn("Maus nicht gefunden");
    gr::Halt(1);
  }

  gr::SetColor(Farbe_Eingabe);
  Datei_Name = Farben_Tab_Datei;
  Name_Bearbeiten();
  // The editor reads only keys; a click made meanwhile would still be held for the next button
  // query and end the editing before it began.
  gr::ForgetReleasedClicks();
  Tabelle_Laden();
  // Entry 0 stays white, the background, until the user changes it.
  for (int i = 1; i < 256; ++i) Eintrag_Setzen(i);
  Farbnummer = 1;
  Marke(Farbnummer, Farbe_Marke);
  g_geprueft = gr::TicksMs();

  // Editing until a click ends it; after a failed save the edits are still here to save again.
  // Ending without saving after a failure is exit code 1: the edits are lost.
  bool fehlgeschlagen = false;
  for (;;) {
    const Ereignis e = Warten();
    if (e == Ereignis::Fenster_Zu) {
      // Closing the window ends without the question, and so without writing.
      gr::CloseGraph();
      if (fehlgeschlagen) gr::Halt(1);
      return;
    }
    if (e == Ereignis::Taste || gr::KeyPressed()) Farbtopf_Taste(gr::ReadKey());
    if (e != Ereignis::Knopf) continue;
    const Ende_Ergebnis ende = Ende();
    if (ende == Ende_Ergebnis::Fehlgeschlagen) {
      fehlgeschlagen = true;
      continue;
    }
    gr::CloseGraph();
    if (ende == Ende_Ergebnis::Nicht_Gespeichert && fehlgeschlagen) gr::Halt(1);
    return;
  }
}

const std::string& Farbtopf_Meldung() { return meldung; }

}  // namespace farnwerk
