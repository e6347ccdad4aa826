#include "picture/abbildung.h"
#include "picture/chaosspiel.h"
#include "picture/farbe.h"
#include "picture/rendern.h"
#include "picture/schattierung.h"
#include "picture/schnappschuss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <memory>
#include <numeric>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "harness.h"
#include "modell_lauf.h"
#include "model/bereich_speicher.h"
#include "model/heap.h"
#include "model/modell.h"
#include "model/xms_speicher.h"
#include "platform/png_rgb.h"

namespace farnwerk {
namespace {

// A region built on the stack: records as the model holds them, without the heap accounting.
struct Testbereich {
  Bereichs_Rec rec;
  Funktions_Rec fkt[16];
  Lin_Koeff lin[16];
  NL_Koeff nl[16];

  Testbereich(char letter, Affin rahmen = {}) {
    rec.Buchstabe = letter;
    rec.Rahmen.Koeff = {rahmen.a, rahmen.b, rahmen.c, rahmen.d, rahmen.e, rahmen.f};
  }
  Funktions_Rec& Linear(Affin A, double p, char von = 0, uint8_t farbe = 128) {
    Funktions_Rec& f = Anhaengen(true, p, von, farbe);
    lin[f.Nummer] = {A.a, A.b, A.c, A.d, A.e, A.f};
    f.Lin = &lin[f.Nummer];
    return f;
  }
  Funktions_Rec& Gitter(const NL_Koeff& N, double p, char von = 0, uint8_t farbe = 128) {
    Funktions_Rec& f = Anhaengen(false, p, von, farbe);
    nl[f.Nummer] = N;
    f.NL = &nl[f.Nummer];
    return f;
  }
  // The next function of the region, its coefficients still to be set by the caller.
  Funktions_Rec& Anhaengen(bool linear, double p, char von, uint8_t farbe) {
    const int j = ++rec.Anzahl_Fkt;
    fkt[j].Nummer = static_cast<uint8_t>(j);
    fkt[j].Linear = linear;
    fkt[j].Bereich = von ? von : rec.Buchstabe;
    fkt[j].Wahrscheinlichkeit = p;
    fkt[j].Farbe = farbe;
    rec.Funktion[j] = &fkt[j];
    return fkt[j];
  }
};

Attraktor_Modell Modell(std::initializer_list<const Testbereich*> bereiche, int arbeit = 0) {
  std::vector<const Bereichs_Rec*> liste;
  for (const Testbereich* b : bereiche) liste.push_back(b ? &b->rec : nullptr);
  return Attraktor_aus_Bereichen(liste.data(), static_cast<int>(liste.size()), arbeit);
}

NL_Koeff Gitter_aus(Affin G) {
  NL_Koeff N;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const Rahmen_Punkt p = Abbilden(G, j / 3.0, i / 3.0);
      N.Punkt[4 * i + j] = {p.x, p.y};
    }
  return N;
}

Palette_RGB Testpalette() {
  Palette_RGB p{};
  p[0] = {255, 255, 255};
  for (int i = 1; i < 256; ++i) p[i] = {uint8_t(i), uint8_t(255 - i), uint8_t((i * 7) & 255)};
  p[128] = {0, 160, 0};
  p[200] = {200, 0, 40};
  p[64] = {20, 20, 220};
  return p;
}

// The image's lit pixels (not the background) as a bitmap.
std::vector<uint8_t> Belegt(const std::vector<uint8_t>& rgb, const Palette_RGB& pal) {
  std::vector<uint8_t> b(rgb.size() / 3);
  for (size_t i = 0; i < b.size(); ++i)
    b[i] = rgb[3 * i] != pal[0].r || rgb[3 * i + 1] != pal[0].g || rgb[3 * i + 2] != pal[0].b;
  return b;
}

// Crisp pictures for the tests of where points land: one sample per pixel, no estimator, each
// point in its function's own colour.
Render_Optionen Optionen(double q, int threads = 2) {
  Render_Optionen o;
  o.qualitaet = q;
  o.threads = threads;
  o.bild.ueberabtastung = 1;
  o.bild.schaetzer = 0;
  o.bild.mischung = 1;
  return o;
}

// The editor's work area (549 x 549 pixels) under a view.
Kamera Sicht(double massstab = 1, int scroll_x = 0, int scroll_y = 0) {
  return Kamera_Arbeitsbereich(massstab, scroll_x, scroll_y, 549, 549);
}

std::string Ausgabe(const std::string& name) {
  std::filesystem::create_directories("attraktor");
  return "attraktor/" + name;
}

class AttraktorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Layout_Berechnen_Fuer(799, 599);  // W = H = 549
    Ansicht_Start();
  }
  void TearDown() override { Ansicht_Start(); }
  Palette_RGB pal = Testpalette();
};

const Affin kSierpinski[3] = {{0.5, 0, 0, 0.5, 0, 0}, {0.5, 0, 0, 0.5, 0.5, 0}, {0.5, 0, 0, 0.5, 0.25, 0.5}};

// The classic fern: stem, successive leaflets, left and right leaflet.
struct Farnteil {
  Affin A;
  double p;
  uint8_t farbe;
};
const Farnteil kFarn[4] = {{{0, 0, 0, 0.16, 0, 0}, 0.01, 64},
                           {{0.85, 0.04, -0.04, 0.85, 0, 1.6}, 0.85, 128},
                           {{0.2, -0.26, 0.23, 0.22, 0, 1.6}, 0.07, 200},
                           {{-0.15, 0.28, 0.26, 0.24, 0, 0.44}, 0.07, 200}};

// ---- mathematics no one here wrote ----

TEST_F(AttraktorTest, SierpinskiTriangleHasBoxCountingDimensionLog3OverLog2) {
  Testbereich A('A');
  for (const Affin& f : kSierpinski) A.Linear(f, 1.0 / 3);
  const Attraktor_Modell m = Modell({&A});
  const int n = 2048;
  const Bild_Abbildung abb = Abbildung_Fenster(m, 0, 0, 0, 1, 1, n, n);
  std::vector<uint8_t> rgb;
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, Optionen(3, 4), rgb), Render_Ergebnis::Fertig);
  const std::vector<uint8_t> b = Belegt(rgb, pal);
  platform::WritePngRgb(Ausgabe("sierpinski.png"), n, n, rgb.data());

  // Least-squares slope of log N(box) over log(1 / box) for boxes of 1 .. 128 pixels.
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  int k = 0;
  for (int box = 1; box <= 128; box *= 2, ++k) {
    long zahl = 0;
    for (int by = 0; by < n; by += box)
      for (int bx = 0; bx < n; bx += box) {
        bool hit = false;
        for (int y = by; y < by + box && !hit; ++y)
          for (int x = bx; x < bx + box && !hit; ++x) hit = b[size_t(y) * n + x];
        zahl += hit;
      }
    const double lx = std::log(1.0 / box), ly = std::log(double(zahl));
    sx += lx;
    sy += ly;
    sxx += lx * lx;
    sxy += lx * ly;
  }
  const double dim = (k * sxy - sx * sy) / (k * sxx - sx * sx);
  EXPECT_NEAR(dim, std::log(3.0) / std::log(2.0), 0.03);
}

TEST_F(AttraktorTest, FernLiesInsideItsKnownBoundingBoxAndReachesIt) {
  Testbereich A('A');
  for (const Farnteil& t : kFarn) A.Linear(t.A, t.p, 0, t.farbe);
  const Attraktor_Modell m = Modell({&A});
  // A window well beyond the box: 0.01 units a pixel.
  const double u0 = -3, v0 = -1, u1 = 3.5, v1 = 11;
  const int w = 650, h = 1200;
  const Bild_Abbildung abb = Abbildung_Fenster(m, 0, u0, v0, u1, v1, w, h);
  std::vector<uint8_t> rgb;
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, Optionen(20, 4), rgb), Render_Ergebnis::Fertig);
  platform::WritePngRgb(Ausgabe("farn.png"), w, h, rgb.data());
  const std::vector<uint8_t> b = Belegt(rgb, pal);
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      if (!b[size_t(py) * w + px]) continue;
      // The pixel's edges in fern coordinates: it must touch the box.
      const double xl = u0 + px * 0.01, xr = xl + 0.01, yo = v1 - py * 0.01, yu = yo - 0.01;
      xmin = std::min(xmin, xr);
      xmax = std::max(xmax, xl);
      ymin = std::min(ymin, yo);
      ymax = std::max(ymax, yu);
    }
  EXPECT_GE(xmin, -2.2);
  EXPECT_LE(xmax, 2.7);
  EXPECT_GE(ymin, 0.0);
  EXPECT_LE(ymax, 10.0);
  // And the fern fills the box: its tips lie at about -2.18, 2.66 and 9.998.
  EXPECT_LT(xmin, -2.1);
  EXPECT_GT(xmax, 2.55);
  EXPECT_GT(ymax, 9.9);
}

TEST_F(AttraktorTest, OneFunctionRegionDrawsItsFixedPointOnly) {
  Testbereich A('A');
  A.Linear({0.5, 0, 0, 0.5, 0.2525, 0.2525}, 1.0);  // fixed point (0.505, 0.505)
  const Attraktor_Modell m = Modell({&A});
  const Bild_Abbildung abb = Abbildung_Fenster(m, 0, 0, 0, 1, 1, 100, 100);
  std::vector<uint8_t> rgb;
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, Optionen(5), rgb), Render_Ergebnis::Fertig);
  const std::vector<uint8_t> b = Belegt(rgb, pal);
  std::vector<size_t> lit;
  for (size_t i = 0; i < b.size(); ++i)
    if (b[i]) lit.push_back(i);
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_EQ(lit[0], size_t(49) * 100 + 50);  // y runs downward
  // A lone fixed point is the densest spot there is. On white it is ink at its deepest: its
  // function's hue, darker than the colour itself; on black light at the top of the tone.
  EXPECT_LE(rgb[3 * lit[0]], 8);
  EXPECT_LT(rgb[3 * lit[0] + 1], pal[128].g * 0.85);
  EXPECT_GT(rgb[3 * lit[0] + 1], pal[128].g * 0.5);
  EXPECT_LE(rgb[3 * lit[0] + 2], 8);
  Render_Optionen o = Optionen(5);
  o.bild.hintergrund = Bild_Hintergrund::Farbe;
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, rgb), Render_Ergebnis::Fertig);
  EXPECT_EQ(rgb[3 * lit[0]], 0);
  EXPECT_GE(rgb[3 * lit[0] + 1], pal[128].g * 0.9);
  EXPECT_LE(rgb[3 * lit[0] + 1], pal[128].g);
  EXPECT_EQ(rgb[3 * lit[0] + 2], 0);
}

// ---- regions, references and meshes ----

