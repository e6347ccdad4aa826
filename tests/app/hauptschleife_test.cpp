// The main loop run with scripts: area tests, scroll fields, the help topics of every area, the
// mode switch, panning steps, the dispatcher's display-switch checks, keys that consume a click,
// the table page fields, and closing the window.
#include "app/hauptschleife.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "app/menue.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/modell.h"
#include "mouse/mymouse.h"
#include "overlaid/einheiten.h"
#include "overlaid/kennzahlen_fenster.h"
#include "platform/backend.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "tests/harness/harness.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::CountIndex;
using test::PixelIndex;
using test::Skript;

// What the loop handed control to.
std::vector<std::string> g_aufrufe;
// Topics the help stub received, in call order; a test compares the whole vector, so a missing,
// extra or reordered call shows up.
std::vector<int> g_themen;
// Lauf expects exactly 1 here, so a test that calls Lauf twice sets this to 0 in between;
// otherwise the second run would count 2.
int g_ende_aufrufe = 0;

// Stands in for the end service. It ends the loop through the reference it is handed, and Lauf
// then checks the result in Programm_Ende.
void Ende(bool& programm_ende) {
  ++g_ende_aufrufe;
  programm_ende = true;
}
void Hilfe(uint8_t thema) { g_themen.push_back(thema); }
// One function per command number: a table entry is called without arguments, so the number has to
// be fixed at compile time to appear in the record.
template <int N>
void Probe() {
  g_aufrufe.push_back("Befehl " + std::to_string(N));
}
void Kopf1() { g_aufrufe.push_back("Kopf_Menue_1"); }
void Kopf2() { g_aufrufe.push_back("Kopf_Menue_2"); }
void Kopf3() { g_aufrufe.push_back("Kopf_Menue_3"); }
void Tabelle() { g_aufrufe.push_back("Tabelle_Klick"); }
void FktWahl() { g_aufrufe.push_back("Fkt_waehlen"); }
void BereichWahl() { g_aufrufe.push_back("Bereich_waehlen"); }

// Fills the command table with a fold over N = 0..19. Slots 9 and 19 stay null because button 9 is
// the mode switch, which the loop handles without a command; a button's code is its number in
// function mode and its number + 10 in region mode.
template <int... N>
void Proben_Eintragen(std::integer_sequence<int, N...>) {
  ((Ziele.Befehle[N] = (N == 9 || N == 19) ? nullptr : &Probe<N>), ...);
}

// A click that ends the loop: the right quarter of the top bar.
constexpr int kEndeX = 700, kEndeY = 10;

class SchleifeTest : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    FrischerLaufTest::SetUp();
    ASSERT_TRUE(test::GraphikStarten());
    // Fixes the geometry that the literal coordinates below rely on. For 799 x 599 the top bar is
    // 30 high, the left panel 230 wide, a strip 20 wide, the work area starts at x = 250, the
    // table spans y = 70 to 329 and the menu begins at 349.
    Layout_Berechnen_Fuer(799, 599);
    Ansicht_Start();
    Rahmen_init();
    Aktiver_Bereich = 0;
    Arbeitsbereich = nullptr;
    Mouse_Start();
    Mouse_installiert = Mouse_Test();
    Cursor_Init();
    SetMouseBereich(0, 0, 799, 599);
    // The stubs below are entered after this call, so nothing it sets up can replace them.
    Hauptschleife_Start();
    Ziele.Kopf_Menue_1 = Kopf1;
    Ziele.Kopf_Menue_2 = Kopf2;
    Ziele.Kopf_Menue_3 = Kopf3;
    Ziele.Kopf_Menue_4 = Ende;
    Ziele.Tabelle_Klick = Tabelle;
    Ziele.Fkt_waehlen = FktWahl;
    Ziele.Bereich_waehlen = BereichWahl;
    // The idle flag is on after Ansicht_Start, so the loop also has to cope with an empty service;
    // the idle test installs its own.
    Ziele.Leerlauf_Dienst = nullptr;
    Ziele.Hilfe_Zeigen = Hilfe;
    Proben_Eintragen(std::make_integer_sequence<int, 20>{});
    // The records are globals that outlive the fixture object, so each test has to start by
    // emptying them.
    g_aufrufe.clear();
    g_themen.clear();
    g_ende_aufrufe = 0;
  }
  void TearDown() override {
    Cursor_Frei();
    FrischerLaufTest::TearDown();
  }

  // Runs the loop over the script, then a click on the end quarter.
  void Lauf(Skript& s) {
    // Appends to the caller's script, so the end click comes after everything the test has queued.
    // Programm_Ende must be false again before a second run.
    s.Klick(kEndeX, kEndeY).Setzen();
    EXPECT_NO_THROW(Hauptschleife());
    EXPECT_TRUE(Programm_Ende);
    EXPECT_EQ(g_ende_aufrufe, 1);
  }
};

