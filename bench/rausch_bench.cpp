// The noise of a quick picture and the sharpness of a slow one, for the fern, the Sierpinski
// triangle and the dragon. Noise: a picture at quality 10 against the same renderer's picture at
// quality 1000, as the RMS difference (0..255 per channel) over the pixels the attractor covers,
// with the density estimator off and on. Sharpness: at quality 1000 the estimator should leave
// dense detail alone, so the pictures with it on and off are compared there too, as an RMS and
// as the ratio of their edge energy (1 = as sharp), and the quick picture with the estimator is
// compared with the sharp slow one without it. No timing: the figures are about the picture.
// Arguments: the estimator's radius and curve (default: the settings' defaults).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/farn.h"
#include "model/bild_einstellungen.h"
#include "picture/abbildung.h"
#include "picture/chaosspiel.h"
#include "picture/farbe.h"
#include "picture/rendern.h"
#include "picture/schnappschuss.h"

namespace {

using namespace farnwerk;
using bench::Teil;

constexpr int kBreite = 400, kHoehe = 300;

constexpr Teil kSierpinski[3] = {{0.5, 0, 0, 0.5, 0, 0, 1.0 / 3},
                                 {0.5, 0, 0, 0.5, 0.5, 0, 1.0 / 3},
                                 {0.5, 0, 0, 0.5, 0.25, 0.4330127, 1.0 / 3}};
constexpr Teil kDrache[2] = {{0.5, -0.5, 0.5, 0.5, 0, 0, 0.5}, {-0.5, -0.5, 0.5, -0.5, 1, 0, 0.5}};

using Bild = std::vector<uint8_t>;

Bild Rendern(const Attraktor_Modell& m, const Bild_Abbildung& abb, const Palette_RGB& pal, double qualitaet,
             double schaetzer, double kurve, uint64_t seed = 1) {
  Render_Optionen o;
  o.seed = seed;
  o.qualitaet = qualitaet;
  o.bild.schaetzer = schaetzer;
  o.bild.kurve = kurve;
  Bild rgb;
  Attraktor_Rendern(m, abb, pal, o, rgb);
  return rgb;
}

// The attractor: the pixels where the slow picture without the estimator is not the background.
std::vector<bool> Maske(const Bild& bezug, const Farbe_RGB& hg) {
  std::vector<bool> m(bezug.size() / 3);
  for (size_t i = 0; i < m.size(); ++i)
    m[i] = bezug[3 * i] != hg.r || bezug[3 * i + 1] != hg.g || bezug[3 * i + 2] != hg.b;
  return m;
}

double Rms(const Bild& a, const Bild& b, const std::vector<bool>& maske) {
  double summe = 0;
  size_t n = 0;
  for (size_t i = 0; i < maske.size(); ++i) {
    if (!maske[i]) continue;
    for (int c = 0; c < 3; ++c) {
      const double d = double(a[3 * i + c]) - double(b[3 * i + c]);
      summe += d * d;
    }
    n += 3;
  }
  return n ? std::sqrt(summe / double(n)) : 0;
}

// Edge energy: the squared differences to the right and lower neighbour, summed over the
// attractor and its channels.
double Kanten(const Bild& a, const std::vector<bool>& maske) {
  double summe = 0;
  for (int y = 0; y + 1 < kHoehe; ++y)
    for (int x = 0; x + 1 < kBreite; ++x) {
      const size_t i = size_t(y) * kBreite + x;
      if (!maske[i]) continue;
      for (int c = 0; c < 3; ++c) {
        const double dx = double(a[3 * (i + 1) + c]) - a[3 * i + c];
        const double dy = double(a[3 * (i + kBreite) + c]) - a[3 * i + c];
        summe += dx * dx + dy * dy;
      }
    }
  return summe;
}

void Messen(const char* name, const Attraktor_Modell& m, const Palette_RGB& pal, double an, double kurve) {
  Bild_Abbildung abb;
  if (!Abbildung_Einpassen(m, 0, kBreite, kHoehe, abb)) {
    std::printf("%s: cannot be fitted\n", name);
    return;
  }
  const Bild bezug_aus = Rendern(m, abb, pal, 1000, 0, kurve), bezug_an = Rendern(m, abb, pal, 1000, an, kurve);
  const Bild schnell_aus = Rendern(m, abb, pal, 10, 0, kurve), schnell_an = Rendern(m, abb, pal, 10, an, kurve);
  const std::vector<bool> maske = Maske(bezug_aus, pal[0]);
  const double aus = Rms(schnell_aus, bezug_aus, maske), mit = Rms(schnell_an, bezug_an, maske);
  std::printf("%s\n", name);
  std::printf("  noise at quality 10, estimator off:  %.2f\n", aus);
  std::printf("  noise at quality 10, estimator on:   %.2f  (%.2f x off; goal <= 0.8)\n", mit, mit / aus);
  const double var_aus = Rms(schnell_aus, Rendern(m, abb, pal, 10, 0, kurve, 7), maske) / std::sqrt(2.0);
  const double var_an = Rms(schnell_an, Rendern(m, abb, pal, 10, an, kurve, 7), maske) / std::sqrt(2.0);
  std::printf("  spread alone (two seeds at 10): off %.2f, on %.2f (%.2f x)\n", var_aus, var_an, var_an / var_aus);
  std::printf("  quality 10 on against 1000 off:      %.2f  (noise and the blur together)\n",
              Rms(schnell_an, bezug_aus, maske));
  const Bild eins_aus = Rendern(m, abb, pal, 1, 0, kurve), eins_an = Rendern(m, abb, pal, 1, an, kurve);
  const double aus1 = Rms(eins_aus, bezug_aus, maske), mit1 = Rms(eins_an, bezug_an, maske);
  std::printf("  noise at quality 1, off / on:        %.2f / %.2f  (%.2f x off)\n", aus1, mit1, mit1 / aus1);
  std::printf("  quality 1000, on against off:        %.2f  (what the estimator changes in a clean picture)\n",
              Rms(bezug_an, bezug_aus, maske));
  std::printf("  quality 1000, edge energy on / off:  %.3f  (1 = as sharp; needs >= 0.95)\n",
              Kanten(bezug_an, maske) / Kanten(bezug_aus, maske));
}

}  // namespace

int main(int argc, char** argv) {
  Palette_RGB pal{};
  pal[0] = {255, 255, 255};
  const uint8_t farben[4] = {32, 96, 160, 224};
  for (int j = 0; j < 4; ++j) pal[farben[j]] = {uint8_t(60 * j), uint8_t(220 - 50 * j), uint8_t(40 + 60 * j)};

  const double an = argc > 1 ? std::atof(argv[1]) : Bild_Einstellungen{}.schaetzer;
  const double kurve = argc > 2 ? std::atof(argv[2]) : Bild_Einstellungen{}.kurve;
  std::printf("%dx%d, estimator radius %g, curve %g; RMS 0..255 per channel over the attractor\n", kBreite,
              kHoehe, an, kurve);
  Messen("fern", bench::Farn_Modell(farben), pal, an, kurve);
  Messen("Sierpinski triangle", bench::Teile_Modell(kSierpinski, 3, farben), pal, an, kurve);
  Messen("dragon", bench::Teile_Modell(kDrache, 2, farben), pal, an, kurve);
  return 0;
}