TEST_F(AttraktorTest, TwoRegionsMappingIntoEachOtherDrawInBothFrames) {
  Testbereich A('A', {0.4, 0, 0, 0.4, 0.05, 0.3});  // left frame
  Testbereich B('B', {0.4, 0, 0, 0.4, 0.55, 0.3});  // right frame
  // A: a triangle of three halves, one of them a copy of B; B: two turned copies of A.
  A.Linear({0.5, 0, 0, 0.5, 0, 0}, 1.0 / 3, 'B', 64);
  A.Linear({0.5, 0, 0, 0.5, 0.5, 0}, 1.0 / 3, 'A', 128);
  A.Linear({0.5, 0, 0, 0.5, 0.25, 0.5}, 1.0 / 3, 'A', 128);
  B.Linear({0, 0.5, -0.5, 0, 0, 1}, 0.5, 'A', 200);
  B.Linear({0, -0.5, 0.5, 0, 1, 0}, 0.5, 'A', 200);
  const Attraktor_Modell m = Modell({&A, &B});
  const Bild_Abbildung abb = Abbildung_Arbeitsbild(m, Sicht(), 800, 600);
  std::vector<uint8_t> rgb;
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, Optionen(10), rgb), Render_Ergebnis::Fertig);
  platform::WritePngRgb(Ausgabe("zwei_bereiche.png"), 800, 600, rgb.data());
  const std::vector<uint8_t> gross = rgb;
  const std::vector<uint8_t> b = Belegt(rgb, pal);
  // The frames in image pixels: the work area's 550 pixels scaled by 600 / 550, centred.
  const double s = 600.0 / 550, ox = (800 - 600) / 2.0;
  auto in_rahmen = [&](const Affin& R, int px, int py) {
    const double X = ((px + 0.5 - ox) / s - 0.5) / 549, Y = (549.5 - (py + 0.5) / s) / 549;
    const double u = (X - R.e) / R.a, v = (Y - R.f) / R.d;
    const double rand = 2.0 / (549 * s * R.a);  // two pixels of rounding
    return u > -rand && u < 1 + rand && v > -rand && v < 1 + rand;
  };
  long in_a = 0, in_b = 0, aussen = 0;
  for (int py = 0; py < 600; ++py)
    for (int px = 0; px < 800; ++px) {
      if (!b[size_t(py) * 800 + px]) continue;
      if (in_rahmen(m.bereiche[0].rahmen, px, py)) ++in_a;
      else if (in_rahmen(m.bereiche[1].rahmen, px, py)) ++in_b;
      else ++aussen;
    }
  EXPECT_GT(in_a, 1000);
  EXPECT_GT(in_b, 1000);
  EXPECT_EQ(aussen, 0);
  // Regions stepped in turn: the same picture whichever way the threads fill the histogram.
  const Bild_Abbildung klein = Abbildung_Arbeitsbild(m, Sicht(), 200, 150);
  std::vector<uint8_t> bezug;
  ASSERT_EQ(Attraktor_Rendern(m, klein, pal, Optionen(20, 1), bezug), Render_Ergebnis::Fertig);
  for (Render_Verfahren v : {Render_Verfahren::Privat, Render_Verfahren::Atomar, Render_Verfahren::Gepuffert,
                             Render_Verfahren::Aufgeschoben})
    for (int threads : {1, 3}) {
      Render_Optionen o = Optionen(20, threads);
      o.verfahren = v;
      ASSERT_EQ(Attraktor_Rendern(m, klein, pal, o, rgb), Render_Ergebnis::Fertig);
      EXPECT_EQ(rgb, bezug) << int(v) << ", " << threads << " threads";
    }
  // And in the narrowest bands of rows, both regions' chaos game once for every band.
  Render_Optionen o = Optionen(10, 3);
  o.fenster_bytes = 2 << 20;  // four windows
  o.speicher_max = 1;
  int durchgaenge = 0;
  o.speicher_max = Render_Speicher(m, abb, pal, o, nullptr, &durchgaenge);
  EXPECT_GT(durchgaenge, 2);
  std::vector<uint8_t> baender;
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, baender), Render_Ergebnis::Fertig);
  EXPECT_EQ(baender, gross) << durchgaenge << " passes";
}

TEST_F(AttraktorTest, FunctionsFromRegionsWithoutPointsDrawNothing) {
  Testbereich A('A'), B('B'), C('C'), D('D');
  A.Linear({0.5, 0, 0, 0.5, 0, 0}, 0.25);
  A.Linear({0.5, 0, 0, 0.5, 0.5, 0}, 0.75, 'C');  // C has no functions
  B.Linear({0.5, 0, 0, 0.5, 0, 0}, 1.0, 'C');     // so B has no points
  D.Linear({0.5, 0, 0, 0.5, 0, 0}, 1.0, 'B');     // nor D, through B
  const Attraktor_Modell m = Modell({&A, &B, &C, &D});
  ASSERT_EQ(m.bereiche.size(), 4u);
  EXPECT_TRUE(m.bereiche[0].hat_punkte);
  ASSERT_EQ(m.bereiche[0].fkt.size(), 1u);
  EXPECT_DOUBLE_EQ(m.bereiche[0].fkt[0].p, 1.0);  // the rest of the probability moves to it
  for (int r : {1, 2, 3}) EXPECT_FALSE(m.bereiche[r].hat_punkte) << r;
  EXPECT_FALSE(Attraktor_leer(m));

  const Attraktor_Modell nur_c = Modell({&B, &C});
  EXPECT_TRUE(Attraktor_leer(nur_c));
  std::vector<uint8_t> rgb;
  EXPECT_EQ(Attraktor_Rendern(nur_c, Abbildung_Arbeitsbild(nur_c, Sicht(), 40, 30), pal, Optionen(1), rgb),
            Render_Ergebnis::Leer);
  EXPECT_EQ(rgb.size(), 40u * 30 * 3);
  EXPECT_EQ(Belegt(rgb, pal), std::vector<uint8_t>(40 * 30, 0));
}

TEST_F(AttraktorTest, ProbabilitiesAreNormalisedAndZeroSumsChooseEqually) {
  Testbereich A('A'), B('B');
  A.Linear({0.5, 0, 0, 0.5, 0, 0}, 0.2);
  A.Linear({0.5, 0, 0, 0.5, 0.5, 0}, 0.6);
  B.Linear({0.5, 0, 0, 0.5, 0, 0}, 0);
  B.Linear({0.5, 0, 0, 0.5, 0.5, 0}, -3);  // a negative probability counts as 0
  const Attraktor_Modell m = Modell({&A, &B});
  EXPECT_NEAR(m.bereiche[0].fkt[0].p, 0.25, 1e-9);  // the records' reals hold 0.2 inexactly
  EXPECT_NEAR(m.bereiche[0].fkt[1].p, 0.75, 1e-9);
  EXPECT_DOUBLE_EQ(m.bereiche[1].fkt[0].p, 0.5);
  EXPECT_DOUBLE_EQ(m.bereiche[1].fkt[1].p, 0.5);
}

TEST_F(AttraktorTest, RareFunctionsAreChosenAndZeroProbabilityOnesNever) {
  // Halving towards (0.1, 0.1) almost always; towards (1, 1) at a chance far below 1/4096, the
  // finest step of any lookup by the top bits; towards (0, 1) never. The attractor lies on the
  // diagonal: its upper half shows only when the rare function is picked, the upper-left
  // quadrant only when the one that never may be is.
  Testbereich A('A');
  A.Linear({0.5, 0, 0, 0.5, 0.05, 0.05}, 1);
  A.Linear({0.5, 0, 0, 0.5, 0, 0.5}, 0);
  A.Linear({0.5, 0, 0, 0.5, 0.5, 0.5}, 1e-4);
  const Attraktor_Modell m = Modell({&A});
  const Bild_Abbildung abb = Abbildung_Fenster(m, 0, 0, 0, 1, 1, 100, 100);
  for (int threads : {1, 3}) {
    std::vector<uint8_t> rgb;
    ASSERT_EQ(Attraktor_Rendern(m, abb, pal, Optionen(100, threads), rgb), Render_Ergebnis::Fertig);
    const auto b = Belegt(rgb, pal);
    int oben_rechts = 0, oben_links = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 100; ++x) (x < 50 ? oben_links : oben_rechts) += b[size_t(y) * 100 + x];
    EXPECT_GT(oben_rechts, 0) << threads << " threads";
    EXPECT_EQ(oben_links, 0) << threads << " threads";
  }
}

// The renderer moves the points into pixel coordinates for a plain IFS; a frame turned or
// mirrored must still put a fixed point on its pixel.
struct Rahmenfall {
  const char* name;
  Affin rahmen;
  int px, py;
};

class Gedrehter_Rahmen : public AttraktorTest, public ::testing::WithParamInterface<Rahmenfall> {};

