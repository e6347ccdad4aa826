// Films in flame animation files: a loop and the keyframes' whole turns come back when a file
// we wrote is read, so export, import and export again give the same film and the same text;
// only our mark on a return that is still the first flame makes a loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "formats/film_datei.h"
#include "formats/flame_datei.h"
#include "harness.h"
#include "model/film.h"
#include "model/heap.h"
#include "picture/film_bild.h"

namespace farnwerk {
namespace {

// Three maps of a triangle at frame zeit, the ones of variante 1 turned and moved, 2 another way;
// with tempo, the maps' colour speeds.
std::string Flamme(double zeit, int variante, const double* tempo = nullptr) {
  std::string t = "<flame name=\"k\" time=\"" + std::to_string(zeit) +
                  "\" size=\"64 48\" center=\"0 0\" scale=\"16\" quality=\"4\" rotate=\"" +
                  (variante == 1 ? "30" : "0") + "\">\n";
  const char* coefs[3][3] = {{"0.5 0 0 0.5 -0.5 -0.5", "0 0.5 -0.5 0 -0.5 -0.5", "0.4 0 0 0.5 -0.5 -0.4"},
                             {"0.5 0 0 0.5 0.5 -0.5", "0.5 0 0 0.5 0.6 -0.4", "0.5 0.1 0 0.5 0.5 -0.5"},
                             {"0.5 0 0 0.5 0 0.5", "0.4 0.1 0 0.5 0 0.5", "0.5 0 0 0.5 0.1 0.5"}};
  for (int i = 0; i < 3; ++i)
    t += " <xform weight=\"0.33\" color=\"" + std::to_string(i / 2.0) +
         (tempo ? "\" color_speed=\"" + std::to_string(tempo[i]) : std::string()) + "\" linear=\"1\" coefs=\"" +
         coefs[i][variante] + "\"/>\n";
  return t + "</flame>\n";
}

bool Lesen(const std::string& text, Film& film, std::string& m) {
  Flame_Datei d;
  bool hat = false;
  Flame_Palette p{};
  return Flame_Text_Lesen(text, d, m) && Flame_Ist_Film(d) && Film_aus_Flammen(d, 30, film, hat, p, m);
}

std::string Schreiben(const Film& film) {
  Flame_Palette p{};
  std::string t, m;
  EXPECT_TRUE(Film_Flame_Text(film, 30, "k", p, 64, 48, t, m)) << m;
  return t;
}

// The flames of an animation file, and its text without the flames marked as between keyframes.
int Flammen(const std::string& t) {
  int n = 0;
  for (size_t p = t.find("<flame "); p != std::string::npos; p = t.find("<flame ", p + 1)) ++n;
  return n;
}
std::string Ohne_Zwischen(std::string t) {
  for (size_t p = t.find("<film between"); p != std::string::npos; p = t.find("<film between")) {
    const size_t a = t.rfind("<flame ", p), e = t.find("</flame>\n", p) + 9;
    t.erase(a, e - a);
  }
  return t;
}

class FilmDatei : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    test::FrischerLaufTest::SetUp();
    Heap_Start();
  }
};

