// The film in the editor: keyframes set at a typed time (one of another structure refused with
// one line, nothing changed), each a step of the history; played in the work area, the picture
// changing from frame to frame; exported as a video that holds every frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dienste_fixture.h"
#include "formats/video_datei.h"
#include "formats/mrfs_datei.h"
#include "model/film.h"
#include "overlaid/datei_dienste.h"
#include "model/modell.h"
#include "model/verlauf.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/kopfleiste.h"
#include "platform/cp437.h"
#include "picture/kamera.h"
#include "platform/keyboard.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::Skript;

class Film_Test : public test::DiensteTest {
 protected:
  // "Schlüsselbild setzen" with the time typed over the one offered.
  static void Setzen_Bei(const std::string& zeit, bool meldung = false) {
    Skript s;
    for (int i = 0; i < 12; ++i) s.Taste(pf::kBackspace);
    s.Tippe(zeit).Taste(pf::kEnter);
    if (meldung) s.Taste(pf::kEnter);
    s.Setzen();
    Schluesselbild_Setzen();
  }
};

TEST_F(Film_Test, KeyframesAreStepsAndTheFilmPlaysAndExports) {
  Bereich_Mit_Fkt(2);
  Verlauf_Leeren();
  Setzen_Bei("0");
  ASSERT_EQ(Modell_Film.bilder.size(), 1u);
  ASSERT_TRUE(Verlauf_Schritt());
  EXPECT_EQ(Verlauf_Art(Verlauf_Zurueck_Moeglich() - 1), Art_Film);
  // The second keyframe: the first function moved and turned.
  Lin_Koeff& L = *Arbeitsbereich->Funktion[1]->Lin;
  L = {0, real(-0.4), real(0.4), 0, real(0.6), real(0.1)};
  ASSERT_TRUE(Verlauf_Schritt());
  Setzen_Bei("0.5");
  ASSERT_EQ(Modell_Film.bilder.size(), 2u);
  EXPECT_EQ(Modell_Film.bilder[1].zeit, 0.5);
  ASSERT_TRUE(Verlauf_Schritt());

  // A third function is another structure: refused in one line, the film as it was.
  Fkt_Hinzufuegen();
  Setzen_Bei("1", true);
  EXPECT_EQ(Modell_Film.bilder.size(), 2u);
  EXPECT_NE(pf::Utf8FromCp437(Letzte_Zeile()).find("hat 3 statt 2 Funktionen"), std::string::npos) << Letzte_Zeile();
  EXPECT_FALSE(Verlauf_Schritt(Verlauf_Anzeige{}) && Verlauf_Art(Verlauf_Zurueck_Moeglich() - 1) == Art_Film);

  // Played: the frames shown change while the film runs; a key ends it.
  Attraktor_Schalten(true);
  const uint64_t vorher = Bild_Zaehlen().gezeigt;
  Skript().Warte(400).Taste(' ').Setzen();
  Film_Abspielen();
  EXPECT_GE(Bild_Zaehlen().gezeigt - vorher, 3u);
  EXPECT_EQ(Modell_Film.bilder.size(), 2u);

  // Exported: one frame per frame of the film (0.5 s at 30 frames a second: 16).
  for (Schluesselbild& k : Modell_Film.bilder) {
    k.ausschnitt.kamera = Kamera_Einpassen(k.ausschnitt.kamera, 80, 60);
    k.bild.qualitaet = 2;
  }
  std::string m;
  ASSERT_TRUE(Film_Exportieren("rgb/film.webm", m)) << m;
  Video_Info info;
  ASSERT_TRUE(Video_Lesen("rgb/film.webm", info, m)) << m;
  EXPECT_EQ(info.bilder, 16);
  EXPECT_EQ(info.breite, 80);
}

// An animation file loads as a film: the first keyframe's flame is the model, every flame a
// keyframe at its frame over 30 frames a second.
TEST_F(Film_Test, AnAnimationFileLoadsAsAFilm) {
  std::string t = "<flames>\n";
  for (int zeit : {15, 0}) {
    t += "<flame name=\"k\" time=\"" + std::to_string(zeit) + "\" size=\"64 48\" scale=\"20\">\n";
    t += " <xform weight=\"0.5\" color=\"0\" linear=\"1\" coefs=\"0.5 0 0 0.5 " + std::to_string(zeit / 30.0) + " 0\"/>\n";
    t += " <xform weight=\"0.5\" color=\"1\" linear=\"1\" coefs=\"0.5 0 0 0.5 0.5 0.5\"/>\n</flame>\n";
  }
  t += "</flames>\n";
  {
    std::ofstream f("ifs/anim.flame");
    f << t;
  }
  ASSERT_TRUE(Datei_Laden_Name("anim.flame")) << Letzte_Zeile();
  ASSERT_EQ(Modell_Film.bilder.size(), 2u);
  EXPECT_EQ(Modell_Film.bilder[0].zeit, 0);
  EXPECT_EQ(Modell_Film.bilder[1].zeit, 0.5);
  EXPECT_EQ(Modell_Film.bilder[0].bilder.size(), size_t(Anzahl_Bereiche));
  std::vector<std::vector<uint8_t>> jetzt;
  std::string m;
  ASSERT_TRUE(Modell_Bilder(jetzt, m)) << m;
  EXPECT_EQ(Film_Aufbau_Unterschied(Modell_Film.bilder[0].bilder, jetzt), "");
}

}  // namespace
}  // namespace farnwerk
