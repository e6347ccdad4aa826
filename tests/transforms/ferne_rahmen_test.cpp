// Far and extreme frames through every transform command: frames whose screen position lies
// far beyond the 16-bit range (a system imported around (2e10, 2e10), the largest reals a file
// can hold, defaults of any bit pattern). Every command must run to its end on them, committed
// and cancelled, leave the cursor where it was and store only finite angles and mesh points;
// the sanitizer build runs the same table and stops at any overflow on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "editing/bereich_edit.h"
#include "editing/fkt_edit.h"
#include "geometry/rahmen_tab.h"
#include "model/modell.h"
#include "model/real6.h"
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
#include "transforms/ziehen.h"

namespace farnwerk {
namespace {

using test::Gitter;
using test::Lin;
using test::Rahmen;
using test::Skript;

const double kGroesste = RealMax();  // the largest 6-byte real

enum class Art { Zug, Spiegel };

struct Befehl {
  const char* name;
  void (*ausfuehren)();
  bool bereich;
  Art art;
};

const Befehl kBefehle[] = {
    {"Bereich_Verschieben", Bereich_Verschieben, true, Art::Zug},
    {"Bereich_Verzerren", Bereich_Verzerren, true, Art::Zug},
    {"Bereich_Groesser_Kleiner", Bereich_Groesser_Kleiner, true, Art::Zug},
    {"Bereich_Dehnen_Pressen", Bereich_Dehnen_Pressen, true, Art::Zug},
    {"Bereich_Drehen", Bereich_Drehen, true, Art::Zug},
    {"Bereich_Spiegeln", Bereich_Spiegeln, true, Art::Spiegel},
    {"Fkt_Verschieben", Fkt_Verschieben, false, Art::Zug},
    {"Fkt_Verzerren", Fkt_Verzerren, false, Art::Zug},
    {"Fkt_Groesser_Kleiner", Fkt_Groesser_Kleiner, false, Art::Zug},
    {"Fkt_Dehnen_Pressen", Fkt_Dehnen_Pressen, false, Art::Zug},
    {"Fkt_Drehen", Fkt_Drehen, false, Art::Zug},
    {"Fkt_Spiegeln", Fkt_Spiegeln, false, Art::Spiegel},
};

struct Ferne {
  const char* name;
  Rahmen_Rec R;
  Lin_Koeff F;   // the linear function
  NL_Koeff N;    // the mesh
  bool vorgaben;  // R and F are the defaults a region and a function are added from
};

const Ferne kFerne[] = {
    // The function of `weit { 0.5 0 0 0.5 1e10 1e10 1 }` in a plain frame, and the frame an
    // import fits around that system's attractor.
    {"far function", Rahmen(0.5, 0, 0, 0.5, 0.1, 0.1), Lin(0.5, 0, 0, 0.5, 1e10, 1e10),
     Gitter(0.5, 0, 0, 0.5, 1e10, 1e10), false},
    {"far frame", Rahmen(0.1, 0, 0, 0.1, 2e10, 2e10), Lin(0.5, 0, 0, 0.5, 0, 0),
     Gitter(0.5, 0, 0, 0.5, 0, 0), false},
    {"far below", Rahmen(0.5, 0, 0, 0.5, -1e15, -3e14), Lin(0.3, 0.1, 0, 0.3, 0, 0),
     Gitter(0.3, 0.1, 0, 0.3, 0, 0), false},
    // What a file can hold at most, in every coefficient and with mixed signs.
    {"largest reals", Rahmen(kGroesste, -kGroesste, kGroesste, kGroesste, kGroesste, -kGroesste),
     Lin(kGroesste, kGroesste, -kGroesste, kGroesste, -kGroesste, kGroesste),
     Gitter(1e300, 0, 0, 1e300, -1e300, 1e300), false},
    {"tiny frame", Rahmen(1e-38, 0, 0, 1e-38, 0.5, 0.5), Lin(kGroesste, 0, 0, 1e-38, 0, 0),
     Gitter(1e-300, 0, 0, 1e-300, 0, 0), false},
    // Defaults of any bit pattern: a region and a function added from them, angles extreme.
    {"extreme defaults", Rahmen(kGroesste, 0, 0, -kGroesste, -kGroesste, kGroesste, 1e308),
     Lin(-kGroesste, kGroesste, kGroesste, -kGroesste, kGroesste, kGroesste), {}, true},
};

class FerneRahmen : public test::TransformTest {
 protected:
  void Modell(const Ferne& f, bool linear) {
    if (f.vorgaben) {
      Vorgaben.Def_Rahmen = f.R;
      Vorgaben.Def_Lin = f.F;
      Vorgaben.Def_Winkel = -1e308;
      Bereich_Hinzufuegen();
      Fkt_Hinzufuegen();
      Fkt_Hinzufuegen();
    } else {
      Arbeitsbereich_anlegen(1, 'A', f.R);
      Lin_hinzu(f.F, 1e300);
      NL_hinzu(f.N, -1e300);
      Aktive_Fkt[1] = linear ? 1 : 2;
    }
    MouseWeg();
    mx = 120;
    my = 560;
  }

