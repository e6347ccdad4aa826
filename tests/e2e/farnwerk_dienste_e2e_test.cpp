// The top bar's services in the whole program: an MRFS built with the mouse, saved, the program
// ended and started again, the file loaded: the same screen comes back. The windows met on the
// way are written as PNGs into the test's output folder to be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/hauptschleife.h"
#include "screen/layout.h"
#include "app/menue.h"
#include "app/start.h"
#include "model/heap.h"
#include "model/modell.h"
#include "mouse/mymouse.h"
#include "overlaid/einheiten.h"
#include "overlaid/kopfleiste.h"
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "tests/harness/harness.h"
#include "tests/e2e/laufverzeichnis.h"

namespace farnwerk {
namespace {

namespace fs = std::filesystem;
namespace pf = farnwerk::platform;
using test::Skript;

std::vector<uint8_t> g_schirm;  // the screen when the end service was first called
int g_bilder = 0;
std::string g_bildpfad;

void Ende_Beobachten(bool& ende) {
  if (g_schirm.empty()) {
    MouseWeg();
    const uint8_t* s = pf::ScreenPixels();
    g_schirm.assign(s, s + pf::ScreenWidth * pf::ScreenHeight);
    MouseHer();
  }
  Kopf_Menue_4(ende);
}

void Fenster_Aufnehmen(const char* name) {
  if (g_bildpfad.empty()) return;
  pf::WriteScreenPng(g_bildpfad + "/dienste_" + std::to_string(g_bilder++) + "_" + name + ".png");
}

void Vor_Schleife() { Ziele.Kopf_Menue_4 = &Ende_Beobachten; }

class FarnwerkDienste : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    test::FrischerLaufTest::SetUp();
    Heap_Start();
    alt_ = fs::current_path();
    dir_ = test::Testverzeichnis("farnwerk_dienste_e2e");
    test::Laufverzeichnis{}.Anlegen(dir_);
    fs::current_path(dir_);
    Vor_Hauptschleife = &Vor_Schleife;
    g_bilder = 0;
    g_bildpfad.clear();
  }
  void TearDown() override {
    Vor_Hauptschleife = nullptr;
    Fenster_Beobachter = nullptr;
    fs::current_path(alt_);
    pf::CloseGraph();
    test::FrischerLaufTest::TearDown();
  }
  int Lauf(Skript& s) {
    g_schirm.clear();
    s.Setzen();
    return pf::RunProgram(Farnwerk_Programm);
  }
  // Layout values are known only once a run has computed them; they are the same every run.
  static void Zelle(Skript& s, uint8_t i) {
    int16_t bx, by;
    Knopf_Ecke(i, bx, by);
    s.Klick(bx + Knopf_Breite / 2, by + Knopf_Hoehe / 2);
  }
  static void Eintrag(Skript& s, int viertel, int n, int i) {
    const Menue_Lage l = Menue_Lage_Von(viertel, n);
    s.Klick(l.x0 + 40, Menue_Zeile_Y(l, i) + 8);
  }
  static void Knopf(Skript& s, const char* zeile, int n, int k) {
    const Knopf_Lage b = Frage_Knopf(pf::Cp437(zeile), n, k);
    s.Klick((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
  }
  fs::path dir_, alt_;
};

TEST_F(FarnwerkDienste, GespeichertBeendetNeuGestartetGeladenGleicherSchirm) {
  Layout_Berechnen_Fuer(799, 599);
  // First run: region A with a function, saved, the other menus opened and closed, ended.
  Skript s;
  Zelle(s, 0);  // Hinzufügen (region)
  Zelle(s, 9);  // function mode
  Zelle(s, 0);  // one function: the file keeps no active function, a load makes the first one active
  s.Klick(100, 10);
  Eintrag(s, 0, 6, 2);  // Speichern: a new model asks for its name (the offered one is taken)
  s.Taste(pf::kEnter).Taste(pf::kEnter);  // the name; "Gespeichert: Noname.mfs"
  s.Klick(300, 10).Taste(pf::kEsc);
  s.Klick(500, 10).Taste(pf::kEsc);
  s.Klick(700, 10).Taste(pf::kEnter);  // Farnwerk beenden? Ja
  g_bildpfad = test::TestOutputDir();
  Fenster_Beobachter = &Fenster_Aufnehmen;
  ASSERT_EQ(Lauf(s), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  ASSERT_TRUE(fs::exists("ifs/Noname.mfs"));
  // The loop kept the window's title on the file, saved.
  EXPECT_EQ(pf::WindowTitle(), "Farnwerk - Noname.mfs");
  const std::vector<uint8_t> erster = g_schirm;
  ASSERT_FALSE(erster.empty());

  // Second run: the load list, the file, the same screen; then a change, and the end asks
  // whether to save it ("Nein").
  Skript t;
  Zelle(t, 9);
  t.Klick(100, 10);
  Eintrag(t, 0, 6, 1);  // Laden...
  const Liste_Lage l = Liste_Lage_Holen();
  t.Klick(l.x0 + 40, l.zeile_y0 + 5);
  t.Klick(700, 10);
  Knopf(t, "Farnwerk beenden?", 2, 1);  // Nein: the screen was taken here
  Zelle(t, 0);                          // one more function
  t.Klick(700, 10);
  Knopf(t, Ende_Frage_Text, 3, 1);  // Verwerfen
  ASSERT_EQ(Lauf(t), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(pf::WindowTitle(), "Farnwerk - Noname.mfs *");
  ASSERT_EQ(g_schirm.size(), erster.size());
  size_t anders = 0, erstes = 0;
  for (size_t i = 0; i < erster.size(); ++i)
    if (g_schirm[i] != erster[i] && anders++ == 0) erstes = i;
  EXPECT_EQ(anders, 0u) << "first difference at " << erstes % 800 << "," << erstes / 800;
  if (anders != 0) {
    pf::WriteIndexedPng(test::TestOutputDir() + "/dienste_zweiter.png", g_schirm.data(), 800, 600);
    pf::WriteIndexedPng(test::TestOutputDir() + "/dienste_erster.png", erster.data(), 800, 600);
  }
}

// The Ctrl shortcuts do what their menu entries do: Ctrl+S saves, Ctrl+N starts anew (without a
// question, nothing being unsaved), Ctrl+O opens the load list, Ctrl+Q asks before it ends. The
// windows they open are recorded with the number of regions loaded at that moment.
std::vector<std::string> g_fenster;
void Fenster_Zaehlen(const char* name) {
  g_fenster.push_back(std::string(name) + ":" + std::to_string(Anzahl_Bereiche));
}

TEST_F(FarnwerkDienste, KuerzelSpeichernNeuLadenBeenden) {
  Layout_Berechnen_Fuer(799, 599);
  Skript s;
  Zelle(s, 0);  // region A
  s.Kuerzel('S').Taste(pf::kEnter).Taste(pf::kEnter);  // the offered name; "Gespeichert: ..."
  s.Kuerzel('N').Kuerzel('O');
  const Liste_Lage l = Liste_Lage_Holen();
  s.Klick(l.x0 + 40, l.zeile_y0 + 5);  // Noname.mfs
  s.Kuerzel('Q', true);                 // not a shortcut: nothing happens
  s.Kuerzel('Q');
  Knopf(s, "Farnwerk beenden?", 2, 1);  // Nein
  s.Kuerzel('Q');
  Knopf(s, "Farnwerk beenden?", 2, 0);  // Ja
  g_fenster.clear();
  Fenster_Beobachter = &Fenster_Zaehlen;
  ASSERT_EQ(Lauf(s), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_TRUE(fs::exists("ifs/Noname.mfs"));
  EXPECT_EQ(g_fenster, (std::vector<std::string>{"zeile:1", "frage:1", "liste:0", "frage:1", "frage:1"}));
}

// Folders created as BGI/, IFS/, Rgb/ pass the start-up check and are the ones used.
TEST_F(FarnwerkDienste, OrdnerInJederSchreibweise) {
  Layout_Berechnen_Fuer(799, 599);
  fs::rename("bgi", "BGI");
  fs::rename("ifs", "IFS");
  fs::rename("rgb", "Rgb");
  Skript s;
  Zelle(s, 0);  // region A
  s.Kuerzel('S').Taste(pf::kEnter).Taste(pf::kEnter);  // the offered name; "Gespeichert: ..."
  s.Kuerzel('Q');
  Knopf(s, "Farnwerk beenden?", 2, 0);
  ASSERT_EQ(Lauf(s), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_TRUE(fs::exists("IFS/Noname.mfs"));
  EXPECT_FALSE(fs::exists("ifs"));
}

}  // namespace
}  // namespace farnwerk