TEST_P(Gedrehter_Rahmen, FixedPointLandsOnItsPixel) {
  const Rahmenfall& c = GetParam();
  Testbereich A('A', c.rahmen);
  A.Linear({0.5, 0, 0, 0.5, 0.3525, 0.1025}, 1.0);  // fixed point (0.705, 0.205)
  const Attraktor_Modell m = Modell({&A});
  const Bild_Abbildung abb = Abbildung_Fenster(m, 0, 0, 0, 1, 1, 100, 100);
  for (int threads : {1, 2}) {
    std::vector<uint8_t> rgb;
    ASSERT_EQ(Attraktor_Rendern(m, abb, pal, Optionen(5, threads), rgb), Render_Ergebnis::Fertig);
    const auto b = Belegt(rgb, pal);
    std::vector<size_t> lit;
    for (size_t i = 0; i < b.size(); ++i)
      if (b[i]) lit.push_back(i);
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(lit[0] % 100, size_t(c.px));
    EXPECT_EQ(lit[0] / 100, size_t(c.py));  // y runs downward
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Gedrehter_Rahmen,
                         ::testing::Values(Rahmenfall{"Plain", {1, 0, 0, 1, 0, 0}, 70, 79},
                                           Rahmenfall{"Turned", {0, -1, 1, 0, 1, 0}, 79, 29},
                                           Rahmenfall{"Mirrored", {-1, 0, 0, 1, 1, 0}, 29, 79}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(AttraktorTest, NonlinearMeshOfAnAffineGridIsThatAffineMap) {
  // The identity mesh first, then a sheared, turned and shifted grid.
  for (const Affin& G : {Affin{1, 0, 0, 1, 0, 0}, Affin{0.3, -0.4, 0.5, 0.2, 0.1, 0.7}}) {
    Testbereich A('A');
    A.Gitter(Gitter_aus(G), 1.0);
    const Attraktor_Modell m = Modell({&A});
    ASSERT_EQ(m.bereiche[0].fkt.size(), 1u);
    const Attraktor_Fkt& f = m.bereiche[0].fkt[0];
    EXPECT_FALSE(f.linear);
    // Inside, on cell edges and diagonals, and outside the unit square (border cells extended).
    for (double x : {0.0, 0.1, 1 / 3.0, 0.5, 0.66, 0.99, 1.0, -0.5, 1.7})
      for (double y : {0.0, 0.2, 0.5, 2 / 3.0, 0.9, 1.0, -0.2, 1.4}) {
        const Rahmen_Punkt p = Attraktor_Anwenden(f, x, y), e = Abbilden(G, x, y);
        EXPECT_NEAR(p.x, e.x, 1e-12) << x << " " << y;
        EXPECT_NEAR(p.y, e.y, 1e-12) << x << " " << y;
      }
  }
}

TEST_F(AttraktorTest, BentMeshMapsGridPointsToItsPointsAndIsContinuousAcrossDiagonals) {
  NL_Koeff N;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      N.Punkt[4 * i + j] = {j / 3.0 + 0.05 * std::sin(3.0 * i), i / 3.0 + 0.04 * std::cos(2.0 * j + i)};
  Affin dreieck[18];
  NL_Dreiecke(N, dreieck);
  Attraktor_Fkt f;
  f.linear = false;
  std::copy(dreieck, dreieck + 18, f.dreieck);
  for (int k = 0; k < 16; ++k) {
    const Rahmen_Punkt p = Attraktor_Anwenden(f, (k % 4) / 3.0, (k / 4) / 3.0);
    EXPECT_NEAR(p.x, N.Punkt[k].x, 1e-12) << k;
    EXPECT_NEAR(p.y, N.Punkt[k].y, 1e-12) << k;
  }
  // Each cell's two triangles agree on the diagonal P(k+1) P(k+4): the point half-way along it
  // is the mean of the two mesh points, from either side.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int k = 4 * i + j;
      const double x = (j + 0.5) / 3, y = (i + 0.5) / 3;
      for (double eps : {-1e-9, 1e-9}) {
        const Rahmen_Punkt p = Attraktor_Anwenden(f, x + eps, y + eps);
        EXPECT_NEAR(p.x, (N.Punkt[k + 1].x + N.Punkt[k + 4].x) / 2, 1e-8) << k;
        EXPECT_NEAR(p.y, (N.Punkt[k + 1].y + N.Punkt[k + 4].y) / 2, 1e-8) << k;
      }
    }
}

TEST_F(AttraktorTest, NonFiniteMeshDrawsNothing) {
  Testbereich A('A');
  NL_Koeff N = Gitter_aus({0.5, 0, 0, 0.5, 0, 0});
  N.Punkt[6].x = std::nan("");
  A.Gitter(N, 0.5);
  A.Linear({0.5, 0, 0, 0.5, 0.5, 0.5}, 0.5);
  const Attraktor_Modell m = Modell({&A});
  ASSERT_EQ(m.bereiche[0].fkt.size(), 1u);
  EXPECT_TRUE(m.bereiche[0].fkt[0].linear);
}

TEST_F(AttraktorTest, RunawayPointsDoNotStopTheRender) {
  Testbereich A('A');
  A.Linear({3, 0, 0, 3, 1, 1}, 0.5);  // expands without bound
  A.Linear({0.5, 0, 0, 0.5, 0, 0}, 0.5);
  const Attraktor_Modell m = Modell({&A});
  std::vector<uint8_t> rgb;
  EXPECT_EQ(Attraktor_Rendern(m, Abbildung_Fenster(m, 0, 0, 0, 1, 1, 50, 50), pal, Optionen(50), rgb),
            Render_Ergebnis::Fertig);
  const auto b = Belegt(rgb, pal);
  EXPECT_GT(std::count(b.begin(), b.end(), 1), 0);
}

// ---- the stepping kernel, as the live picture drives it ----

// Points only (no palette): one count per pixel, in 32-bit cells, after the undrawn steps.
struct Kern_Lauf {
  Kern k;
  Kern_Zustand z;
  std::vector<uint32_t> hist;
  Kern_Lauf(const Attraktor_Modell& m, const Bild_Abbildung& abb) : k(Kern_bauen(m, abb, 1.0, nullptr)) {
    Zustand_Start(k, z, 1);
    Vorlauf(k, z);
    hist.assign(k.zellen * k.slots, 0);
  }
  void Schritte(uint64_t n) { Lauf_waehlen(k, false, kGrenze_Zahl)(k, z, n, hist.data()); }
  uint64_t Summe() const { return std::accumulate(hist.begin(), hist.end(), uint64_t(0)); }
};

// A kernel reads nothing of the snapshot it was built from: built from one that is gone, and
// copied from one that is gone, it draws a mesh as the kernel built beside a living snapshot.
// (Run under the sanitizers, a kernel that pointed into the snapshot reads freed memory.)
TEST_F(AttraktorTest, KernelOutlivesTheSnapshotItWasBuiltFrom) {
  const Affin K[3] = {{0.5, 0, 0, 0.5, 0, 0}, {0.5, 0, 0, 0.5, 0.5, 0}, {0.5, 0, 0, 0.5, 0.25, 0.5}};
  Testbereich A('A');
  A.Gitter(Gitter_aus(K[0]), 1.0 / 3);
  A.Linear(K[1], 1.0 / 3);
  A.Gitter(Gitter_aus(K[2]), 1.0 / 3);
  const Attraktor_Modell bleibt = Modell({&A});
  const Bild_Abbildung abb = Abbildung_Arbeitsbereich(bleibt, Sicht());
  Kern_Lauf bezug(bleibt, abb);
  bezug.Schritte(50000);
  auto Laufen = [&](const Kern& k) {
    Kern_Zustand z;
    Zustand_Start(k, z, 1);
    Vorlauf(k, z);
    std::vector<uint32_t> hist(k.zellen * k.slots, 0);
    Lauf_waehlen(k, false, kGrenze_Zahl)(k, z, 50000, hist.data());
    return hist;
  };
  std::unique_ptr<Kern> gebaut, kopiert;
  {
    auto weg = std::make_unique<Attraktor_Modell>(Modell({&A}));
    gebaut = std::make_unique<Kern>(Kern_bauen(*weg, abb, 1.0, nullptr));
    const Kern zwischen = Kern_bauen(*weg, abb, 1.0, nullptr);
    kopiert = std::make_unique<Kern>(zwischen);
  }
  EXPECT_EQ(Laufen(*gebaut), bezug.hist);
  EXPECT_EQ(Laufen(*kopiert), bezug.hist);
  EXPECT_GT(std::count_if(bezug.hist.begin(), bezug.hist.end(), [](uint32_t v) { return v != 0; }), 500);
}

struct Ecke {
  double massstab;
  int16_t scroll_x, scroll_y;
  int x, y;  // work-area pixel of the region frame's corner 0
};

class Ecken : public AttraktorTest, public ::testing::WithParamInterface<Ecke> {};

// A function whose fixed point is its region's corner 0 draws exactly on the drawn corner.
TEST_P(Ecken, PointsLandOnThePixelsOfTheFrames) {
  const Ecke& c = GetParam();
  Testbereich A('A', {0.5, 0, 0, 0.5, 0.1, 0.1});
  A.Linear({0.5, 0, 0, 0.5, 0, 0}, 1.0);
  const Attraktor_Modell m = Modell({&A});
  const Bild_Abbildung abb = Abbildung_Arbeitsbereich(m, Sicht(c.massstab, c.scroll_x, c.scroll_y));
  EXPECT_EQ(abb.breite, 550);
  EXPECT_EQ(abb.hoehe, 550);
  Kern_Lauf l(m, abb);
  ASSERT_EQ(l.k.slots, 1u);
  EXPECT_EQ(l.k.fkt[0].farbe, 128);
  l.Schritte(1000);
  EXPECT_EQ(l.hist[size_t(c.y) * 550 + size_t(c.x)], 1000u);
  EXPECT_EQ(l.Summe(), 1000u);  // every step on that one pixel
}

INSTANTIATE_TEST_SUITE_P(Table, Ecken,
                         ::testing::Values(Ecke{1.0, 0, 0, 55, 494}, Ecke{1.0, 11, -33, 44, 461},
                                           Ecke{2.0, 0, 0, 110, 439}));

// The undrawn steps take every region's first twenty: A and B map into each other, so both
// start at the middle of their frames and halve their way to corner 0 at each step, drawing a
// trail of pixels if those steps were drawn. After them every step of every region draws, on
// the corner.
TEST_F(AttraktorTest, FirstTwentyStepsOfEveryRegionAreNotDrawn) {
  Testbereich A('A', {0.4, 0, 0, 0.4, 0.1, 0.1}), B('B', {0.4, 0, 0, 0.4, 0.5, 0.5});
  A.Linear({0.5, 0, 0, 0.5, 0, 0}, 1.0, 'B');
  B.Linear({0.5, 0, 0, 0.5, 0, 0}, 1.0, 'A');
  const Attraktor_Modell m = Modell({&A, &B});
  const Bild_Abbildung abb = Abbildung_Arbeitsbereich(m, Sicht());
  Kern_Lauf l(m, abb);
  EXPECT_EQ(l.Summe(), 0u);
  l.Schritte(2);
  EXPECT_EQ(l.Summe(), 2u);
  // Both already at the corners of their frames.
  for (size_t i = 0; i < l.hist.size(); ++i) {
    if (l.hist[i] == 0) continue;
    const double x = double(i % 550) + 0.5, y = double(i / 550) + 0.5;
    bool an_ecke = false;
    for (const Affin& T : abb.bereich) an_ecke = an_ecke || std::hypot(x - T.e, y - T.f) < 1.5;
    EXPECT_TRUE(an_ecke) << x << ", " << y;
  }
}

TEST_F(AttraktorTest, SlicesStayInsideTheWorkAreaBorder) {
  Testbereich A('A', {1.4, 0, 0, 1.4, -0.2, -0.2});  // frame larger than the work area
  for (const Affin& f : kSierpinski) A.Linear(f, 1.0 / 3);
  const Attraktor_Modell m = Modell({&A});
  const Bild_Abbildung abb = Abbildung_Arbeitsbereich(m, Sicht());
  Kern_Lauf l(m, abb);
  l.Schritte(200000);
  long belegt = 0;
  for (size_t i = 0; i < l.hist.size(); ++i) {
    if (l.hist[i] == 0) continue;
    ++belegt;
    const size_t x = i % 550, y = i / 550;
    ASSERT_GE(x, 1u);
    ASSERT_LE(x, 548u);
    ASSERT_GE(y, 1u);
    ASSERT_LE(y, 548u);
  }
  EXPECT_GT(belegt, 1000);
}

// ---- the renderer: threads, progress, cancel ----

TEST_F(AttraktorTest, PictureDoesNotDependOnTheNumberOfThreads) {
  Testbereich A('A');
  for (const Farnteil& t : kFarn) A.Linear(t.A, t.p, 0, t.farbe);
  const Attraktor_Modell m = Modell({&A});
  Bild_Abbildung abb;
  ASSERT_TRUE(Abbildung_Einpassen(m, 0, 160, 200, abb));
  std::vector<uint8_t> eins, drei, geteilt;
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, Optionen(40, 1), eins), Render_Ergebnis::Fertig);
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, Optionen(40, 3), drei), Render_Ergebnis::Fertig);
  Render_Optionen o = Optionen(40, 3);
  o.speicher_grenze = 1;  // forces the one shared histogram
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, geteilt), Render_Ergebnis::Fertig);
  EXPECT_EQ(eins, drei);
  EXPECT_EQ(eins, geteilt);
  // Every way of filling the histogram, on one thread and on several.
  for (Render_Verfahren v : {Render_Verfahren::Privat, Render_Verfahren::Atomar, Render_Verfahren::Gepuffert,
                             Render_Verfahren::Aufgeschoben})
    for (int threads : {1, 4}) {
      Render_Optionen ov = Optionen(40, threads);
      ov.verfahren = v;
      std::vector<uint8_t> rgb;
      ASSERT_EQ(Attraktor_Rendern(m, abb, pal, ov, rgb), Render_Ergebnis::Fertig);
      EXPECT_EQ(rgb, eins) << int(v) << ", " << threads << " threads";
    }
  // The fit leaves a margin but uses the image: lit pixels near both ends of its height.
  const auto b = Belegt(eins, pal);
  int oben = 200, unten = -1;
  for (int i = 0; i < 160 * 200; ++i)
    if (b[i]) oben = std::min(oben, i / 160), unten = std::max(unten, i / 160);
  EXPECT_LE(oben, 8);
  EXPECT_GE(unten, 191);
}

