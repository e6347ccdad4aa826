// Keyframes set in the editor keep the functions' own colour speeds as they are then, and going
// to a keyframe brings its speeds back with its regions.
#include <gtest/gtest.h>

#include <string>

#include "dienste_fixture.h"
#include "model/bildmodell.h"
#include "model/film.h"
#include "model/modell.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/kopfleiste.h"
#include "platform/keyboard.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::Skript;

class Farbtempo_Film_Test : public test::DiensteTest {};

TEST_F(Farbtempo_Film_Test, KeyframesKeepTheSpeedsOfTheirTimeAndGoingToOneBringsThemBack) {
  Bereich_Mit_Fkt(2);
  const int b = Arbeitsbereich->Buchstabe - 'A';
  ASSERT_TRUE(b >= 0 && b < 15);
  // At second 0 the first function blends at a speed of its own; at second 1 the second does.
  struct Stand {
    const char* zeit;
    double tempo[2];
  } staende[] = {{"0", {0.25, -1}}, {"1", {-1, 0.75}}};
  Farbtempo_Tabelle soll[2];
  for (int i = 0; i < 2; ++i) {
    Modell_Farbtempo = Farbtempo_Keine();
    for (int j = 0; j < 2; ++j) Modell_Farbtempo[b][j + 1] = staende[i].tempo[j];
    soll[i] = Modell_Farbtempo;
    Skript s;
    for (int k = 0; k < 12; ++k) s.Taste(pf::kBackspace);
    s.Tippe(staende[i].zeit).Taste(pf::kEnter).Setzen();
    Schluesselbild_Setzen();
  }
  ASSERT_EQ(Modell_Film.bilder.size(), 2u);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Modell_Film.bilder[size_t(i)].farbtempo, soll[i]) << i;
  // "Gehe zu" on the first keyframe: the model blends as it did then.
  const Liste_Lage l = Liste_Lage_Holen();
  Skript s;
  const int x = mx == l.x0 + 40 ? l.x0 + 60 : l.x0 + 40;
  s.Position(mx, my).Klick(x, l.zeile_y0 + 5).Taste('g').Setzen();
  Schluesselbilder_Menue();
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Modell_Farbtempo, soll[0]);
}

}  // namespace
}  // namespace farnwerk
