#include "geometry/rahmen_tab.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"

namespace farnwerk {
namespace {

class RahmenTabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Layout_Berechnen_Fuer(799, 599);  // W = H = 549
    Ansicht_Start();
    Rahmen_init();
  }
  void TearDown() override {
    Rahmen_freigeben();
    Ansicht_Start();
  }

  // A region whose frame starts at x = 549 * marke, so a slot can be told by its point 0.
  static Bereichs_Rec Bereich(double marke) {
    Bereichs_Rec B;
    B.Rahmen.Koeff = Lin_Koeff{0.5, 0, 0, 0.5, marke, 0.1};
    return B;
  }
  static void Oeffnen(uint8_t r, double marke) {
    ASSERT_TRUE(Bereich_einfuegen(r));
    Bereichsrahmen_berechnen(Bereich(marke), r);
  }
  static double Marke(uint8_t r) { return Bereichspunkt_X(r, 0) / 549; }
  static void Flags(uint8_t r, bool b, bool f, bool p) {
    Rahmen_Tab[r].Zeige_Bereich = b;
    Rahmen_Tab[r].Zeige_Fkt = f;
    Rahmen_Tab[r].Zeige_Fixpunkt = p;
  }
  static std::vector<bool> Flags(uint8_t r) {
    return {Rahmen_Tab[r].Zeige_Bereich, Rahmen_Tab[r].Zeige_Fkt, Rahmen_Tab[r].Zeige_Fixpunkt};
  }
  // Linear entry j whose frame starts at x = 549 * marke (F translates by marke, R identity).
  static void Linear(uint8_t r, uint8_t j, double marke) {
    ASSERT_TRUE(Lin_einfuegen(r, j));
    Fktrahmen_berechnen(r, j, Lin_Koeff{1, 0, 0, 1, 0, 0}, Lin_Koeff{0.5, 0, 0, 0.5, marke, 0});
  }
  static void Nichtlinear(uint8_t r, uint8_t j, double marke) {
    ASSERT_TRUE(NL_einfuegen(r, j));
    NL_Koeff N;
    for (int k = 0; k < 16; ++k) N.Punkt[k] = {marke + (k % 4) / 3.0, (k / 4) / 3.0};
    NL_Gitter_berechnen(r, j, Lin_Koeff{1, 0, 0, 1, 0, 0}, N);
  }
  static double Eintragsmarke(uint8_t r, uint8_t j) {
    if (Rahmen_Tab[r].Fktrahmen[j]) return Fktpunkt_X(r, j, 0) / 549;
    return Gitterpunkt_X(r, j, 0) / 549;
  }
};

TEST_F(RahmenTabTest, InitLeavesNoSlotAndAllSwitchesOn) {
  Oeffnen(1, 0.1);
  Linear(1, 1, 0.2);
  Rahmen_init();
  EXPECT_EQ(Rahmen_Slots_belegt(), 0);
  for (uint8_t r = 1; r <= 15; ++r) {
    EXPECT_EQ(Rahmen_Eintraege(r), 0);
    EXPECT_EQ(Flags(r), (std::vector<bool>{true, true, true}));
  }
  EXPECT_EQ(Einheitsecken[2].x, 1);
  EXPECT_EQ(Einheitsecken[3].x, 0);
  EXPECT_EQ(Einheitsecken[3].y, 1);
}