TEST_F(AttraktorTest, SpotsHitFarMoreThan65535TimesShadeByTheirFullCounts) {
  // Two constant maps: every step lands on one of two points, 9 : 1, so both subpixels are hit
  // hundreds of thousands of times. The shared histogram counts in 32 bits; the private ones
  // must carry their wraps, or the two spots' shades come out differently.
  Testbereich A('A');
  A.Linear({0, 0, 0, 0, 0.255, 0.255}, 0.9);
  A.Linear({0, 0, 0, 0, 0.755, 0.755}, 0.1);
  const Attraktor_Modell m = Modell({&A});
  const Bild_Abbildung abb = Abbildung_Fenster(m, 0, 0, 0, 1, 1, 100, 100);
  Render_Optionen geteilt = Optionen(300, 2);  // 3 million steps
  geteilt.speicher_grenze = 1;
  // Dim enough that neither spot reaches full tone.
  geteilt.bild.helligkeit = 0.2;
  std::vector<uint8_t> bezug;
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, geteilt, bezug), Render_Ergebnis::Fertig);
  for (int threads : {1, 3}) {
    std::vector<uint8_t> rgb;
    Render_Optionen o = Optionen(300, threads);
    o.bild.helligkeit = 0.2;
    ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, rgb), Render_Ergebnis::Fertig);
    EXPECT_EQ(rgb, bezug) << threads << " threads";
    o.verfahren = Render_Verfahren::Gepuffert;
    ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, rgb), Render_Ergebnis::Fertig);
    EXPECT_EQ(rgb, bezug) << threads << " threads, buffered";
    o.verfahren = Render_Verfahren::Aufgeschoben;
    ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, rgb), Render_Ergebnis::Fertig);
    EXPECT_EQ(rgb, bezug) << threads << " threads, held back";
  }
  // The rarer spot is fainter than the denser one (nearer the white background).
  const size_t dicht = size_t(74) * 100 + 25, selten = size_t(24) * 100 + 75;
  EXPECT_LT(bezug[3 * dicht + 1], 255);
  EXPECT_GT(bezug[3 * selten + 1], bezug[3 * dicht + 1]);
  EXPECT_LT(bezug[3 * selten], 255);
}

TEST_F(AttraktorTest, ManyColoursAreMixedFromTheirPaletteEntries) {
  // Six functions of six colours: the cells then hold sums of red, green and blue.
  Testbereich A('A');
  const uint8_t farben[6] = {64, 90, 128, 150, 200, 230};
  for (int i = 0; i < 6; ++i) A.Linear({0.4, 0, 0, 0.4, 0.12 * i, 0.1 * (i % 2)}, 1.0 / 6, 0, farben[i]);
  const Attraktor_Modell m = Modell({&A});
  Bild_Abbildung abb;
  ASSERT_TRUE(Abbildung_Einpassen(m, 0, 120, 90, abb));
  std::vector<uint8_t> eins, vier;
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, Optionen(30, 1), eins), Render_Ergebnis::Fertig);
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, Optionen(30, 4), vier), Render_Ergebnis::Fertig);
  EXPECT_EQ(eins, vier);
  // Every lit pixel lies between the background and some mix of the six colours: its channels
  // stay within the range the palette entries and white span.
  const auto b = Belegt(eins, pal);
  int lo[3] = {255, 255, 255};
  for (uint8_t f : farben) {
    lo[0] = std::min<int>(lo[0], pal[f].r);
    lo[1] = std::min<int>(lo[1], pal[f].g);
    lo[2] = std::min<int>(lo[2], pal[f].b);
  }
  long lit = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    if (!b[i]) continue;
    ++lit;
    for (int c = 0; c < 3; ++c) ASSERT_GE(eins[3 * i + c], lo[c]);
  }
  EXPECT_GT(lit, 500);
}

TEST_F(AttraktorTest, ProgressRisesToOneAndCancelStopsTheRender) {
  Testbereich A('A');
  for (const Affin& f : kSierpinski) A.Linear(f, 1.0 / 3);
  const Attraktor_Modell m = Modell({&A});
  const Bild_Abbildung abb = Abbildung_Fenster(m, 0, 0, 0, 1, 1, 200, 200);
  std::vector<double> stand;
  Render_Optionen o = Optionen(400, 2);  // 16 million steps: several progress reports
  o.fortschritt = [&](double v) { stand.push_back(v); };
  std::vector<uint8_t> rgb;
  uint64_t schritte = 0;
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, rgb, &schritte), Render_Ergebnis::Fertig);
  EXPECT_GE(schritte, 400u * 200 * 200);
  ASSERT_GE(stand.size(), 2u);
  EXPECT_TRUE(std::is_sorted(stand.begin(), stand.end()));
  EXPECT_EQ(stand.back(), 1.0);

  // Cancelled from the progress callback, as a dialog's button would.
  std::atomic<bool> abbrechen{false};
  Render_Optionen c = Optionen(1e6, 2);  // far too long to finish
  c.abbrechen = &abbrechen;
  int aufrufe = 0;
  c.fortschritt = [&](double) {
    if (++aufrufe == 3) abbrechen = true;
  };
  EXPECT_EQ(Attraktor_Rendern(m, abb, pal, c, rgb), Render_Ergebnis::Abgebrochen);
  EXPECT_LE(aufrufe, 4);

  // In bands of rows the share counts every pass: it rises through them to 1 once, and a cancel
  // stops the passes still to come. The default look, whose n r g b cells outweigh the buffers.
  const Bild_Abbildung gross = Abbildung_Fenster(m, 0, 0, 0, 1, 1, 400, 400);
  for (double q : {10.0, 1e6}) {
    Render_Optionen b;
    b.qualitaet = q;
    b.threads = 2;
    b.abbrechen = q > 100 ? &abbrechen : nullptr;
    b.fenster_bytes = 2560 << 10;  // windows of 100 rows
    b.speicher_max = 1;
    int durchgaenge = 0;
    b.speicher_max = Render_Speicher(m, gross, pal, b, nullptr, &durchgaenge);
    EXPECT_GT(durchgaenge, 2);
    stand.clear();
    abbrechen = false;
    aufrufe = 0;
    const bool abbruch = b.abbrechen != nullptr;
    b.fortschritt = [&](double v) {
      stand.push_back(v);
      if (abbruch && ++aufrufe == 3) abbrechen = true;
    };
    EXPECT_EQ(Attraktor_Rendern(m, gross, pal, b, rgb), abbruch ? Render_Ergebnis::Abgebrochen : Render_Ergebnis::Fertig);
    EXPECT_TRUE(std::is_sorted(stand.begin(), stand.end()));
    if (abbruch) {
      EXPECT_LE(aufrufe, 4);
    } else {
      EXPECT_EQ(std::count(stand.begin(), stand.end(), 1.0), 1);
      // Each pass reports as it starts, past the share of the passes before it.
      EXPECT_TRUE(std::any_of(stand.begin(), stand.end(), [](double v) { return v >= 0.5 && v < 1; }));
    }
  }
}

// ---- the PNG file ----

TEST_F(AttraktorTest, PngIsWrittenWholeOrNotAtAll) {
  namespace fs = std::filesystem;
  const std::string dir = Ausgabe("png");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<uint8_t> bild(7 * 5 * 3);
  for (size_t i = 0; i < bild.size(); ++i) bild[i] = static_cast<uint8_t>(i * 37);  // distinct channels
  const std::string ziel = dir + "/bild.png";
  std::string fehler;
  ASSERT_TRUE(platform::WritePngRgb(ziel, 7, 5, bild.data(), &fehler)) << fehler;
  ASSERT_TRUE(platform::WritePngRgb(ziel, 7, 5, bild.data(), &fehler)) << fehler;  // over the old one
  int w = 0, h = 0;
  std::vector<uint8_t> gelesen;
  ASSERT_TRUE(platform::ReadPngRgb(ziel, w, h, gelesen));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(gelesen, bild);

  // A missing directory: a reason, no file, no temporary left behind.
  EXPECT_FALSE(platform::WritePngRgb(dir + "/fehlt/bild.png", 7, 5, bild.data(), &fehler));
  EXPECT_NE(fehler.find("fehlt"), std::string::npos) << fehler;
  EXPECT_FALSE(platform::WritePngRgb(ziel, 0, 5, bild.data(), &fehler));
  size_t dateien = 0;
  for (const auto& e : fs::directory_iterator(dir)) dateien += e.is_regular_file();
  EXPECT_EQ(dateien, 1u);
  EXPECT_FALSE(platform::ReadPngRgb(dir + "/fehlt.png", w, h, gelesen));
}

// ---- colour, tone and the estimator ----

// The mean colour of a histogram cell, whichever layout the kernel chose.
struct Zelle {
  double n, r, g, b;
};
Zelle Zelle_Lesen(const Kern& k, const std::vector<uint32_t>& hist, size_t idx, const Palette_RGB& pal) {
  Zelle z{0, 0, 0, 0};
  if (k.rgb) {
    const uint32_t* c = &hist[4 * idx];
    z = {double(c[0]), double(c[1]), double(c[2]), double(c[3])};
  } else {
    for (const Kern_Fkt& f : k.fkt) {
      const double n = hist[idx * k.slots + f.slot];
      // Functions of one colour share a slot: count it once.
      bool erste = true;
      for (const Kern_Fkt& g : k.fkt) {
        if (&g == &f) break;
        if (g.slot == f.slot) erste = false;
      }
      if (!erste) continue;
      z.n += n;
      z.r += n * pal[f.farbe].r;
      z.g += n * pal[f.farbe].g;
      z.b += n * pal[f.farbe].b;
    }
  }
  if (z.n > 0) {
    z.r /= z.n;
    z.g /= z.n;
    z.b /= z.n;
  }
  return z;
}