// Area tests -------------------------------------------------------------------------------------

struct FeldFall {
  int16_t mx, my;
  uint8_t feld;
};

TEST_F(SchleifeTest, ScrollFieldsIncludingBothTrianglesOfTheCorner) {
  // The rows pair points on both sides of an edge: x = 19 is still field 1 and x = 20 is not, y =
  // 329 and y = 349 lie just outside the strip. In the corner square from (230, 580), offsets (10,
  // 5) and (1, 10) give 6, the upper left triangle, while (18, 15) and (15, 14) give 3, the lower
  // right one.
  const FeldFall faelle[] = {
      {10, 339, 1},  {19, 339, 1},  {20, 339, 0},  {10, 329, 0},  {10, 349, 0},
      {215, 339, 2}, {210, 339, 0}, {229, 339, 2}, {230, 339, 0},
      {240, 585, 6}, {248, 595, 3}, {231, 590, 6}, {245, 594, 3}, {240, 579, 0},
      {790, 590, 4}, {779, 590, 0}, {790, 579, 0},
      {240, 40, 5},  {240, 30, 0},  {240, 50, 0},  {250, 40, 0},  {230, 40, 0},
      {120, 339, 0}, {500, 300, 0},
  };
  for (const FeldFall& f : faelle) {
    // Scroll_Feld takes no arguments; it works on the global mouse position, so setting mx and my
    // is enough and no script is needed.
    mx = f.mx;
    my = f.my;
    EXPECT_EQ(Scroll_Feld(), f.feld) << "at (" << f.mx << ", " << f.my << ")";
  }
}

struct ThemaFall {
  int16_t mx, my;
  int thema;
  const char* wo;
};

// Shared by the direct query and the F1 run. The value -1 marks a spot without a topic, where F1
// must not call the help service at all.
const ThemaFall kThemen[] = {
    {10, 360, 0, "Hinzufügen"},   {170, 360, 1, "Löschen"},    {60, 420, 2, "Verschieben"},
    {170, 420, 3, "Verzerren"},   {60, 470, 4, "Größer"},      {170, 470, 5, "Dehnen"},
    {60, 515, 6, "Drehen"},       {170, 515, 7, "Spiegeln"},   {60, 560, 8, "Rücknehmen"},
    {170, 560, 9, "switch"},      {100, 10, 10, "top bar left"}, {700, 10, 10, "top bar end quarter"},
    {100, 50, 11, "title box"},   {100, 200, 12, "table"},     {500, 300, 13, "work area"},
    {240, 300, 14, "left strip"}, {500, 590, 14, "bottom strip"}, {240, 40, 14, "up-arrow field"},
    {790, 590, 14, "right-arrow field"}, {10, 339, 15, "scroll strip left"},
    {215, 339, 15, "scroll strip right"}, {240, 585, 15, "corner 6"}, {248, 595, 15, "corner 3"},
    {120, 339, -1, "middle of the scroll strip"}, {100, 70, -1, "title/table line"},
};

TEST_F(SchleifeTest, HelpTopicOfEveryArea) {
  for (const ThemaFall& f : kThemen) {
    mx = f.mx;
    my = f.my;
    EXPECT_EQ(Hilfe_Thema(), f.thema) << f.wo;
  }
}

TEST_F(SchleifeTest, F1OverEachAreaShowsItsTopicAndRunsNothingElse) {
  Skript s;
  std::vector<int> erwartet;
  for (const ThemaFall& f : kThemen) {
    s.BewegeZu(f.mx, f.my).Taste(pf::kF1);
    if (f.thema >= 0) erwartet.push_back(f.thema);
  }
  // Lauf also checks that the end service ran once, which covers the F1 pressed over the end
  // quarter at (700, 10): had it acted as a click, the loop would have ended early.
  Lauf(s);
  EXPECT_EQ(g_themen, erwartet);
  EXPECT_TRUE(g_aufrufe.empty());  // the end quarter's F1 ran no service either
}

