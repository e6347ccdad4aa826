// The example gallery: every shipped design loads, draws, fills its picture frame and has no
// flat clipped core; the files are what the designs write now.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "formats/galerie.h"
#include "formats/mrfs_datei.h"
#include "model/heap.h"
#include "picture/abbildung.h"
#include "picture/kamera.h"
#include "picture/rendern.h"
#include "picture/zeichenbar.h"

namespace farnwerk {
namespace {

std::vector<uint8_t> Datei(const std::string& pfad) {
  std::ifstream in(pfad, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// What a picture shows of its attractor: the box of the pixels that differ from the
// background, and the share of the interior (pixels whose eight neighbours are ink too) that
// lies in a flat 3 x 3 patch (luminance range at most 3 of 255), the mark of a clipped core.
struct Bildmass {
  double breite_anteil = 0, hoehe_anteil = 0;
  size_t innen = 0, flach = 0;
};
Bildmass Messen(const std::vector<uint8_t>& rgb, int W, int H, Farbe_RGB hg) {
  auto lum = [&](int x, int y) {
    const uint8_t* p = &rgb[3 * (size_t(y) * W + x)];
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  };
  auto tinte = [&](int x, int y) {
    const uint8_t* p = &rgb[3 * (size_t(y) * W + x)];
    return std::abs(p[0] - hg.r) + std::abs(p[1] - hg.g) + std::abs(p[2] - hg.b) > 12;
  };
  Bildmass m;
  int x0 = W, x1 = -1, y0 = H, y1 = -1;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (tinte(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  if (x1 >= 0) m.breite_anteil = double(x1 - x0 + 1) / W, m.hoehe_anteil = double(y1 - y0 + 1) / H;
  for (int y = 1; y + 1 < H; ++y)
    for (int x = 1; x + 1 < W; ++x) {
      bool innen = true;
      double lo = 1e9, hi = -1e9;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          innen = innen && tinte(x + dx, y + dy);
          lo = std::min(lo, lum(x + dx, y + dy));
          hi = std::max(hi, lum(x + dx, y + dy));
        }
      if (!innen) continue;
      ++m.innen;
      if (hi - lo <= 3) ++m.flach;
    }
  return m;
}

TEST(Galerie, HoldsTheClassicsAndEightMrfsUnderNamesOfTheirOwn) {
  const auto& g = Galerie_Entwuerfe();
  EXPECT_GE(g.size(), 24u);
  std::set<std::string> namen;
  int mrfs = 0, zwei_drei = 0, nichtlinear = 0, fuenfzehn = 0;
  for (const Entwurf& e : g) {
    EXPECT_TRUE(namen.insert(e.name).second) << e.name;
    EXPECT_LE(e.name.size(), 8u) << e.name;
    EXPECT_FALSE(e.titel.empty()) << e.name;
    const size_t n = e.bereiche.size();
    if (n > 1) ++mrfs;
    if (n == 2 || n == 3) ++zwei_drei;
    if (n == 15) ++fuenfzehn;
    for (const Entwurf_Bereich& b : e.bereiche)
      for (const Entwurf_Fkt& f : b.fkt) nichtlinear += f.biegung != 0;
  }
  EXPECT_GE(mrfs, 8);
  EXPECT_GE(zwei_drei, 6);
  EXPECT_GE(fuenfzehn, 1);
  EXPECT_GE(nichtlinear, 1);
}

// Each shipped file: the bytes its design writes (after a change of a design or of the file
// format, write them again with build/galerie_schreiben data/ifs), a file the loader takes, a
// model that draws, and a picture through its frame that is filled well and has no flat core.
TEST(Galerie, EveryFileLoadsDrawsFillsItsFrameAndHasNoFlatCore) {
  Heap_Start();
  Vorgaben_Grundwerte();
  constexpr int W = 200, H = 150;
  for (const Entwurf& e : Galerie_Entwuerfe()) {
    SCOPED_TRACE(e.name);
    const std::vector<uint8_t> datei = Datei(std::string(FARNWERK_GALERIE_DIR) + "/" + e.name + ".mfs");
    ASSERT_FALSE(datei.empty()) << "missing in data/ifs";
    std::vector<uint8_t> neu;
    std::string meldung;
    ASSERT_TRUE(Entwurf_Datei(e, neu, meldung)) << meldung;
    EXPECT_TRUE(datei == neu) << "data/ifs/" << e.name << ".mfs is not what its design writes: run build/galerie_schreiben data/ifs";

    MRFS_Inhalt inhalt;
    ASSERT_TRUE(MRFS_Pruefen(datei.data(), datei.size(), &inhalt, meldung)) << meldung;
    ASSERT_TRUE(inhalt.Ausschnitt.gesetzt);
    ASSERT_TRUE(inhalt.Hat_Palette);
    const Attraktor_Modell m = Bilder_Modell(inhalt.Bilder);
    EXPECT_EQ(Modell_Tauglich(m), "");
    const Kamera k = Kamera_Einpassen(inhalt.Ausschnitt.kamera, W, H);
    EXPECT_EQ(Attraktor_Pruefen(m, Abbildung_Kamera(m, k)), "");

    Palette_RGB pal;
    for (int i = 0; i < 256; ++i) pal[i] = {inhalt.Palette[i][0], inhalt.Palette[i][1], inhalt.Palette[i][2]};
    Render_Optionen opt;
    opt.qualitaet = 40;
    opt.threads = 2;
    opt.bild = inhalt.Ansicht.Bild;
    std::vector<uint8_t> rgb;
    ASSERT_EQ(Attraktor_Rendern(m, k, pal, opt, rgb), Render_Ergebnis::Fertig);
    const Bildmass b = Messen(rgb, W, H, Hintergrund_Farbe(opt.bild, pal));
    EXPECT_GE(std::max(b.breite_anteil, b.hoehe_anteil), 0.4) << b.breite_anteil << " x " << b.hoehe_anteil;
    EXPECT_LE(double(b.flach), 0.01 * double(b.innen)) << b.flach << " of " << b.innen;
  }
}

}  // namespace
}  // namespace farnwerk