TEST_F(AttraktorTest, BlendedColourIsTheMixAHandComputationGives) {
  // Two constant maps of equal probability onto two spots, colours X (64) and Y (200). A point
  // on X's spot came from a point whose colour is on average the mean of both, (X + Y) / 2 (for
  // any blend above 0, by symmetry); blended by b towards X it is (1 - b)(X + Y) / 2 + b X.
  // Blend 0 keeps the start colour, the first function's, everywhere.
  Testbereich A('A');
  A.Linear({0, 0, 0, 0, 0.255, 0.255}, 0.5, 0, 64);
  A.Linear({0, 0, 0, 0, 0.755, 0.755}, 0.5, 0, 200);
  const Attraktor_Modell m = Modell({&A});
  const Bild_Abbildung abb = Abbildung_Fenster(m, 0, 0, 0, 1, 1, 100, 100);
  const Farbe_RGB X = pal[64], Y = pal[200];
  const size_t spot_x = size_t(74) * 100 + 25, spot_y = size_t(24) * 100 + 75;
  struct Fall {
    double b;
    double x_anteil;  // share of X in the colour of X's spot
  };
  for (const Fall f : {Fall{1, 1}, Fall{0.5, 0.75}, Fall{0.25, 0.625}, Fall{0, 1}}) {
    const Kern k = Kern_bauen(m, abb, 1.0, &pal, f.b, Bild_Mischraum::RGB);
    std::vector<uint32_t> hist(k.zellen * k.slots, 0);
    Kern_Zustand z;
    Zustand_Start(k, z, 7);
    Vorlauf(k, z);
    Lauf_waehlen(k, false, 400000)(k, z, 400000, hist.data());
    const Zelle cx = Zelle_Lesen(k, hist, spot_x, pal), cy = Zelle_Lesen(k, hist, spot_y, pal);
    ASSERT_GT(cx.n, 150000) << f.b;
    auto erwartet = [&](double sx, uint8_t x, uint8_t y) { return sx * x + (1 - sx) * y; };
    const double ya = f.b == 0 ? 1 : f.x_anteil == 1 ? 0 : 1 - f.x_anteil;  // X's share at Y's spot
    EXPECT_NEAR(cx.r, erwartet(f.x_anteil, X.r, Y.r), 1.5) << f.b;
    EXPECT_NEAR(cx.g, erwartet(f.x_anteil, X.g, Y.g), 1.5) << f.b;
    EXPECT_NEAR(cx.b, erwartet(f.x_anteil, X.b, Y.b), 1.5) << f.b;
    EXPECT_NEAR(cy.r, erwartet(ya, X.r, Y.r), 1.5) << f.b;
    EXPECT_NEAR(cy.b, erwartet(ya, X.b, Y.b), 1.5) << f.b;
    // Blend 1 is exactly the function's colour, counted as before.
    if (f.b == 1) {
      EXPECT_FALSE(k.mischen);
      EXPECT_EQ(cx.r, X.r);
      EXPECT_EQ(cy.g, Y.g);
    }
  }
}

TEST_F(AttraktorTest, PaletteBlendLooksUpThePointsPositionAlongThePalette) {
  // Two halvings along a line, x -> x / 2 and x -> x / 2 + 1 / 2, coloured 64 and 160, blended
  // by half: a point's colour coordinate is then 64 + 96 x exactly (its binary address weights
  // both alike), so column i of 100 holds the palette entries of 64 + 0.96 [i, i + 1), each a
  // colour of the table. Blending RGB instead mixes the two ends: the middle is their mean.
  Testbereich A('A');
  A.Linear({0.5, 0, 0, 0, 0, 0.5}, 0.5, 0, 64);
  A.Linear({0.5, 0, 0, 0, 0.5, 0.5}, 0.5, 0, 160);
  const Attraktor_Modell m = Modell({&A});
  const Bild_Abbildung abb = Abbildung_Fenster(m, 0, 0, 0, 1, 1, 100, 100);
  for (const Bild_Mischraum raum : {Bild_Mischraum::Palette, Bild_Mischraum::RGB}) {
    const Kern k = Kern_bauen(m, abb, 1.0, &pal, 0.5, raum);
    ASSERT_TRUE(k.mischen);
    std::vector<uint32_t> hist(k.zellen * k.slots, 0);
    Kern_Zustand z;
    Zustand_Start(k, z, 3);
    Vorlauf(k, z);
    Lauf_waehlen(k, false, 2000000)(k, z, 2000000, hist.data());
    size_t zeile = 0;  // the row y = 0.5 lands in
    while (zeile < k.zellen && Zelle_Lesen(k, hist, zeile + 50, pal).n == 0) zeile += 100;
    for (int i = 0; i < 100; i += 3) {
      const Zelle c = Zelle_Lesen(k, hist, zeile + i, pal);
      ASSERT_GT(c.n, 5000) << i;
      double r = 0, g = 0, b = 0;
      constexpr int kProben = 1000;
      for (int j = 0; j < kProben; ++j) {
        const double x = (i + (j + 0.5) / kProben) / 100;
        const double v = 64 + 96 * x;
        const Farbe_RGB e = raum == Bild_Mischraum::Palette
                                ? pal[static_cast<int>(v + 0.5)]
                                : Farbe_RGB{uint8_t((1 - x) * pal[64].r + x * pal[160].r + 0.5),
                                            uint8_t((1 - x) * pal[64].g + x * pal[160].g + 0.5),
                                            uint8_t((1 - x) * pal[64].b + x * pal[160].b + 0.5)};
        r += e.r;
        g += e.g;
        b += e.b;
      }
      EXPECT_NEAR(c.r, r / kProben, 3) << i << " " << int(raum);
      EXPECT_NEAR(c.g, g / kProben, 3) << i << " " << int(raum);
      EXPECT_NEAR(c.b, b / kProben, 6) << i << " " << int(raum);
    }
  }
}

// ---- the look: thin lines, dense cores, sparse hits ----

// Pixels of the picture brighter than level in some channel, on black.
size_t Hell(const std::vector<uint8_t>& rgb, int level) {
  size_t n = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) n += std::max({rgb[i], rgb[i + 1], rgb[i + 2]}) > level;
  return n;
}

Render_Optionen Auf_Schwarz(double q) {
  Render_Optionen o;
  o.qualitaet = q;
  o.threads = 2;
  o.bild.hintergrund = Bild_Hintergrund::Farbe;
  return o;
}

TEST_F(AttraktorTest, AThinLineKeepsItsWidthWithSupersampling) {
  // Two halvings onto the vertical line x = 0.505: one pixel column at one sample per pixel.
  // Supersampled (the defaults) it stays that one column, no seam of dimmer pixels beside it.
  Testbereich A('A');
  A.Linear({0, 0, 0, 0.5, 0.505, 0}, 0.5);
  A.Linear({0, 0, 0, 0.5, 0.505, 0.5}, 0.5);
  const Attraktor_Modell m = Modell({&A});
  const Bild_Abbildung abb = Abbildung_Fenster(m, 0, 0, 0, 1, 1, 100, 100);
  Render_Optionen scharf = Auf_Schwarz(50);
  scharf.bild.ueberabtastung = 1;
  scharf.bild.schaetzer = 0;
  std::vector<uint8_t> eins, zwei;
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, scharf, eins), Render_Ergebnis::Fertig);
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, Auf_Schwarz(50), zwei), Render_Ergebnis::Fertig);
  EXPECT_EQ(Hell(eins, 8), 100u);
  EXPECT_EQ(Hell(zwei, 8), Hell(eins, 8));
  // and about as bright as the line drawn without supersampling
  size_t x = 0;
  while (x < 100 && eins[3 * (50 * 100 + x) + 1] == 0) ++x;
  ASSERT_LT(x, 100u);
  EXPECT_GE(zwei[3 * (50 * 100 + x) + 1], eins[3 * (50 * 100 + x) + 1] * 0.8);
}

TEST(Schattierung, DenseCellsKeepTheirDifferencesAndALoneHitStaysFaint) {
  // A row of 100 cells: two dense ones, of 40000 and 20000 hits (far beyond ten times the mean
  // of 600, where the tone used to clip both to full), a lone hit, the rest empty. The densest
  // is at the top of the tone, the other clearly below it; the lone hit a faint dot.
  Kern k;
  k.rgb = true;
  k.slots = 4;
  k.breite = 100;
  k.zellen = 100;
  std::vector<uint32_t> hist(400, 0);
  auto setzen = [&](int i, uint32_t n) { hist[4 * i] = n, hist[4 * i + 2] = n * 200; };
  setzen(10, 40000);
  setzen(50, 20000);
  setzen(90, 1);
  Schattierung s;
  s.e.schaetzer = 0;
  s.e.ueberabtastung = 1;
  s.hg = {0, 0, 0};
  std::vector<uint8_t> out;
  Schattieren(k, hist.data(), 100, 1, s, out, 1);
  EXPECT_GE(out[3 * 10 + 1], 180);
  EXPECT_GE(out[3 * 10 + 1], out[3 * 50 + 1] + 5);
  EXPECT_GE(out[3 * 50 + 1], 120);
  EXPECT_LE(out[3 * 90 + 1], 16);
  EXPECT_EQ(out[3 * 91 + 1], 0);
}

// The dragon tiles its area evenly, so at the defaults its interior is one even tone: that tone
// must lie below the top, or the body is a clipped mass. Drawn far too bright it does clip,
// which shows that the coverage sees clipping at all.
TEST(Schattierung, AnEvenlyDenseAttractorIsNotClippedAtTheDefaults) {
  Testbereich a('A');
  a.Linear({0.5, -0.5, 0.5, 0.5, 0, 0}, 0.5, 0, 64);
  a.Linear({-0.5, -0.5, 0.5, -0.5, 1, 0}, 0.5, 0, 200);
  const Attraktor_Modell m = Modell({&a});
  Bild_Abbildung abb;
  ASSERT_TRUE(Abbildung_Einpassen(m, 0, 160, 120, abb));
  auto Oben = [&](double helligkeit) {  // share of the ink whose coverage is at the top
    Render_Optionen o;
    o.qualitaet = 30;
    o.threads = 2;
    o.bild.hintergrund = Bild_Hintergrund::Transparent;
    o.bild.helligkeit = helligkeit;
    std::vector<uint8_t> rgba;
    EXPECT_EQ(Attraktor_Rendern(m, abb, Testpalette(), o, rgba), Render_Ergebnis::Fertig);
    size_t tinte = 0, oben = 0;
    for (size_t i = 3; i < rgba.size(); i += 4) tinte += rgba[i] > 8, oben += rgba[i] >= 250;
    EXPECT_GT(tinte, 3000u);
    return double(oben) / double(std::max<size_t>(tinte, 1));
  };
  EXPECT_LT(Oben(1), 0.01);
  EXPECT_GT(Oben(4), 0.5);
}

// A one-pixel fixed point of a pure colour over black, shaded with the settings.
std::vector<uint8_t> Punkt_Schattieren(Farbe_RGB farbe, double gamma, double helligkeit, double vibrancy,
                                       uint32_t n = 1000) {
  Kern k;
  k.rgb = true;
  k.slots = 4;
  k.breite = 2;
  k.zellen = 2;
  // One dense cell and one of a tenth: the dense one sets the reference.
  std::vector<uint32_t> hist = {n, n * farbe.r, n * farbe.g, n * farbe.b,
                                n / 10, n / 10 * farbe.r, n / 10 * farbe.g, n / 10 * farbe.b};
  Schattierung s;
  s.e.gamma = gamma;
  s.e.helligkeit = helligkeit;
  s.e.vibrancy = vibrancy;
  s.e.schaetzer = 0;
  s.e.ueberabtastung = 1;
  s.hg = {0, 0, 0};
  std::vector<uint8_t> out;
  Schattieren(k, hist.data(), 2, 1, s, out, 1);
  return out;
}

