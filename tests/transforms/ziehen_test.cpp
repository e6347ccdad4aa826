// The drag of move, scale and stretch, in region and function mode (linear and nonlinear): the
// screen after every step and at the end equals a fresh redraw, commit writes its undo kind,
// cancel restores model, the kind recorded and screen, and the cursor comes back where it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "editing/ruecknehmen.h"
#include "geometry/affin.h"
#include "geometry/rahmen_tab.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "mouse/mymouse.h"
#include "platform/headless.h"
#include "platform/mousedrv.h"
#include "transform_test_util.h"
#include "transforms/dehnen.h"
#include "transforms/skalieren.h"
#include "transforms/verschieben.h"
#include "transforms/ziehen.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::Gitter;
using test::Lin;
using test::Rahmen;

struct Befehl {
  const char* name;
  void (*ausfuehren)();
  bool bereich;
  bool linear;       // the active function (function commands)
  bool w_neu;        // commit recomputes the probabilities
};

const Befehl kBefehle[] = {
    {"Bereich_Verschieben", Bereich_Verschieben, true, true, false},
    {"Bereich_Groesser_Kleiner", Bereich_Groesser_Kleiner, true, true, false},
    {"Bereich_Dehnen_Pressen", Bereich_Dehnen_Pressen, true, true, false},
    {"Fkt_Verschieben linear", Fkt_Verschieben, false, true, false},
    {"Fkt_Verschieben nonlinear", Fkt_Verschieben, false, false, false},
    {"Fkt_Groesser_Kleiner linear", Fkt_Groesser_Kleiner, false, true, true},
    {"Fkt_Groesser_Kleiner nonlinear", Fkt_Groesser_Kleiner, false, false, true},
    {"Fkt_Dehnen_Pressen linear", Fkt_Dehnen_Pressen, false, true, true},
    {"Fkt_Dehnen_Pressen nonlinear", Fkt_Dehnen_Pressen, false, false, true},
};

class ZiehenTest : public test::TransformTest {
 protected:
  // Region A (position 1) parked beside and across the working region B (position 2), which has
  // two linear functions and a mesh; the active function is linear 1 or the mesh.
  void Modell(bool linear_aktiv) {
    Nachbar_anlegen(1, Rahmen(0.4, 0, 0, 0.4, 0.3, 0.2), {Lin(0.5, 0, 0, 0.5, 0.1, 0.1)});
    Arbeitsbereich_anlegen(2, 'B', Rahmen(0.5, 0, 0, 0.5, 0.1, 0.1));
    Lin_hinzu(Lin(0.3, 0, 0, 0.3, 0.05, 0.1));
    Lin_hinzu(Lin(0.4, 0.1, 0, 0.4, 0.5, 0.5));
    NL_hinzu(Gitter(0.35, 0.05, 0, 0.3, 0.3, 0.15, 0.004));
    Aktive_Fkt[2] = linear_aktiv ? 1 : 3;
    mx = 500;
    my = 290;
    Bild_zeichnen();
  }

  // Runs a command over a drag script; checks the screen after every step and at the end.
  int Ziehen(const Befehl& b, const std::vector<std::pair<int, int>>& weg, unsigned taste) {
    int schritte = 0;
    Nach_Zugschritt = [&](bool ende) {
      if (!ende) ++schritte;
      const test::Bildart art = ende ? test::kFertig : b.bereich ? test::kBereichszug : test::kFktzug;
      EXPECT_TRUE(test::GleichFrischemBild(art)) << b.name << (ende ? " at the end" : " after step ") << schritte;
      // Held from the jump onto the handle to the press that ends the drag.
      EXPECT_EQ(pf::MouseHeld(), !ende) << b.name << " step " << schritte;
    };
    EXPECT_FALSE(pf::MouseHeld());
    test::Zug_Skript(weg, taste).Setzen();
    b.ausfuehren();
    Nach_Zugschritt = nullptr;
    EXPECT_TRUE(pf::ScriptFinished()) << b.name;
    EXPECT_FALSE(pf::MouseHeld()) << b.name;
    return schritte;
  }
};

const std::vector<std::pair<int, int>> kWeg = {{12, 0}, {0, -9}, {-5, 7}, {30, 20}};

