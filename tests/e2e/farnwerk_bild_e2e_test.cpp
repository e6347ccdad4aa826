// The whole program with the live picture and the dialogs: the picture works in bounded slices
// between the loop's passes, and a dialog opened from the table click closes over its saved pixels with
// the cursor back and nothing recorded for undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screen/ansicht.h"
#include "app/hauptschleife.h"
#include "screen/layout.h"
#include "app/menue.h"
#include "app/start.h"
#include "model/heap.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "mouse/mymouse.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/einheiten.h"
#include "overlaid/kopfleiste.h"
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

// A run directory of the test's own, as the program expects it.
class FarnwerkBild : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    test::FrischerLaufTest::SetUp();
    Heap_Start();
    alt_ = fs::current_path();
    dir_ = test::Testverzeichnis("farnwerk_bild_e2e");
    test::Laufverzeichnis{}.Anlegen(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    Vor_Hauptschleife = nullptr;
    Fenster_Beobachter = nullptr;
    pf::SetIdlePollLimit(10000);
    fs::current_path(alt_);
    pf::CloseGraph();
    test::FrischerLaufTest::TearDown();
  }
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
  static std::vector<uint8_t> Schirm() {
    const uint8_t* s = pf::ScreenPixels();
    return std::vector<uint8_t>(s, s + pf::ScreenWidth * pf::ScreenHeight);
  }
  fs::path dir_, alt_;
};

// The live picture is drawn beside the loop, on threads of its own: the loop takes every motion
// while the picture grows, and the picture comes to rest with the fern drawn. (How quickly it
// follows the hand is a benchmark figure: bench/bild_bench.)
struct Arbeit {
  bool an = false;
  int waehrend = 0;  // idle calls while the picture grew
  uint64_t pixel = 0;
};
Arbeit g_a;

void Zaehlender_Leerlauf() {
  Leerlauf_Dienst();
  if (!g_a.an) {
    // Once the fern is loaded.
    if (Anzahl_Bereiche == 0) return;
    MouseWeg();
    Attraktor_Schalten(true);
    MouseHer();
    g_a.an = true;
    return;
  }
  if (!Bild_Ruht()) ++g_a.waehrend;
  if (Bild_Ruht() && pf::ScriptFinished()) {
    g_a.pixel = Bild_Pixel();
    Programm_Ende = true;
  }
}

void Zaehlen_Einsetzen() { Ziele.Leerlauf_Dienst = &Zaehlender_Leerlauf; }