TEST(Ton, GammaBrightnessAndVibrancyMoveTheToneAsComputed) {
  const Farbe_RGB rot{255, 0, 0};
  // Tone t = a^(1/gamma): the faint pixel's t under gamma 4 is its t under gamma 2, squared root.
  const double t2 = Punkt_Schattieren(rot, 2, 1, 1)[3] / 255.0, t4 = Punkt_Schattieren(rot, 4, 1, 1)[3] / 255.0;
  ASSERT_GT(t2, 0.1);
  ASSERT_LT(t2, 0.95);
  EXPECT_NEAR(t4, std::sqrt(t2), 2.0 / 255);
  // Brightness scales a: half the brightness is t * 0.5^(1/gamma).
  const double halb = Punkt_Schattieren(rot, 2, 0.5, 1)[3] / 255.0;
  EXPECT_NEAR(halb, t2 * std::sqrt(0.5), 2.0 / 255);
  // Vibrancy 1 keeps the ratio of the channels; 0 takes gamma per channel, so a channel of half
  // the value comes out at 0.5^(1/gamma) of the other.
  const Farbe_RGB orange{200, 100, 0};
  const std::vector<uint8_t> v1 = Punkt_Schattieren(orange, 2, 1, 1), v0 = Punkt_Schattieren(orange, 2, 1, 0);
  EXPECT_NEAR(double(v1[4]) / v1[3], 0.5, 0.02);
  EXPECT_NEAR(double(v0[4]) / v0[3], std::sqrt(0.5), 0.02);
  // Far too bright: the dense core keeps its colour instead of turning white; per channel, the
  // channels beyond full are scaled back together, keeping the hue.
  const std::vector<uint8_t> hell = Punkt_Schattieren(orange, 2, 50, 1);
  EXPECT_EQ(hell[0] + 1000 * hell[1] + 1000000 * hell[2], 200 + 100000);
  const std::vector<uint8_t> hell0 = Punkt_Schattieren(orange, 2, 50, 0);
  EXPECT_EQ(hell0[0], 255);
  EXPECT_GT(hell0[1], 128);  // gamma per channel lifts the weaker one
  EXPECT_EQ(hell0[2], 0);
}

// Cells of n, r, g, b: each channel's sum over the picture is the same before and after, within
// genau of it.
void Tinte_Gleich(const std::vector<float>& vorher, const std::vector<float>& nachher, double genau) {
  ASSERT_EQ(vorher.size(), nachher.size());
  for (int c = 0; c < 4; ++c) {
    double a = 0, b = 0;
    for (size_t i = c; i < vorher.size(); i += 4) {
      a += vorher[i];
      b += nachher[i];
    }
    EXPECT_NEAR(b, a, a * genau) << "channel " << c;
  }
}

TEST(Schaetzer, RadiusShrinksWithTheHitsAndTheInkStays) {
  const int W = 40, H = 40;
  using Zellen = std::vector<float>;
  auto setzen = [&](Zellen& z, int x, int y, float n) {
    float* c = &z[4 * (size_t(y) * W + x)];
    c[0] = n;
    c[1] = 10 * n;
    c[2] = 20 * n;
    c[3] = 30 * n;
  };
  auto flaeche = [&](const Zellen& z, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += z[4 * (size_t(y) * W + x)] > 0;
    return n;
  };
  // A lone hit, a dense cell with a partly covered neighbour, and a lone hit in the corner.
  Zellen in(size_t(W) * H * 4, 0);
  setzen(in, 10, 10, 1);
  setzen(in, 28, 28, 400);
  setzen(in, 29, 28, 2);
  setzen(in, 0, 0, 1);
  const double radius = 6, kurve = 0.5;
  EXPECT_EQ(Schaetzer_Radius(1, radius, kurve), radius);
  EXPECT_GT(Schaetzer_Radius(4, radius, kurve), Schaetzer_Radius(40, radius, kurve));
  Zellen eins(in.size()), vier(in.size());
  Dichte_Schaetzen(in.data(), eins.data(), W, H, 1, radius, kurve, 1);
  Dichte_Schaetzen(in.data(), vier.data(), W, H, 1, radius, kurve, 4);
  EXPECT_EQ(eins, vier);  // bit for bit, whatever the threads
  EXPECT_GT(flaeche(eins, 2, 2, 19, 19), 80);  // the lone hit is spread over a disc of radius 6
  EXPECT_GT(flaeche(eins, 0, 0, 7, 7), 20);    // the corner's quarter disc
  // Radius 6 / sqrt(400): the dense cell stays put, and so does the edge beside it, which has few
  // hits only because it is partly covered.
  EXPECT_EQ(flaeche(eins, 22, 22, 34, 34), 2);
  EXPECT_EQ(eins[4 * (size_t(28) * W + 29)], 2);
  Tinte_Gleich(in, eins, 1e-5);
  // The radius comes from the hits, not from the rest of the picture: the lone hits without the
  // dense cell are spread just the same.
  Zellen allein(in.size(), 0), allein_aus(in.size());
  setzen(allein, 10, 10, 1);
  setzen(allein, 0, 0, 1);
  Dichte_Schaetzen(allein.data(), allein_aus.data(), W, H, 1, radius, kurve, 1);
  for (int y = 2; y <= 19; ++y)
    for (int x = 2; x <= 19; ++x)
      ASSERT_EQ(allein_aus[4 * (size_t(y) * W + x)], eins[4 * (size_t(y) * W + x)]) << x << "," << y;
  // At supersampling 2 the radius is in pixels: 3 of them are 6 subpixels, the same disc.
  Zellen ss2(in.size());
  Dichte_Schaetzen(allein.data(), ss2.data(), W, H, 2, radius / 2, kurve, 1);
  EXPECT_EQ(ss2, allein_aus);
  // Radius 0 is off.
  Dichte_Schaetzen(in.data(), eins.data(), W, H, 1, 0, kurve, 2);
  EXPECT_EQ(eins, in);
}

// The kernel itself: a lone hit far from the edges spreads as a Gaussian of sigma half the
// radius, cut at the radius, its weights adding up to the hit; every channel alike.
TEST(Schaetzer, ALoneHitSpreadsAsAGaussianOfHalfTheRadiusCutAtTheRadius) {
  const int W = 31, H = 31, m = 15;
  const double radius = 6;
  std::vector<float> in(size_t(W) * H * 4, 0), aus(in.size());
  float* c = &in[4 * (size_t(m) * W + m)];
  c[0] = 1;
  c[1] = 10;
  c[2] = 20;
  c[3] = 30;
  Dichte_Schaetzen(in.data(), aus.data(), W, H, 1, radius, 0.5, 1);
  auto bei = [&](int dx, int dy, int k = 0) { return double(aus[4 * (size_t(m + dy) * W + m + dx) + k]); };
  double summe = 0;
  for (int dy = -6; dy <= 6; ++dy)
    for (int dx = -6; dx <= 6; ++dx)
      if (dx * dx + dy * dy <= 36) summe += std::exp(-2.0 * (dx * dx + dy * dy) / 36);
  struct Fall {
    int dx, dy;
  };
  // Along an axis, on a diagonal, at the rim, just outside it, and off-axis in between.
  const Fall faelle[] = {{0, 0}, {1, 0}, {0, -3}, {3, 3}, {6, 0}, {0, 6}, {-4, 4}, {6, 1}, {5, 4}, {2, -5}};
  for (const Fall& f : faelle) {
    const int d2 = f.dx * f.dx + f.dy * f.dy;
    const double soll = d2 <= 36 ? std::exp(-2.0 * d2 / 36) / summe : 0;
    EXPECT_NEAR(bei(f.dx, f.dy), soll, 1e-6) << f.dx << "," << f.dy;
    for (int k = 1; k < 4; ++k) EXPECT_NEAR(bei(f.dx, f.dy, k), 10 * k * soll, 1e-5) << f.dx << "," << f.dy;
  }
  EXPECT_EQ(bei(7, 0), 0);
}

// The smoothing on small fixtures of cells: a flat, noisy patch (counts scattered around 20 as
// chance scatters them), a step from 10 to 300 hits, a one-cell line beside empty cells, and
// a patch too dense to need it.
TEST(Glaettung, FlatNoiseFadesEdgesStayAndTheInkStays) {
  const int W = 32, H = 24;
  using Zellen = std::vector<float>;
  Zellen z(size_t(W) * H * 4, 0);
  auto setzen = [&](int x, int y, float n) {
    float* c = &z[4 * (size_t(y) * W + x)];
    c[0] = n;
    c[1] = 200 * n;
    c[2] = 100 * n;
    c[3] = 50 * n;
  };
  auto zahl = [&](const Zellen& a, int x, int y) { return a[4 * (size_t(y) * W + x)]; };
  uint32_t zufall = 12345;
  for (int y = 1; y <= 12; ++y)
    for (int x = 1; x <= 12; ++x) {
      zufall = zufall * 1664525u + 1013904223u;
      setzen(x, y, float(20 + int(zufall >> 28) - 8));  // 12 .. 27
    }
  for (int y = 1; y <= 12; ++y)
    for (int x = 16; x <= 30; ++x) setzen(x, y, x < 23 ? 10.0f : 300.0f);
  for (int x = 1; x <= 30; ++x) setzen(x, 16, 40);
  for (int y = 19; y <= 22; ++y)
    for (int x = 1; x <= 4; ++x) setzen(x, y, float(5000 + 700 * ((x + y) % 2)));
  const Zellen vorher = z;

  Zellen vier = z;
  Rauschen_Glaetten(z.data(), W, H, 1);
  Rauschen_Glaetten(vier.data(), W, H, 4);
  EXPECT_EQ(z, vier);  // bit for bit, whatever the threads

  // The noisy patch, away from its border: the counts scatter far less, around the same mean.
  auto streuung = [&](const Zellen& a, double& mittel) {
    double s = 0, q = 0;
    int n = 0;
    for (int y = 3; y <= 10; ++y)
      for (int x = 3; x <= 10; ++x, ++n) {
        s += zahl(a, x, y);
        q += double(zahl(a, x, y)) * zahl(a, x, y);
      }
    mittel = s / n;
    return q / n - mittel * mittel;
  };
  double m0, m1;
  const double s0 = streuung(vorher, m0), s1 = streuung(z, m1);
  EXPECT_LT(s1, s0 / 4) << s0 << " -> " << s1;
  EXPECT_NEAR(m1, m0, 1.0);
  // Each cell keeps its colour: all of them had the same.
  for (size_t i = 0; i < z.size(); i += 4) {
    if (!(z[i] > 0)) continue;
    ASSERT_NEAR(z[i + 1] / z[i], 200, 1e-3);
    ASSERT_NEAR(z[i + 3] / z[i], 50, 1e-3);
  }
  // The step, the line and the dense patch keep their values exactly, and no ink reaches a cell
  // where none fell.
  for (int y = 1; y <= 22; ++y)
    for (int x = 16; x <= 30; ++x) ASSERT_EQ(zahl(z, x, y), zahl(vorher, x, y)) << x << "," << y;
  for (int x = 1; x <= 30; ++x) ASSERT_EQ(zahl(z, x, 16), 40);
  for (int y = 19; y <= 22; ++y)
    for (int x = 1; x <= 4; ++x) ASSERT_EQ(zahl(z, x, y), zahl(vorher, x, y));
  for (size_t i = 0; i < z.size(); i += 4) {
    if (vorher[i] != 0) continue;
    ASSERT_EQ(z[i], 0) << i / 4;
  }
  Tinte_Gleich(vorher, z, 1e-6);
}

