// The fixture of the dialog, line editor and table click tests: graphics with the built-in
// palette, layout, view, model, frame-point store, windows and cursor; a working region 'A' at
// position 1 with linear functions; the main screen's panel and work area drawn from the model.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "screen/textfenster.h"
#include "geometry/affin.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "harness.h"
#include "model/heap.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "model/verlauf.h"
#include "editing/ruecknehmen.h"
#include "model/xms_speicher.h"
#include "model/rueck.h"
#include "mouse/mymouse.h"
#include "overlaid/dialoge.h"
#include "overlaid/ifs_gedit.h"
#include "palette/farben_tab.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/xms.h"
#include "transforms/ziehen.h"

namespace farnwerk::test {

inline int GeditModus3() { return 3; }

class GeditTest : public FrischerLaufTest {
 protected:
  void SetUp() override {
    FrischerLaufTest::SetUp();
    ASSERT_GE(platform::InstallUserDriver("SVGA256", GeditModus3), 0);
    int driver = platform::Detect, mode = 0;
    platform::InitGraph(driver, mode, RunDir() + "/bgi");
    ASSERT_EQ(platform::GraphResult(), platform::grOk);
    const Farben_Tab_Rec t = Farben_Tab_Eingebaut();
    for (int i = 0; i < 256; ++i) platform::SetRGBPalette(i, t[i].r, t[i].g, t[i].b);
    Layout_Berechnen_Fuer(799, 599);
    Ansicht_Start();
    Heap_Start();
    Vorgaben = Vorgaben_Eingebaut();
    ASSERT_TRUE(Modell_Start());
    Rahmen_init();
    Fenster_Start();
    Dialoge_Start();
    IFS_GEdit_Start();
    Mouse_Start();
    Mouse_installiert = Mouse_Test();
    Cursor_Init();
    SetMouseBereich(0, 0, 799, 599);
  }
  void TearDown() override {
    for (uint8_t n = 1; n <= Fenster_Anzahl; ++n) Fenster[n] = Fenster_Rec{};
    Cursor_Frei();
    if (Arbeitsbereich != nullptr) {
      Bereich_Frei(Arbeitsbereich);
      Arbeitsbereich = nullptr;
    }
    Aktiver_Bereich = 0;
    Anzahl_Bereiche = 0;
    Modell_Ende();
    Rahmen_freigeben();
    Heap_Start();
    FrischerLaufTest::TearDown();
  }

  // Region 'A' at position 1 of `bereiche` loaded regions (letters A, B, ...), with one linear
  // function per probability, each a small square of its own; the last one is active.
  static void Bereich_mit(const std::vector<double>& p, uint8_t bereiche = 1) {
    Bereichs_Rec* B = Bereich_Neu();
    ASSERT_NE(B, nullptr);
    B->Buchstabe = 'A';
    B->Name.set("noname.ifs");
    B->Rahmen = Vorgaben.Def_Rahmen;
    Arbeitsbereich = B;
    Anzahl_Bereiche = bereiche;
    Aktiver_Bereich = 1;
    ASSERT_TRUE(Bereich_einfuegen(1));
    Bereichsrahmen_berechnen(*B, 1);
    for (size_t i = 0; i < p.size(); ++i) {
      const uint8_t j = static_cast<uint8_t>(i + 1);
      Funktions_Rec* F = Fkt_Neu();
      ASSERT_NE(F, nullptr);
      F->Nummer = j;
      F->Linear = true;
      F->Bereich = 'A';
      F->Lin = Heap_Neu<Lin_Koeff>(Groesse_Lin);
      const double s = 0.2, e = 0.05 + 0.25 * double(i % 4), f = 0.05 + 0.25 * double(i / 4);
      *F->Lin = Lin_Koeff{s, 0.0, 0.0, s, e, f};
      F->Liste = Heap_Neu<Fkt_Liste>(Groesse_Liste);
      F->Wahrscheinlichkeit = p[i];
      B->Funktion[j] = F;
      B->Anzahl_Fkt = j;
      ASSERT_TRUE(Lin_einfuegen(1, j));
      Fkt_Punkte_berechnen(1, j);
    }
    Aktive_Fkt[1] = static_cast<uint8_t>(p.size());
    Bereich_Handle[1] = XMS_Belegen(Bereich_KB);
    Verlauf_Leeren();  // the history starts here
  }

  static void Aktiv(uint8_t j) { Aktive_Fkt[Aktiver_Bereich] = j; }
  static Funktions_Rec& Fkt(uint8_t j) { return *Arbeitsbereich->Funktion[j]; }
  static double P(uint8_t j) { return double(Fkt(j).Wahrscheinlichkeit); }

  // The main screen's work area and panel from the model; the cursor shown at (cx, cy).
  static void Bild_zeichnen(int16_t cx = 600, int16_t cy = 450) {
    MouseWeg();
    platform::ClearDevice();
    Arbeitsrand_zeichnen();
    if (Arbeitsbereich != nullptr) {
      Arbeitsbereich_zeichnen(Aktiver_Bereich, Aktive_Fkt[Aktiver_Bereich], true, true);
      Titelkasten();
      Titel_zeigen(Arbeitsbereich->Buchstabe, Arbeitsbereich->Name.str());
      if (Fkt_scroll)
        Tabelle_zeigen(*Arbeitsbereich, Aktive_Fkt[Aktiver_Bereich]);
      else
        Formel_zeigen(*Arbeitsbereich, Aktive_Fkt[Aktiver_Bereich]);
    } else {
      Titelkasten();
      Tabellenkasten();
    }
    SetMouseBereich(0, 0, 799, 599);
    mx = cx;
    my = cy;
    MouseHer();
  }

  static std::vector<uint8_t> Schirm() {
    const uint8_t* s = platform::ScreenPixels();
    return std::vector<uint8_t>(s, s + platform::ScreenWidth * platform::ScreenHeight);
  }

  // The first differing pixel of two screens, or "" when they are equal.
  static std::string Unterschied(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (a[i] != b[i])
        return "pixel (" + std::to_string(i % platform::ScreenWidth) + ", " +
               std::to_string(i / platform::ScreenWidth) + "): " + std::to_string(a[i]) + " vs " +
               std::to_string(b[i]);
    return a.size() == b.size() ? "" : "sizes differ";
  }

  // The kind of change recorded, as bytes.
  static std::vector<uint8_t> Rueckbytes() { return {Rueck_Art}; }

  static void Png(const std::string& name) {
    EXPECT_TRUE(platform::WriteScreenPng(TestOutputDir() + "/" + name + ".png"));
  }

  // Runs f with the script until the script runs out inside it, leaving the dialog on screen.
  template <class Fn>
  static bool Laeuft_bis_Skriptende(Fn f) {
    try {
      f();
    } catch (const platform::ScriptRanOut&) {
      return true;
    }
    return false;
  }
};

}  // namespace farnwerk::test
