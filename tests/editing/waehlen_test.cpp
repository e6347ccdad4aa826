// Picking regions and functions: the 5-pixel edge test, the pan, ties between regions and
// between functions, outline edges of a mesh, and misses that change nothing.
#include "geometry/waehlen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "editing/bereich_edit.h"
#include "editing/fkt_edit.h"
#include "geometry/rahmen_zeichnen.h"
#include "mouse/mymouse.h"
#include "struktur_fixture.h"

namespace farnwerk {
namespace {

TEST(Kante, FivePixelRule) {
  struct Fall {
    Rahmen_Punkt A, B, M;
    bool treffer;
  };
  const Fall faelle[] = {
      {{0, 0}, {100, 0}, {50, 0}, true},      // on the edge
      {{0, 0}, {100, 0}, {50, 4.99}, true},
      {{0, 0}, {100, 0}, {50, -4}, true},
      {{0, 0}, {100, 0}, {50, 5}, false},     // distance 5 is a miss
      {{0, 0}, {0, 100}, {-5, 50}, false},
      {{0, 0}, {0, 100}, {3, 100}, true},     // the corner itself
      // Beyond the end of a sloping edge but inside its extent in y: still a hit.
      {{0, 0}, {100, 100}, {103, 100}, true},
      // Beyond the extent in both axes: never a hit, however near the line.
      {{0, 0}, {100, 100}, {101, 101}, false},
      {{0, 0}, {100, 0}, {102, 0}, false},     // a horizontal edge has no y extent to lie in
      {{10, 10}, {10, 10}, {10, 10}, false},  // a collapsed edge
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(Kante_getroffen(f.A, f.B, f.M), f.treffer)
        << "(" << f.A.x << "," << f.A.y << ")-(" << f.B.x << "," << f.B.y << ") at (" << f.M.x
        << "," << f.M.y << ")";
  }
}

class WaehlenTest : public test::StrukturTest {
 protected:
  // Puts the cursor on the screen point of frame units (X, Y).
  static void Zeige_auf(double X, double Y) {
    mx = static_cast<int16_t>(std::lround(X + Arbeit_Links - Scroll_X));
    my = static_cast<int16_t>(std::lround(y - Streifen + Scroll_Y - Y));
  }
  // The middle of edge q of region r, or of function j's frame.
  static Rahmen_Punkt Bereichskante(uint8_t r, uint8_t q) {
    return {(Bereichspunkt_X(r, q) + Bereichspunkt_X(r, q + 1)) / 2,
            (Bereichspunkt_Y(r, q) + Bereichspunkt_Y(r, q + 1)) / 2};
  }
  static Rahmen_Punkt Fktkante(uint8_t j, uint8_t q) {
    const uint8_t r = Aktiver_Bereich;
    return {(Fktpunkt_X(r, j, q) + Fktpunkt_X(r, j, q + 1)) / 2,
            (Fktpunkt_Y(r, j, q) + Fktpunkt_Y(r, j, q + 1)) / 2};
  }
  // Gives the working region's frame map a = d = s, e, f.
  static void Rahmen_setzen(double s, double e, double f) {
    Lin_Koeff& K = Arbeitsbereich->Rahmen.Koeff;
    K.a = real(s), K.d = real(s), K.e = real(e), K.f = real(f);
    Bereich_Punkte_berechnen(*Arbeitsbereich, Aktiver_Bereich);
  }
  static void Fkt_setzen(uint8_t j, double s, double e, double f) {
    Lin_Koeff& K = *Arbeitsbereich->Funktion[j]->Lin;
    K.a = real(s), K.d = real(s), K.e = real(e), K.f = real(f);
    Fktrahmen_berechnen(Aktiver_Bereich, j, Arbeitsbereich->Rahmen.Koeff, K);
  }
  static void Frisch_zeichnen() {
    platform::ClearDevice();
    Arbeitsbereich_zeichnen(Aktiver_Bereich, Aktive_Fkt[Aktiver_Bereich], true, true);
  }
};

TEST_F(WaehlenTest, RegionPickSwitchesTheWorkingRegion) {
  Bereich_Hinzufuegen();
  Rahmen_setzen(0.3, 0.0, 0.0);
  Bereich_Hinzufuegen();
  Rahmen_setzen(0.3, 0.5, 0.5);
  Fkt_Hinzufuegen();
  struct Fall {
    int16_t scroll_x, scroll_y;
    uint8_t ziel, kante;
    double versatz;  // off the edge's middle, across it
    char erwartet;
  };
  const Fall faelle[] = {
      {0, 0, 1, 0, 0, 'A'},     {0, 0, 2, 1, 0, 'B'},   {0, 0, 1, 2, 3.5, 'A'},
      {0, 0, 1, 3, -6.5, 'B'},   {40, -30, 1, 0, 0, 'A'}, {-25, 60, 1, 3, 0, 'A'},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::to_string(f.ziel) + "/" + std::to_string(f.kante));
    ASSERT_TRUE(Bereich_Wechseln(2));
    Scroll_X = f.scroll_x;
    Scroll_Y = f.scroll_y;
    const Rahmen_Punkt k = Bereichskante(f.ziel, f.kante);
    // Edges 0 and 2 are horizontal, 1 and 3 vertical.
    const bool waagrecht = f.kante % 2 == 0;
    Zeige_auf(k.x + (waagrecht ? 0 : f.versatz), k.y + (waagrecht ? f.versatz : 0));
    Bereich_waehlen();
    ASSERT_NE(Arbeitsbereich, nullptr);
    EXPECT_EQ(Arbeitsbereich->Buchstabe, f.erwartet);
    EXPECT_EQ(Aktiver_Bereich, f.erwartet - 'A' + 1);
  }
  // The picked region's frame is drawn active, where it is drawn with the pan.
  Scroll_X = 0, Scroll_Y = 0;
  platform::ClearDevice();
  const Rahmen_Punkt k = Bereichskante(1, 0);
  Zeige_auf(k.x, k.y);
  Bereich_waehlen();
  EXPECT_EQ(test::PixelIndex(mx, my), 185);
  EXPECT_EQ(Aktive_Fkt[2], 1);  // the other region keeps its active function
}

TEST_F(WaehlenTest, SharedEdgeLeavesTheHigherPosition) {
  Bereich_Hinzufuegen();
  Rahmen_setzen(0.3, 0.0, 0.0);
  Bereich_Hinzufuegen();
  Rahmen_setzen(0.3, 0.3, 0.0);  // its left edge is A's right edge
  Bereich_Hinzufuegen();
  Rahmen_setzen(0.2, 0.7, 0.7);
  const Rahmen_Punkt k = Bereichskante(1, 1);
  Zeige_auf(k.x, k.y);
  Bereich_waehlen();
  EXPECT_EQ(Arbeitsbereich->Buchstabe, 'B');
}

TEST_F(WaehlenTest, MissChangesNothing) {
  Bereich_Hinzufuegen();
  Rahmen_setzen(0.3, 0.1, 0.1);
  Fkt_Hinzufuegen();
  Fkt_Hinzufuegen();
  Fkt_setzen(1, 0.3, 0.0, 0.0);
  Fkt_setzen(2, 0.3, 0.6, 0.6);
  Bereich_Hinzufuegen();
  Rahmen_setzen(0.2, 0.6, 0.1);
  Frisch_zeichnen();
  const auto bild = Bildschirm();
  const uint32_t heap0 = Heap_Belegt();
  // The middle of region A: inside its frame, between both functions' frames.
  const Rahmen_Punkt a{(Bereichspunkt_X(1, 0) + Bereichspunkt_X(1, 2)) / 2,
                       (Bereichspunkt_Y(1, 0) + Bereichspunkt_Y(1, 2)) / 2};
  Zeige_auf(a.x, a.y);
  Bereich_waehlen();
  EXPECT_EQ(Arbeitsbereich->Buchstabe, 'B');
  ASSERT_TRUE(Bereich_Wechseln(1));
  Frisch_zeichnen();
  const auto bild_a = Bildschirm();
  Fkt_waehlen();
  EXPECT_EQ(Aktive_Fkt[1], 2);
  EXPECT_TRUE(Bildschirm() == bild_a);
  EXPECT_EQ(Heap_Belegt(), heap0 - 120 + Baum_Groesse());  // A's tree instead of B's
  // Back on B: the missed region pick drew nothing.
  ASSERT_TRUE(Bereich_Wechseln(2));
  Frisch_zeichnen();
  Bereich_waehlen();
  EXPECT_EQ(Arbeitsbereich->Buchstabe, 'B');
  EXPECT_TRUE(Bildschirm() == bild);
}

TEST_F(WaehlenTest, FunctionPickTakesTheLowestNumberAndMarksIt) {
  Bereich_Hinzufuegen();
  Rahmen_setzen(0.8, 0.1, 0.1);
  for (int i = 0; i < 3; ++i) Fkt_Hinzufuegen();
  Fkt_setzen(1, 0.4, 0.0, 0.0);
  Fkt_setzen(2, 0.4, 0.2, 0.0);  // crosses function 1
  Fkt_setzen(3, 0.2, 0.7, 0.7);
  struct Fall {
    uint8_t fkt, kante;
    uint8_t erwartet;
  };
  const Fall faelle[] = {{3, 0, 3}, {2, 1, 2}, {1, 3, 1}, {3, 3, 3}};
  for (const Fall& f : faelle) {
    const Rahmen_Punkt k = Fktkante(f.fkt, f.kante);
    Zeige_auf(k.x, k.y);
    Fkt_waehlen();
    EXPECT_EQ(Aktive_Fkt[1], f.erwartet) << int(f.fkt) << "/" << int(f.kante);
  }
  // Function 1's top edge crosses function 2's left edge at (0.2, 0.4) in region units.
  Zeige_auf(Fktpunkt_X(1, 2, 0), Fktpunkt_Y(1, 1, 2));
  Aktive_Fkt[1] = 3;
  Fkt_waehlen();
  EXPECT_EQ(Aktive_Fkt[1], 1);
  EXPECT_EQ(test::PixelIndex(mx, my), 69);
  // The formula list shows the new active entry in the active colour.
  Fkt_scroll = false;
  const Rahmen_Punkt k = Fktkante(3, 2);
  Zeige_auf(k.x, k.y);
  const test::Rect tafel{0, Tab_Oben + 1, Tafel_Breite - 1, Tab_Unten - 1};
  Fkt_waehlen();
  EXPECT_EQ(Aktive_Fkt[1], 3);
  EXPECT_GT(test::CountIndex(tafel, 69), 0);
}

TEST_F(WaehlenTest, MeshIsPickedByItsOutlineOnly) {
  Bereich_Hinzufuegen();
  Rahmen_setzen(0.8, 0.1, 0.1);
  Fkt_Hinzufuegen();
  // Function 1 becomes a 4 x 4 mesh over the unit square.
  Funktions_Rec& F = *Arbeitsbereich->Funktion[1];
  Heap_Freigeben(F.Lin, Groesse_Lin);
  F.Lin = nullptr;
  F.NL = Heap_Neu<NL_Koeff>(Groesse_NL);
  ASSERT_NE(F.NL, nullptr);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) F.NL->Punkt[4 * i + j] = {j / 3.0, i / 3.0};
  F.Linear = false;
  Lin_entfernen(1, 1);
  ASSERT_TRUE(NL_einfuegen(1, 1));
  NL_Gitter_berechnen(1, 1, Arbeitsbereich->Rahmen.Koeff, *F.NL);
  auto mitte = [](uint8_t p, uint8_t q) {
    return Rahmen_Punkt{(Gitterpunkt_X(1, 1, p) + Gitterpunkt_X(1, 1, q)) / 2,
                        (Gitterpunkt_Y(1, 1, p) + Gitterpunkt_Y(1, 1, q)) / 2};
  };
  struct Fall {
    uint8_t p, q;
    bool treffer;
  };
  const Fall faelle[] = {{0, 1, true},  {13, 14, true}, {4, 8, true},  {7, 11, true},
                         {5, 6, false}, {6, 10, false}, {9, 10, false}};
  for (const Fall& f : faelle) {
    Aktive_Fkt[1] = 0;
    const Rahmen_Punkt m = mitte(f.p, f.q);
    Zeige_auf(m.x, m.y);
    Fkt_waehlen();
    EXPECT_EQ(Aktive_Fkt[1], f.treffer ? 1 : 0) << int(f.p) << "-" << int(f.q);
  }
}

TEST_F(WaehlenTest, NothingLoadedReturnsAtOnce) {
  Zeige_auf(100, 100);
  Bereich_waehlen();
  Fkt_waehlen();
  EXPECT_EQ(Aktiver_Bereich, 0);
  Bereich_Hinzufuegen();
  const auto bild = Bildschirm();
  const Rahmen_Punkt k = Bereichskante(1, 0);
  Zeige_auf(k.x, k.y);
  Fkt_waehlen();  // a region without functions
  EXPECT_TRUE(Bildschirm() == bild);
}

}  // namespace
}  // namespace farnwerk