// A cell's result reads only cells 2 rows around it, whatever the rows are cut into: rows 61 to
// 149 of a tall noisy picture, smoothed from a piece that holds them and 2 rows more on either
// side, come out as from the whole picture.
TEST(Glaettung, RowsComeOutTheSameFromAPieceWithTwoRowsAround) {
  const int W = 12, H = 200, a = 61, e = 150;
  std::vector<float> ganz(size_t(W) * H * 4, 0);
  uint32_t zufall = 777;
  for (size_t i = 0; i < size_t(W) * H; ++i) {
    zufall = zufall * 1664525u + 1013904223u;
    const float n = (zufall >> 29) == 0 ? 0.0f : float(30 + int(zufall >> 26) % 24);
    for (int c = 0; c < 4; ++c) ganz[4 * i + c] = n * float(c + 1);
  }
  std::vector<float> stueck(ganz.begin() + size_t(a - 2) * W * 4, ganz.begin() + size_t(e + 2) * W * 4);
  Rauschen_Glaetten(ganz.data(), W, H, 3);
  Rauschen_Glaetten(stueck.data(), W, e - a + 4, 3);
  for (int y = a; y < e; ++y)
    for (int x = 0; x < W * 4; ++x)
      ASSERT_EQ(stueck[size_t(y - a + 2) * W * 4 + x], ganz[size_t(y) * W * 4 + x]) << y << "," << x / 4;
}

TEST_F(AttraktorTest, TransparentBackgroundIsClearWhereNoPointFell) {
  Testbereich A('A');
  for (const Affin& S : kSierpinski) A.Linear(S, 1.0 / 3, 0, 64);
  A.fkt[2].Farbe = 200;
  const Attraktor_Modell m = Modell({&A});
  const Bild_Abbildung abb = Abbildung_Fenster(m, 0, 0, 0, 1, 1, 64, 64);
  Render_Optionen o;
  o.qualitaet = 20;
  o.threads = 2;
  o.bild.hintergrund = Bild_Hintergrund::Transparent;
  o.bild.schaetzer = 0;
  std::vector<uint8_t> rgba;
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, rgba), Render_Ergebnis::Fertig);
  ASSERT_EQ(rgba.size(), size_t(64) * 64 * 4);
  // The big hole in the middle of the triangle and the corner above it: nothing.
  EXPECT_EQ(rgba[4 * (size_t(40) * 64 + 32) + 3], 0);
  EXPECT_EQ(rgba[4 * (size_t(2) * 64 + 62) + 3], 0);
  // Along the bottom edge: covered.
  int gedeckt = 0;
  for (int x = 4; x < 60; ++x) gedeckt += rgba[4 * (size_t(62) * 64 + x) + 3] > 0;
  EXPECT_GT(gedeckt, 50);
  // A colour of its own as background.
  o.bild.hintergrund = Bild_Hintergrund::Farbe;
  o.bild.hg_r = 10;
  o.bild.hg_g = 20;
  o.bild.hg_b = 30;
  std::vector<uint8_t> rgb;
  ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, rgb), Render_Ergebnis::Fertig);
  ASSERT_EQ(rgb.size(), size_t(64) * 64 * 3);
  const uint8_t* loch = &rgb[3 * (size_t(40) * 64 + 32)];
  EXPECT_EQ(loch[0] + 1000 * loch[1] + 1000000 * loch[2], 10 + 20000 + 30000000);
}

TEST_F(AttraktorTest, DefaultPictureDoesNotDependOnTheNumberOfThreads) {
  // Blended colours, the estimator and supersampling: still the same picture bit for bit.
  Testbereich A('A');
  for (int j = 0; j < 4; ++j) A.Linear(kFarn[j].A, kFarn[j].p, 0, static_cast<uint8_t>(40 + 50 * j));
  const Attraktor_Modell m = Modell({&A});
  Bild_Abbildung abb;
  ASSERT_TRUE(Abbildung_Einpassen(m, 0, 120, 160, abb));
  for (int ss : {1, 3}) {
    Render_Optionen o;
    o.qualitaet = 20;
    o.bild.ueberabtastung = ss;
    std::vector<uint8_t> eins, fuenf, geteilt;
    o.threads = 1;
    ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, eins), Render_Ergebnis::Fertig);
    o.threads = 5;
    ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, fuenf), Render_Ergebnis::Fertig);
    o.speicher_grenze = 1;
    ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, geteilt), Render_Ergebnis::Fertig);
    EXPECT_EQ(eins, fuenf) << ss;
    EXPECT_EQ(eins, geteilt) << ss;
    for (Render_Verfahren v : {Render_Verfahren::Privat, Render_Verfahren::Atomar, Render_Verfahren::Gepuffert,
                             Render_Verfahren::Aufgeschoben})
      for (int threads : {1, 5}) {
        o.verfahren = v;
        o.threads = threads;
        std::vector<uint8_t> rgb;
        ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, rgb), Render_Ergebnis::Fertig);
        EXPECT_EQ(rgb, eins) << ss << ", " << int(v) << ", " << threads << " threads";
      }
  }
}

TEST_F(AttraktorTest, PictureBeyondItsMemoryIsDrawnInBandsAsTheSamePictureOrRefused) {
  // The unit square's four quarters: the attractor fills the frame, so every page of the
  // histogram takes ink, as at an export size the fern never does.
  Testbereich A('A');
  for (int j = 0; j < 4; ++j)
    A.Linear({0.5, 0, 0, 0.5, 0.5 * (j % 2), 0.5 * (j / 2)}, 0.25, 0, static_cast<uint8_t>(40 + 50 * j));
  const Attraktor_Modell m = Modell({&A});
  const Bild_Abbildung abb = Abbildung_Fenster(m, 0, 0, 0, 1, 1, 240, 300);
  Render_Optionen standard;  // blended n r g b cells, the estimator, 2 x 2 subpixels
  standard.qualitaet = 4;
  // Counts per colour slot, one subpixel, no estimator: private histograms in one pass.
  const Render_Optionen scharf = Optionen(4);
  for (Render_Optionen o : {standard, scharf}) {
    o.fenster_bytes = 64 << 10;  // windows of a few rows, so that this small picture has many
    std::vector<uint8_t> bezug;
    o.threads = 1;
    ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, bezug), Render_Ergebnis::Fertig);
    for (int threads : {1, 4}) {
      o.threads = threads;
      o.speicher_max = 0;
      int durchgaenge = 0;
      const size_t ganz = Render_Speicher(m, abb, pal, o, nullptr, &durchgaenge);
      EXPECT_EQ(durchgaenge, 1);
      // A limit below the narrowest bands: refused before anything is drawn, and the figure is
      // what those need.
      o.speicher_max = 1;
      const size_t knapp = Render_Speicher(m, abb, pal, o, nullptr, &durchgaenge);
      EXPECT_GT(durchgaenge, 2);
      EXPECT_LT(knapp, ganz);
      std::vector<uint8_t> rgb;
      uint64_t schritte = 7;
      EXPECT_EQ(Attraktor_Rendern(m, abb, pal, o, rgb, &schritte), Render_Ergebnis::KeinSpeicher);
      EXPECT_EQ(schritte, 0u);
      EXPECT_TRUE(rgb.empty());
      // Between the two, and at the narrowest: drawn in bands, bit for bit the one-pass picture.
      for (size_t grenze : {(ganz + knapp) / 2, knapp}) {
        o.speicher_max = grenze;
        const size_t bedarf = Render_Speicher(m, abb, pal, o, nullptr, &durchgaenge);
        EXPECT_LE(bedarf, grenze);
        EXPECT_GT(durchgaenge, 1);
        Render_Statistik st;
        o.statistik = &st;
        ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, rgb), Render_Ergebnis::Fertig);
        o.statistik = nullptr;
        EXPECT_EQ(st.durchgaenge, durchgaenge);
        EXPECT_EQ(rgb, bezug) << threads << " threads, " << durchgaenge << " passes";
      }
    }
  }
}

// Without a limit, a picture too large for the target in any bands takes the narrowest: the
// least that size can take, never a wider plan up to what the machine has free. Only the plan is
// made; nothing of this size is allocated.
TEST_F(AttraktorTest, PictureBeyondTheTargetInAnyBandsTakesTheNarrowest) {
  Testbereich A('A');
  for (int j = 0; j < 4; ++j) A.Linear(kFarn[j].A, kFarn[j].p, 0, static_cast<uint8_t>(40 + 50 * j));
  const Attraktor_Modell m = Modell({&A});
  for (int seite : {12000, 15000, 16384}) {
    SCOPED_TRACE(seite);
    Bild_Abbildung abb;
    ASSERT_TRUE(Abbildung_Einpassen(m, 0, seite, seite, abb));
    Render_Optionen o;
    o.qualitaet = 1;
    int durchgaenge = 0, knapp_durchgaenge = 0;
    const size_t bedarf = Render_Speicher(m, abb, pal, o, nullptr, &durchgaenge);
    o.speicher_max = 1;
    const size_t knapp = Render_Speicher(m, abb, pal, o, nullptr, &knapp_durchgaenge);
    EXPECT_GT(durchgaenge, 1);
    if (knapp > (size_t(1) << 30)) {
      EXPECT_EQ(bedarf, knapp);
      EXPECT_EQ(durchgaenge, knapp_durchgaenge);
    } else {
      EXPECT_LE(bedarf, size_t(1) << 30);
    }
  }
}