TEST_F(FilmDatei, ALoopAndItsTurnsComeBackFromTheFileWeWrote) {
  Film film;
  std::string m;
  ASSERT_TRUE(Lesen("<flames>\n" + Flamme(0, 0) + Flamme(10, 1) + Flamme(25, 2) + "</flames>\n", film, m)) << m;
  ASSERT_EQ(film.bilder.size(), 3u);
  EXPECT_FALSE(film.schleife);
  struct Fall {
    const char* was;
    bool schleife;
    bool umdrehungen;
  } faelle[] = {{"a loop", true, false}, {"turns", false, true}, {"a loop with turns", true, true}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    Film soll = film;
    soll.schleife = f.schleife;
    soll.schleife_dauer = 0.5;
    if (f.umdrehungen) {
      Film_Umdrehungen_Setzen(soll.bilder[0].umdrehungen, 0, 2, 1);
      Film_Umdrehungen_Setzen(soll.bilder[1].umdrehungen, 0, 0, -3);
      soll.bilder[1].umdrehungen.kamera = 2;
      // The last keyframe's turns lead a loop back to its first.
      Film_Umdrehungen_Setzen(soll.bilder[2].umdrehungen, 0, 1, 4);
    }
    const std::string text = Schreiben(soll);
    Film zurueck;
    ASSERT_TRUE(Lesen(text, zurueck, m)) << m;
    EXPECT_EQ(zurueck.schleife, f.schleife);
    ASSERT_EQ(zurueck.bilder.size(), 3u);
    if (f.schleife) {
      EXPECT_NEAR(zurueck.schleife_dauer, 0.5, 1e-9);
    }
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(zurueck.bilder[i].umdrehungen, soll.bilder[i].umdrehungen) << i;
      EXPECT_EQ(zurueck.bilder[i].bilder, soll.bilder[i].bilder) << i;
    }
    // Export, import, export: the same text, but for the last digits of the flames put between
    // keyframes for the animators (drawn from the film in between, not read back).
    const std::string wieder = Schreiben(zurueck);
    EXPECT_EQ(Ohne_Zwischen(wieder), Ohne_Zwischen(text));
    EXPECT_EQ(Flammen(wieder), Flammen(text));
    // Whole turns are followed in steps: a quarter turn at most from flame to flame.
    EXPECT_EQ(Flammen(text) - 3 - f.schleife, f.umdrehungen ? (2 + 4 * 1 - 1) + (2 + 4 * 3 - 1) + (f.schleife ? 2 + 4 * 4 - 1 : 0) : 0);
  }
}

TEST_F(FilmDatei, OnlyAReturnOurNoteMarksAndThatIsStillTheFirstFlameMakesALoop) {
  Film film;
  std::string m;
  ASSERT_TRUE(Lesen("<flames>\n" + Flamme(0, 0) + Flamme(10, 1) + "</flames>\n", film, m)) << m;
  film.schleife = true;
  film.schleife_dauer = 0.5;
  const std::string unser = Schreiben(film);
  const size_t rueckkehr = unser.rfind("<flame ");
  ASSERT_NE(unser.find("<film return=\"1\"/>", rueckkehr), std::string::npos);
  std::string geaendert = unser;
  const size_t rotate = geaendert.find("rotate=\"", rueckkehr);
  ASSERT_NE(rotate, std::string::npos);
  geaendert.insert(rotate + 8, "1");  // the return turned by another program
  struct Fall {
    const char* was;
    std::string text;
    bool schleife;
    size_t bilder;
    int letztes;  // the last frame drawn
  } faelle[] = {
      {"ours", unser, true, 2, 24},  // frame 25 is frame 0 again
      {"ours, its return changed elsewhere", geaendert, false, 3, 25},
      // Another program's film that ends where it began: every flame a keyframe, all frames drawn.
      {"back to the first without a mark", "<flames>\n" + Flamme(0, 0) + Flamme(10, 1) + Flamme(16, 0) + "</flames>\n",
       false, 3, 16},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    Film gelesen;
    ASSERT_TRUE(Lesen(f.text, gelesen, m)) << m;
    EXPECT_EQ(gelesen.schleife, f.schleife);
    EXPECT_EQ(gelesen.bilder.size(), f.bilder);
    EXPECT_EQ(Film_Letztes(gelesen, 30), f.letztes);
  }
}