  // The menu click released, then motions towards and far beyond every edge, then the end.
  static Skript Skript_fuer(const Befehl& b, bool linear, unsigned taste) {
    Skript s;
    s.Druecke(1).Loslasse(1);
    if (b.art == Art::Spiegel) {
      s.Bewege(0, 0);
      const auto klick = [&s](unsigned t) { s.Druecke(t).Druecke(t).Loslasse(t); };
      s.Bewege(-3000, -3000);
      klick(1);
      s.Bewege(150, 80).Bewege(30000, 30000);
      klick(1);
      klick(taste);
    } else if (!b.bereich && !linear && b.ausfuehren == Fkt_Verzerren) {
      // The mesh point editor: a click somewhere (on no point), then "Beenden".
      s.Bewege(-32768, -32768).Position(0, 0);  // from wherever the handle put it
      s.BewegeZu(Arbeit_Links + 200, Kopf_Hoehe + 100).Druecke(1).Loslasse(1);
      s.BewegeZu(Arbeit_Links + 50, y - Streifen - 25).Druecke(taste).Druecke(taste).Loslasse(taste);
    } else {
      for (const auto& [dx, dy] : {std::pair{12, 0}, {0, -9}, {3000, 2000}, {-30000, -30000},
                                   {32767, 32767}, {-32768, 5}})
        s.Bewege(dx, dy);
      s.Druecke(taste).Druecke(taste).Loslasse(taste);
    }
    return s;
  }

  static std::string Unendliches() {
    std::string w;
    const Bereichs_Rec& B = *Arbeitsbereich;
    if (!std::isfinite(B.Rahmen.Winkel)) w += "frame angle ";
    for (uint8_t j = 1; j <= B.Anzahl_Fkt; ++j) {
      const Funktions_Rec& F = *B.Funktion[j];
      if (!std::isfinite(F.Winkel)) w += "angle of " + std::to_string(j) + " ";
      if (!F.Linear)
        for (const NL_Punkt& p : F.NL->Punkt)
          if (!std::isfinite(p.x) || !std::isfinite(p.y)) w += "mesh point of " + std::to_string(j) + " ";
    }
    return w;
  }
};

TEST_F(FerneRahmen, EveryCommandRunsToItsEndAndStoresOnlyFiniteValues) {
  for (const Ferne& f : kFerne) {
    for (const Befehl& b : kBefehle) {
      for (const bool linear : {true, false}) {
        if (b.bereich && !linear) continue;
        if (f.vorgaben && !linear) continue;  // added functions are linear
        for (const unsigned taste : {1u, 2u}) {
          SCOPED_TRACE(std::string(f.name) + ", " + b.name + (linear ? "" : " (mesh)") +
                       (taste == 1 ? ", kept" : ", dropped"));
          TearDown();
          SetUp();
          Modell(f, linear);
          Skript_fuer(b, linear, taste).Setzen();
          try {
            b.ausfuehren();
          } catch (const platform::ScriptRanOut& e) {
            ADD_FAILURE() << e.what();
            continue;
          }
          EXPECT_TRUE(platform::ScriptFinished());
          EXPECT_EQ(mx, 120);
          EXPECT_EQ(my, 560);
          EXPECT_EQ(Unendliches(), "");
        }
      }
    }
  }
}

}  // namespace
}  // namespace farnwerk
