// The noise of a quick picture: the fern at quality 10 against the same renderer's picture at
// quality 1000, as the RMS difference (0..255 per channel) over the pixels the attractor
// covers, with the density estimator off and on. No timing: the figure is about the picture.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "model/bild_einstellungen.h"
#include "bench/farn.h"
#include "picture/abbildung.h"
#include "picture/chaosspiel.h"
#include "picture/farbe.h"
#include "picture/rendern.h"
#include "picture/schnappschuss.h"

namespace {

using namespace farnwerk;

constexpr int kBreite = 400, kHoehe = 300;


std::vector<uint8_t> Bild(const Attraktor_Modell& m, const Bild_Abbildung& abb, const Palette_RGB& pal,
                          double qualitaet, double schaetzer, double kurve) {
  Render_Optionen o;
  o.qualitaet = qualitaet;
  o.bild.schaetzer = schaetzer;
  o.bild.kurve = kurve;
  std::vector<uint8_t> rgb;
  Attraktor_Rendern(m, abb, pal, o, rgb);
  return rgb;
}

// RMS over the pixels where the reference is not the background.
double Rauschen(const std::vector<uint8_t>& bild, const std::vector<uint8_t>& bezug, const Farbe_RGB& hg) {
  double summe = 0;
  size_t n = 0;
  for (size_t i = 0; i + 2 < bezug.size(); i += 3) {
    if (bezug[i] == hg.r && bezug[i + 1] == hg.g && bezug[i + 2] == hg.b) continue;
    for (int c = 0; c < 3; ++c) {
      const double d = double(bild[i + c]) - double(bezug[i + c]);
      summe += d * d;
    }
    n += 3;
  }
  return n ? std::sqrt(summe / double(n)) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const uint8_t farben[4] = {32, 96, 160, 224};
  Palette_RGB pal{};
  pal[0] = {255, 255, 255};
  for (int j = 0; j < 4; ++j) pal[farben[j]] = {uint8_t(60 * j), uint8_t(220 - 50 * j), uint8_t(40 + 60 * j)};
  const Attraktor_Modell m = bench::Farn_Modell(farben);
  Bild_Abbildung abb;
  if (!Abbildung_Einpassen(m, 0, kBreite, kHoehe, abb)) return 1;

  // The estimator's radius and curve: the defaults, or the arguments.
  const double an = argc > 1 ? std::atof(argv[1]) : Bild_Einstellungen{}.schaetzer;
  const double kurve = argc > 2 ? std::atof(argv[2]) : Bild_Einstellungen{}.kurve;
  const std::vector<uint8_t> bezug_aus = Bild(m, abb, pal, 1000, 0, kurve), bezug_an = Bild(m, abb, pal, 1000, an, kurve);
  const std::vector<uint8_t> schnell_aus = Bild(m, abb, pal, 10, 0, kurve), schnell_an = Bild(m, abb, pal, 10, an, kurve);
  const double aus = Rauschen(schnell_aus, bezug_aus, pal[0]), mit = Rauschen(schnell_an, bezug_an, pal[0]),
               gegen_aus = Rauschen(schnell_an, bezug_aus, pal[0]);
  std::printf("fern %dx%d, RMS over the attractor, quality 10 against quality 1000 (0..255 per channel)\n",
              kBreite, kHoehe);
  std::printf("  estimator off:            %.2f\n", aus);
  std::printf("  estimator on (radius %g): %.2f  (%.2f x the noise without)\n", an, mit, mit / aus);
  std::printf("  estimator on at quality 10 against off at 1000: %.2f (noise plus the blur's own change)\n",
              gegen_aus);
  return 0;
}