TEST_F(ZiehenTest, CommitRedrawsEveryStepAndWritesTheUndoKind) {
  for (const Befehl& b : kBefehle) {
    SCOPED_TRACE(b.name);
    TearDown();
    SetUp();
    Modell(b.linear);
    const std::vector<uint8_t> vorher = test::Modellbytes();

    EXPECT_EQ(Ziehen(b, kWeg, 1), 4);
    EXPECT_NE(test::Modellbytes(), vorher);
    EXPECT_EQ(mx, 500);
    EXPECT_EQ(my, 290);
    EXPECT_FALSE(Cursor_Sichtbar());
    EXPECT_TRUE(Rahmen_Tab[2].Zeige_Fkt);
    EXPECT_EQ(Rueck_Art, b.bereich ? 13 : 3);
  }
}

TEST_F(ZiehenTest, RightButtonPutsModelKindAndScreenBack) {
  for (unsigned taste : {2u, 3u}) {
    for (const Befehl& b : kBefehle) {
      SCOPED_TRACE(std::string(b.name) + (taste == 2 ? ", right" : ", left and right"));
      TearDown();
      SetUp();
      Modell(b.linear);
      // An older kind that a cancel must leave alone.
      Rueck_Art = 1;
      const std::vector<uint8_t> modell = test::Modellbytes(), rueck = test::Rueckbytes();
      const std::vector<uint8_t> schirm = test::Schirm_ohne_Cursor();
      EXPECT_EQ(Ziehen(b, kWeg, taste), 4);
      EXPECT_EQ(test::Modellbytes(), modell);
      EXPECT_EQ(test::Rueckbytes(), rueck);
      EXPECT_TRUE(test::Schirm_ohne_Cursor() == schirm) << "the screen differs from before the command";
      EXPECT_EQ(mx, 500);
      EXPECT_EQ(my, 290);
    }
  }
}

// "Rücknehmen" after a commit gives back the model and the screen from before the command;
// "Wiederholen" then gives back the transformed state and its screen.
TEST_F(ZiehenTest, UndoAfterCommitRestoresModelAndScreen) {
  for (const Befehl& b : kBefehle) {
    SCOPED_TRACE(b.name);
    TearDown();
    SetUp();
    Modell(b.linear);
    const std::vector<uint8_t> modell = test::Modellbytes();
    const std::vector<uint8_t> schirm = test::Schirm_ohne_Cursor();
    Ziehen(b, kWeg, 1);
    const std::vector<uint8_t> nachher = test::Modellbytes();
    const std::vector<uint8_t> schirm_nachher = test::Schirm_ohne_Cursor();
    Ruecknehmen();
    EXPECT_EQ(test::Modellbytes(), modell);
    EXPECT_TRUE(test::Schirm_ohne_Cursor() == schirm) << "the screen differs from before the command";
    EXPECT_TRUE(test::GleichFrischemBild(test::kFertig));
    Wiederholen();
    EXPECT_EQ(test::Modellbytes(), nachher);
    EXPECT_TRUE(test::Schirm_ohne_Cursor() == schirm_nachher);
  }
}

// A click without motion: the left and the middle button commit the unchanged target with an
// undo entry (and, where the command does, recomputed probabilities); the right one changes nothing.
TEST_F(ZiehenTest, ClickWithoutMotion) {
  for (unsigned taste : {1u, 4u}) {
    for (const Befehl& b : kBefehle) {
      SCOPED_TRACE(std::string(b.name) + (taste == 1 ? ", left" : ", middle"));
      TearDown();
      SetUp();
      Modell(b.linear);
      // Probabilities that do not follow the areas.
      for (int j = 1; j <= 3; ++j) Arbeitsbereich->Funktion[j]->Wahrscheinlichkeit = 1.0 / 3;
      const std::vector<uint8_t> modell = test::Modellbytes();
      EXPECT_EQ(Ziehen(b, {}, taste), 0);
      EXPECT_EQ(Rueck_Art, b.bereich ? 13 : 3);
      const Funktions_Rec& F1 = *Arbeitsbereich->Funktion[1];
      if (b.w_neu) {
        EXPECT_EQ(double(F1.Wahrscheinlichkeit), double(Flaechenanteil(F1)));
        EXPECT_NE(double(F1.Wahrscheinlichkeit), double(real(1.0 / 3)));
      } else {
        EXPECT_EQ(test::Modellbytes(), modell);
      }
    }
  }
}

// Move does not touch the probabilities even though the picture changes.
TEST_F(ZiehenTest, MoveKeepsProbabilitiesScaleRecomputesThem) {
  Modell(true);
  for (int j = 1; j <= 3; ++j) Arbeitsbereich->Funktion[j]->Wahrscheinlichkeit = 0.25;
  Ziehen(kBefehle[3], kWeg, 1);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(double(Arbeitsbereich->Funktion[j]->Wahrscheinlichkeit), double(real(0.25)));
  Ziehen(kBefehle[5], kWeg, 1);
  double summe = 0;
  for (int j = 1; j <= 3; ++j) summe += double(Arbeitsbereich->Funktion[j]->Wahrscheinlichkeit);
  EXPECT_NEAR(summe, 1.0, 1e-9);
  // The function grew, so its share did too.
  EXPECT_GT(double(Arbeitsbereich->Funktion[1]->Wahrscheinlichkeit), double(Flaechenanteil(*Arbeitsbereich->Funktion[2])) / 100);
}

