// Start-up and shutdown.
//
//   Module start      Module_Starten
//   Directory checks  Verzeichnisse_Pruefen
//   Graphics start    SVGA_Erkennen, Graphik_Start
//   Title screen      Titelbild
//   Program body      Farnwerk_Programm
//
// Text mode lasts until the graphics start; a failure after it closes graphics first so its
// message reaches the text screen.
#include "app/start.h"

#include <string>

#include "screen/ansicht.h"
#include "app/hauptschleife.h"
#include "screen/layout.h"
#include "app/menue.h"
#include "screen/textfenster.h"
#include "formats/vorgaben_datei.h"
#include "geometry/rahmen_tab.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "model/verlauf.h"
#include "editing/ruecknehmen.h"
#include "model/xms_speicher.h"
#include "mouse/mymouse.h"
#include "overlaid/einheiten.h"
#include "overlaid/rettung.h"
#include "palette/farben_tab.h"
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/signale.h"
#include "platform/textscreen.h"
#include "platform/zwischendateien.h"

namespace farnwerk {

namespace pf = farnwerk::platform;

void (*Vor_Hauptschleife)() = nullptr;

namespace {

void Tasten_Verwerfen() {
  while (pf::KeyPressed()) pf::ReadKey();
}

// A start-up failure with its message: the line, "Return drücken", a wait for Enter, exit 0.
[[noreturn]] void Abbruch_Mit_Meldung(const std::string& zeile) {
  pf::WriteLn(zeile);
  pf::WriteLn(pf::Cp437("Return drücken"));
  pf::ReadLn();
  pf::Halt(0);
}

// Module start ---------------------------------------------------------------------------------

void Module_Starten() {
  // The units are linked in; should they be missing, end quietly as the overlay manager would.
  if (!Einheiten_Verfuegbar()) pf::Halt(1);
  // Library state of the program's own leaf modules; the platform keeps its own.
  Farben_Tab_Start();
  Ansicht_Start();
  Hauptschleife_Start();
  Vorgaben_Laden();
  Rahmen_init();
  Mouse_Init();
  XMS_Info();
  Fenster_Start();
  if (!Modell_Start()) pf::Halt(1);
  Init_Einheit_D();
  Init_Einheit_C();
  Init_Einheit_B();
  Init_Einheit_A();
}

// Directory checks -----------------------------------------------------------------------------

void Verzeichnisse_Pruefen() {
  struct Pruefung {
    const char* name;
    const char* meldung;  // UTF-8
  };
  static const Pruefung kPruefungen[] = {
      {"bgi", "Das Unterverzeichnis für die Fonts ('BGI') fehlt!"},
      {"ifs", "Unterverzeichnis 'IFS' fehlt!"},
      {"rgb", "Unterverzeichnis 'RGB' fehlt!"},
  };
  for (const Pruefung& p : kPruefungen) {
    if (!pf::DirectoryExists(p.name)) {
      pf::WriteLn(pf::Cp437(p.meldung));
      pf::Halt(0);
    }
  }
}

}  // namespace

// Graphics start -------------------------------------------------------------------------------

int SVGA_Erkennen() { return 3; }

void Graphik_Start() {
  pf::InstallUserDriver("SVGA256", SVGA_Erkennen);
  int treiber = pf::Detect, modus = 0;
  pf::InitGraph(treiber, modus, "bgi");
  const int fehler = pf::GraphResult();
  if (fehler != pf::grOk) {
    Abbruch_Mit_Meldung("Fehler bei Graphikinitialisierung: " + std::to_string(fehler));
  }
  x = static_cast<int16_t>(pf::GetMaxX());
  y = static_cast<int16_t>(pf::GetMaxY());
}

// Title screen ---------------------------------------------------------------------------------

namespace {

// Loading takes a moment only; the title stays long enough to be seen, or until a key or click.
constexpr uint32_t Titel_Mindestens_ms = 800;

// The input polls present the screen.
void Titel_Zeigen() { pf::KeyPressed(); }

void Titel_Halten(uint32_t seit) {
  if (!pf::ScreenWatched()) return;  // nobody to show it to
  while (pf::TicksMs() - seit < Titel_Mindestens_ms) {
    if (pf::KeyPressed()) return;  // discarded with the other start-up keys
    if (ButtonPressed()) {
      Entprellen();  // the click that skips the title acts on nothing else
      return;
    }
  }
}

}  // namespace

void Titelbild() {
  pf::SetRGBPalette(0, 252, 252, 252);
  pf::SetRGBPalette(31, 220, 220, 220);
  pf::ClearDevice();
  pf::SetColor(31);
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 4);
  pf::SetTextJustify(pf::CenterText, pf::CenterText);
  for (int i = 0; i <= 3; ++i) {
    pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 40 - 9 * i);
    const int tx = x / 2 + 2 * i, ty = y / 3 + 2 * i;
    pf::OutTextXY(tx, ty, "Farnwerk");
    pf::OutTextXY(tx + 1, ty, "Farnwerk");
  }
  Titel_Zeigen();
  const uint32_t gezeigt = pf::TicksMs();

  // A table that is missing, unreadable or short loses nothing: the built-in one stays unused.
  if (Farben_Tab_Lesen(Farben_Tab_Datei, Farben_Tab) != Farben_Tab_Ergebnis::Ok) {
    pf::CloseGraph();
    Abbruch_Mit_Meldung("Die Datei Farben.tab konnte nicht gefunden werden");
  }
  for (int i = 0; i <= 31; ++i) pf::SetRGBPalette(i, Farben_Tab[i].r, Farben_Tab[i].g, Farben_Tab[i].b);

  for (int i = 17; i <= 31; ++i) {
    pf::SetColor(48 - i);
    const int rand_x = x / 8 + 3 * i;
    pf::Rectangle(rand_x, y / 8 + 3 * i, x - rand_x, y - (y / 7 + 3 * i));
  }

  Layout_Berechnen();

  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 7);
  pf::Randomize();
  for (int i = 32; i <= 255; ++i) {
    pf::SetRGBPalette(i, Farben_Tab[i].r, Farben_Tab[i].g, Farben_Tab[i].b);
    pf::SetColor(pf::Random(255));
    const int sx = pf::Random(x);
    const int sy = pf::Random(y);
    pf::OutTextXY(sx, sy, "*");
  }
  Titel_Halten(gezeigt);
  pf::ClearDevice();
}

