// The renderer's speed as a plain timing program, the same source natively and in the browser
// (tools/web.sh bench runs both and prints the browser's figure against the native one).
//   render_zeit [ROUNDS]   prints one line a size: "render WxH: N M samples/s (median of ROUNDS)"
// The fern at 800 x 600 and 1600 x 1200, quality 50, on all cores; one warm-up render a size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/farn.h"
#include "picture/abbildung.h"
#include "picture/chaosspiel.h"
#include "picture/rendern.h"

using namespace farnwerk;

int main(int argc, char** argv) {
  const int runden = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const Attraktor_Modell m = bench::Farn_Modell();
  Palette_RGB pal{};
  pal[0] = {255, 255, 255};
  pal[128] = {0, 255, 0};
  const int groessen[2][2] = {{800, 600}, {1600, 1200}};
  for (const auto& g : groessen) {
    Bild_Abbildung abb;
    Abbildung_Einpassen(m, 0, g[0], g[1], abb);
    Render_Optionen opt;
    opt.qualitaet = 50;
    std::vector<uint8_t> rgb;
    std::vector<double> raten;
    for (int r = 0; r <= runden; ++r) {
      uint64_t schritte = 0;
      const auto t0 = std::chrono::steady_clock::now();
      Attraktor_Rendern(m, abb, pal, opt, rgb, &schritte);
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (r > 0) raten.push_back(double(schritte) / s / 1e6);  // the first warms up
    }
    std::sort(raten.begin(), raten.end());
    std::printf("render %dx%d: %.1f M samples/s (median of %d, %u threads)\n", g[0], g[1], raten[raten.size() / 2],
                runden, std::thread::hardware_concurrency());
    std::fflush(stdout);
  }
  return 0;
}
