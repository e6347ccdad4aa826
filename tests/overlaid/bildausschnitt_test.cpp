// The picture frame in the work area: switched on it is what the exports showed until now, it is
// drawn over the frames, the mouse moves, scales and turns it (the right button dropping the
// change), each drag is one step of the history, and it resets to what the work area shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dienste_fixture.h"
#include "editing/ruecknehmen.h"
#include "geometry/affin.h"
#include "geometry/ausschnitt.h"
#include "model/bildmodell.h"
#include "model/modell.h"
#include "model/verlauf.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/kopfleiste.h"
#include "palette/farben_tab.h"
#include "picture/kamera.h"
#include "platform/graph.h"
#include "platform/png_rgb.h"
#include "screen/ansicht.h"
#include "screen/layout.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::Skript;

class Bildausschnitt_Test : public test::DiensteTest {
 protected:
  // Chooses entry k of the frame's menu, then plays the rest of the script.
  static Skript Eintrag(int k) {
    const Menue_Lage l = Menue_Lage_Von(1, 6);
    Skript s;
    s.Position(mx, my).Klick(l.x0 + 40, Menue_Zeile_Y(l, k) + 8);
    return s;
  }
  // Entry k, then a drag of one motion ended with the button.
  static Skript Zug(int k, int dx, int dy, unsigned taste) {
    Skript s = Eintrag(k);
    s.Bewege(0, 0).Bewege(dx, dy).Druecke(taste).Druecke(taste).Loslasse(taste);
    return s;
  }
  static int Rahmenpixel() {
    int n = 0;
    for (int py = Kopf_Hoehe + 1; py < y - Streifen; ++py)
      for (int px = Arbeit_Links + 1; px < x; ++px) n += pf::GetPixel(px, py) == 140;
    return n;
  }
};

TEST_F(Bildausschnitt_Test, ShownMovedScaledTurnedAndResetOneStepPerDrag) {
  Bereich_Mit_Fkt(2);
  Verlauf_Leeren();
  ASSERT_FALSE(Modell_Ausschnitt.gesetzt);
  EXPECT_EQ(Rahmenpixel(), 0);

  // Switched on: a frame of 800 x 600 around the work area's middle, as wide as the work area
  // inside its border, drawn whole.
  Eintrag(0).Setzen();
  Bildausschnitt_Menue();
  ASSERT_TRUE(Modell_Ausschnitt.gesetzt);
  EXPECT_TRUE(Ausschnitt_Sichtbar);
  const Kamera arbeit = Kamera_Arbeitsbereich(double(Massstab), Scroll_X, Scroll_Y, int(Arbeit_Breite()),
                                              int(Arbeit_Hoehe()));
  const Kamera k0 = Modell_Ausschnitt.kamera;
  EXPECT_EQ(k0.breite, 800);
  EXPECT_EQ(k0.hoehe, 600);
  EXPECT_EQ(k0.mitte_x, arbeit.mitte_x);
  EXPECT_EQ(k0.mitte_y, arbeit.mitte_y);
  Rahmen_Punkt e[4];
  Ausschnitt_Ecken(k0, e);
  EXPECT_NEAR(X_Pixel(e[1].x - e[0].x), Arbeit_Breite() - 24, 1e-9);
  EXPECT_GT(Rahmenpixel(), 600);
  ASSERT_TRUE(Verlauf_Schritt());

  // Moved: the centre follows the motion, one step of its own kind.
  Zug(1, 30, -20, 1).Setzen();
  Bildausschnitt_Menue();
  EXPECT_NEAR(Modell_Ausschnitt.kamera.mitte_x, k0.mitte_x + 30 / X_Pixel(1), 1e-12);
  EXPECT_NEAR(Modell_Ausschnitt.kamera.mitte_y, k0.mitte_y + 20 / Y_Pixel(1), 1e-12);
  EXPECT_EQ(Modell_Ausschnitt.kamera.massstab, k0.massstab);
  ASSERT_TRUE(Verlauf_Schritt());
  EXPECT_EQ(Verlauf_Art(Verlauf_Zurueck_Moeglich() - 1), Art_Bildausschnitt);
  const Kamera k1 = Modell_Ausschnitt.kamera;

  // Scaled: the corner dragged outwards makes the frame larger, so fewer pixels per unit.
  Zug(2, 20, -15, 1).Setzen();
  Bildausschnitt_Menue();
  EXPECT_LT(Modell_Ausschnitt.kamera.massstab, k1.massstab);
  EXPECT_EQ(Modell_Ausschnitt.kamera.mitte_x, k1.mitte_x);
  ASSERT_TRUE(Verlauf_Schritt());
  const Kamera k2 = Modell_Ausschnitt.kamera;

  // Turned: the top edge's middle dragged to the left turns the frame counter-clockwise on the
  // screen, so the picture shows the plane turned clockwise.
  Zug(3, -40, 0, 1).Setzen();
  Bildausschnitt_Menue();
  EXPECT_LT(Modell_Ausschnitt.kamera.drehung, -1);
  {
    // For the eye: the screen in the built-in colours.
    const Farben_Tab_Rec t = Farben_Tab_Eingebaut();
    for (int i = 0; i < 256; ++i) pf::SetRGBPalette(i, t[i].r, t[i].g, t[i].b);
    EXPECT_TRUE(pf::WriteScreenPng(test::TestOutputDir() + "/bildausschnitt_gedreht.png"));
  }
  EXPECT_EQ(Modell_Ausschnitt.kamera.massstab, k2.massstab);
  ASSERT_TRUE(Verlauf_Schritt());

  // The right button drops a drag: nothing changed, no step.
  const Kamera k3 = Modell_Ausschnitt.kamera;
  Zug(1, 50, 50, 2).Setzen();
  Bildausschnitt_Menue();
  EXPECT_EQ(Modell_Ausschnitt.kamera.mitte_x, k3.mitte_x);
  EXPECT_EQ(Modell_Ausschnitt.kamera.drehung, k3.drehung);
  EXPECT_FALSE(Verlauf_Schritt());

  // Undo takes the drags back one by one, and the screen shows the frame where it is.
  const int pixel = Rahmenpixel();
  Ruecknehmen();
  EXPECT_EQ(Modell_Ausschnitt.kamera.drehung, k2.drehung);
  Ruecknehmen();
  EXPECT_EQ(Modell_Ausschnitt.kamera.massstab, k1.massstab);
  EXPECT_NE(Rahmenpixel(), pixel);
  Wiederholen();
  Wiederholen();
  EXPECT_EQ(Modell_Ausschnitt.kamera.drehung, k3.drehung);
  EXPECT_EQ(Rahmenpixel(), pixel);

  // Reset: what the work area shows, at the frame's size.
  Eintrag(5).Setzen();
  Bildausschnitt_Menue();
  EXPECT_EQ(Modell_Ausschnitt.kamera.mitte_x, k0.mitte_x);
  EXPECT_EQ(Modell_Ausschnitt.kamera.drehung, 0);
  EXPECT_EQ(Modell_Ausschnitt.kamera.massstab, k0.massstab);

  // Hidden: no frame on the screen, the model keeps it.
  Eintrag(0).Setzen();
  Bildausschnitt_Menue();
  EXPECT_FALSE(Ausschnitt_Sichtbar);
  EXPECT_TRUE(Modell_Ausschnitt.gesetzt);
  EXPECT_EQ(Rahmenpixel(), 0);
  EXPECT_TRUE(pf::ScriptFinished());
}