TEST_F(RahmenTabTest, OpeningASlotMovesTheLaterOnesUp) {
  Oeffnen(1, 0.1);
  Oeffnen(2, 0.2);
  Oeffnen(3, 0.3);
  Linear(2, 1, 0.25);
  Nichtlinear(2, 2, 0.26);
  Flags(2, false, true, false);
  Flags(3, true, false, true);

  ASSERT_TRUE(Bereich_einfuegen(2));
  EXPECT_EQ(Rahmen_Slots_belegt(), 4);
  EXPECT_NEAR(Marke(1), 0.1, 1e-12);
  EXPECT_NEAR(Marke(3), 0.2, 1e-12);
  EXPECT_NEAR(Marke(4), 0.3, 1e-12);
  // The moved slot keeps its entries and switches.
  EXPECT_EQ(Rahmen_Eintraege(3), 2);
  EXPECT_NEAR(Eintragsmarke(3, 1), 0.25, 1e-12);
  EXPECT_NEAR(Eintragsmarke(3, 2), 0.26, 1e-12);
  EXPECT_EQ(Flags(3), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(Flags(4), (std::vector<bool>{true, false, true}));
  // The new slot has a frame block and no entries, whatever the old slot 2 held; its switches
  // are left for the caller.
  EXPECT_TRUE(Rahmen_Tab[2].Bereichsrahmen);
  EXPECT_EQ(Rahmen_Eintraege(2), 0);
  EXPECT_FALSE(Fixpunkt_vorhanden(2, 1));
  EXPECT_EQ(Flags(2), (std::vector<bool>{false, true, false}));
}

TEST_F(RahmenTabTest, ClosingASlotMovesTheLaterOnesDownAndSavesItsSwitches) {
  Oeffnen(1, 0.1);
  Oeffnen(2, 0.2);
  Oeffnen(3, 0.3);
  Linear(1, 1, 0.15);
  Linear(3, 1, 0.35);
  Flags(1, false, true, false);
  Flags(2, true, false, true);

  // Nothing closed yet: no switches to give back.
  Bereichsflags_zurueck(2);
  EXPECT_EQ(Flags(2), (std::vector<bool>{true, false, true}));

  Bereich_entfernen(1);
  EXPECT_EQ(Rahmen_Slots_belegt(), 2);
  EXPECT_NEAR(Marke(1), 0.2, 1e-12);
  EXPECT_NEAR(Marke(2), 0.3, 1e-12);
  EXPECT_EQ(Rahmen_Eintraege(1), 0);
  EXPECT_EQ(Rahmen_Eintraege(2), 1);
  EXPECT_NEAR(Eintragsmarke(2, 1), 0.35, 1e-12);
  EXPECT_EQ(Flags(1), (std::vector<bool>{true, false, true}));
  // Slot 3 holds what slot 4 held; slot 15 is empty with all switches on.
  EXPECT_FALSE(Rahmen_Tab[3].Bereichsrahmen);
  EXPECT_EQ(Rahmen_Eintraege(3), 0);
  EXPECT_FALSE(Rahmen_Tab[15].Bereichsrahmen);
  EXPECT_EQ(Flags(15), (std::vector<bool>{true, true, true}));

  // Taking the removal back: the slot is opened again and gets the closed slot's switches.
  ASSERT_TRUE(Bereich_einfuegen(1));
  Bereichsflags_zurueck(1);
  EXPECT_EQ(Flags(1), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(Rahmen_Slots_belegt(), 3);
}

TEST_F(RahmenTabTest, ClosingTheOnlySlotLeavesNone) {
  Oeffnen(1, 0.1);
  Linear(1, 1, 0.2);
  Bereich_entfernen(1);
  EXPECT_EQ(Rahmen_Slots_belegt(), 0);
  EXPECT_EQ(Rahmen_Eintraege(1), 0);
}

TEST_F(RahmenTabTest, EntriesMoveWithFrameMeshAndFixedPoint) {
  Oeffnen(1, 0.1);
  Linear(1, 1, 0.1);
  Nichtlinear(1, 2, 0.2);
  Linear(1, 3, 0.3);
  const Rahmen_Punkt fix3 = Rahmen_Tab[1].Fixpunkte[3];
  ASSERT_TRUE(Fixpunkt_vorhanden(1, 3));

  NL_entfernen(1, 2);
  EXPECT_EQ(Rahmen_Eintraege(1), 2);
  EXPECT_NEAR(Eintragsmarke(1, 1), 0.1, 1e-12);
  ASSERT_TRUE(Rahmen_Tab[1].Fktrahmen[2]);
  EXPECT_FALSE(Rahmen_Tab[1].NL_Gitter[2]);
  EXPECT_NEAR(Eintragsmarke(1, 2), 0.3, 1e-12);
  EXPECT_TRUE(Fixpunkt_vorhanden(1, 2));
  EXPECT_EQ(Rahmen_Tab[1].Fixpunkte[2].x, fix3.x);
  EXPECT_EQ(Rahmen_Tab[1].Fixpunkte[2].y, fix3.y);
  EXPECT_FALSE(Rahmen_Tab[1].Fktrahmen[3]);
  EXPECT_FALSE(Rahmen_Tab[1].NL_Gitter[3]);

  // Opening entry 1 again pushes both up; the new one is a mesh without a frame.
  ASSERT_TRUE(NL_einfuegen(1, 1));
  EXPECT_EQ(Rahmen_Eintraege(1), 3);
  EXPECT_TRUE(Rahmen_Tab[1].NL_Gitter[1]);
  EXPECT_FALSE(Rahmen_Tab[1].Fktrahmen[1]);
  EXPECT_NEAR(Eintragsmarke(1, 2), 0.1, 1e-12);
  EXPECT_NEAR(Eintragsmarke(1, 3), 0.3, 1e-12);
  EXPECT_EQ(Rahmen_Tab[1].Fixpunkte[3].x, fix3.x);

  // Fifteen entries fill the slot; removing the first leaves entry 15 empty.
  Rahmen_init();
  Oeffnen(1, 0.1);
  for (uint8_t j = 1; j <= 15; ++j) Linear(1, j, j / 100.0);
  EXPECT_EQ(Rahmen_Eintraege(1), 15);
  Lin_entfernen(1, 1);
  EXPECT_EQ(Rahmen_Eintraege(1), 14);
  EXPECT_NEAR(Eintragsmarke(1, 14), 0.15, 1e-12);
  EXPECT_FALSE(Rahmen_Tab[1].Fktrahmen[15]);
}

TEST_F(RahmenTabTest, FunctionWithoutFixedPointStillGetsItsFrame) {
  Oeffnen(1, 0.1);
  ASSERT_TRUE(Lin_einfuegen(1, 1));
  const Lin_Koeff R{0.5, 0, 0, 0.5, 0.1, 0.1};
  // A translation: D = 0.
  Fktrahmen_berechnen(1, 1, R, Lin_Koeff{1, 0, 0, 1, 0.2, 0});
  EXPECT_FALSE(Fixpunkt_vorhanden(1, 1));
  EXPECT_NEAR(Fktpunkt_X(1, 1, 0), 549 * 0.2, 1e-9);
  EXPECT_NEAR(Fktpunkt_X(1, 1, 2), 549 * 0.7, 1e-9);
  EXPECT_NEAR(Fktpunkt_Y(1, 1, 2), 549 * 0.6, 1e-9);
  // Once the map contracts again the mark is back.
  Fktrahmen_berechnen(1, 1, R, Lin_Koeff{0.5, 0, 0, 0.5, 0.5, 0});
  ASSERT_TRUE(Fixpunkt_vorhanden(1, 1));
  EXPECT_NEAR(Rahmen_Tab[1].Fixpunkte[1].x, 549 * 0.6, 1e-9);
  EXPECT_NEAR(Rahmen_Tab[1].Fixpunkte[1].y, 549 * 0.1, 1e-9);
}

TEST_F(RahmenTabTest, RegionPointsFromTheRecords) {
  Bereichs_Rec B = Bereich(0.1);
  Funktions_Rec F1, F2;
  Lin_Koeff L{0.5, 0, 0, 0.5, 0, 0};
  NL_Koeff N;
  for (int k = 0; k < 16; ++k) N.Punkt[k] = {(k % 4) / 3.0, (k / 4) / 3.0};
  F1.Linear = true;
  F1.Lin = &L;
  F2.Linear = false;
  F2.NL = &N;
  B.Anzahl_Fkt = 2;
  B.Funktion[1] = &F1;
  B.Funktion[2] = &F2;
  ASSERT_TRUE(Bereich_einfuegen(1));
  ASSERT_TRUE(Lin_einfuegen(1, 1));
  ASSERT_TRUE(NL_einfuegen(1, 2));
  Bereich_Punkte_berechnen(B, 1);
  // Region frame of the worked example.
  EXPECT_NEAR(Bereichspunkt_X(1, 1), 329.4, 1e-9);
  EXPECT_NEAR(Bereichspunkt_Y(1, 3), 329.4, 1e-9);
  EXPECT_EQ(Bereichspunkt_X(1, 4), Bereichspunkt_X(1, 0));
  // Function 1 inside the frame: corner 2 at R(0.5, 0.5) = (0.35, 0.35).
  EXPECT_NEAR(Fktpunkt_X(1, 1, 2), 549 * 0.35, 1e-9);
  EXPECT_NEAR(Fktpunkt_Y(1, 1, 2), 549 * 0.35, 1e-9);
  // The mesh's last point is the frame's top-right corner.
  EXPECT_NEAR(Gitterpunkt_X(1, 2, 15), 329.4, 1e-9);
  EXPECT_NEAR(Gitterpunkt_Y(1, 2, 15), 329.4, 1e-9);
  EXPECT_NEAR(Gitterpunkt_X(1, 2, 5), 549 * (0.1 + 0.5 / 3), 1e-9);
}

// Where a stored point is drawn, at scale and scroll: frame units are scaled when the points are
// computed, the scroll only when they become pixels.
TEST_F(RahmenTabTest, PixelsAtScaleAndScroll) {
  struct Fall {
    double massstab;
    int16_t sx, sy;
    int p0x, p0y, p2x, p2y;  // work-area pixels of region frame points 0 and 2
  };
  for (const Fall& c : std::vector<Fall>{{1.0, 0, 0, 55, 494, 329, 220},
                                         {1.0, 11, 0, 44, 494, 318, 220},
                                         {1.0, 0, -33, 55, 461, 329, 187},
                                         {2.0, 11, -33, 99, 406, 648, -143},
                                         {0.5, -33, 11, 60, 533, 198, 395}}) {
    Rahmen_init();
    Massstab = c.massstab;
    Scroll_X = c.sx;
    Scroll_Y = c.sy;
    ASSERT_TRUE(Bereich_einfuegen(1));
    Bereichsrahmen_berechnen(Bereich(0.1), 1);
    EXPECT_EQ(Pixel_X(Bereichspunkt_X(1, 0)), c.p0x) << c.massstab;
    EXPECT_EQ(Pixel_Y(Bereichspunkt_Y(1, 0)), c.p0y) << c.massstab;
    EXPECT_EQ(Pixel_X(Bereichspunkt_X(1, 2)), c.p2x) << c.massstab;
    EXPECT_EQ(Pixel_Y(Bereichspunkt_Y(1, 2)), c.p2y) << c.massstab;
  }
}

TEST_F(RahmenTabTest, FarOffFramesDoNotWrap) {
  Massstab = 100.0;
  Scroll_X = 33;
  ASSERT_TRUE(Bereich_einfuegen(1));
  Bereichs_Rec B;
  B.Rahmen.Koeff = Lin_Koeff{1000, 0, 0, 1000, -3, 2};
  Bereichsrahmen_berechnen(B, 1);
  // Corner 2 lies at 549 * 997 * 100 frame units, far outside 16 bits.
  EXPECT_EQ(Pixel_X(Bereichspunkt_X(1, 2)), 549 * 997 * 100 - 33);
  EXPECT_EQ(Pixel_Y(Bereichspunkt_Y(1, 2)), 549 - 549 * 1002 * 100);
  EXPECT_EQ(Pixel_X(Bereichspunkt_X(1, 0)), -549 * 300 - 33);
  // Extreme coefficients saturate at the 32-bit range.
  B.Rahmen.Koeff = Lin_Koeff{1e30, 0, 0, -1e30, 0, 0};
  Bereichsrahmen_berechnen(B, 1);
  EXPECT_EQ(Pixel_X(Bereichspunkt_X(1, 2)), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Pixel_Y(Bereichspunkt_Y(1, 2)), std::numeric_limits<int32_t>::max());
}

TEST_F(RahmenTabTest, RescalingMultipliesEveryPointAndIsUndoneByTheInverse) {
  Oeffnen(1, 0.1);
  Oeffnen(2, 0.3);
  Linear(1, 1, 0.2);
  Nichtlinear(1, 2, 0.1);
  Linear(2, 1, 0.4);
  auto alle = [] {
    std::vector<double> v;
    for (uint8_t r = 1; r <= 2; ++r) {
      for (uint8_t k = 0; k < 5; ++k) v.insert(v.end(), {Bereichspunkt_X(r, k), Bereichspunkt_Y(r, k)});
      for (uint8_t j = 1; j <= Rahmen_Eintraege(r); ++j) {
        if (Rahmen_Tab[r].Fktrahmen[j]) {
          for (uint8_t k = 0; k < 5; ++k) v.insert(v.end(), {Fktpunkt_X(r, j, k), Fktpunkt_Y(r, j, k)});
          v.insert(v.end(), {Rahmen_Tab[r].Fixpunkte[j].x, Rahmen_Tab[r].Fixpunkte[j].y});
        } else {
          for (uint8_t k = 0; k < 16; ++k)
            v.insert(v.end(), {Gitterpunkt_X(r, j, k), Gitterpunkt_Y(r, j, k)});
        }
      }
    }
    return v;
  };
  const std::vector<double> vorher = alle();
  ASSERT_EQ(vorher.size(), (10u + 12 + 32) + (10 + 12));
  Rahmen_skalieren(2);
  const std::vector<double> doppelt = alle();
  for (size_t i = 0; i < vorher.size(); ++i) EXPECT_EQ(doppelt[i], 2 * vorher[i]) << i;
  Rahmen_skalieren(0.5);
  EXPECT_EQ(alle(), vorher);
}

TEST_F(RahmenTabTest, ReleaseLeavesNoBlocks) {
  Oeffnen(1, 0.1);
  Linear(1, 1, 0.2);
  Nichtlinear(1, 2, 0.3);
  Rahmen_freigeben();
  EXPECT_EQ(Rahmen_Slots_belegt(), 0);
  EXPECT_FALSE(Rahmen_Tab[1].Fktrahmen[1]);
  EXPECT_FALSE(Rahmen_Tab[1].NL_Gitter[2]);
  // Reading a point of a block that is gone gives 0 rather than a stale value.
  EXPECT_EQ(Bereichspunkt_X(1, 0), 0.0);
  EXPECT_EQ(Fktpunkt_X(1, 1, 0), 0.0);
}

}  // namespace
}  // namespace farnwerk
