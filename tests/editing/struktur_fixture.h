// A fresh editor for the structure and undo tests: fonts, layout and view, defaults, frame-point
// store, model with the history's block, and helpers to read the model and the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/rahmen_tab.h"
#include "harness.h"
#include "model/heap.h"
#include "model/bereich_speicher.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/verlauf.h"
#include "editing/ruecknehmen.h"
#include "platform/graph.h"
#include "platform/xms.h"

namespace farnwerk::test {

class StrukturTest : public FrischerLaufTest {
 protected:
  void SetUp() override {
    FrischerLaufTest::SetUp();
    ASSERT_TRUE(GraphikStarten());
    Layout_Berechnen_Fuer(799, 599);
    Ansicht_Start();
    Heap_Start();
    Vorgaben = Vorgaben_Eingebaut();
    Rahmen_init();
    ASSERT_TRUE(Modell_Start());
  }
  void TearDown() override {
    Modell_Ende();
    Rahmen_freigeben();
    Heap_Start();
    FrischerLaufTest::TearDown();
  }

  // One region 'A' with the default frame as the only and working region, built by hand so the
  // function tests need nothing of the region commands.
  static void Ein_Bereich() {
    Arbeitsbereich = Bereich_Neu();
    ASSERT_NE(Arbeitsbereich, nullptr);
    Arbeitsbereich->Buchstabe = 'A';
    Arbeitsbereich->Name.set("noname.ifs");
    Arbeitsbereich->Rahmen = Vorgaben.Def_Rahmen;
    Anzahl_Bereiche = 1;
    Aktiver_Bereich = 1;
    Aktive_Fkt[1] = 0;
    Bereich_Handle[1] = platform::XmsAllocate(Bereich_KB);
    ASSERT_TRUE(Bereich_einfuegen(1));
    Bereichsrahmen_berechnen(*Arbeitsbereich, 1);
    Verlauf_Leeren();  // the history starts here
  }

  // One gesture as the main loop makes it: the history's step before it and after it.
  template <class F>
  static void Geste(F&& befehl) {
    Verlauf_Schritt();
    befehl();
    Verlauf_Schritt();
  }

  static std::vector<uint8_t> Bildschirm() {
    const uint8_t* s = platform::ScreenPixels();
    return std::vector<uint8_t>(s, s + platform::ScreenWidth * platform::ScreenHeight);
  }
  // The letters of the loaded regions in position order, read from their records.
  static std::string Buchstaben() {
    std::string s;
    for (uint8_t i = 1; i <= Anzahl_Bereiche; ++i) {
      if (i == Aktiver_Bereich) {
        s += Arbeitsbereich ? Arbeitsbereich->Buchstabe : '?';
      } else if (Bereich_Kopieren(i)) {
        s += Pruefbereich->Buchstabe;
        Bereich_Baum_Freigeben(Pruefbereich);
      } else {
        s += '!';
      }
    }
    return s;
  }
  // The free letters as a text.
  static std::string Freie() {
    std::string s;
    for (int i = 1; i <= 15 && Freie_Buchstaben[i] != ' '; ++i) s += Freie_Buchstaben[i];
    return s;
  }
  static std::string Liste(uint8_t i) {
    const Fkt_Liste* L = Arbeitsbereich->Funktion[i]->Liste;
    return std::string(L->Zeichen, 40);
  }
  // Leaves exactly `frei` bytes of heap; returns the filler to release.
  static void* Heap_lassen(uint32_t frei) {
    const uint32_t n = MaxAvail() - frei;
    return n == 0 ? nullptr : Heap_Belegen(n);
  }
};

// The text of a list: numbers padded with blanks to 37 characters, then "(L)".
inline std::string Listentext(const std::string& zahlen, char letter) {
  std::string s = zahlen;
  s.resize(37, ' ');
  return s + "(" + letter + ")";
}

}  // namespace farnwerk::test
