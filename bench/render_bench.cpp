// Chaos-game steps per second for the fern at 800 x 600 (a 1600 x 1200 histogram with the
// supersampling): the renderer with one thread and with all cores, against a minimal loop of
// the same steps written out by hand (random choice, affine step, histogram increment).
// Every thread runs the same number of steps (the all-cores render does that many times more in
// all), so the fixed costs of a render -- histograms, merge, shading -- weigh the same for one
// thread as for all. Prints the ratios of the medians measured in this run, with their spread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "bench/farn.h"
#include "picture/abbildung.h"
#include "picture/chaosspiel.h"
#include "picture/farbe.h"
#include "picture/rendern.h"
#include "picture/schnappschuss.h"

namespace {

using namespace farnwerk;

constexpr int kBreite = 800, kHoehe = 600;
constexpr double kQualitaet = 100;  // 48 million steps per thread

using bench::kFarn;
using bench::Teil;

// Steps per second of every timed iteration.
std::vector<double> g_minimal, g_minimal_alle, g_eins, g_alle, g_farbig;

unsigned Kerne() { return std::max(1u, std::thread::hardware_concurrency()); }

struct Farn {
  Attraktor_Modell m;
  Bild_Abbildung abb;
  Palette_RGB pal{};
  Farn() {
    m = bench::Farn_Modell();
    Abbildung_Einpassen(m, 0, kBreite, kHoehe, abb);
    pal[0] = {255, 255, 255};
    pal[128] = {0, 255, 0};
  }
  // The look of an imported fern: four colours, blended along the maps.
  static Farn Farbig() {
    Farn f;
    const uint8_t farben[4] = {32, 96, 160, 224};
    f.m = bench::Farn_Modell(farben);
    for (int j = 0; j < 4; ++j) f.pal[farben[j]] = {uint8_t(60 * j), uint8_t(255 - 60 * j), 90};
    return f;
  }
};

// The baseline: nothing but the steps themselves.
struct Minimal {
  double sx, ox, sy, oy;
  uint32_t schwelle[4];
  static constexpr int W = 2 * kBreite, H = 2 * kHoehe;

  explicit Minimal(const Farn& farn) {
    const Affin& T = farn.abb.bereich[0];
    sx = 2 * T.a, ox = 2 * T.e, sy = 2 * T.d, oy = 2 * T.f;  // the fit has no turn
    double kum = 0;
    for (int j = 0; j < 4; ++j) {
      kum += kFarn[j].p;
      schwelle[j] = j == 3 ? UINT32_MAX : static_cast<uint32_t>(kum * 4294967296.0);
    }
  }

  void Laufen(uint64_t n, uint64_t seed, uint32_t* hist) const {
    uint64_t s0 = 0x9E3779B97F4A7C15ull, s1 = 0xBF58476D1CE4E5B9ull, s2 = 0x94D049BB133111EBull, s3 = seed;
    double x = 0, y = 0;
    for (uint64_t i = 0; i < n; ++i) {
      const uint64_t r = s0 + s3;
      const uint64_t t = s1 << 17;
      s2 ^= s0;
      s3 ^= s1;
      s1 ^= s2;
      s0 ^= s3;
      s2 ^= t;
      s3 = (s3 << 45) | (s3 >> 19);
      const uint32_t u = static_cast<uint32_t>(r >> 32);
      int j = 0;
      while (j < 3 && u >= schwelle[j]) ++j;
      const Teil& f = kFarn[j];
      const double nx = f.a * x + f.b * y + f.e;
      y = f.c * x + f.d * y + f.f;
      x = nx;
      const double px = sx * x + ox, py = sy * y + oy;
      if (px >= 0 && px < W && py >= 0 && py < H) ++hist[size_t(int(py)) * W + size_t(int(px))];
    }
    benchmark::DoNotOptimize(hist);
  }
};

constexpr uint64_t kSchritte = static_cast<uint64_t>(kQualitaet * kBreite * kHoehe);

void BM_Minimal(benchmark::State& state) {
  const Farn farn;
  const Minimal m(farn);
  std::vector<uint32_t> hist(size_t(Minimal::W) * Minimal::H);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    m.Laufen(kSchritte, 12345, hist.data());
    const double sek = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    g_minimal.push_back(kSchritte / sek);
  }
  state.counters["steps/s"] = benchmark::Counter(double(kSchritte), benchmark::Counter::kIsIterationInvariantRate);
}

