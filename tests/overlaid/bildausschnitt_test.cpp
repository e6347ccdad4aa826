// The picture frame in the work area: switched on it is what the exports showed until now, it is
// drawn over the frames, the mouse moves, scales and turns it (the right button dropping the
// change), each drag is one step of the history, and it resets to what the work area shows.
#include <gtest/gtest.h>

#include <cmath>

#include "dienste_fixture.h"
#include "editing/ruecknehmen.h"
#include "geometry/affin.h"
#include "geometry/ausschnitt.h"
#include "model/bildmodell.h"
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

}  // namespace
}  // namespace farnwerk