TEST_F(FilmDatei, EachFlamesColourSpeedsComeInGoOutAndBlendBetweenTheKeyframes) {
  // The speed most xforms of a flame share is its blend; another one is the xform's own.
  struct Flamme_Fall {
    double zeit;
    int variante;
    double tempo[3];
    double eigen[3];  // the xforms' own speeds as read, -1 none
  } flammen[] = {
      {0, 0, {0.5, 0.5, 0.9}, {-1, -1, 0.9}},
      {10, 1, {0.2, 0.2, 0.2}, {-1, -1, -1}},
      {25, 2, {0.3, 0.7, 0.3}, {-1, 0.7, -1}},
  };
  std::string text = "<flames>\n";
  for (const Flamme_Fall& f : flammen) text += Flamme(f.zeit, f.variante, f.tempo);
  text += "</flames>\n";
  Film film;
  std::string m;
  ASSERT_TRUE(Lesen(text, film, m)) << m;
  ASSERT_EQ(film.bilder.size(), 3u);
  // As the single flame's reader takes them.
  Flame_Datei d;
  ASSERT_TRUE(Flame_Text_Lesen(text, d, m)) << m;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Flame_Modell fm;
    ASSERT_TRUE(Flame_Bilder(d.Systeme[i], fm, m)) << m;
    EXPECT_EQ(film.bilder[i].farbtempo, fm.Farbtempo);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(film.bilder[i].farbtempo[0][j + 1], flammen[i].eigen[j], 1e-12) << j;
    EXPECT_NEAR(film.bilder[i].bild.mischung, flammen[i].tempo[0], 1e-12);
  }
  // Written and read back: the same speeds, the same text again.
  const std::string geschrieben = Schreiben(film);
  Film zurueck;
  ASSERT_TRUE(Lesen(geschrieben, zurueck, m)) << m;
  ASSERT_EQ(zurueck.bilder.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(zurueck.bilder[i].farbtempo, film.bilder[i].farbtempo) << i;
  EXPECT_EQ(Schreiben(zurueck), geschrieben);
  // Between keyframes each map blends at the speed between its keyframes' (the blend where it
  // has none of its own); the one at the blend throughout stays at the blend.
  Film_Lauf lauf;
  ASSERT_TRUE(Film_Vorbereiten(zurueck, 64, 48, lauf, m)) << m;
  struct Zeit {
    double frame;
    double tempo[3];  // -1: the picture's blend
    double mischung;
  } zeiten[] = {
      {0, {-1, -1, 0.9}, 0.5},
      {5, {-1, -1, 0.55}, 0.35},
      {10, {-1, -1, -1}, 0.2},
      {17.5, {-1, 0.45, -1}, 0.25},
      {25, {-1, 0.7, -1}, 0.3},
  };
  for (const Zeit& z : zeiten) {
    SCOPED_TRACE(z.frame);
    const Film_Zustand s = Film_Zeitpunkt(lauf, z.frame / 30);
    ASSERT_EQ(s.m.bereiche.size(), 1u);
    ASSERT_EQ(s.m.bereiche[0].fkt.size(), 3u);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(s.m.bereiche[0].fkt[size_t(j)].tempo, z.tempo[j], 1e-9) << j;
    EXPECT_NEAR(s.bild.mischung, z.mischung, 1e-9);
  }
}

// Sierpinski's triangle, its first map moved by dx: a keyframe at time t.
Film_Schluessel Dreieck(double t, double dx) {
  Film_Schluessel k;
  k.zeit = t;
  Attraktor_Bereich B;
  const Affin maps[3] = {{0.5, 0, 0, 0.5, dx, 0}, {0.5, 0, 0, 0.5, 0.5, 0}, {0.5, 0, 0, 0.5, 0.25, 0.5}};
  for (int i = 0; i < 3; ++i) {
    Attraktor_Fkt f;
    f.nummer = static_cast<uint8_t>(i + 1);
    f.quelle = 0;
    f.p = 1 / 3.0;
    f.farbe = static_cast<uint8_t>(60 + 80 * i);
    f.lin = maps[i];
    B.fkt.push_back(f);
  }
  B.hat_punkte = true;
  k.z.m.bereiche = {B};
  k.z.m.arbeit = 0;
  k.z.kamera = {0.5, 0.45, 120, 1, 0, 128, 96};
  return k;
}