// Program body ---------------------------------------------------------------------------------

void Farnwerk_Programm() {
  // Before the window system is started, so that its own handlers stay out; until the main loop
  // runs, an end signal just ends the program (there is no work yet to keep).
  pf::InstallEndSignals();
  pf::AddExitProc([] {
    pf::ClearPollHooks();
    pf::RestoreEndSignals();
  });
  Module_Starten();
  Verzeichnisse_Pruefen();
  // What interrupted writes of an earlier run left in the folders the editor writes to.
  for (const char* ordner : {".", "ifs", "rgb"}) pf::RemoveStaleTemps(pf::DosPath(ordner));
  Graphik_Start();
  Titelbild();
  Hauptbild_Zeichnen();
  if (!Mouse_installiert) {
    pf::CloseGraph();
    pf::Write("Maus nicht gefunden");
    pf::Halt(1);
  }
  Cursor_Init();
  SetMouseBereich(0, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
  Tasten_Verwerfen();
  // The model the user starts with, recovered or empty, is where going back ends, unless the
  // recovered work brought its own history.
  if (!Rettung_Anbieten()) Verlauf_Leeren();
  Rettung_Scharf_Schalten();

  if (Vor_Hauptschleife != nullptr) Vor_Hauptschleife();
  Hauptschleife();
  Rettung_Aus();

  Tasten_Verwerfen();
  Modell_Ende();
  Rahmen_freigeben();
  Cursor_Frei();
  pf::CloseGraph();
  pf::Halt(0);
}

}  // namespace farnwerk
