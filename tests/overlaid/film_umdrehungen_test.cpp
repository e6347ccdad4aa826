// Whole turns in "Schlüsselbilder...": a keyframe's button "Umdrehungen" sets them for the active
// function, the working region's frame or the picture frame, each change a step of the history,
// a count beyond the limit refused with one line; the film then turns the map that far.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dienste_fixture.h"
#include "model/film.h"
#include "model/modell.h"
#include "model/verlauf.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/kopfleiste.h"
#include "picture/film_bild.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::Skript;

class Umdrehungen_Test : public test::DiensteTest {
 protected:
  void SetUp() override {
    test::DiensteTest::SetUp();
    Bereich_Mit_Fkt(2);
    for (double t : {0.0, 1.0}) {
      Skript s;
      for (int i = 0; i < 12; ++i) s.Taste(pf::kBackspace);
      s.Tippe(t == 0 ? "0" : "1").Taste(pf::kEnter).Setzen();
      Schluesselbild_Setzen();
      ASSERT_TRUE(Verlauf_Schritt());
    }
    ASSERT_EQ(Modell_Film.bilder.size(), 2u);
  }
  // The first keyframe's "Umdrehungen", then a map by its button's first letter and a count
  // typed over the one shown.
  static void Eingeben(char karte, const std::string& zahl, bool meldung = false) {
    const Liste_Lage l = Liste_Lage_Holen();
    Skript s;
    // Somewhere else in the row than where the last list left the cursor: a click with no
    // motion before it would come before the list is there to take it.
    const int x = mx == l.x0 + 40 ? l.x0 + 60 : l.x0 + 40;
    s.Position(mx, my).Klick(x, l.zeile_y0 + 5).Taste('u').Taste(karte);
    for (int i = 0; i < 6; ++i) s.Taste(pf::kBackspace);
    s.Tippe(zahl).Taste(pf::kEnter);
    if (meldung) s.Taste(pf::kEnter);
    s.Setzen();
    Schluesselbilder_Menue();
    EXPECT_TRUE(pf::ScriptFinished());
  }
};

TEST_F(Umdrehungen_Test, TheButtonSetsTheTurnsOfTheChosenMapAsStepsOfTheHistory) {
  const int a = Aktive_Fkt[Aktiver_Bereich];
  ASSERT_GE(a, 1);
  Eingeben('f', "2");
  ASSERT_TRUE(Verlauf_Schritt());
  EXPECT_EQ(Verlauf_Art(Verlauf_Zurueck_Moeglich() - 1), Art_Film);
  EXPECT_EQ(Film_Umdrehungen_von(Modell_Film.bilder[0].umdrehungen, 0, a), 2);
  Eingeben('r', "-1");
  Eingeben('b', "3");
  const Film_Umdrehungen& u = Modell_Film.bilder[0].umdrehungen;
  EXPECT_EQ(Film_Umdrehungen_von(u, 0, 0), -1);
  EXPECT_EQ(u.kamera, 3);
  EXPECT_TRUE(Modell_Film.bilder[1].umdrehungen.leer());
  // Beyond the limit: one line, nothing changed.
  const Film vorher = Modell_Film;
  Eingeben('f', "1000", true);
  EXPECT_EQ(pf::Utf8FromCp437(Letzte_Zeile()), "Umdrehungen -999 bis 999");
  EXPECT_TRUE(Modell_Film == vorher);
  // 0 takes the turns away again.
  Eingeben('r', "0");
  EXPECT_EQ(Film_Umdrehungen_von(Modell_Film.bilder[0].umdrehungen, 0, 0), 0);

  // The film turns the active function two whole turns halfway round: once, at half its time.
  Film_Lauf lauf;
  std::string m;
  ASSERT_TRUE(Film_Vorbereiten(Modell_Film, 320, 200, lauf, m)) << m;
  auto winkel = [&](double t) {
    const Film_Zustand z = Film_Zeitpunkt(lauf, t);  // a range over a temporary's member would outlive it
    for (const Attraktor_Fkt& f : z.m.bereiche[0].fkt)
      if (f.nummer == a) return std::atan2(f.lin.c - f.lin.b, f.lin.a + f.lin.d);
    return 99.0;
  };
  const double w0 = winkel(0);
  EXPECT_NEAR(std::remainder(winkel(0.25) - w0 - M_PI, 2 * M_PI), 0, 1e-9);  // a quarter: half a turn
  EXPECT_NEAR(std::remainder(winkel(0.125) - w0 - M_PI / 2, 2 * M_PI), 0, 1e-9);
  EXPECT_NEAR(winkel(1), w0, 1e-12);
}

}  // namespace
}  // namespace farnwerk
