// The snapshot of the loaded model the editor hands the picture engine.
#include "overlaid/bild_dienste.h"

#include <gtest/gtest.h>

#include "harness.h"
#include "modell_lauf.h"
#include "model/bereich_speicher.h"
#include "model/heap.h"
#include "model/modell.h"
#include "model/xms_speicher.h"

namespace farnwerk {
namespace {

// The loaded model: the working region from the heap, the parked one read from its block.
class ModellTest : public test::ModellLaufTest {
 protected:
  static Bereichs_Rec* Baum(char letter, char von, double e) {
    Bereichs_Rec* B = Bereich_Neu();
    B->Buchstabe = letter;
    B->Rahmen.Koeff = {0.4, 0, 0, 0.4, e, 0.3};
    Funktions_Rec* F = Fkt_Neu();
    F->Nummer = 1;
    F->Bereich = von;
    F->Wahrscheinlichkeit = 1.0;
    F->Lin = Heap_Neu<Lin_Koeff>(Groesse_Lin);
    *F->Lin = {0.5, 0, 0, 0.5, 0.25, 0.25};
    F->Liste = Heap_Neu<Fkt_Liste>(Groesse_Liste);
    B->Funktion[1] = F;
    B->Anzahl_Fkt = 1;
    return B;
  }
};

TEST_F(ModellTest, SnapshotReadsParkedRegionsAndLeavesTheModelAlone) {
  Anzahl_Bereiche = 2;
  Bereich_Handle[1] = XMS_Belegen(Bereich_KB);
  Bereich_Handle[2] = XMS_Belegen(Bereich_KB);
  Arbeitsbereich = Baum('B', 'A', 0.55);
  ASSERT_TRUE(Bereich_Auslagern(2));  // B parked
  Arbeitsbereich = Baum('A', 'B', 0.05);
  Aktiver_Bereich = 1;
  const uint32_t belegt = Heap_Belegt();
  Bereichs_Rec* const vorher = Arbeitsbereich;

  const Attraktor_Modell m = Attraktor_aus_Modell();
  ASSERT_EQ(m.bereiche.size(), 2u);
  EXPECT_EQ(m.arbeit, 0);
  EXPECT_EQ(m.bereiche[1].buchstabe, 'B');
  EXPECT_NEAR(m.bereiche[1].rahmen.e, 0.55, 1e-9);
  ASSERT_EQ(m.bereiche[0].fkt.size(), 1u);
  ASSERT_EQ(m.bereiche[1].fkt.size(), 1u);
  EXPECT_EQ(m.bereiche[0].fkt[0].quelle, 1);  // A maps from B and B from A
  EXPECT_EQ(m.bereiche[1].fkt[0].quelle, 0);
  EXPECT_TRUE(m.bereiche[0].hat_punkte && m.bereiche[1].hat_punkte);
  EXPECT_EQ(Heap_Belegt(), belegt);
  EXPECT_EQ(Pruefbereich, nullptr);
  EXPECT_EQ(Arbeitsbereich, vorher);
  EXPECT_EQ(Aktiver_Bereich, 1);
}

}  // namespace
}  // namespace farnwerk
