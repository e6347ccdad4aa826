// "Beispiele...", "Zufall" and "Mutieren..." on the headless screen: what a click loads, one step
// of the history each, no file to save to, and Esc in the grid going back to where it opened.
#include <gtest/gtest.h>

#include <fstream>

#include "dienste_fixture.h"
#include "editing/ruecknehmen.h"
#include "formats/entwurf.h"
#include "formats/galerie.h"
#include "formats/mrfs_datei.h"
#include "model/bildmodell.h"
#include "model/modell.h"
#include "model/verlauf.h"
#include "overlaid/datei_dienste.h"
#include "overlaid/galerie_fenster.h"
#include "overlaid/kopfleiste.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "screen/ansicht.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::Skript;

class Galerie : public test::DiensteTest {
 protected:
  // The gallery's designs of these names written into ifs/.
  static void Schreiben(std::initializer_list<const char*> namen) {
    for (const char* n : namen)
      for (const Entwurf& e : Galerie_Entwuerfe())
        if (e.name == n) {
          std::vector<uint8_t> d;
          std::string meldung;
          ASSERT_TRUE(Entwurf_Datei(e, d, meldung)) << meldung;
          std::ofstream(std::string("ifs/") + n + ".mfs", std::ios::binary)
              .write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
        }
  }
  static void Alle_Schreiben() {
    for (const Entwurf& e : Galerie_Entwuerfe()) Schreiben({e.name.c_str()});
  }
  static std::vector<std::vector<uint8_t>> Bilder() {
    std::vector<std::vector<uint8_t>> b;
    std::string meldung;
    EXPECT_TRUE(Modell_Bilder(b, meldung)) << meldung;
    return b;
  }
  static void Mitte(Skript& s, Zellen_Lage z) { s.Klick((z.x0 + z.x1) / 2, (z.y0 + z.y1) / 2); }
};

// The gallery lists the examples in the gallery's order; a click on the second loads it over a
// model that has a file: a step of the history, no file to save to, the example's own frame,
// palette and look; going back gives the model before.
TEST_F(Galerie, AClickLoadsTheExampleWithoutASaveTarget) {
  Alle_Schreiben();
  ASSERT_TRUE(Datei_Laden_Name("farn.mfs"));
  Verlauf_Schritt();
  ASSERT_EQ(Speicherziel(), "ifs/farn.mfs");
  ASSERT_EQ(Beispiel_Namen().size(), Galerie_Entwuerfe().size());
  EXPECT_EQ(Beispiel_Namen()[1], "sierpins.mfs");
  const size_t schritte = Verlauf_Zurueck_Moeglich();
  Skript s;
  // The cells stand where the window puts them; the second is right of the first.
  s.Klick(80 + 128, 110).Setzen();
  ASSERT_TRUE(Beispiele_Zeigen());
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Beispiel_Zelle(1).x0, Beispiel_Zelle(0).x0 + 128);
  EXPECT_EQ(Anzahl_Bereiche, 1);
  ASSERT_NE(Arbeitsbereich, nullptr);
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 3);
  EXPECT_EQ(Speicherziel(), "");
  EXPECT_TRUE(Modell_Ausschnitt.gesetzt);
  EXPECT_TRUE(Modell_Hat_Palette);
  EXPECT_FALSE(pf::PictureLayerOn());
  Verlauf_Schritt();
  EXPECT_EQ(Verlauf_Zurueck_Moeglich(), schritte + 1);
  Ruecknehmen();
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 4);
}

// An example that no longer loads is left out, and the cells after it load their own files.
TEST_F(Galerie, AFileThatDoesNotLoadIsLeftOut) {
  Alle_Schreiben();
  std::ofstream("ifs/farn.mfs", std::ios::binary) << "FWMR";
  Skript s;
  s.Klick(80, 110).Setzen();  // the first cell: now the triangle
  ASSERT_TRUE(Beispiele_Zeigen());
  EXPECT_TRUE(pf::ScriptFinished());
  ASSERT_NE(Arbeitsbereich, nullptr);
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 3);
}

// Esc and "Abbrechen" leave the model as it was.
TEST_F(Galerie, EscLoadsNothing) {
  Schreiben({"farn"});
  Skript s;
  s.Taste(pf::kEsc).Setzen();
  EXPECT_FALSE(Beispiele_Zeigen());
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Anzahl_Bereiche, 0);
}

// "Zufall" in function mode makes one region, in region mode two or three; each a design the
// check takes, one step of the history, no file to save to.
TEST_F(Galerie, ZufallMakesOneStepOfADesignThatDraws) {
  pf::RandSeed(7);
  for (const bool fkt : {true, false, false}) {
    Fkt_Modus = fkt;
    const size_t schritte = Verlauf_Zurueck_Moeglich();
    Datei_Zufall();
    EXPECT_TRUE(fkt ? Anzahl_Bereiche == 1 : (Anzahl_Bereiche == 2 || Anzahl_Bereiche == 3)) << int(Anzahl_Bereiche);
    EXPECT_EQ(Bilder_Tauglich(Bilder()), "");
    EXPECT_EQ(Speicherziel(), "");
    EXPECT_TRUE(Modell_Ausschnitt.gesetzt);
    Verlauf_Schritt();
    EXPECT_EQ(Verlauf_Zurueck_Moeglich(), schritte + 1);
  }
}

// The grid: a click on a variation makes it the model (a step), Esc then takes that step back
// and leaves it to be made again.
TEST_F(Galerie, MutierenEscGoesBackToWhereItOpened) {
  Schreiben({"farn"});
  ASSERT_TRUE(Beispiel_Laden("farn.mfs"));
  Verlauf_Schritt();
  const auto vorher = Bilder();
  const size_t schritte = Verlauf_Zurueck_Moeglich();
  Skript s;
  s.Klick(190, 130).Taste(pf::kEsc).Setzen();
  EXPECT_FALSE(Mutieren_Zeigen());
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_TRUE(Bilder() == vorher);
  EXPECT_EQ(Verlauf_Zurueck_Moeglich(), schritte);
  EXPECT_EQ(Verlauf_Vor_Moeglich(), 1u);
  EXPECT_FALSE(pf::PictureLayerOn());
}

// A click on a variation and "Übernehmen" keep it: one step, the fern's structure, a design the
// check takes.
TEST_F(Galerie, MutierenUebernehmenKeepsTheVariation) {
  Schreiben({"farn"});
  ASSERT_TRUE(Beispiel_Laden("farn.mfs"));
  Verlauf_Schritt();
  const auto vorher = Bilder();
  const size_t schritte = Verlauf_Zurueck_Moeglich();
  Skript s;
  s.Klick(190, 130);
  Mitte(s, Zellen_Lage{488, 540, 598, 564});  // "Übernehmen"
  s.Setzen();
  EXPECT_TRUE(Mutieren_Zeigen());
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Mutieren_Uebernehmen_Knopf().x0, 488);
  EXPECT_EQ(Mutieren_Zelle(0).x0, 92);
  const auto nachher = Bilder();
  EXPECT_FALSE(nachher == vorher);
  EXPECT_EQ(Bilder_Tauglich(nachher), "");
  ASSERT_EQ(Anzahl_Bereiche, 1);
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 4);
  EXPECT_EQ(Verlauf_Zurueck_Moeglich(), schritte + 1);
}

}  // namespace
}  // namespace farnwerk