// The handle: the region move's cursor follows the mouse; every other drag puts it on the far
// corner P2, Q2 or N15 after each step.
TEST_F(ZiehenTest, CursorOnTheHandleAfterEveryStep) {
  for (const Befehl& b : kBefehle) {
    SCOPED_TRACE(b.name);
    TearDown();
    SetUp();
    Modell(b.linear);
    const uint8_t j = Aktive_Fkt[2];
    const Rahmen_Punkt start = b.bereich ? Bereichsecke(2, 2) : Fktecke(2, j, 2);
    int16_t erwartet_x = Schirm_X(start.x), erwartet_y = Schirm_Y(start.y);
    size_t k = 0;
    Nach_Zugschritt = [&](bool ende) {
      if (ende) return;
      if (b.ausfuehren == Bereich_Verschieben) {
        erwartet_x = int16_t(erwartet_x + kWeg[k].first);
        erwartet_y = int16_t(erwartet_y + kWeg[k].second);
      } else {
        const Rahmen_Punkt g = b.bereich ? Bereichsecke(2, 2) : Fktecke(2, j, 2);
        erwartet_x = Schirm_X(g.x);
        erwartet_y = Schirm_Y(g.y);
      }
      EXPECT_EQ(mx, erwartet_x) << "step " << k;
      EXPECT_EQ(my, erwartet_y) << "step " << k;
      EXPECT_TRUE(Cursor_Sichtbar());
      ++k;
    };
    test::Zug_Skript(kWeg, 1).Setzen();
    b.ausfuehren();
    EXPECT_EQ(k, kWeg.size());
  }
}

// At view scale 2 and panned, a region move still shifts the frame by the mouse's pixels, and the
// fresh-redraw check holds.
TEST_F(ZiehenTest, RegionMoveFollowsTheMouseAtAnyScale) {
  Massstab = 2.0;
  Scroll_X = 40;
  Scroll_Y = -25;
  Modell(true);
  const Rahmen_Punkt p0 = Bereichsecke(2, 0);
  EXPECT_EQ(Ziehen(kBefehle[0], {{50, 0}, {0, 20}}, 1), 2);
  const Rahmen_Punkt p1 = Bereichsecke(2, 0);
  EXPECT_NEAR(p1.x - p0.x, 50, 1e-6);
  EXPECT_NEAR(p1.y - p0.y, -20, 1e-6);
}

TEST_F(ZiehenTest, FormulaListRowFollowsTheFunction) {
  Fkt_scroll = false;
  for (int i : {3, 4, 5, 6, 7, 8}) {
    SCOPED_TRACE(kBefehle[i].name);
    TearDown();
    SetUp();
    Fkt_scroll = false;
    Modell(kBefehle[i].linear);
    Ziehen(kBefehle[i], kWeg, 1);
    Ziehen(kBefehle[i], kWeg, 2);
  }
}

// A region command hides its functions while dragging; switched off before, they stay off.
TEST_F(ZiehenTest, RegionDragKeepsHiddenFunctionsHidden) {
  Modell(true);
  Rahmen_Tab[2].Zeige_Fkt = false;
  Bild_zeichnen();
  for (int i : {0, 1, 2}) {
    Ziehen(kBefehle[i], kWeg, 1);
    EXPECT_FALSE(Rahmen_Tab[2].Zeige_Fkt);
  }
}

TEST_F(ZiehenTest, WithoutTargetNothingIsDrawnOrRead) {
  for (const Befehl& b : kBefehle) {
    SCOPED_TRACE(b.name);
    TearDown();
    SetUp();
    Modell(b.linear);
    if (b.bereich) {
      Aktiver_Bereich = 0;
    } else {
      Aktive_Fkt[2] = 0;
    }
    const std::vector<uint8_t> schirm = test::Schirm_ohne_Cursor();
    test::Zug_Skript(kWeg, 1).Setzen();
    b.ausfuehren();
    EXPECT_EQ(pf::ScriptPosition(), 0u);
    EXPECT_TRUE(test::Schirm_ohne_Cursor() == schirm);
    Aktiver_Bereich = 2;
  }
}

}  // namespace
}  // namespace farnwerk
