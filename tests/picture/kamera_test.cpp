// The camera: the work area's camera puts a point where the editor draws a frame point at the
// same place, on any screen; turns and stretches go the stated way; and two renders through two
// cameras at the same time each give the picture they give alone.
#include "picture/kamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "geometry/affin.h"
#include "model/ifs_def.h"
#include "tests/picture/drei_farben.h"
#include "picture/abbildung.h"
#include "picture/rendern.h"
#include "picture/schnappschuss.h"
#include "screen/ansicht.h"
#include "screen/layout.h"

namespace farnwerk {
namespace {

TEST(Kamera, WorkAreaCameraPutsPointsOnThePixelsOfFramePoints) {
  struct Bildschirm {
    int16_t maxX, maxY;
  };
  struct Sicht {
    double massstab;
    int16_t sx, sy;
  };
  // Square and non-square work areas, with and without pan and zoom.
  const Bildschirm schirme[] = {{799, 599}, {1023, 767}, {639, 479}, {1279, 599}};
  const Sicht sichten[] = {{1, 0, 0}, {2, -40, 17}, {0.25, 300, -200}, {8, 1234, -987}};
  // Off the half pixels, where the editor rounds half to even and a pixel's edge is a tie.
  const double punkte[][2] = {{0.1234, 0.3217}, {0.77, 0.051}, {-0.31, 1.27}, {0.5001, 0.4999}};
  for (const Bildschirm& b : schirme)
    for (const Sicht& s : sichten) {
      Layout_Berechnen_Fuer(b.maxX, b.maxY);
      Ansicht_Start();
      Massstab = s.massstab;
      Scroll_X = s.sx;
      Scroll_Y = s.sy;
      const int W = static_cast<int>(Arbeit_Breite()), H = static_cast<int>(Arbeit_Hoehe());
      const Kamera k = Kamera_Arbeitsbereich(s.massstab, s.sx, s.sy, W, H);
      SCOPED_TRACE(std::to_string(b.maxX) + "x" + std::to_string(b.maxY) + " scale " + std::to_string(s.massstab));
      EXPECT_EQ(k.breite, W + 1);
      EXPECT_EQ(k.hoehe, H + 1);
      int w = 0, h = 0;
      Arbeit_Groesse_Fuer(b.maxX, b.maxY, w, h);
      EXPECT_EQ(w, W);
      EXPECT_EQ(h, H);
      const Affin A = Kamera_Abbildung(k);
      for (const auto& p : punkte) {
        const Rahmen_Punkt q = Abbilden(A, p[0], p[1]);
        EXPECT_EQ(static_cast<int32_t>(std::floor(q.x)), Pixel_X(X_Pixel(p[0]))) << p[0] << ", " << p[1];
        EXPECT_EQ(static_cast<int32_t>(std::floor(q.y)), Pixel_Y(Y_Pixel(p[1]))) << p[0] << ", " << p[1];
      }
    }
  Layout_Berechnen_Fuer(799, 599);
  Ansicht_Start();
}

TEST(Kamera, TurnStretchAndFitGoTheStatedWay) {
  struct Fall {
    double drehung, streckung;
    double du, dv;  // a point this far from the centre (units)
    double px, py;  // lands this far from the picture's middle (pixels, y downward)
  };
  const double s = 100, w = std::sqrt(0.75);
  const Fall faelle[] = {
      {0, 1, 1, 0, s, 0},        {0, 1, 0, 1, 0, -s},          {90, 1, 1, 0, 0, -s},
      {180, 1, 1, 0, -s, 0},     {-90, 1, 1, 0, 0, s},          {30, 1, 1, 0, w * s, -0.5 * s},
      {0, 2, 0, 1, 0, -2 * s},   {90, 2, 1, 0, 0, -2 * s},      {0, 0.5, 1, 1, s, -0.5 * s},
  };
  for (const Fall& f : faelle) {
    Kamera k;
    k.mitte_x = 0.25;
    k.mitte_y = -0.75;
    k.massstab = s;
    k.streckung = f.streckung;
    k.drehung = f.drehung;
    k.breite = 300;
    k.hoehe = 201;
    const Affin A = Kamera_Abbildung(k);
    const Rahmen_Punkt m = Abbilden(A, k.mitte_x, k.mitte_y);
    EXPECT_DOUBLE_EQ(m.x, 150);
    EXPECT_DOUBLE_EQ(m.y, 100.5);
    const Rahmen_Punkt p = Abbilden(A, k.mitte_x + f.du, k.mitte_y + f.dv);
    EXPECT_NEAR(p.x - m.x, f.px, 1e-9) << f.drehung << " deg, stretch " << f.streckung;
    EXPECT_NEAR(p.y - m.y, f.py, 1e-9) << f.drehung << " deg, stretch " << f.streckung;
  }
  // Fitting keeps the centre in the middle and the whole old picture inside the new one.
  const Kamera a = Kamera_Arbeitsbereich(2, 10, -20, 549, 549);
  for (const auto& [b, h] : {std::pair{800, 600}, {600, 800}, {550, 550}, {1920, 1080}}) {
    const Kamera e = Kamera_Einpassen(a, b, h);
    EXPECT_EQ(e.breite, b);
    EXPECT_EQ(e.hoehe, h);
    EXPECT_DOUBLE_EQ(e.massstab, a.massstab * std::min(b / 550.0, h / 550.0));
    const Rahmen_Punkt m = Abbilden(Kamera_Abbildung(e), a.mitte_x, a.mitte_y);
    EXPECT_NEAR(m.x, b / 2.0, 1e-9);
    EXPECT_NEAR(m.y, h / 2.0, 1e-9);
    double M = 0, sx = 0, sy = 0;
    ASSERT_TRUE(Arbeitsansicht_aus_Kamera(e, 549, 549, M, sx, sy));
    EXPECT_NEAR(M, 2, 1e-12);
    EXPECT_NEAR(sx, 10, 1e-9);
    EXPECT_NEAR(sy, -20, 1e-9);
  }
}

using test::Modell_Bau;

TEST(Kamera, TwoRendersThroughTwoCamerasAtOnceEqualTheirSoloRenders) {
  Modell_Bau bau;
  const Attraktor_Modell m = bau.Bauen();
  Palette_RGB pal{};
  for (int i = 0; i < 256; ++i) pal[i] = {uint8_t(i), uint8_t(255 - i), uint8_t((i * 7) & 255)};
  struct Auftrag {
    Kamera k;
    Render_Optionen opt;
    std::vector<uint8_t> allein, zugleich;
  };
  Auftrag a[2];
  a[0].k = Kamera_Einpassen(Kamera_Arbeitsbereich(1, 0, 0, 549, 549), 160, 120);
  a[1].k.mitte_x = 0.35;
  a[1].k.mitte_y = 0.6;
  a[1].k.massstab = 420;
  a[1].k.drehung = 25;
  a[1].k.breite = 130;
  a[1].k.hoehe = 170;
  a[0].opt.qualitaet = 30;
  a[1].opt.qualitaet = 20;
  a[1].opt.bild.gamma = 4;
  a[1].opt.bild.mischung = 0.2;
  a[1].opt.bild.hintergrund = Bild_Hintergrund::Farbe;
  a[1].opt.bild.hg_r = 10;
  a[1].opt.bild.ueberabtastung = 3;
  a[1].opt.seed = 7;
  for (Auftrag& x : a) {
    x.opt.threads = 2;
    ASSERT_EQ(Attraktor_Rendern(m, x.k, pal, x.opt, x.allein), Render_Ergebnis::Fertig);
    // Both cameras see the attractor: pixels of many values.
    EXPECT_GT(std::set<uint8_t>(x.allein.begin(), x.allein.end()).size(), 20u);
  }
  ASSERT_NE(a[0].allein.size(), a[1].allein.size());
  // Several rounds, so the two renders overlap in every stage.
  for (int runde = 0; runde < 3; ++runde) {
    Render_Ergebnis e[2];
    std::thread t0([&] { e[0] = Attraktor_Rendern(m, a[0].k, pal, a[0].opt, a[0].zugleich); });
    std::thread t1([&] { e[1] = Attraktor_Rendern(m, a[1].k, pal, a[1].opt, a[1].zugleich); });
    t0.join();
    t1.join();
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(e[i], Render_Ergebnis::Fertig);
      EXPECT_EQ(a[i].zugleich, a[i].allein) << "render " << i << ", round " << runde;
    }
  }
}

}  // namespace
}  // namespace farnwerk