// The corners of a camera's picture lie where the camera's map puts the picture's corners.
TEST(Ausschnitt_Ecken, AreWhereTheCameraPutsThePicturesCorners) {
  const Kamera k{0.3, -0.2, 250, 1, 37, 800, 450};
  Rahmen_Punkt e[4];
  Ausschnitt_Ecken(k, e);
  const Affin A = Kamera_Abbildung(k);
  const double px[4] = {0, 800, 800, 0}, py[4] = {450, 450, 0, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(A.a * e[i].x + A.b * e[i].y + A.e, px[i], 1e-9) << i;
    EXPECT_NEAR(A.c * e[i].x + A.d * e[i].y + A.f, py[i], 1e-9) << i;
  }
}


// The editor's picture export draws the frame: a 16:9 frame over a filled square gives ink in
// every column of its own 1600 x 900 and, at 800 x 600, keeps the frame and extends its height.
TEST_F(Bildausschnitt_Test, ThePictureExportDrawsTheFrame) {
  Bereich_Mit_Fkt(4);
  // Four quarters of the region's frame fill it.
  for (int j = 1; j <= 4; ++j) {
    Lin_Koeff& k = *Arbeitsbereich->Funktion[j]->Lin;
    k = {real(0.5), real(0), real(0), real(0.5), real(0.5 * ((j - 1) % 2)), real(0.5 * ((j - 1) / 2))};
  }
  const Lin_Koeff& R = Arbeitsbereich->Rahmen.Koeff;
  const double mx_ = double(R.e) + double(R.a) / 2, my_ = double(R.f) + double(R.d) / 2;
  // The frame shows 0.9 of the region's width about its middle.
  Modell_Ausschnitt = {true, {mx_, my_, 1600 / (0.9 * double(R.a)), 1, 0, 1600, 900}};
  Fenster_Beobachter = [](const char*) {
    Skript antwort;
    antwort.Taste(pf::kEnter).Setzen();
  };
  pf::SetIdlePollLimit(1000000);
  // The built-in colours: paper white (entry 0), the functions' colours ink.
  const Farben_Tab_Rec t = Farben_Tab_Eingebaut();
  for (int i = 0; i < 256; ++i) pf::SetRGBPalette(i, t[i].r, t[i].g, t[i].b);
  struct Fall {
    int w, h, spalten;
  };
  for (const Fall f : {Fall{1600, 900, 1600}, Fall{800, 600, 800}}) {
    Skript s;
    s.Setzen();
    ASSERT_TRUE(Bild_Exportieren("breit.png", f.w, f.h, 2));
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(pf::ReadPngRgb("rgb/breit.png", w, h, rgb));
    ASSERT_EQ(w, f.w);
    ASSERT_EQ(h, f.h);
    const uint8_t hg[3] = {255, 255, 255};
    int mit = 0, zeilen = 0;
    for (int px = 0; px < w; ++px) {
      bool tinte = false;
      for (int py = 0; py < h && !tinte; ++py) tinte = std::memcmp(&rgb[3 * (size_t(py) * w + px)], hg, 3) != 0;
      mit += tinte;
    }
    for (int py = 0; py < h; ++py) {
      bool tinte = false;
      for (int px = 0; px < w && !tinte; ++px) tinte = std::memcmp(&rgb[3 * (size_t(py) * w + px)], hg, 3) != 0;
      zeilen += tinte;
    }
    EXPECT_EQ(mit, f.spalten) << "ink across the frame's whole width";
    if (f.h == 900) {
      EXPECT_EQ(zeilen, 900);
    } else {
      // 0.9 wide at 800 pixels: the square's height is 800 / 0.9 > 600, all of it ink too.
      EXPECT_EQ(zeilen, 600);
    }
  }
  Fenster_Beobachter = nullptr;
}

}  // namespace
}  // namespace farnwerk
