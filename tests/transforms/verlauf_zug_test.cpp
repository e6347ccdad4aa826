// The history of the twelve transforms: one drag (from the press to the commit, whatever the
// number of motions) is one step; a cancelled drag is none; undo gives back the model and the
// screen from before it, redo those after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/ruecknehmen.h"
#include "geometry/rahmen_tab.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/verlauf.h"
#include "mouse/mymouse.h"
#include "platform/headless.h"
#include "screen/layout.h"
#include "transform_test_util.h"
#include "transforms/dehnen.h"
#include "transforms/drehen.h"
#include "transforms/skalieren.h"
#include "transforms/spiegeln.h"
#include "transforms/verschieben.h"
#include "transforms/verzerren.h"

namespace farnwerk {
namespace {

using test::Skript;

enum class Art { Zug, Spiegel, Punkte };

struct Transform {
  const char* name;
  void (*befehl)();
  bool bereich;
  bool linear;  // the active function
  Art art;
};

const Transform kTransforms[] = {
    {"Bereich_Verschieben", Bereich_Verschieben, true, true, Art::Zug},
    {"Bereich_Verzerren", Bereich_Verzerren, true, true, Art::Zug},
    {"Bereich_Groesser_Kleiner", Bereich_Groesser_Kleiner, true, true, Art::Zug},
    {"Bereich_Dehnen_Pressen", Bereich_Dehnen_Pressen, true, true, Art::Zug},
    {"Bereich_Drehen", Bereich_Drehen, true, true, Art::Zug},
    {"Bereich_Spiegeln", Bereich_Spiegeln, true, true, Art::Spiegel},
    {"Fkt_Verschieben", Fkt_Verschieben, false, true, Art::Zug},
    {"Fkt_Verzerren", Fkt_Verzerren, false, true, Art::Zug},
    {"Fkt_Verzerren mesh", Fkt_Verzerren, false, false, Art::Punkte},
    {"Fkt_Groesser_Kleiner", Fkt_Groesser_Kleiner, false, true, Art::Zug},
    {"Fkt_Dehnen_Pressen", Fkt_Dehnen_Pressen, false, true, Art::Zug},
    {"Fkt_Drehen", Fkt_Drehen, false, true, Art::Zug},
    {"Fkt_Drehen mesh", Fkt_Drehen, false, false, Art::Zug},
    {"Fkt_Spiegeln", Fkt_Spiegeln, false, true, Art::Spiegel},
};

// The whole gesture, ended with button taste (1 keeps, 2 drops): several motions, so that a
// history recording every motion would show.
Skript Geste_Skript(const Transform& t, unsigned taste) {
  Skript s;
  s.Druecke(1).Loslasse(1).Bewege(0, 0);
  switch (t.art) {
    case Art::Zug:
      s.Bewege(9, -14).Bewege(-20, -6).Bewege(3, 3);
      s.Druecke(taste).Druecke(taste).Loslasse(taste);
      break;
    case Art::Spiegel:
      s.Druecke(1).Druecke(1).Loslasse(1);
      s.Bewege(60, 5).Bewege(70, -5);
      s.Druecke(1).Druecke(1).Loslasse(1);
      s.Druecke(taste).Druecke(taste).Loslasse(taste);
      break;
    case Art::Punkte: {
      // Two point drags in the editor (the cursor starts on N15), then "Beenden".
      const uint8_t r = Aktiver_Bereich, j = Aktive_Fkt[r];
      s.Position(test::SX(Gitterpunkt_X(r, j, 15)), test::SY(Gitterpunkt_Y(r, j, 15)));
      s.Druecke(1).Druecke(1).Loslasse(1).Bewege(0, 0).Bewege(7, 4).Bewege(2, 2);
      s.Druecke(1).Druecke(1).Loslasse(1);
      s.Druecke(1).Druecke(1).Loslasse(1).Bewege(0, 0).Bewege(-5, 6);
      s.Druecke(1).Druecke(1).Loslasse(1);
      // The button lies at L + 10 .. L + 90, maxY - S - 40 .. maxY - S - 10.
      s.BewegeZu(Arbeit_Links + 50, y - Streifen - 25).Druecke(taste).Druecke(taste).Loslasse(taste);
      break;
    }
  }
  return s;
}

class VerlaufZugTest : public test::TransformTest {
 protected:
  void Modell(const Transform& t) {
    Bereich_mit_Nachbar();
    if (t.linear) {
      Lin_hinzu(test::Lin(0.4, 0.1, 0, 0.4, 0.05, 0.05));
    } else {
      NL_hinzu(test::Gitter(0.35, 0.05, 0, 0.3, 0.3, 0.15, 0.004));
    }
    Bild_zeichnen();
  }
  // One gesture as the main loop makes it: a step before and after.
  void Geste(const Transform& t, unsigned taste) {
    Verlauf_Schritt();
    Geste_Skript(t, taste).Setzen();
    MouseHer();
    t.befehl();
    EXPECT_TRUE(platform::ScriptFinished());
    Verlauf_Schritt();
  }
};

TEST_F(VerlaufZugTest, EachDragIsOneStepAndACancelledOneNone) {
  for (const Transform& t : kTransforms) {
    SCOPED_TRACE(t.name);
    TearDown();
    SetUp();
    if (t.art == Art::Punkte) {
      // The mesh point editor: its start is on N15, which lies where the mesh's far corner is.
      Bereich_mit_Nachbar();
      NL_hinzu(test::Gitter(0.35, 0.05, 0, 0.3, 0.3, 0.15, 0.004));
      Bild_zeichnen();
    } else {
      Modell(t);
    }
    const auto modell = test::Modellbytes();
    const auto bild = test::Schirm_ohne_Cursor();

    Geste(t, 2);
    EXPECT_EQ(Verlauf_Zurueck_Moeglich(), 0u) << "a cancelled drag is no step";
    EXPECT_EQ(test::Modellbytes(), modell);

    Geste(t, 1);
    ASSERT_EQ(Verlauf_Zurueck_Moeglich(), 1u) << "one drag, one step";
    EXPECT_EQ(Verlauf_Art(0), t.bereich ? 13 : 3);
    const auto nachher = test::Modellbytes();
    const auto bild_nachher = test::Schirm_ohne_Cursor();
    ASSERT_NE(nachher, modell);

    Ruecknehmen();
    EXPECT_EQ(test::Modellbytes(), modell);
    EXPECT_TRUE(test::GleicherSchirm(test::Schirm_ohne_Cursor(), bild));
    Wiederholen();
    EXPECT_EQ(test::Modellbytes(), nachher);
    EXPECT_TRUE(test::GleicherSchirm(test::Schirm_ohne_Cursor(), bild_nachher));
    EXPECT_TRUE(test::GleichFrischemBild(test::kFertig));
  }
}

// Two drags of the same function, then back twice: the first press gives the model after the
// first drag, the second the model before both.
TEST_F(VerlaufZugTest, TwoDragsAreTwoStepsTakenBackOneAtATime) {
  const Transform& t = kTransforms[6];  // Fkt_Verschieben
  Modell(t);
  const auto z0 = test::Modellbytes();
  Geste(t, 1);
  const auto z1 = test::Modellbytes();
  Geste(t, 1);
  ASSERT_NE(test::Modellbytes(), z1);
  Ruecknehmen();
  EXPECT_EQ(test::Modellbytes(), z1);
  Ruecknehmen();
  EXPECT_EQ(test::Modellbytes(), z0);
  EXPECT_EQ(Verlauf_Vor_Moeglich(), 2u);
}

}  // namespace
}  // namespace farnwerk
