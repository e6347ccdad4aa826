// The camera of an exported flame and the view of an imported one: a flame point lands on the
// pixel where the editor's picture of the same size puts it, and the view taken from a camera
// gives that camera again.
#include "formats/flame_kamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "picture/abbildung.h"

namespace farnwerk {
namespace {

struct Fall {
  double massstab;
  int16_t sx, sy;
  int breite, hoehe;
};

TEST(FlameKamera, CameraAndViewAgreeWithThePicture) {
  const Fall faelle[] = {{1, 0, 0, 800, 600}, {2.5, -40, 17, 800, 600}, {0.25, 300, -200, 600, 800},
                         {1, 0, 0, 550, 550}, {7, 1000, 2000, 1920, 1080}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::to_string(f.breite) + "x" + std::to_string(f.hoehe) + " scale " + std::to_string(f.massstab));
    const Kamera arbeit = Kamera_Arbeitsbereich(f.massstab, f.sx, f.sy, 549, 549);
    const Flame_Kamera k = Kamera_Arbeitsbild(arbeit, f.breite, f.hoehe);
    EXPECT_EQ(k.breite, f.breite);
    EXPECT_EQ(k.hoehe, f.hoehe);
    // A point (u, v) of the work area is flame point (u, -v): the flame's camera puts it on the
    // picture's pixel.
    Attraktor_Modell m;
    m.bereiche.resize(1);
    const Affin V = Abbildung_Arbeitsbild(m, arbeit, f.breite, f.hoehe).bereich[0];
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.5}, {-3.0, 2.0}}) {
      const double px = (u - k.mitte_x) * k.massstab + f.breite / 2.0;
      const double py = (-v - k.mitte_y) * k.massstab + f.hoehe / 2.0;
      EXPECT_NEAR(px, V.a * u + V.b * v + V.e, 1e-6);
      EXPECT_NEAR(py, V.c * u + V.d * v + V.f, 1e-6);
    }
    const MRFS_Ansicht a = Ansicht_aus_Kamera(k, 549, 549);
    EXPECT_NEAR(double(a.Massstab), f.massstab, 1e-9);
    EXPECT_EQ(a.Scroll_X, f.sx);
    EXPECT_EQ(a.Scroll_Y, f.sy);
  }
  // A camera the editor cannot show keeps the start view.
  Flame_Kamera k;
  k.massstab = 1e-12;
  EXPECT_EQ(double(Ansicht_aus_Kamera(k, 549, 549).Massstab), 1.0);
}

}  // namespace
}  // namespace farnwerk