TEST_F(FarnwerkBild, LebendesBildLaeuftNebenDerSchleife) {
  {
    std::ofstream f("ifs/farn.ifs");
    f << "Farn {\n"
         "  0       0       0       0.18    0.5     0        0.02\n"
         "  0.8392  0.0366 -0.0366  0.8392  0.0804  0.1783   0.80\n"
         "  0.18   -0.2298  0.2145  0.1928  0.41    0.05275  0.09\n"
         " -0.18    0.2298  0.2145  0.1928  0.59   -0.06325  0.09\n"
         "}\n";
  }
  Layout_Berechnen_Fuer(799, 599);
  g_a = Arbeit{};
  Vor_Hauptschleife = &Zaehlen_Einsetzen;
  Skript s;
  s.Klick(100, 10);
  Eintrag(s, 0, 6, 1);  // Laden...
  const Liste_Lage l = Liste_Lage_Holen();
  s.Klick(l.x0 + 40, l.zeile_y0 + 5);
  // Motion while the picture is drawn; the loop takes one motion a pass.
  for (int i = 0; i < 40; ++i) s.Bewege(1, 0);
  s.Setzen();
  // The loop waits for the picture without input; it ends itself.
  pf::SetIdlePollLimit(1 << 30);
  ASSERT_EQ(pf::RunProgram(Farnwerk_Programm), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(mx, l.x0 + 40 + 40) << "motion was lost";
  EXPECT_GT(g_a.waehrend, 0) << "the loop did not run while the picture grew";
  EXPECT_GT(g_a.pixel, 1000u) << "the picture drew nothing";
}

// The table click on coefficient a opens the coefficient dialog over the screen; "Abbrechen"
// closes it: the screen as it was, the cursor where it was, the kind of change untouched.
struct Dialog_Stand {
  std::vector<uint8_t> vorher, offen, nachher;
  int16_t mx0 = 0, my0 = 0, mx1 = 0, my1 = 0;
  uint8_t rueck0 = 0, rueck1 = 0;
  int aufrufe = 0;
};
Dialog_Stand g_d;

void Dialog_Beobachten(const char* fenster) {
  if (std::string(fenster) != "zeile") return;
  const uint8_t* s = pf::ScreenPixels();
  g_d.offen.assign(s, s + pf::ScreenWidth * pf::ScreenHeight);
}

void Beobachteter_Klick() {
  ++g_d.aufrufe;
  const uint8_t* s = pf::ScreenPixels();
  g_d.vorher.assign(s, s + pf::ScreenWidth * pf::ScreenHeight);
  g_d.mx0 = mx;
  g_d.my0 = my;
  g_d.rueck0 = Rueck_Art;
  Tabelle_Klick();
  g_d.nachher.assign(pf::ScreenPixels(), pf::ScreenPixels() + pf::ScreenWidth * pf::ScreenHeight);
  g_d.mx1 = mx;
  g_d.my1 = my;
  g_d.rueck1 = Rueck_Art;
}

void Klick_Einsetzen() { Ziele.Tabelle_Klick = &Beobachteter_Klick; }

TEST_F(FarnwerkBild, TabellenDialogSchliesstUeberGespeichertenPixeln) {
  Layout_Berechnen_Fuer(799, 599);
  g_d = Dialog_Stand{};
  Vor_Hauptschleife = &Klick_Einsetzen;
  Fenster_Beobachter = &Dialog_Beobachten;
  Skript s;
  Zelle(s, 0);  // a region
  Zelle(s, 9);  // function mode
  Zelle(s, 0);  // a function
  const int zx = Kopf_X + 4, zy = Tab_Oben + Zeile_Start + 8;
  s.Klick(zx, zy);  // coefficient a of row 1
  // The dialog at (x div 4 + 50, 160), 300 x 160, puts the cursor near "OK"; "Abbrechen".
  s.Position(x / 4 + 50 + 4 * (300 / 5), 160 + 160 - 40);
  s.Klick(x / 4 + 50 + 75, 160 + 125);
  s.Position(zx, zy);  // the cursor is back on the cell
  s.Klick(700, 10);
  Knopf(s, Ende_Frage_Text, 3, 1);  // Verwerfen
  s.Setzen();
  ASSERT_EQ(pf::RunProgram(Farnwerk_Programm), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  ASSERT_EQ(g_d.aufrufe, 1);
  ASSERT_FALSE(g_d.offen.empty()) << "the dialog did not open";
  pf::WriteIndexedPng(test::TestOutputDir() + "/bild_e2e_dialog.png", g_d.offen.data(), 800, 600);
  // The dialog stood over the screen, and went away without a trace.
  size_t offen = 0;
  for (size_t i = 0; i < g_d.vorher.size(); ++i) offen += g_d.offen[i] != g_d.vorher[i];
  EXPECT_GT(offen, 20000u);
  size_t anders = 0, erstes = 0;
  for (size_t i = 0; i < g_d.vorher.size(); ++i)
    if (g_d.nachher[i] != g_d.vorher[i] && anders++ == 0) erstes = i;
  EXPECT_EQ(anders, 0u) << "first difference at " << erstes % 800 << "," << erstes / 800;
  EXPECT_EQ(g_d.mx1, g_d.mx0);
  EXPECT_EQ(g_d.my1, g_d.my0);
  EXPECT_EQ(g_d.rueck1, g_d.rueck0);
  EXPECT_EQ(g_d.rueck0, 1);  // the addition's entry, still there
}

}  // namespace
}  // namespace farnwerk
