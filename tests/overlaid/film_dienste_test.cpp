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
#include "mouse/mymouse.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/film_ansicht.h"
#include "overlaid/optionen.h"
#include "picture/schnappschuss.h"
#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/png_rgb.h"
#include "screen/layout.h"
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
  // The services of the Bild menu return with the cursor hidden, as they were called (a cursor
  // shown twice leaves its image behind when it moves on).
  static void Setzen_Bei(const std::string& zeit, bool meldung = false) {
    Skript s;
    for (int i = 0; i < 12; ++i) s.Taste(pf::kBackspace);
    s.Tippe(zeit).Taste(pf::kEnter);
    if (meldung) s.Taste(pf::kEnter);
    s.Setzen();
    ASSERT_FALSE(Cursor_Sichtbar());
    Schluesselbild_Setzen();
    EXPECT_FALSE(Cursor_Sichtbar());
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
  EXPECT_FALSE(Cursor_Sichtbar());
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

// The film's picture frame in the work area: whole, centred, of its own aspect, inside the
// border, for wide, tall and exactly fitting frames; only what lies beyond it is dimmed.
TEST(Film_Ansicht, ThePictureFrameFitsWholeAndOnlyItsMarginIsDimmed) {
  struct Fall {
    int breite, hoehe;  // the film's picture
  } faelle[] = {{800, 600}, {900, 1600}, {550, 549}, {1920, 1080}, {17, 3000}};
  const int W = 550, H = 549;  // the work area's viewport
  for (const Fall& f : faelle) {
    Kamera k;
    k.breite = f.breite;
    k.hoehe = f.hoehe;
    k.massstab = 300;
    const Film_Ansicht a = Film_Ansicht_Bauen(k, W, H);
    SCOPED_TRACE(std::to_string(f.breite) + " x " + std::to_string(f.hoehe));
    EXPECT_GE(a.x0, 1);
    EXPECT_GE(a.y0, 1);
    EXPECT_LE(a.x1, W - 2);
    EXPECT_LE(a.y1, H - 2);
    EXPECT_LE(std::abs((a.x0 + a.x1) - (W - 1)), 1);
    EXPECT_LE(std::abs((a.y0 + a.y1) - (H - 1)), 1);
    // One side spans the work area; the other keeps the aspect to a pixel (the border's pixels
    // are the border's).
    const double w = a.x1 - a.x0 + 1, h = a.y1 - a.y0 + 1;
    const double s = std::min(double(W) / f.breite, double(H) / f.hoehe);
    EXPECT_TRUE(w >= W - 2 || h >= H - 2);
    EXPECT_NEAR(w, std::min(s * f.breite, W - 2.0), 1.0);
    EXPECT_NEAR(h, std::min(s * f.hoehe, H - 2.0), 1.0);
    // The camera's picture centre is the frame's.
    const Rahmen_Punkt m = Abbilden(Kamera_Abbildung(a.kamera), k.mitte_x, k.mitte_y);
    EXPECT_NEAR(m.x, W / 2.0, 1e-9);
    EXPECT_NEAR(m.y, H / 2.0, 1e-9);

    Live_Stand st;
    st.breite = W;
    st.hoehe = H;
    st.rgb.assign(size_t(W) * H * 3, 0);
    Film_Ansicht_Abblenden(a, st);
    for (int j = 0; j < H; ++j)
      for (int i = 0; i < W; ++i) {
        const bool innen = i >= a.x0 && i <= a.x1 && j >= a.y0 && j <= a.y1;
        ASSERT_EQ(st.rgb[(size_t(j) * W + i) * 3], innen ? 0 : 64) << i << ", " << j;
      }
  }
}

// The screen as the playing film last drew it: taken at the poll after each frame is drawn.
std::vector<uint8_t> g_abspiel_schirm;
uint64_t g_abspiel_gezeigt = 0;
void Abspiel_Schirm_Nehmen() {
  if (Bild_Zaehlen().gezeigt == g_abspiel_gezeigt) return;
  g_abspiel_gezeigt = Bild_Zaehlen().gezeigt;
  const uint8_t* s = pf::ScreenPixels();
  g_abspiel_schirm.assign(s, s + pf::ScreenWidth * pf::ScreenHeight);
}

// Whether colour farbe is within a pixel of where the view puts unit point (u, v) of the plane.
bool Farbe_Bei(const std::vector<uint8_t>& schirm, const Film_Ansicht& a, Rahmen_Punkt p, int farbe) {
  const Rahmen_Punkt q = Abbilden(Kamera_Abbildung(a.kamera), p.x, p.y);
  const int px = Arbeit_Links + int(std::floor(q.x)), py = Kopf_Hoehe + int(std::floor(q.y));
  EXPECT_TRUE(px > Arbeit_Links && px < pf::ScreenWidth - 1 && py > Kopf_Hoehe && py < pf::ScreenHeight - 1)
      << "(" << p.x << ", " << p.y << ") lies at (" << px << ", " << py << ")";
  if (px <= 0 || px >= pf::ScreenWidth - 1 || py <= 0 || py >= pf::ScreenHeight - 1) return false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (schirm.at(size_t(py + dy) * pf::ScreenWidth + size_t(px + dx)) == farbe) return true;
  return false;
}

// While the film plays, the work area is the film's camera of the moment, its picture frame
// fitted whole, and the moment's frames and meshes lie on it as the editor draws them: here the
// picture frame of the last keyframe is turned a quarter, moved and zoomed out, so its frames stand
// where the editor's own view has none. The arrow keys step to the last frame, the keyframe.
TEST_F(Film_Test, PlayingShowsTheFilmsCameraWithItsFramesAndMeshes) {
  Bereich_Mit_Fkt(2);
  ASSERT_TRUE(Nichtlinear_Machen());  // the active function, the second, becomes a mesh
  ASSERT_EQ(Aktive_Fkt[Aktiver_Bereich], 2);
  Setzen_Bei("0");
  Modell_Ausschnitt = Modell_Film.bilder.at(0).ausschnitt;
  Kamera& k = Modell_Ausschnitt.kamera;
  k.drehung = 90;
  k.mitte_x += 0.1;
  k.mitte_y -= 0.1;
  k.massstab *= 0.8;
  Setzen_Bei("1");
  ASSERT_EQ(Modell_Film.bilder.size(), 2u);
  Modell_Film.fps = 4;  // frames 0 to 4

  const Kamera jetzt = Arbeitsbereich_Kamera();
  const Film_Ansicht ende = Film_Ansicht_Bauen(
      Kamera_Einpassen(k, Modell_Film.bilder[0].ausschnitt.kamera.breite, Modell_Film.bilder[0].ausschnitt.kamera.hoehe),
      jetzt.breite, jetzt.hoehe);
  const Attraktor_Modell m = Attraktor_aus_Modell();
  const Affin R = m.bereiche.at(0).rahmen;
  const Rahmen_Punkt unten = Abbilden(R, 0.5, 0);                 // the region frame's lower edge
  const Rahmen_Punkt masche = Abbilden(R, Arbeitsbereich->Funktion[2]->NL->Punkt[5].x,
                                       Arbeitsbereich->Funktion[2]->NL->Punkt[5].y);  // inner mesh point
  const Rahmen_Punkt rechts = Abbilden(Affin_aus(*Arbeitsbereich->Funktion[1]->Lin), 1, 0.5);
  const Rahmen_Punkt fkt = Abbilden(R, rechts.x, rechts.y);  // the first function's right edge
  // The film's picture frame is kept whole inside the work area's border, centred.
  EXPECT_GE(ende.x0, 1);
  EXPECT_LE(ende.x1, jetzt.breite - 2);
  EXPECT_LE(std::abs((ende.x0 + ende.x1) - (jetzt.breite - 1)), 1);
  EXPECT_LE(std::abs((ende.y0 + ende.y1) - (jetzt.hoehe - 1)), 1);

  g_abspiel_schirm.clear();
  g_abspiel_gezeigt = Bild_Zaehlen().gezeigt;
  pf::AddPollHook(&Abspiel_Schirm_Nehmen);
  Skript s;
  for (int i = 0; i < 4; ++i) s.Erweitert(pf::kRight);
  s.Taste(' ').Setzen();
  Film_Abspielen();
  pf::RemovePollHook(&Abspiel_Schirm_Nehmen);
  ASSERT_FALSE(g_abspiel_schirm.empty());
  EXPECT_TRUE(Farbe_Bei(g_abspiel_schirm, ende, unten, 185)) << "the working region's frame";
  EXPECT_TRUE(Farbe_Bei(g_abspiel_schirm, ende, masche, 69)) << "the active function's mesh";
  EXPECT_TRUE(Farbe_Bei(g_abspiel_schirm, ende, fkt, 63)) << "the other function's frame";
  // The editor's own view puts them elsewhere: nothing of the film's frames lies there.
  const Film_Ansicht editor = Film_Ansicht_Bauen(Kamera_Einpassen(jetzt, jetzt.breite, jetzt.hoehe), jetzt.breite, jetzt.hoehe);
  EXPECT_FALSE(Farbe_Bei(g_abspiel_schirm, editor, masche, 69));
}

// The Enter for a message, given once it stands: keys typed while the export runs go to its
// progress window.
std::string g_zeile_vorher;
void Meldung_Bestaetigen() {
  if (Letzte_Zeile() == g_zeile_vorher) return;
  g_zeile_vorher = Letzte_Zeile();
  Skript().Taste(pf::kEnter).Anhaengen();
}

// "Film exportieren...": a dialog of the picture size (the picture frame's at first), the
// quality, the frames a second, the motion blur and the file. Bad input is refused with one
// line and changes nothing; PNG frames are numbered as farnwerk-render numbers them; the next
// export offers the last one's choices.
TEST_F(Film_Test, TheExportDialogTakesSizeQualityRateAndFile) {
  Bereich_Mit_Fkt(2);
  Setzen_Bei("0");
  Arbeitsbereich->Funktion[1]->Lin->e = real(0.3);
  Setzen_Bei("0.5");
  ASSERT_EQ(Modell_Film.bilder.size(), 2u);
  for (Schluesselbild& k : Modell_Film.bilder) k.bild.qualitaet = 40;
  const Kamera& rahmen = Modell_Film.bilder[0].ausschnitt.kamera;
  const std::string groesse = std::to_string(rahmen.breite) + " x " + std::to_string(rahmen.hoehe);

  const Menue_Lage l = Menue_Lage_Von(1, 7);
  const int zx = l.x0 + 40;
  auto eintrag = [&](Skript& s, int i) { s.Klick(zx, Menue_Zeile_Y(l, i) + 8); };
  auto neu = [](Skript& s, const std::string& text) {
    for (int i = 0; i < 40; ++i) s.Taste(pf::kBackspace);
    s.Tippe(text).Taste(pf::kEnter);
  };
  // Bad input, each refused with its line, then Esc: nothing written, every choice as offered.
  {
    Skript s;
    eintrag(s, 0);
    neu(s, "8 x 600");
    s.Taste(pf::kEnter);
    eintrag(s, 2);
    neu(s, "0");
    s.Taste(pf::kEnter);
    eintrag(s, 3);
    neu(s, "2.5");
    s.Taste(pf::kEnter);
    eintrag(s, 4);
    const Knopf_Lage b = Frage_Knopf(pf::Cp437("Film speichern als"), 4, 2);
    s.Klick((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);  // Einzelbilder
    neu(s, ".bild");
    s.Taste(pf::kEnter);
    s.Taste(pf::kEsc).Setzen();
    Film_Exportieren_Dialog();
    EXPECT_TRUE(pf::ScriptFinished());
    const std::vector<std::string> m = Letztes_Menue();
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(m[0], "Größe: " + groesse);
    EXPECT_EQ(m[1], "Qualität: 40");
    EXPECT_EQ(m[2], "Bilder je Sekunde: 30");
    EXPECT_EQ(m[3], "Bewegungsunschärfe: aus");
    EXPECT_EQ(m[4].rfind("Datei: rgb/", 0), 0u) << m[4];
    EXPECT_NE(m[4].find(".mp4"), std::string::npos) << m[4];
    EXPECT_EQ(m[5], "Exportieren (16 Bilder)");
    EXPECT_TRUE(std::filesystem::is_empty("rgb"));
  }
  // Chosen: 48 x 36 at quality 2, 8 frames a second (0 to 0.5 s: frames 0 to 4), two pictures
  // a frame, as PNG frames.
  Skript s;
  s.Position(mx, my);
  eintrag(s, 0);
  neu(s, "48x36");
  eintrag(s, 1);
  neu(s, "2");
  eintrag(s, 2);
  neu(s, "8");
  eintrag(s, 3);
  neu(s, "2");
  eintrag(s, 4);
  const Knopf_Lage b = Frage_Knopf(pf::Cp437("Film speichern als"), 4, 2);
  s.Klick((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
  neu(s, "bild");
  eintrag(s, 5);  // the message that it is saved gets its Enter once it stands
  s.Setzen();
  g_zeile_vorher = Letzte_Zeile();
  pf::AddPollHook(&Meldung_Bestaetigen);
  Film_Exportieren_Dialog();
  pf::RemovePollHook(&Meldung_Bestaetigen);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Letztes_Menue().at(2), "Bilder je Sekunde: 8");
  EXPECT_EQ(Letztes_Menue().at(3), "Bewegungsunschärfe: 2 je Bild");
  EXPECT_EQ(Letztes_Menue().at(4), "Datei: rgb/bild0000.png ...");
  EXPECT_EQ(Letztes_Menue().at(5), "Exportieren (5 Bilder)");
  EXPECT_EQ(pf::Utf8FromCp437(Letzte_Zeile()), "5 Bilder gespeichert: rgb/bild0000.png bis bild0004.png");
  // The next export offers the same choices.
  Skript().Position(mx, my).Taste(pf::kEsc).Setzen();
  Film_Exportieren_Dialog();
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(Letztes_Menue(), (std::vector<std::string>{"Größe: 48 x 36", "Qualität: 2", "Bilder je Sekunde: 8",
                                                       "Bewegungsunschärfe: 2 je Bild", "Datei: rgb/bild0000.png ...",
                                                       "Exportieren (5 Bilder)", "Abbrechen"}));
  for (int k = 0; k <= 5; ++k) {
    const std::string name = "rgb/bild000" + std::to_string(k) + ".png";
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    EXPECT_EQ(pf::ReadPngRgb(name, w, h, rgb), k < 5) << name;
    if (k < 5) EXPECT_EQ(w * 100 + h, 48 * 100 + 36) << name;
  }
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