// A click on this button gives code 2 in function mode and 12 in region mode, but its help topic
// is the button number, 2, in both.
TEST_F(SchleifeTest, MenuTopicDoesNotDependOnTheMode) {
  Fkt_Modus = true;
  Skript s;
  s.BewegeZu(60, 420).Taste(pf::kF1);
  Lauf(s);
  EXPECT_EQ(g_themen, std::vector<int>{2});
  EXPECT_TRUE(Fkt_Modus);
}

TEST_F(SchleifeTest, OtherKeysAreDiscardedAndAKeyConsumesTheClick) {
  Skript s;
  s.BewegeZu(60, 420).Taste('a').Taste(pf::kEsc).Erweitert(72);
  // An "up" lets the first pass's wait for the release end before the next press.
  s.Loslasse();
  // A button pressed together with F1: help, and no command.
  s.Druecke().Taste(pf::kF1).Loslasse();
  Lauf(s);
  EXPECT_EQ(g_themen, std::vector<int>{2});
  EXPECT_TRUE(g_aufrufe.empty());
}

TEST_F(SchleifeTest, ClicksGoToTheOwnerOfTheirArea) {
  Skript s;
  s.Klick(100, 10).Klick(300, 10).Klick(500, 10);  // quarters 0-198, 199-398, 399-598
  s.Klick(198, 10).Klick(199, 10).Klick(598, 10);
  s.Klick(100, 200);                                // table
  s.Klick(500, 300);                                // work area, region mode
  s.Klick(60, 420);                                 // Verschieben, region mode
  // The first click switches the mode and leaves no record itself. The same two points as before
  // then give Fkt_waehlen instead of Bereich_waehlen, and code 2 instead of 12.
  s.Klick(170, 560).Klick(500, 300).Klick(60, 420);  // function mode
  Lauf(s);
  const std::vector<std::string> erwartet = {
      "Kopf_Menue_1", "Kopf_Menue_2", "Kopf_Menue_3", "Kopf_Menue_1", "Kopf_Menue_2",
      "Kopf_Menue_3", "Tabelle_Klick", "Bereich_waehlen", "Befehl 12", "Fkt_waehlen", "Befehl 2"};
  EXPECT_EQ(g_aufrufe, erwartet);
}

// The Kennzahlen window stands over the work area: its clicks and its help are its own, not
// the work area's; with the region graph on, the work area's help is the graph's.
TEST_F(SchleifeTest, KennzahlenWindowOwnsItsClicksAndHelp) {
  Analyse_Start();
  MouseWeg();
  Kennzahlen_Schalten();
  MouseHer();
  mx = 650, my = 300;
  EXPECT_EQ(Hilfe_Thema(), Hilfe_Kennzahlen);
  mx = 400;
  EXPECT_EQ(Hilfe_Thema(), 13);
  Skript s;
  s.Klick(650, 300).Klick(400, 300);
  Lauf(s);
  EXPECT_EQ(g_aufrufe, std::vector<std::string>{"Bereich_waehlen"});
  EXPECT_TRUE(Kennzahlen_Offen());  // a click beside its button leaves it open
  MouseWeg();
  Bereichsgraph_Schalten();
  mx = 400, my = 300;
  EXPECT_EQ(Hilfe_Thema(), Hilfe_Bereichsgraph);
  Analyse_Start();
}

// Mode switch ------------------------------------------------------------------------------------

TEST_F(SchleifeTest, ModeSwitchTogglesAndShowsTheModeInForce) {
  int16_t bx, by;
  Knopf_Ecke(9, bx, by);
  const int px = bx + Knopf_Breite - 6, py = by + Knopf_Hoehe - 6;
  Skript s;
  s.Klick(170, 560);
  s.Setzen();
  // Run up to the point where the script ends, without the end click: the loop then runs out.
  EXPECT_THROW(Hauptschleife(), pf::ScriptRanOut);
  EXPECT_TRUE(Fkt_Modus);
  // The cursor is taken off the screen before pixels are read, so that its own pixels cannot be
  // sampled; MouseHer pairs with this call.
  MouseWeg();
  EXPECT_EQ(PixelIndex(px, py), 165);  // "Funktion"
  MouseHer();
  Skript t;
  // The new script starts where the previous one left the mouse.
  t.Position(170, 560).Klick(170, 560);
  Lauf(t);
  EXPECT_FALSE(Fkt_Modus);
  MouseWeg();
  EXPECT_EQ(PixelIndex(px, py), 170);  // "Bereich"
  EXPECT_TRUE(g_aufrufe.empty());
}