// The minimal loop on every core at once, each with a histogram of its own: what the machine
// allows (shared caches, memory, busy neighbours), so the renderer's figure can be read against it.
void BM_Minimal_AlleKerne(benchmark::State& state) {
  const Farn farn;
  const Minimal m(farn);
  const unsigned k = Kerne();
  std::vector<std::vector<uint32_t>> hist(k, std::vector<uint32_t>(size_t(Minimal::W) * Minimal::H));
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < k; ++t) pool.emplace_back([&, t] { m.Laufen(kSchritte, 12345 + t, hist[t].data()); });
    for (auto& th : pool) th.join();
    const double sek = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    g_minimal_alle.push_back(double(kSchritte) * k / sek);
  }
  state.counters["steps/s"] =
      benchmark::Counter(double(kSchritte) * k, benchmark::Counter::kIsIterationInvariantRate);
}

// One whole render, timed: its steps per second, merge and shading included.
double Einmal_Rendern(const Farn& farn, const Render_Optionen& opt, std::vector<uint8_t>& rgb, uint64_t& schritte) {
  const auto t0 = std::chrono::steady_clock::now();
  Attraktor_Rendern(farn.m, farn.abb, farn.pal, opt, rgb, &schritte);
  return schritte / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Rendern(benchmark::State& state, int threads, std::vector<double>& raten, bool farbig = false) {
  const Farn farn = farbig ? Farn::Farbig() : Farn();
  Render_Optionen opt;
  opt.qualitaet = kQualitaet * threads;
  opt.threads = threads;
  std::vector<uint8_t> rgb;
  uint64_t schritte = 0;
  for (auto _ : state) raten.push_back(Einmal_Rendern(farn, opt, rgb, schritte));
  state.counters["steps/s"] = benchmark::Counter(double(schritte), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Renderer_EinThread(benchmark::State& state) { Rendern(state, 1, g_eins); }
void BM_Renderer_AlleKerne(benchmark::State& state) { Rendern(state, int(Kerne()), g_alle); }
void BM_Renderer_Farbig_EinThread(benchmark::State& state) { Rendern(state, 1, g_farbig, true); }

// Export sizes: the coloured fern with the default look (blended colour, 2 x 2 supersampling) at
// three sizes, one thread and all cores, the same steps per thread at every size, in rounds of
// one render per size. The sampling rate counts the chaos game with its histogram updates; the
// whole rate adds merge and shading.
struct Gross_Lauf {
  int breite, hoehe, threads;
  bool alt;  // the scheme before stripes: private copies while they fit 1 GB, else atomic adds
  std::vector<double> zeichnen, ganz;
};
std::vector<Gross_Lauf> g_gross;

double Gross_Rendern(Gross_Lauf& lauf, uint64_t& schritte) {
  Farn farn = Farn::Farbig();
  Abbildung_Einpassen(farn.m, 0, lauf.breite, lauf.hoehe, farn.abb);
  Render_Optionen opt;
  opt.threads = lauf.threads;
  opt.qualitaet = double(kSchritte) * lauf.threads / (double(lauf.breite) * lauf.hoehe);
  Render_Statistik st;
  opt.statistik = &st;
  if (lauf.alt) {
    const double bytes = 16.0 * 4 * lauf.breite * lauf.hoehe;
    opt.verfahren = lauf.threads == 1 || bytes * lauf.threads <= double(1 << 30) ? Render_Verfahren::Privat
                                                                              : Render_Verfahren::Atomar;
  }
  std::vector<uint8_t> rgb;
  lauf.ganz.push_back(Einmal_Rendern(farn, opt, rgb, schritte));
  lauf.zeichnen.push_back(schritte / st.sek_zeichnen);
  return double(st.histogramm_bytes + st.puffer_bytes) / 1e6;
}

// The scheme before stripes, one size at a time.
void Gross(benchmark::State& state, Gross_Lauf& lauf) {
  uint64_t schritte = 0;
  double mb = 0;
  for (auto _ : state) mb = Gross_Rendern(lauf, schritte);
  state.counters["steps/s"] = benchmark::Counter(double(schritte), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["hist_MB"] = mb;
}

// The renderer's export sizes in rounds of one render each, so that the sizes' figures compare
// renders made close together: this machine's caches and memory are shared with whatever else
// runs, and a neighbour that comes and goes moves a small picture's figure most.
void Gross_Runden(benchmark::State& state, int threads) {
  uint64_t schritte = 0;
  for (auto _ : state)
    for (Gross_Lauf& l : g_gross)
      if (!l.alt && l.threads == threads) Gross_Rendern(l, schritte);
}

void Gross_Anmelden() {
  for (const auto& [b, h] : {std::pair{800, 600}, std::pair{1600, 1200}, std::pair{3200, 2400}})
    for (int t : {1, int(Kerne())})
      for (bool alt : {true, false}) g_gross.push_back({b, h, t, alt, {}, {}});
  for (Gross_Lauf& l : g_gross) {
    if (!l.alt) continue;
    const std::string name = "BM_Export/" + std::to_string(l.breite) + "x" + std::to_string(l.hoehe) + "/threads:" +
                             std::to_string(l.threads) + "/before";
    benchmark::RegisterBenchmark(name.c_str(), [&l](benchmark::State& s) { Gross(s, l); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  }
  for (int t : {1, int(Kerne())}) {
    const std::string name = "BM_Export/rounds/threads:" + std::to_string(t);
    benchmark::RegisterBenchmark(name.c_str(), [t](benchmark::State& s) { Gross_Runden(s, t); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(7);
  }
}

// What the memory allows: random updates of 16-byte cells spread over a histogram the size of the
// 3200 x 2400 one (as a stripe's update does them: looked ahead), and a plain sequential read of
// it, on one thread and on all cores at once. Their all-core scaling is the ceiling for a render
// whose every hit is such an update. Each thread updates only its own 16 KB blocks, so threads
// never write the same cell.
constexpr size_t kSpeicher_Zellen = size_t(6400) * 4800;  // 16 bytes each: 491 MB
std::vector<uint32_t>& Speicher_Feld() {
  static std::vector<uint32_t> feld(4 * kSpeicher_Zellen, 1);
  return feld;
}
std::vector<double> g_zufall_eins, g_zufall_alle, g_lesen_eins, g_lesen_alle;

void Zufall_Laufen(uint32_t* h, unsigned t, unsigned k, uint64_t n) {
  constexpr size_t kBlock = 1024;  // cells of 16 bytes
  const size_t bloecke = kSpeicher_Zellen / kBlock / k;
  uint64_t s = 0x9E3779B97F4A7C15ull * (t + 1);
  auto naechste = [&] {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    return ((s >> 10) % bloecke * k + t) * kBlock + (s & (kBlock - 1));
  };
  size_t voraus[16];
  for (size_t& v : voraus) v = naechste();
  for (uint64_t i = 0; i < n; ++i) {
    const size_t z = voraus[i & 15];
    voraus[i & 15] = naechste();
    __builtin_prefetch(h + 4 * voraus[i & 15], 1);
    uint32_t* c = h + 4 * z;
    c[0] += 1, c[1] += 7, c[2] += 9, c[3] += 11;
  }
}

uint64_t Lesen_Laufen(const uint32_t* h, unsigned t, unsigned k) {
  const size_t n = 4 * kSpeicher_Zellen, a = n * t / k, e = n * (t + 1) / k;
  uint64_t summe = 0;
  for (size_t i = a; i < e; ++i) summe += h[i];
  return summe;
}

void Speicher_Messen(benchmark::State& state, unsigned k, bool zufall, std::vector<double>& raten) {
  uint32_t* h = Speicher_Feld().data();
  constexpr uint64_t kUpdates = 50000000;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    std::vector<uint64_t> summe(k);
    for (unsigned t = 0; t < k; ++t)
      pool.emplace_back([&, t] {
        if (zufall) {
          Zufall_Laufen(h, t, k, kUpdates);
        } else {
          summe[t] = Lesen_Laufen(h, t, k);
        }
      });
    for (auto& th : pool) th.join();
    benchmark::DoNotOptimize(summe.data());
    const double sek = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    raten.push_back((zufall ? double(kUpdates) * k : 16.0 * kSpeicher_Zellen) / sek);
  }
}
void BM_Speicher_Zufall_EinThread(benchmark::State& s) { Speicher_Messen(s, 1, true, g_zufall_eins); }
void BM_Speicher_Zufall_AlleKerne(benchmark::State& s) { Speicher_Messen(s, Kerne(), true, g_zufall_alle); }
void BM_Speicher_Lesen_EinThread(benchmark::State& s) { Speicher_Messen(s, 1, false, g_lesen_eins); }
void BM_Speicher_Lesen_AlleKerne(benchmark::State& s) { Speicher_Messen(s, Kerne(), false, g_lesen_alle); }

BENCHMARK(BM_Minimal)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Minimal_AlleKerne)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Renderer_EinThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Renderer_AlleKerne)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Renderer_Farbig_EinThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Speicher_Zufall_EinThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Speicher_Zufall_AlleKerne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Speicher_Lesen_EinThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Speicher_Lesen_AlleKerne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

std::string Last() {
  char puffer[128] = {};
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (!std::fgets(puffer, sizeof puffer, f)) puffer[0] = 0;
    std::fclose(f);
  }
  std::string s = puffer;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Median, smallest and largest of the iterations.
struct Lage {
  double median = 0, min = 0, max = 0;
};
Lage Lage_von(std::vector<double> v) {
  Lage l;
  if (v.empty()) return l;
  std::sort(v.begin(), v.end());
  l.median = v[v.size() / 2];
  l.min = v.front();
  l.max = v.back();
  return l;
}

int main(int argc, char** argv) {
  Gross_Anmelden();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const Lage m = Lage_von(g_minimal), ma = Lage_von(g_minimal_alle), e = Lage_von(g_eins),
             a = Lage_von(g_alle), f = Lage_von(g_farbig);
  // The spread pairs the worst with the best figure on either side.
  if (m.median > 0 && e.median > 0) {
    std::printf("one thread / minimal loop: %.2f (%.2f .. %.2f; needs 0.8)\n", e.median / m.median,
                e.min / m.max, e.max / m.min);
  }
  if (m.median > 0 && f.median > 0) {
    std::printf("coloured fern, blended, one thread / minimal loop: %.2f (%.2f .. %.2f)\n", f.median / m.median,
                f.min / m.max, f.max / m.min);
  }
  if (e.median > 0 && a.median > 0) {
    std::printf("all %u cores / one thread: %.2f (%.2f .. %.2f; needs %.2f = 0.7 x cores)\n", Kerne(),
                a.median / e.median, a.min / e.max, a.max / e.min, 0.7 * Kerne());
  }
  if (m.median > 0 && ma.median > 0) {
    std::printf("minimal loop, all %u cores / one thread: %.2f (%.2f .. %.2f; the same loop on every core, for reference)\n",
                Kerne(), ma.median / m.median, ma.min / m.max, ma.max / m.min);
  }
  if (m.median > 0 && ma.median > 0) {
    for (const Gross_Lauf& l : g_gross) {
      const Lage z = Lage_von(l.zeichnen), g = Lage_von(l.ganz);
      if (z.median <= 0) continue;
      // All cores are read against the minimal loop's own all-core figure.
      const Lage& bezug = l.threads == 1 ? m : ma;
      std::printf("export %dx%d, %2d thread(s)%s: sampling / minimal loop%s: %.2f (%.2f .. %.2f), whole render: %.2f\n",
                  l.breite, l.hoehe, l.threads, l.alt ? " before" : "", l.threads == 1 ? "" : " on all cores", z.median / bezug.median,
                  z.min / bezug.max, z.max / bezug.min, g.median / bezug.median);
    }
    // Round by round: each 3200 x 2400 render against the 800 x 600 one of its round.
    for (const Gross_Lauf& l : g_gross) {
      if (l.breite != 3200 || l.alt) continue;
      for (const Gross_Lauf& k : g_gross)
        if (k.breite == 800 && k.threads == l.threads && !k.alt && !k.zeichnen.empty() &&
            k.zeichnen.size() == l.zeichnen.size()) {
          std::vector<double> q;
          for (size_t i = 0; i < l.zeichnen.size(); ++i) q.push_back(l.zeichnen[i] / k.zeichnen[i]);
          const Lage r = Lage_von(q);
          std::printf("export 3200x2400 / 800x600 sampling, %2d thread(s): %.2f (%.2f .. %.2f over %zu rounds; needs 0.5)\n",
                      l.threads, r.median, r.min, r.max, q.size());
        }
    }
    // How well the export scales: its own all-core speed-up over one thread, against the minimal
    // loop's speed-up on the same cores.
    for (const Gross_Lauf& l : g_gross) {
      if (l.threads == 1 || l.alt || l.zeichnen.empty()) continue;
      for (const Gross_Lauf& k : g_gross)
        if (k.breite == l.breite && k.threads == 1 && !k.alt && !k.zeichnen.empty()) {
          const double skal = Lage_von(l.zeichnen).median / Lage_von(k.zeichnen).median;
          std::printf("export %dx%d sampling, %d threads / one thread: %.2f = %.2f x the minimal loop's scaling (needs 0.8)\n",
                      l.breite, l.hoehe, l.threads, skal, skal / (ma.median / m.median));
        }
    }
    const Lage ze = Lage_von(g_zufall_eins), za = Lage_von(g_zufall_alle), le = Lage_von(g_lesen_eins),
               la = Lage_von(g_lesen_alle);
    if (ze.median > 0 && za.median > 0 && le.median > 0 && la.median > 0) {
      const double skal_min = ma.median / m.median;
      std::printf("memory, random 16-byte cell updates in 491 MB: one thread %.0f M/s, all %u cores %.0f M/s, "
                  "scaling %.2f = %.2f x the minimal loop's scaling\n",
                  ze.median / 1e6, Kerne(), za.median / 1e6, za.median / ze.median,
                  za.median / ze.median / skal_min);
      // A render that updates one random cell per hit cannot sample faster than this.
      std::printf("memory, random updates / minimal loop (the ceiling of sampling into a 491 MB histogram): "
                  "one thread %.2f, all cores %.2f\n",
                  ze.median / m.median, za.median / ma.median);
      std::printf("memory, sequential read of 491 MB: one thread %.1f GB/s, all cores %.1f GB/s, scaling %.2f = "
                  "%.2f x the minimal loop's scaling\n",
                  le.median / 1e9, la.median / 1e9, la.median / le.median, la.median / le.median / skal_min);
    }
    std::printf("load average at the end: %s\n", Last().c_str());
  }
  return 0;
}
