// Shading of the histogram renderer.
#include "picture/schattierung.h"

#include <atomic>
#include <cmath>

namespace farnwerk {

namespace {

constexpr uint32_t kTafel = 1u << 14;  // counts below this use tables in the shading

// The count of a subpixel and its mean colour.
struct Unterpixel {
  uint32_t n;
  double r, g, b;
};

Unterpixel Lesen(const Kern& k, const uint32_t* c, const std::vector<Farbe_RGB>& slot_farbe) {
  Unterpixel u{0, 0, 0, 0};
  if (k.rgb) {
    u.n = c[0];
    if (u.n) {
      u.r = double(c[1]) / u.n;
      u.g = double(c[2]) / u.n;
      u.b = double(c[3]) / u.n;
    }
    return u;
  }
  uint64_t n = 0;
  for (uint32_t s = 0; s < k.slots; ++s) {
    n += c[s];
    u.r += double(c[s]) * slot_farbe[s].r;
    u.g += double(c[s]) * slot_farbe[s].g;
    u.b += double(c[s]) * slot_farbe[s].b;
  }
  if (n) {
    u.r /= double(n);
    u.g /= double(n);
    u.b /= double(n);
  }
  u.n = static_cast<uint32_t>(std::min<uint64_t>(n, UINT32_MAX));
  return u;
}

// A high quantile of the counts of the covered subpixels: the density that shows at full colour.
// The very densest spots (a contracting map's fixed point gathers many hits) would otherwise
// push everything else towards the background.
double Bezugsdichte(const Kern& k, const uint32_t* hist, size_t zellen_pixel,
                    const std::vector<Farbe_RGB>& slot_farbe, int threads) {
  constexpr int kFaecher = 8 * 33;  // eighth octaves of 1 .. 2^33
  // Most counts are small: their bins come from a table instead of a logarithm each.
  std::vector<int> fach_tafel(kTafel);
  for (uint32_t n = 1; n < kTafel; ++n) fach_tafel[n] = static_cast<int>(8 * std::log2(double(n)));
  std::vector<std::vector<uint64_t>> teil_faecher(std::max(1, threads), std::vector<uint64_t>(kFaecher, 0));
  std::atomic<int> naechstes{0};
  Parallel(threads, zellen_pixel, [&](size_t a, size_t e) {
    std::vector<uint64_t>& faecher = teil_faecher[naechstes.fetch_add(1)];
    for (size_t i = a; i < e; ++i) {
      const Unterpixel u = Lesen(k, hist + i * k.slots, slot_farbe);
      if (!u.n) continue;
      const int f = u.n < kTafel ? fach_tafel[u.n] : static_cast<int>(8 * std::log2(double(u.n)));
      ++faecher[std::min(kFaecher - 1, f)];
    }
  });
  std::vector<uint64_t> faecher(kFaecher, 0);
  uint64_t belegt = 0;
  for (const auto& t : teil_faecher)
    for (int f = 0; f < kFaecher; ++f) {
      faecher[f] += t[f];
      belegt += t[f];
    }
  if (!belegt) return 1;
  const uint64_t ziel = belegt - belegt / 500;  // the 99.8th percentile
  uint64_t summe = 0;
  for (int f = 0; f < kFaecher; ++f) {
    summe += faecher[f];
    if (summe >= ziel) return std::max(1.0, std::exp2((f + 1) / 8.0));
  }
  return std::exp2(33);
}

}  // namespace

void Schattieren(const Kern& k, const uint32_t* hist, int breite, int hoehe, const Palette_RGB& palette,
                 const std::vector<Farbe_RGB>& slot_farbe, std::vector<uint8_t>& rgb, int threads) {
  const int B2 = 2 * breite;
  const double ref = Bezugsdichte(k, hist, size_t(B2) * size_t(2 * hoehe), slot_farbe, threads);
  const double log_ref = std::log1p(ref);
  const Farbe_RGB hg = palette[0];
  // Log-density: a single hit is already visible, the reference density is full colour; the
  // square root lifts the thin parts a little more.
  auto deckung = [&](uint32_t n) { return std::sqrt(std::min(1.0, std::log1p(double(n)) / log_ref)); };
  std::vector<double> tafel(kTafel);
  for (uint32_t n = 1; n < kTafel; ++n) tafel[n] = deckung(n);
  Parallel(threads, size_t(hoehe), [&](size_t ya, size_t ye) {
  for (int y = static_cast<int>(ya); y < static_cast<int>(ye); ++y) {
    for (int x = 0; x < breite; ++x) {
      double r = 0, g = 0, b = 0;
      for (int sy = 0; sy < 2; ++sy) {
        for (int sx = 0; sx < 2; ++sx) {
          const size_t idx = size_t(2 * y + sy) * size_t(B2) + size_t(2 * x + sx);
          const Unterpixel u = Lesen(k, hist + idx * k.slots, slot_farbe);
          const double a = u.n == 0 ? 0.0 : u.n < kTafel ? tafel[u.n] : deckung(u.n);
          r += hg.r + (u.r - hg.r) * a;
          g += hg.g + (u.g - hg.g) * a;
          b += hg.b + (u.b - hg.b) * a;
        }
      }
      uint8_t* o = &rgb[(size_t(y) * size_t(breite) + size_t(x)) * 3];
      o[0] = static_cast<uint8_t>(std::lround(r / 4));
      o[1] = static_cast<uint8_t>(std::lround(g / 4));
      o[2] = static_cast<uint8_t>(std::lround(b / 4));
    }
  }
  });
}


}  // namespace farnwerk