// Dispatcher -------------------------------------------------------------------------------------

struct BefehlFall {
  bool aktiv, zeige_bereich, zeige_fkt;
  // Expected command codes. A set iterates in ascending order, the same order in which the test
  // sends the codes, so the two lists compare directly.
  std::set<int> gerufen;
};

TEST_F(SchleifeTest, DispatcherRefusesByTheDisplaySwitchesOfTheActiveRegion) {
  const std::set<int> alle = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  // Hiding the functions drops 2 to 7; hiding the region drops 12 to 17 and 2 to 7 as well,
  // whatever the function switch says.
  const BefehlFall faelle[] = {
      {true, true, true, alle},
      {true, true, false, {0, 1, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {true, false, true, {0, 1, 8, 10, 11, 18}},
      {true, false, false, {0, 1, 8, 10, 11, 18}},
      {false, false, false, alle},  // no active region: no switches, every command checks itself
  };
  for (const BefehlFall& f : faelle) {
    Rahmen_init();
    Aktiver_Bereich = f.aktiv ? 1 : 0;
    Rahmen_Tab[1].Zeige_Bereich = f.zeige_bereich;
    Rahmen_Tab[1].Zeige_Fkt = f.zeige_fkt;
    g_aufrufe.clear();
    // Covers the whole range of the code byte: 9, 19 and everything from 20 up must do nothing.
    // The counter is an int because a uint8_t would wrap before reaching 256.
    for (int code = 0; code < 256; ++code) Befehl(static_cast<uint8_t>(code));
    std::vector<std::string> erwartet;
    for (int c : f.gerufen) erwartet.push_back("Befehl " + std::to_string(c));
    EXPECT_EQ(g_aufrufe, erwartet) << f.aktiv << f.zeige_bereich << f.zeige_fkt;
  }
  Aktiver_Bereich = 0;
}

uint8_t g_knopf_beim_befehl = 0;
// Replaces the probe of command 2 and samples the button's face while the command runs, which is
// the one moment the pressed state can be seen.
void Knopf_Pruefen() {
  int16_t bx, by;
  Knopf_Ecke(2, bx, by);
  g_knopf_beim_befehl = static_cast<uint8_t>(PixelIndex(bx + Knopf_Breite - 6, by + Knopf_Hoehe - 6));
  g_aufrufe.push_back("Verschieben");
}

TEST_F(SchleifeTest, RefusedCommandStillPressesAndRaisesItsButton) {
  int16_t bx, by;
  Knopf_Ecke(2, bx, by);
  const test::Rect knopf{bx, by, bx + Knopf_Breite, by + Knopf_Hoehe};
  Ziele.Befehle[2] = Knopf_Pruefen;
  Aktiver_Bereich = 1;
  Rahmen_Tab[1].Zeige_Fkt = false;
  // Selects code 2, which the hidden functions block. In region mode the button would give 12,
  // which this switch does not refuse.
  Fkt_Modus = true;
  MouseWeg();
  // Starts from a blank screen, so the face and caption found afterwards must have been drawn
  // during the run.
  pf::ClearDevice();
  MouseHer();
  Skript s;
  s.Klick(60, 420);
  Lauf(s);
  MouseWeg();
  EXPECT_TRUE(g_aufrufe.empty());
  EXPECT_EQ(PixelIndex(bx + Knopf_Breite - 6, by + Knopf_Hoehe - 6), 15);  // raised again
  EXPECT_GT(CountIndex(knopf, 63), 30);                                    // caption redrawn
  MouseHer();

  // With the frames shown, the command runs while its button is pressed.
  Rahmen_Tab[1].Zeige_Fkt = true;
  Programm_Ende = false;
  g_ende_aufrufe = 0;
  Skript t;
  t.Position(kEndeX, kEndeY).Klick(60, 420);
  Lauf(t);
  EXPECT_EQ(g_aufrufe, std::vector<std::string>{"Verschieben"});
  EXPECT_EQ(g_knopf_beim_befehl, 11);
  Aktiver_Bereich = 0;
}

TEST_F(SchleifeTest, DrawnOverWorkAreaIsClearedByTheNextCommandButNotByTheSwitch) {
  Rahmen_Neu = true;
  MouseWeg();
  // A marker in the work area: it survives as long as nothing clears the area, and reads 0 once
  // the next command has done so.
  pf::PutPixel(500, 300, 99);
  MouseHer();
  Skript s;
  s.Klick(170, 560);
  s.Setzen();
  EXPECT_THROW(Hauptschleife(), pf::ScriptRanOut);
  EXPECT_TRUE(Rahmen_Neu);
  EXPECT_EQ(PixelIndex(500, 300), 99);
  Skript t;
  t.Position(170, 560).Klick(60, 420);
  Lauf(t);
  EXPECT_FALSE(Rahmen_Neu);
  EXPECT_EQ(PixelIndex(500, 300), 0);
  EXPECT_EQ(g_aufrufe, std::vector<std::string>{"Befehl 2"});
}

// Scroll fields ----------------------------------------------------------------------------------

TEST_F(SchleifeTest, PanFieldsStepByElevenOrThirtyThreeWithTheRightButton) {
  struct Fall {
    int px, py;
    int16_t dx, dy;
  };
  // The right arrow raises Scroll_X and the up arrow raises Scroll_Y; the opposite fields lower
  // them. Each press is released at once, so exactly one step is due.
  const Fall faelle[] = {{248, 595, -11, 0}, {790, 590, 11, 0}, {240, 40, 0, 11}, {240, 585, 0, -11}};
  for (const Fall& f : faelle) {
    Scroll_X = Scroll_Y = 0;
    Skript s;
    s.BewegeZu(f.px, f.py).Druecke().Loslasse();
    s.Setzen();
    EXPECT_THROW(Hauptschleife(), pf::ScriptRanOut);
    EXPECT_EQ(Scroll_X, f.dx) << f.px << "," << f.py;
    EXPECT_EQ(Scroll_Y, f.dy) << f.px << "," << f.py;
    // Back to the start point for the next case.
    Skript z;
    z.Position(f.px, f.py).BewegeZu(500, 290).Setzen();
    EXPECT_THROW(Hauptschleife(), pf::ScriptRanOut);
  }
}

// A held pan button steps once at the press, again after 0.3 s and then every 40 ms, on the
// platform's clock (simulated here, so the machine's speed does not matter).
TEST_F(SchleifeTest, HeldPanButtonStepsAtThePressThenAfterAPauseAtASteadyRate) {
  struct Fall {
    const char* was;
    uint32_t ms;
    int mindestens, hoechstens;  // steps of 11 pixels
  };
  pf::SetSimulatedClock(true);
  // Steps fall at 0, 300, 340, 380 ms and so on. Holding for 500 ms gives 0, 300, 340, 380, 420
  // and 460, with a seventh exactly at the release, hence 6 to 7; 1000 ms gives 19, within the
  // wider bounds.
  const Fall faelle[] = {
      {"a click of 0.15 s", 150, 1, 1},
      {"held just under the pause", 290, 1, 1},
      {"held 0.5 s", 500, 6, 7},
      {"held 1 s", 1000, 15, 20},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    Scroll_X = 0;
    Skript s;
    s.BewegeZu(790, 590).Druecke().Warte(f.ms).Loslasse();
    s.Setzen();
    EXPECT_THROW(Hauptschleife(), pf::ScriptRanOut);
    EXPECT_EQ(Scroll_X % 11, 0);
    EXPECT_GE(Scroll_X / 11, f.mindestens);
    EXPECT_LE(Scroll_X / 11, f.hoechstens);
    Skript z;
    z.Position(790, 590).BewegeZu(500, 290).Setzen();
    EXPECT_THROW(Hauptschleife(), pf::ScriptRanOut);
  }
}

// One slow redraw (the third step's takes 300 ms) delays the pan; the steps it missed are not
// made up for in a burst afterwards: held 1 s, 300 ms of it lost, the pan is as long as 0.7 s.
TEST_F(SchleifeTest, HeldPanAfterASlowRedrawGoesOnAtItsRateWithoutCatchingUp) {
  pf::SetSimulatedClock(true);
  static bool langsam;
  langsam = false;
  // Polls come right after each step's redraw: the first one after the third step stands for
  // that redraw's end.
  const pf::PollHook langsamer = [] {
    if (!langsam && Scroll_X == 33) {
      langsam = true;
      pf::AdvanceClockMs(300);
    }
  };
  pf::AddPollHook(langsamer);
  Scroll_X = 0;
  Skript s;
  s.BewegeZu(790, 590).Druecke().Warte(1000).Loslasse();
  s.Setzen();
  EXPECT_THROW(Hauptschleife(), pf::ScriptRanOut);
  pf::RemovePollHook(langsamer);
  EXPECT_TRUE(langsam);
  EXPECT_EQ(Scroll_X % 11, 0);
  // Three steps by 0.34 s, then one every 40 ms from 0.64 s on; a catch-up would give 19 to 20.
  EXPECT_GE(Scroll_X / 11, 11);
  EXPECT_LE(Scroll_X / 11, 14);
}

TEST_F(SchleifeTest, HeldRightButtonPansByThirtyThreeAndLeftThenContinuesWithEleven) {
  // Right: the steps at the press and after the pause; then left alone for the next two.
  pf::SetSimulatedClock(true);
  Skript s;
  // The right button steps at 0 and 300 ms and is swapped for the left at 320. The left keeps the
  // running rhythm with steps at 340 and 380, and the release at 410 comes before the one due at
  // 420.
  s.BewegeZu(790, 590).Druecke(2).Warte(320).Druecke(1).Loslasse(2).Warte(90).Loslasse(1);
  Lauf(s);
  EXPECT_EQ(Scroll_X, 33 + 33 + 11 + 11);
}

// The 63 and 165 pixels of the header band at y0.
std::vector<uint8_t> Kopfband(int y0) {
  std::vector<uint8_t> v;
  // Leaves out the band's top row and the panel's first column. With this layout it reads 29 rows
  // of 229 pixels, row by row.
  for (int py = y0 + 1; py < y0 + Zeile_Start; ++py)
    for (int qx = 1; qx < Tafel_Breite; ++qx) v.push_back(static_cast<uint8_t>(PixelIndex(qx, py)));
  return v;
}

TEST_F(SchleifeTest, TablePageFieldsSetThePageAndRedrawTheHeader) {
  struct Fall {
    int px, py;
    bool fkt_scroll;
    uint8_t seite;
    int kopf_y;
  };
  const Fall faelle[] = {{10, 339, true, 0, 70}, {215, 339, true, 1, 70},
                         {10, 339, false, 0, 259}, {215, 339, false, 1, 259}};
  for (const Fall& f : faelle) {
    Fkt_scroll = f.fkt_scroll;
    // Starts on the other page, so the expected page can only come from the click.
    Tab_Seite = static_cast<uint8_t>(1 - f.seite);
    MouseWeg();
    pf::ClearDevice();
    (f.seite == 0 ? Kopf_af : Kopf_pF)(0, static_cast<int16_t>(f.kopf_y));
    // The reference is drawn directly and captured, then the screen is cleared, so a match later
    // proves that the loop redrew the header itself.
    const auto erwartet = Kopfband(f.kopf_y);
    pf::ClearDevice();
    MouseHer();
    Programm_Ende = false;
    g_ende_aufrufe = 0;
    Skript s;
    s.Position(mx, my).Klick(f.px, f.py);
    Lauf(s);
    MouseWeg();
    EXPECT_EQ(Tab_Seite, f.seite);
    EXPECT_EQ(Kopfband(f.kopf_y), erwartet) << f.px << " " << f.fkt_scroll;
    MouseHer();
  }
}

// Ending -----------------------------------------------------------------------------------------

TEST_F(SchleifeTest, ClosingTheWindowEndsThroughTheEndService) {
  // The script is empty: unless the request ends the loop, it runs out of input and throws. The
  // request must also be cleared afterwards.
  pf::SetQuitRequested(true);
  Skript s;
  s.Setzen();
  EXPECT_NO_THROW(Hauptschleife());
  EXPECT_TRUE(Programm_Ende);
  EXPECT_EQ(g_ende_aufrufe, 1);
  EXPECT_FALSE(pf::QuitRequested());
}

TEST_F(SchleifeTest, IdleServiceRunsEveryPassWhileActive) {
  // Static, so the lambda can count without a capture. The separate assignment resets it if the
  // test is repeated in the same process, where the initializer does not run again.
  static int polls = 0;
  polls = 0;
  Ziele.Leerlauf_Dienst = [] { ++polls; };
  Skript s;
  s.Klick(100, 10).Klick(100, 10);
  Lauf(s);
  EXPECT_GE(polls, 3);
  const int bisher = polls;
  // The service stays installed, so an unchanged count shows that the flag alone stops it.
  Leerlauf_Aktiv = false;
  Programm_Ende = false;
  g_ende_aufrufe = 0;
  Skript t;
  t.Position(kEndeX, kEndeY).Klick(100, 10);
  Lauf(t);
  EXPECT_EQ(polls, bisher);
}

}  // namespace
}  // namespace farnwerk