// Mean difference per channel of two pictures, and the pixels that are not the background.
double Abstand(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double d = 0;
  for (size_t i = 0; i < a.size(); ++i) d += std::abs(int(a[i]) - int(b[i]));
  return d / double(a.size());
}
// The share of the pixels inked in a that are inked in blur too.
double Abdeckung(const std::vector<uint8_t>& blur, const std::vector<uint8_t>& a) {
  size_t n = 0, beide = 0;
  for (size_t i = 0; i + 2 < a.size() && i + 2 < blur.size(); i += 3) {
    if (a[i] + a[i + 1] + a[i + 2] == 0) continue;
    ++n;
    beide += blur[i] + blur[i + 1] + blur[i + 2] != 0;
  }
  return n ? double(beide) / double(n) : 0;
}
size_t Tinte(const std::vector<uint8_t>& a) {
  size_t n = 0;
  for (size_t i = 0; i + 2 < a.size(); i += 3) n += a[i] + a[i + 1] + a[i + 2] != 0;
  return n;
}

// Motion blur sums its sub-frames' samples into one histogram: a still film blurred is the
// picture unblurred at the same samples, closer than pictures of a share of the samples averaged;
// a moving map leaves a trail over the pixels it passes, from its first sub-frame to its last.
TEST_F(FilmDatei, MotionBlurIsOnePictureOfAllItsSubFramesSamples) {
  Palette_RGB pal{};
  for (int i = 0; i < 256; ++i) pal[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(128)};
  pal[0] = {0, 0, 0};
  Render_Optionen opt;
  opt.qualitaet = 200;
  opt.threads = 3;
  opt.bild.hintergrund = Bild_Hintergrund::Farbe;
  opt.bild.hg_r = opt.bild.hg_g = opt.bild.hg_b = 0;
  Film_Lauf still, bewegt;
  Film_Lauf_Bauen({Dreieck(0, 0), Dreieck(1, 0)}, false, 1, still);
  Film_Lauf_Bauen({Dreieck(0, 0), Dreieck(1, 0.5)}, false, 1, bewegt);
  std::vector<uint8_t> scharf, summe, gemittelt;
  ASSERT_EQ(Film_Bild_Rendern(still, 15, 30, 1, pal, opt, nullptr, scharf), Render_Ergebnis::Fertig);
  ASSERT_EQ(Film_Bild_Rendern(still, 15, 30, 8, pal, opt, nullptr, summe), Render_Ergebnis::Fertig);
  ASSERT_EQ(Film_Bild_Rendern(still, 15, 30, 8, pal, opt, nullptr, gemittelt, true), Render_Ergebnis::Fertig);
  ASSERT_EQ(summe.size(), scharf.size());
  const double d_summe = Abstand(summe, scharf), d_gemittelt = Abstand(gemittelt, scharf);
  EXPECT_LT(d_summe, 0.5);
  EXPECT_LT(d_summe * 2, d_gemittelt);
  // Frames split over runs are drawn alike: the same frame on one thread is the same bytes.
  std::vector<uint8_t> b_scharf, b_summe, einer;
  ASSERT_EQ(Film_Bild_Rendern(bewegt, 15, 30, 1, pal, opt, nullptr, b_scharf), Render_Ergebnis::Fertig);
  ASSERT_EQ(Film_Bild_Rendern(bewegt, 15, 30, 8, pal, opt, nullptr, b_summe), Render_Ergebnis::Fertig);
  opt.threads = 1;
  ASSERT_EQ(Film_Bild_Rendern(bewegt, 15, 30, 8, pal, opt, nullptr, einer), Render_Ergebnis::Fertig);
  EXPECT_EQ(einer, b_summe);
  EXPECT_GT(Tinte(b_summe), Tinte(b_scharf) * 11 / 10);
  // The trail holds the first sub-frame and the last: frame 15 at 30 a second spans the frames
  // 233 to 247 at 480, its sub-frames every second one of them.
  std::vector<uint8_t> erstes, letztes;
  ASSERT_EQ(Film_Bild_Rendern(bewegt, 233, 480, 1, pal, opt, nullptr, erstes), Render_Ergebnis::Fertig);
  ASSERT_EQ(Film_Bild_Rendern(bewegt, 247, 480, 1, pal, opt, nullptr, letztes), Render_Ergebnis::Fertig);
  EXPECT_GT(Abdeckung(b_summe, erstes), 0.9);
  EXPECT_GT(Abdeckung(b_summe, letztes), 0.9);
}

}  // namespace
}  // namespace farnwerk