TEST_F(AttraktorTest, ExportSizeHistogramDoesNotGrowWithTheThreads) {
  // Blended colours at 1000 x 800 with 2 x 2 subpixels: 51 MB of n r g b cells, one copy for any
  // number of threads, besides a few MB of buffers per thread, and no more than 64 MB of buffers
  // for many threads; the budget grows likewise. One thread needs no buffers: it holds its hits
  // back instead, and draws the same picture.
  Testbereich A('A');
  for (int j = 0; j < 4; ++j) A.Linear(kFarn[j].A, kFarn[j].p, 0, static_cast<uint8_t>(40 + 50 * j));
  const Attraktor_Modell m = Modell({&A});
  Bild_Abbildung abb;
  ASSERT_TRUE(Abbildung_Einpassen(m, 0, 1000, 800, abb));
  const size_t zellen = size_t(2000) * 1600 * 16;
  size_t bedarf_eins = 0;
  std::vector<uint8_t> bild_eins;
  for (int threads : {1, 4, 12, 64}) {
    Render_Optionen o;
    o.qualitaet = 6;  // enough work pieces for every thread
    o.threads = threads;
    int laufen = 0;
    Render_Speicher(m, abb, pal, o, &laufen);
    EXPECT_EQ(laufen, threads);
    Render_Statistik st;
    o.statistik = &st;
    std::vector<uint8_t> rgb;
    ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, rgb), Render_Ergebnis::Fertig);
    EXPECT_EQ(st.histogramm_bytes, zellen) << threads << " threads";
    EXPECT_LE(st.puffer_bytes, std::min<size_t>(threads * (size_t(4) << 20), size_t(65) << 20)) << threads << " threads";
    EXPECT_EQ(st.aufgeschoben, threads == 1) << threads << " threads";
    EXPECT_EQ(st.gepuffert, threads > 1) << threads << " threads";
    const size_t bedarf = Render_Speicher(m, abb, pal, o);
    if (threads == 1) {
      bedarf_eins = bedarf;
      bild_eins = rgb;
      EXPECT_EQ(st.puffer_bytes, 0u);
    }
    EXPECT_LE(bedarf, bedarf_eins + st.puffer_bytes) << threads << " threads";
    EXPECT_EQ(rgb, bild_eins) << threads << " threads";
    // Huge pages would fill the whole figure: a limit just above it keeps to small pages.
    o.speicher_max = bedarf + (bedarf >> 4);
    ASSERT_EQ(Attraktor_Rendern(m, abb, pal, o, rgb), Render_Ergebnis::Fertig);
    EXPECT_FALSE(st.grosse_seiten) << threads << " threads";
    EXPECT_EQ(rgb, bild_eins) << threads << " threads";
  }
}


TEST_F(AttraktorTest, ControlGroupLimitsTheMemoryARenderMayTake) {
  // A fake root: the process's groups and their control files, in either hierarchy.
  namespace fs = std::filesystem;
  const std::string wurzel = Ausgabe("cgroup");
  auto datei = [&](const std::string& pfad, const std::string& inhalt) {
    fs::create_directories(fs::path(wurzel + pfad).parent_path());
    std::ofstream(wurzel + pfad) << inhalt;
  };
  constexpr size_t MB = size_t(1) << 20;
  struct Fall {
    const char* name;
    std::vector<std::pair<std::string, std::string>> dateien;
    size_t frei;
  };
  const std::vector<Fall> faelle = {
      {"no control group file", {}, SIZE_MAX},
      {"unified, no limit", {{"/proc/self/cgroup", "0::/\n"}, {"/sys/fs/cgroup/memory.max", "max\n"}}, SIZE_MAX},
      {"unified, limit at the root of the namespace",
       {{"/proc/self/cgroup", "0::/\n"}, {"/sys/fs/cgroup/memory.max", "1073741824\n"},
        {"/sys/fs/cgroup/memory.current", "268435456\n"}},
       768 * MB},
      {"unified, the parent's limit is the tighter",
       {{"/proc/self/cgroup", "0::/a/b\n"},
        {"/sys/fs/cgroup/a/b/memory.max", "max\n"},
        {"/sys/fs/cgroup/a/b/memory.current", "100\n"},
        {"/sys/fs/cgroup/a/memory.max", "536870912\n"},
        {"/sys/fs/cgroup/a/memory.current", "134217728\n"},
        {"/sys/fs/cgroup/memory.max", "4294967296\n"}},
       384 * MB},
      {"unified, more used than allowed",
       {{"/proc/self/cgroup", "0::/\n"}, {"/sys/fs/cgroup/memory.max", "1000\n"},
        {"/sys/fs/cgroup/memory.current", "2000\n"}},
       0},
      {"older hierarchy, memory among other controllers",
       {{"/proc/self/cgroup", "5:cpu,cpuacct:/x\n4:memory:/c\n0::/\n"},
        {"/sys/fs/cgroup/memory/c/memory.limit_in_bytes", "209715200\n"},
        {"/sys/fs/cgroup/memory/c/memory.usage_in_bytes", "104857600\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       100 * MB},
      {"a group that this process cannot see, and garbage",
       {{"/proc/self/cgroup", "4:memory:/anderswo\nkaputt\n0::relativ\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "viel\n"}},
       SIZE_MAX},
  };
  for (const Fall& f : faelle) {
    fs::remove_all(wurzel);
    fs::create_directories(wurzel);
    for (const auto& [pfad, inhalt] : f.dateien) datei(pfad, inhalt);
    EXPECT_EQ(Gruppen_Speicher_Frei(wurzel), f.frei) << f.name;
  }
}



}  // namespace
}  // namespace farnwerk

#include "model/bildmodell.h"
#include "tests/picture/drei_farben.h"

namespace farnwerk {
namespace {

// A function's own colour speed is the blend at its step, whatever the settings' blend (0.5
// here, which mixes the three pure colours into the palette's black between them): with speed 1
// for all no point blends at all; with the third at 0 (it keeps a point's colour, as a flame's
// symmetry does) every hit still has a pure colour; without speeds of their own they mix.
TEST(Farbtempo, AFunctionsOwnSpeedIsTheBlendOfItsStep) {
  Palette_RGB pal{};
  pal[64] = {255, 0, 0};
  pal[128] = {0, 255, 0};
  pal[200] = {0, 0, 255};
  Kamera kamera;
  kamera.breite = kamera.hoehe = 64;
  kamera.massstab = 64;
  auto Licht = [&](std::initializer_list<double> tempi, bool mischt) {
    Modell_Farbtempo = Farbtempo_Keine();
    int j = 1;
    for (double t : tempi) Modell_Farbtempo[0][j++] = t;
    test::Modell_Bau bau;
    const Attraktor_Modell m = bau.Bauen();
    const Kern k = Kern_bauen(m, Abbildung_Kamera(m, kamera), 1, &pal, 0.5, Bild_Mischraum::Palette);
    EXPECT_EQ(k.mischen, mischt);
    if (!k.mischen) return 1.0;
    std::vector<uint32_t> hist(k.zellen * k.slots, 0);
    Kern_Zustand z;
    Zustand_Start(k, z, 7);
    Vorlauf(k, z);
    Lauf_waehlen(k, false, kGrenze_Zahl)(k, z, 200000, hist.data());
    uint64_t n = 0, licht = 0;
    for (size_t i = 0; i < k.zellen; ++i) n += hist[4 * i], licht += uint64_t(hist[4 * i + 1]) + hist[4 * i + 2] + hist[4 * i + 3];
    EXPECT_GT(n, 10000u);
    return double(licht) / (255.0 * double(n));
  };
  EXPECT_EQ(Licht({1, 1, 1}, false), 1.0);
  EXPECT_EQ(Licht({1, 1, 0}, true), 1.0) << "every hit a pure palette colour";
  EXPECT_LT(Licht({}, true), 0.9) << "blended into the black between them";
  Modell_Farbtempo = Farbtempo_Keine();
}

}  // namespace
}  // namespace farnwerk

namespace farnwerk {
namespace {

// The flame renderers' tone in figures, as flam3-render draws them: a unit square filled evenly
// (one unit of the plane, so its density against all samples is 1) through cameras of different
// scale, so the tone goes by the density per unit of the plane and not per pixel: at brightness
// B (ours; theirs is 4 B) the tone is 4 B 268/256 log 2, lifted by the gamma (in a line below its
// threshold), laid over the background by its own cover, highlights clipped per channel or bent
// towards white by their power.
TEST(Flam3Ton, AnEvenUnitSquareIsDrawnAsTheFlameRenderersDrawIt) {
  Testbereich a('A', Affin{1, 0, 0, 1, 0, 0});
  for (int j = 0; j < 4; ++j) a.Linear({0.5, 0, 0, 0.5, 0.5 * (j % 2), 0.5 * (j / 2)}, 0.25);
  const Attraktor_Modell m = Modell({&a});
  struct Fall {
    double helligkeit, gamma, vibrancy, lichter;
    Farbe_RGB farbe, grund;
    int px;       // the picture's side
    double teil;  // the square's share of it
    double r, g, b;  // flam3-render's mean over the middle (it rounds down)
  };
  const Farbe_RGB weiss{255, 255, 255}, schwarz{0, 0, 0}, orange{200, 100, 0};
  const Fall faelle[] = {
      {0.025, 1, 1, -1, weiss, schwarz, 100, 1, 18.0, 18.0, 18.0},
      {0.025, 1, 1, -1, weiss, schwarz, 40, 1, 18.1, 18.1, 18.1},  // coarser, the same tone
      {0.025, 1, 1, -1, weiss, schwarz, 200, 0.5, 18.0, 18.0, 18.0},  // a quarter of the picture, the same
      {0.025, 2.5, 1, -1, weiss, schwarz, 100, 1, 88.9, 88.9, 88.9},
      {0.025, 2.5, 1, -1, orange, weiss, 100, 1, 236.3, 201.2, 166.1},
      {0.075, 2.5, 0, -1, orange, schwarz, 100, 1, 125.3, 94.8, 0},
      {0.075, 2.5, 0.5, -1, orange, {51, 102, 153}, 100, 1, 140.3, 121.3, 69.9},
      {2, 2.5, 1, -1, orange, schwarz, 100, 1, 255, 202.2, 0},
      {2, 2.5, 1, 1, orange, schwarz, 100, 1, 254.3, 174.3, 94.1},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.helligkeit << " " << f.gamma << " " << f.vibrancy << " " << f.lichter << " "
                                    << f.px);
    Palette_RGB pal;
    pal.fill(f.farbe);
    Kamera k;
    k.breite = k.hoehe = f.px;
    k.massstab = f.px * f.teil;
    Render_Optionen opt;
    opt.qualitaet = 200;
    opt.threads = 2;
    Bild_Einstellungen& e = opt.bild;
    e.ton = Bild_Ton::Flam3;
    e.helligkeit = f.helligkeit;
    e.gamma = f.gamma;
    e.vibrancy = f.vibrancy;
    e.lichter = f.lichter;
    e.schaetzer = 0;
    e.ueberabtastung = 1;
    e.hintergrund = Bild_Hintergrund::Farbe;
    e.hg_r = f.grund.r, e.hg_g = f.grund.g, e.hg_b = f.grund.b;
    std::vector<uint8_t> rgb;
    ASSERT_EQ(Attraktor_Rendern(m, k, pal, opt, rgb), Render_Ergebnis::Fertig);
    double s[3] = {0, 0, 0};
    int n = 0;
    const int a = static_cast<int>(f.px * (0.5 - f.teil / 4)), e2 = static_cast<int>(f.px * (0.5 + f.teil / 4));
    for (int y = a; y < e2; ++y)
      for (int x = a; x < e2; ++x, ++n)
        for (int c = 0; c < 3; ++c) s[c] += rgb[3 * (size_t(y) * f.px + x) + c];
    EXPECT_NEAR(s[0] / n, f.r, 1.5);
    EXPECT_NEAR(s[1] / n, f.g, 1.5);
    EXPECT_NEAR(s[2] / n, f.b, 1.5);
  }
}

}  // namespace
}  // namespace farnwerk
