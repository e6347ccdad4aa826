// A quick click whose press and release reach the program in one poll (a touchpad's tap,
// `xdotool click`) counts as a click of that button wherever a click counts: the right one
// cancels a drag, the left one commits it, and menu cells, the top bar, its questions, the help
// viewer's button and the pan fields take it as they take a held click.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "app/hauptschleife.h"
#include "app/menue.h"
#include "app/start.h"
#include "model/heap.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/real6.h"
#include "overlaid/einheiten.h"
#include "overlaid/kopfleiste.h"
#include "platform/dos.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "screen/ansicht.h"
#include "screen/layout.h"
#include "tests/e2e/laufverzeichnis.h"
#include "tests/harness/harness.h"

namespace farnwerk {
namespace {

namespace fs = std::filesystem;
namespace pf = farnwerk::platform;
using test::Skript;

// What the model looked like when the end service was called.
struct Stand {
  int bereiche = -1;
  double e = NAN;  // the working region's frame offset
  int rueck = -1;
  int scroll_x = 0;
};
Stand g_stand;

void Ende_Beobachten(bool& ende) {
  g_stand.bereiche = Anzahl_Bereiche;
  g_stand.e = Arbeitsbereich ? static_cast<double>(Arbeitsbereich->Rahmen.Koeff.e) : NAN;
  g_stand.rueck = Rueck_Art;
  g_stand.scroll_x = Scroll_X;
  Kopf_Menue_4(ende);
}

void Vor_Schleife() { Ziele.Kopf_Menue_4 = &Ende_Beobachten; }

void Zelle(Skript& s, uint8_t i, bool tippen = false) {
  int16_t bx, by;
  Knopf_Ecke(i, bx, by);
  s.BewegeZu(bx + Knopf_Breite / 2, by + Knopf_Hoehe / 2);
  if (tippen)
    s.Tippklick();
  else
    s.Druecke().Loslasse();
}

// A command ends with the cursor back on its menu cell.
void Zurueck_auf_Zelle(Skript& s, uint8_t i) {
  int16_t bx, by;
  Knopf_Ecke(i, bx, by);
  s.Position(bx + Knopf_Breite / 2, by + Knopf_Hoehe / 2);
}

void Frageknopf(Skript& s, const char* zeile, int n, int k, bool tippen = false) {
  const Knopf_Lage b = Frage_Knopf(pf::Cp437(zeile), n, k);
  s.BewegeZu((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
  if (tippen)
    s.Tippklick();
  else
    s.Druecke().Loslasse();
}

// Ends the program without saving what the case changed; with tippen by taps only.
void Beenden(Skript& s, bool geaendert, bool tippen = false) {
  s.BewegeZu(700, 10);
  if (tippen)
    s.Tippklick();
  else
    s.Druecke().Loslasse();
  if (geaendert)
    Frageknopf(s, Ende_Frage_Text, 3, 1, tippen);  // Verwerfen
  else
    Frageknopf(s, "Farnwerk beenden?", 2, 0, tippen);
}

struct Fall {
  const char* name;
  std::function<void(Skript&)> skript;  // ends the program itself
  std::function<void(const Stand& ohne, const Stand& mit)> pruefen;
};

class Tippklick : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    test::FrischerLaufTest::SetUp();
    Heap_Start();
    alt_ = fs::current_path();
    Layout_Berechnen_Fuer(799, 599);
  }
  void TearDown() override {
    Vor_Hauptschleife = nullptr;
    fs::current_path(alt_);
    pf::CloseGraph();
    test::FrischerLaufTest::TearDown();
  }
  Stand Lauf(const std::function<void(Skript&)>& skript, const std::string& name) {
    test::FrischerLauf();
    Heap_Start();
    const fs::path dir = test::Testverzeichnis("tippklick_e2e") / name;
    test::Laufverzeichnis{}.Anlegen(dir);
    fs::current_path(dir);
    Vor_Hauptschleife = &Vor_Schleife;
    g_stand = Stand{};
    Skript s;
    skript(s);
    s.Setzen();
    try {
      EXPECT_EQ(pf::RunProgram(Farnwerk_Programm), 0) << name;
    } catch (const pf::ScriptRanOut& e) {
      pf::WriteScreenPng((dir / "ran_out.png").string());
      ADD_FAILURE() << name << ": " << e.what();
    }
    EXPECT_TRUE(pf::ScriptFinished()) << name;
    fs::current_path(alt_);
    return g_stand;
  }
  fs::path alt_;
};

TEST_F(Tippklick, ZaehltWieEinGehaltenerKlick) {
  // One region, in region mode; each case then does one thing with a tap.
  const Fall faelle[] = {
      {"RightTapCancelsADrag",
       [](Skript& s) {
         Zelle(s, 0);
         Zelle(s, 2);  // Verschieben
         s.Bewege(15, -10).Tippklick(2);
         Zurueck_auf_Zelle(s, 2);
         Beenden(s, true);
       },
       [](const Stand& ohne, const Stand& mit) {
         EXPECT_EQ(mit.e, ohne.e) << "the move was kept";
         EXPECT_EQ(mit.rueck, ohne.rueck);
       }},
      {"LeftTapCommitsADrag",
       [](Skript& s) {
         Zelle(s, 0);
         Zelle(s, 2);
         s.Bewege(15, -10).Tippklick(1);
         Zurueck_auf_Zelle(s, 2);
         Beenden(s, true);
       },
       [](const Stand& ohne, const Stand& mit) {
         EXPECT_NE(mit.e, ohne.e);
         EXPECT_EQ(mit.rueck, 13);
       }},
      {"RightTapCancelsTheMirrorAxis",
       [](Skript& s) {
         Zelle(s, 0);
         Zelle(s, 7);  // Spiegeln
         s.Bewege(40, 0).Tippklick(2);
         Zurueck_auf_Zelle(s, 7);
         Beenden(s, true);
       },
       [](const Stand& ohne, const Stand& mit) {
         EXPECT_EQ(mit.e, ohne.e);
         EXPECT_EQ(mit.rueck, ohne.rueck);
       }},
      {"TappedMenuCellRunsItsCommand",
       [](Skript& s) {
         Zelle(s, 0);
         Zelle(s, 0, true);  // a second region
         Beenden(s, true);
       },
       [](const Stand&, const Stand& mit) { EXPECT_EQ(mit.bereiche, 2); }},
      {"TopBarAndItsQuestionsTakeTaps",
       [](Skript& s) {
         Zelle(s, 0);
         Beenden(s, true, true);
       },
       [](const Stand&, const Stand& mit) { EXPECT_EQ(mit.bereiche, 1); }},
      {"HelpClosesOnATapOnItsButton",
       [](Skript& s) {
         Zelle(s, 0);
         s.BewegeZu(600, 300).Taste(pf::kF1).Position(570, 540).Tippklick().Position(600, 300);
         Beenden(s, true);
       },
       [](const Stand&, const Stand& mit) { EXPECT_EQ(mit.bereiche, 1); }},
      {"RightTapOnAPanFieldTakesTheLongStep",
       [](Skript& s) {
         Zelle(s, 0);
         s.BewegeZu(x - Streifen / 2, y - Streifen / 2).Tippklick(2);  // field 4: right
         Beenden(s, true);
       },
       [](const Stand&, const Stand& mit) { EXPECT_EQ(mit.scroll_x, 33); }},
  };
  const Stand ohne = Lauf(
      [](Skript& s) {
        Zelle(s, 0);
        Beenden(s, true);
      },
      "ohne");
  ASSERT_EQ(ohne.bereiche, 1);
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const Stand mit = Lauf(f.skript, f.name);
    f.pruefen(ohne, mit);
  }
}

}  // namespace
}  // namespace farnwerk
