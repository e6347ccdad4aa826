// Shading of the histogram renderer.
//
//   Workers        Parallel_Ausfuehren
//   Cells          Zellen_Lesen, Parallel_Nullen, Parallel_Kopieren
//   The estimator  Schaetzer_Radius, Dichte_Schaetzen
//   The smoothing  Rauschen_Glaetten
//   Windows        Schatten_Fenster_Planen, Schatten_Fenster_Speicher, Histogramm_Treffer
#include "picture/schattierung.h"

#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace farnwerk {

// Workers ----------------------------------------------------------------------------------------

namespace {

// Threads that wait for the items of one call at a time. Made on first use and kept (never
// destroyed: they sleep until the process ends).
struct Arbeiter {
  std::mutex aufruf;  // one call at a time
  std::mutex mx;
  std::condition_variable cv, fertig_cv;
  const std::function<void(size_t)>* fn = nullptr;
  size_t n = 0;
  std::atomic<size_t> naechstes{0};
  int gewuenscht = 0;  // workers this call takes
  int laufen = 0;      // workers still in this call
  uint64_t generation = 0;
  std::vector<std::thread> pool;

  void Arbeiten(const std::function<void(size_t)>& f, size_t m) {
    for (size_t i; (i = naechstes.fetch_add(1)) < m;) f(i);
  }
  void Schleife(int nummer) {
    uint64_t gesehen = 0;
    std::unique_lock<std::mutex> l(mx);
    for (;;) {
      cv.wait(l, [&] { return generation != gesehen; });
      gesehen = generation;
      if (nummer >= gewuenscht) continue;
      const std::function<void(size_t)>* f = fn;
      const size_t m = n;
      l.unlock();
      Arbeiten(*f, m);
      l.lock();
      if (--laufen == 0) fertig_cv.notify_one();
    }
  }
};

Arbeiter& Die_Arbeiter() {
  static Arbeiter* a = new Arbeiter;
  return *a;
}

}  // namespace

void Parallel_Ausfuehren(int threads, size_t n, const std::function<void(size_t)>& fn) {
  const int t = static_cast<int>(std::min<size_t>(size_t(std::max(1, threads)), n));
  if (t <= 1) {
    for (size_t i = 0; i < n; ++i) fn(i);
    return;
  }
  Arbeiter& a = Die_Arbeiter();
  std::lock_guard<std::mutex> eins(a.aufruf);
  {
    std::unique_lock<std::mutex> l(a.mx);
    while (static_cast<int>(a.pool.size()) < t - 1) {
      const int nummer = static_cast<int>(a.pool.size());
      a.pool.emplace_back([&a, nummer] { a.Schleife(nummer); });
      a.pool.back().detach();
    }
    a.fn = &fn;
    a.n = n;
    a.naechstes = 0;
    a.gewuenscht = t - 1;
    a.laufen = t - 1;
    ++a.generation;
  }
  a.cv.notify_all();
  a.Arbeiten(fn, n);
  std::unique_lock<std::mutex> l(a.mx);
  a.fertig_cv.wait(l, [&] { return a.laufen == 0; });
}

namespace {

constexpr uint32_t kTafel = 1u << 14;  // counts below this use tables
// Densities are taken relative to the picture's mean (hits per subpixel over the whole picture),
// so a picture looks the same at every quality. At this many times the mean a pixel reaches full
// tone at brightness 1.
constexpr double kVoll = 5;
// Dense ink on a white ground ends this much darker than its colour.
constexpr double kTiefe = 0.3;
// and its coverage is 1 - (1 - coverage)^(1 + this): more opaque than light on black.
constexpr double kDeckkraft = 0.6;
// Above this the tone bends over softly towards full instead of clipping, so the densest parts
// keep their differences.
constexpr double kKnie = 0.8;

// Below this tone the gamma is a straight line, so it does not lift the faintest ink (a lone
// hit spread by the estimator) into a visible halo.
constexpr double kSchwelle = 0.01;
// The share of the hits that fall below the density where the tone is full.
constexpr double kBezug_Anteil = 0.8;

// A subpixel's coverage from its log-density tone: gamma, then the soft shoulder.
inline double Ton_Kurve(double ton, double inv_gamma) {
  const double g = ton < kSchwelle ? ton * std::pow(kSchwelle, inv_gamma - 1) : std::pow(ton, inv_gamma);
  if (g <= kKnie) return g;
  return kKnie + (1 - kKnie) * (1 - std::exp(-(g - kKnie) / (1 - kKnie)));
}

// The flame renderers' tone: full (1) at brightness 4 where the hits per unit square of the
// plane, against all samples, are e - 1; a lone unit's worth of density at brightness 4 gives
// 268 / 256 log 2 of it.
constexpr double kFlam3_Ton = 268.0 / 256.0;

// Their gamma: below the threshold it blends into the straight line through the threshold's
// value, so the faintest ink is not lifted into a haze.
inline double Flam3_Gamma(double ton, double inv_gamma, double schwelle) {
  const double g = std::pow(ton, inv_gamma);
  if (!(ton < schwelle)) return g;
  const double anteil = ton / schwelle;
  return (1 - anteil) * ton * std::pow(schwelle, inv_gamma - 1) + anteil * g;
}

// Their highlights: a colour beyond full in some channel is clipped per channel (power below 0),
// or scaled back to its hue and bent towards white by 1 - m^-power (m its largest channel).
inline void Flam3_Lichter(double res[3], double potenz) {
  const double m = std::max({res[0], res[1], res[2]});
  if (!(m > 1)) return;
  if (potenz < 0) {
    for (int q = 0; q < 3; ++q) res[q] = std::min(res[q], 1.0);
    return;
  }
  const double weiss = 1 - std::pow(m, -potenz);
  for (int q = 0; q < 3; ++q) {
    const double v = res[q] / m;
    res[q] = v + (1 - v) * weiss;
  }
}

// Cells ------------------------------------------------------------------------------------------

void Zellen_Lesen(const Kern& k, const uint32_t* hist, const std::vector<Farbe_RGB>& slot_farbe, float* z,
                  size_t zellen, int threads) {
  Parallel(threads, zellen, [&](size_t a, size_t e) {
    for (size_t i = a; i < e; ++i) {
      float* o = z + 4 * i;
      if (k.rgb) {
        const uint32_t* c = hist + 4 * i;
        o[0] = float(c[0]);
        o[1] = float(c[1]);
        o[2] = float(c[2]);
        o[3] = float(c[3]);
        continue;
      }
      const uint32_t* c = hist + size_t(k.slots) * i;
      double n = 0, r = 0, g = 0, b = 0;
      for (uint32_t s = 0; s < k.slots; ++s) {
        n += c[s];
        r += double(c[s]) * slot_farbe[s].r;
        g += double(c[s]) * slot_farbe[s].g;
        b += double(c[s]) * slot_farbe[s].b;
      }
      o[0] = float(n);
      o[1] = float(r);
      o[2] = float(g);
      o[3] = float(b);
    }
  });
}

// Zeroing and copying large buffers in slices on the threads.
void Parallel_Nullen(int threads, float* p, size_t n) {
  Parallel(threads, n, [&](size_t a, size_t e) { std::memset(p + a, 0, (e - a) * sizeof(float)); });
}
void Parallel_Kopieren(int threads, float* ziel, const float* quelle, size_t n) {
  Parallel(threads, n, [&](size_t a, size_t e) { std::memcpy(ziel + a, quelle + a, (e - a) * sizeof(float)); });
}

// The estimator ----------------------------------------------------------------------------------

// Discs for radii in quarter subpixels: Gaussian weights (sigma half the radius), cut at the
// radius and normalised to 1.
struct Scheibe {
  int h = 0;  // half size: the disc covers (2h + 1)^2 cells
  std::vector<float> w;
};

Scheibe Scheibe_Bauen(double r) {
  Scheibe s;
  s.h = static_cast<int>(std::floor(r));
  const int n = 2 * s.h + 1;
  s.w.assign(size_t(n) * n, 0);
  double summe = 0;
  for (int dy = -s.h; dy <= s.h; ++dy)
    for (int dx = -s.h; dx <= s.h; ++dx) {
      const double d2 = double(dx * dx + dy * dy);
      if (d2 > r * r) continue;
      const double w = std::exp(-2 * d2 / (r * r));
      s.w[size_t(dy + s.h) * n + size_t(dx + s.h)] = float(w);
      summe += w;
    }
  for (float& w : s.w) w = float(w / summe);
  return s;
}

}  // namespace

double Schaetzer_Radius(double treffer, double radius, double kurve) {
  return radius / std::pow(std::max(1.0, treffer), kurve);
}

void Dichte_Schaetzen(const float* in, float* out, int breite, int hoehe, int ss, double radius, double kurve,
                      int threads, bool out_null) {
  const size_t zellen = size_t(breite) * size_t(hoehe);
  if (!out_null) Parallel_Nullen(threads, out, zellen * 4);
  ss = std::max(1, ss);
  // Radii in quarter subpixels. A disc narrower than one subpixel is the cell alone: such cells
  // keep their ink as they are.
  constexpr int kKleinste = 4;
  const int stufen = static_cast<int>(std::lround(radius * ss * 4));
  if (stufen < kKleinste) {
    Parallel_Kopieren(threads, out, in, zellen * 4);
    return;
  }
  std::vector<Scheibe> scheiben(size_t(stufen) + 1);
  for (int q = kKleinste; q <= stufen; ++q) scheiben[q] = Scheibe_Bauen(q / 4.0);
  auto stufe_von = [&](double n) { return static_cast<int>(std::lround(Schaetzer_Radius(n, radius, kurve) * ss * 4)); };
  // Hits beyond this many in a pixel leave it alone.
  double scharf = 1;
  while (scharf < 1e9 && stufe_von(scharf) >= kKleinste) scharf *= 2;
  std::vector<int> stufe_tafel(std::min<size_t>(size_t(scharf) + 1, kTafel));
  for (size_t n = 0; n < stufe_tafel.size(); ++n) stufe_tafel[n] = std::min(stufen, stufe_von(double(n)));
  auto stufe = [&](float n) {
    if (n >= float(scharf)) return 0;
    const uint32_t i = static_cast<uint32_t>(n);
    if (float(i) == n && i < stufe_tafel.size()) return stufe_tafel[i];
    return std::min(stufen, stufe_von(n));
  };

  // The disc of every subpixel, from the hits in its whole pixel: a pixel's count is the
  // noise-free part of the figure, so the radius does not jump from subpixel to subpixel.
  const int pb = (breite + ss - 1) / ss, ph = (hoehe + ss - 1) / ss;
  std::vector<float> treffer(size_t(pb) * size_t(ph), 0);
  Parallel_Stuecke(threads, size_t(ph), [&](size_t py) {
    for (int px = 0; px < pb; ++px) {
      float n = 0;
      for (int y = int(py) * ss; y < std::min(hoehe, int(py + 1) * ss); ++y)
        for (int x = px * ss; x < std::min(breite, (px + 1) * ss); ++x) n += in[4 * (size_t(y) * breite + x)];
      treffer[py * pb + px] = n;
    }
  });
  // The radius from the densest pixel around: a pixel at the edge of a dense part has few hits
  // because it is only partly covered, and must not be blurred into its surroundings.
  std::vector<uint16_t> stufe_px(size_t(pb) * size_t(ph), 0);
  constexpr int umkreis = 1;
  Parallel_Stuecke(threads, size_t(ph), [&](size_t py) {
    for (int px = 0; px < pb; ++px) {
      if (!(treffer[py * pb + px] > 0)) continue;
      float n = 0;
      for (int y = std::max(0, int(py) - umkreis); y <= std::min(ph - 1, int(py) + umkreis); ++y)
        for (int x = std::max(0, px - umkreis); x <= std::min(pb - 1, px + umkreis); ++x) n = std::max(n, treffer[size_t(y) * pb + x]);
      stufe_px[py * pb + px] = static_cast<uint16_t>(stufe(n));
    }
  });

  // Bands of rows at least as high as a disc is wide: the bands of one parity never write the
  // same cell, so each parity runs in parallel and every cell is summed in the same order
  // whatever the number of threads.
  const int H = std::max(16, 2 * scheiben[stufen].h + 2);
  const int baender = (hoehe + H - 1) / H;
  for (int paritaet = 0; paritaet < 2; ++paritaet) {
    Parallel_Stuecke(threads, size_t((baender + 1 - paritaet) / 2), [&](size_t j) {
      const int band = 2 * static_cast<int>(j) + paritaet;
      const int y0 = band * H, y1 = std::min(hoehe, y0 + H);
      for (int y = y0; y < y1; ++y) {
        const uint16_t* zeile_stufe = &stufe_px[size_t(y / ss) * pb];
        for (int x = 0; x < breite; ++x) {
          const float* c = in + 4 * (size_t(y) * breite + x);
          if (c[0] == 0) continue;
          const int q = zeile_stufe[x / ss];
          if (q < kKleinste) {
            float* o = out + 4 * (size_t(y) * breite + x);
            for (int i = 0; i < 4; ++i) o[i] += c[i];
            continue;
          }
          const Scheibe& s = scheiben[q];
          const int n = 2 * s.h + 1;
          const int xa = std::max(0, x - s.h), xe = std::min(breite - 1, x + s.h);
          const int ya = std::max(0, y - s.h), ye = std::min(hoehe - 1, y + s.h);
          // At the edges the part of the disc inside takes all of the ink.
          float f = 1;
          if (xa != x - s.h || xe != x + s.h || ya != y - s.h || ye != y + s.h) {
            double innen = 0;
            for (int yy = ya; yy <= ye; ++yy)
              for (int xx = xa; xx <= xe; ++xx) innen += s.w[size_t(yy - y + s.h) * n + size_t(xx - x + s.h)];
            f = float(1 / innen);
          }
          for (int yy = ya; yy <= ye; ++yy) {
            const float* w = &s.w[size_t(yy - y + s.h) * n];
            float* o = out + 4 * (size_t(yy) * breite);
            for (int xx = xa; xx <= xe; ++xx) {
              const float g = w[xx - x + s.h] * f;
              if (g == 0) continue;
              float* p = o + 4 * xx;
              p[0] += c[0] * g;
              p[1] += c[1] * g;
              p[2] += c[2] * g;
              p[3] += c[3] * g;
            }
          }
        }
      }
    });
  }
}

// The smoothing ----------------------------------------------------------------------------------

namespace {

// Counts of a pair that differ by more than this many times the square root of their sum are
// taken as real structure: the Poisson spread of the difference of two equal counts is that
// square root, so chance differences are averaged and edges are not.
constexpr float kSpanne = 2.5f;
// Beyond this many hits a cell's noise is below one step of an 8-bit tone.
constexpr float kRuhig = 4096;
constexpr int kGlaett_Band = 64;       // rows per work item
constexpr int kGlaett_Reichweite = 2;  // cells a result reads from: one per pass

// Square roots of a row's counts, -1 where a cell takes no part (no hits, or too many).
void Wurzeln(const float* zeile, float* w, int breite) {
  for (int x = 0; x < breite; ++x) {
    const float n = zeile[4 * x];
    w[x] = n > 0 && n <= kRuhig ? std::sqrt(n) : -1.0f;
  }
}

// One pass over a row: each cell gets (1 - t)^2 / 9 of the difference to each neighbour, t the
// pair's difference against its spread, so a cell with 8 equal neighbours becomes nearly their
// mean, and the weight of a pair is the same from both sides (the ink one gives is the ink the
// other gets). The difference is taken between square roots of the counts, whose chance spread
// is the same at every count: (sqrt n - sqrt m)^2 is about (n - m)^2 / (2 (n + m)) for close
// counts, and needs no division per pair. zeilen and w: the rows above, at and below (w with
// a margin of -1 on either side; a row beyond the picture is all -1 and never read).
// A cell's four floats in one register.
typedef float Zelle4 __attribute__((vector_size(16)));
inline Zelle4 Laden(const float* p) {
  Zelle4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void Glaetten_Zeile(const float* const zeilen[3], const float* const w[3], float* aus, int breite) {
  constexpr float je_t = 2 / (kSpanne * kSpanne);
  for (int x = 0; x < breite; ++x) {
    const float* c = zeilen[1] + 4 * size_t(x);
    float* o = aus + 4 * size_t(x);
    const float s = w[1][x];
    if (s < 0) {
      // Written only where it changes, so the pages of empty parts stay untouched.
      if (std::memcmp(o, c, 4 * sizeof(float)) != 0) std::memcpy(o, c, 4 * sizeof(float));
      continue;
    }
    const Zelle4 cv = Laden(c);
    Zelle4 acc = {0, 0, 0, 0};
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const float sd = w[dy][x + dx];
        if (sd < 0 || (dx == 0 && dy == 1)) continue;
        const float d = s - sd, t = d * d * je_t;
        if (t >= 1) continue;
        acc += (1 - t) * (1 - t) * (Laden(zeilen[dy] + 4 * ptrdiff_t(x + dx)) - cv);
      }
    const Zelle4 v = cv + acc * (1.0f / 9);
    std::memcpy(o, &v, sizeof v);
  }
}

}  // namespace

void Rauschen_Glaetten(float* z, int breite, int hoehe, int threads) {
  if (breite <= 0 || hoehe <= 0) return;
  const size_t zeile = size_t(breite) * 4;
  const int baender = (hoehe + kGlaett_Band - 1) / kGlaett_Band;
  // Each band is smoothed in place from top to bottom, a row overwritten once the rows below no
  // longer read it. The rows a band reads of its neighbours are copied first, as they were, so
  // the bands run at once and every cell comes out as from the whole picture in one go.
  constexpr int R = kGlaett_Reichweite;
  std::vector<float> raender(size_t(baender) * 2 * R * zeile, 0.0f);
  Parallel_Stuecke(threads, size_t(baender), [&](size_t b) {
    const int b0 = static_cast<int>(b) * kGlaett_Band, b1 = std::min(hoehe, b0 + kGlaett_Band);
    for (int j = 0; j < R; ++j) {
      if (b0 + j < b1) std::memcpy(&raender[(b * 2 * R + j) * zeile], z + size_t(b0 + j) * zeile, zeile * sizeof(float));
      if (b1 - R + j >= b0)
        std::memcpy(&raender[(b * 2 * R + R + j) * zeile], z + size_t(b1 - R + j) * zeile, zeile * sizeof(float));
    }
  });
  Parallel_Stuecke(threads, size_t(baender), [&](size_t b) {
    const int b0 = static_cast<int>(b) * kGlaett_Band, b1 = std::min(hoehe, b0 + kGlaett_Band);
    // The cells of row y as they were: the band's own (still untouched when read), else the
    // copied rows of the bands around.
    auto vorher = [&](int y) -> const float* {
      if (y >= b0 && y < b1) return z + size_t(y) * zeile;
      if (y < b0) return &raender[((b - 1) * 2 * R + R + (y - (b0 - R))) * zeile];
      return &raender[((b + 1) * 2 * R + (y - b1)) * zeile];
    };
    const size_t wb = size_t(breite) + 2;
    // Rings of three rows: square roots of the rows as they were and after the first pass, and
    // the first pass's cells.
    std::vector<float> w0(3 * wb, -1.0f), w1(3 * wb, -1.0f), p1(3 * zeile, 0.0f);
    auto ring = [](int y) { return size_t((y % 3 + 3) % 3); };
    auto w0_zeile = [&](int y) { return &w0[ring(y) * wb + 1]; };
    auto w1_zeile = [&](int y) { return &w1[ring(y) * wb + 1]; };
    auto p1_zeile = [&](int y) { return &p1[ring(y) * zeile]; };
    auto w0_fuellen = [&](int y) {
      float* w = w0_zeile(y);
      if (y < 0 || y >= hoehe) return static_cast<void>(std::fill(w, w + breite, -1.0f));
      Wurzeln(vorher(y), w, breite);
    };
    // The first pass of row y, from the rows as they were (w0 of y - 1 .. y + 1 filled).
    auto erster = [&](int y) {
      float* w = w1_zeile(y);
      if (y < 0 || y >= hoehe) return static_cast<void>(std::fill(w, w + breite, -1.0f));
      const float* zn[3] = {y > 0 ? vorher(y - 1) : nullptr, vorher(y), y + 1 < hoehe ? vorher(y + 1) : nullptr};
      const float* wn[3] = {w0_zeile(y - 1), w0_zeile(y), w0_zeile(y + 1)};
      Glaetten_Zeile(zn, wn, p1_zeile(y), breite);
      Wurzeln(p1_zeile(y), w, breite);
    };
    for (int y = b0 - 2; y <= b0; ++y) w0_fuellen(y);
    erster(b0 - 1);
    w0_fuellen(b0 + 1);
    erster(b0);
    for (int y = b0; y < b1; ++y) {
      // Row y + 1 of the first pass reads row y + 2 as it was; the second pass of row y then
      // writes row y, which nothing reads any more.
      w0_fuellen(y + 2);
      erster(y + 1);
      const float* zn[3] = {y > 0 ? p1_zeile(y - 1) : nullptr, p1_zeile(y), y + 1 < hoehe ? p1_zeile(y + 1) : nullptr};
      const float* wn[3] = {w1_zeile(y - 1), w1_zeile(y), w1_zeile(y + 1)};
      Glaetten_Zeile(zn, wn, z + size_t(y) * zeile, breite);
    }
  });
}

namespace {

// Windows ----------------------------------------------------------------------------------------

// The estimator's largest disc reaches this many subpixels from its cell (0: it copies).
int Schaetzer_Reichweite(double radius, int ss) {
  const long stufen = std::lround(radius * ss * 4);
  return stufen < 4 ? 0 : static_cast<int>(stufen / 4);
}

// A window's floats: a thirty-second of the picture's, within these bounds, and at least four
// halos high, so that neither the halo nor the start of a window's stages costs much.
constexpr size_t kFenster_Min = size_t(8) << 20, kFenster_Max = size_t(32) << 20;

}  // namespace

Schatten_Fenster Schatten_Fenster_Planen(const Bild_Einstellungen& e, int breite, int hoehe, size_t fenster_bytes) {
  const int ss = std::clamp(e.ueberabtastung, 1, Bild_Ueberabtastung_Max);
  Schatten_Fenster f;
  // The filter reads ss subpixel rows beyond a window. With the estimator, the cells it reads
  // there must get their whole ink: their discs (h rows) lie inside and so do the pixels around
  // theirs, from which their radius comes (one pixel); a disc cut by the window's edge would be
  // renormalised as at the picture's edge.
  // The smoothing after it reads one cell further per pass.
  int rand = ss;
  if (e.schaetzer > 0) {
    const int h = Schaetzer_Reichweite(e.schaetzer, ss);
    rand = std::max({ss + h + std::max(h, ss), 3 * ss + h - 1, ss + 2 * h}) + kGlaett_Reichweite;
    f.glaetten = true;
  }
  f.rand = (rand + ss - 1) / ss * ss;
  const size_t zeile = size_t(std::max(1, breite)) * ss * 4 * sizeof(float) * ss;  // per output row
  const size_t bild = zeile * size_t(std::max(1, hoehe));
  const size_t bytes = fenster_bytes ? fenster_bytes : std::clamp(bild / 32, kFenster_Min, kFenster_Max);
  const size_t zeilen = std::max<size_t>({1, bytes / zeile, size_t(4 * f.rand / ss)});
  f.zeilen = static_cast<int>(std::min<size_t>(zeilen, size_t(std::max(1, hoehe))));
  return f;
}

size_t Schatten_Fenster_Speicher(const Kern& k, const Schatten_Fenster& f, int breite, int ss,
                                 bool floats_im_histogramm) {
  const size_t W = size_t(std::max(0, breite)) * ss, zeilen = size_t(f.zeilen) * ss + 2 * size_t(f.rand);
  const size_t zelle = 4 * sizeof(float);
  // The cells as floats (unless in the histogram), the estimator's or the tone's copy, the
  // filtered rows, the estimator's figures per pixel and the smoothing's rows.
  const size_t roh = floats_im_histogramm && k.rgb ? 0 : zeilen * W * zelle;
  // The smoothing: per band of rows the copied rows around it, and the rings of the band at work.
  const size_t glaetten = f.glaetten ? (zeilen / kGlaett_Band + 1) * (2 * kGlaett_Reichweite + 5) * W * zelle : 0;
  return roh + zeilen * W * zelle + (size_t(f.zeilen) + 2) * ss * size_t(breite) * zelle +
         zeilen / ss * size_t(breite) * (sizeof(float) + sizeof(uint16_t)) + glaetten;
}

uint64_t Histogramm_Treffer(const Kern& k, const uint32_t* hist, size_t zellen, int threads) {
  const size_t stuecke = std::max<size_t>(1, std::min<size_t>(64, zellen / 65536));
  std::vector<uint64_t> teil(stuecke, 0);
  Parallel_Stuecke(threads, stuecke, [&](size_t s) {
    const size_t a = zellen * s / stuecke, e = zellen * (s + 1) / stuecke;
    uint64_t summe = 0;
    if (k.rgb) {
      for (size_t i = a; i < e; ++i) summe += hist[4 * i];
    } else {
      for (size_t i = a * k.slots; i < e * k.slots; ++i) summe += hist[i];
    }
    teil[s] = summe;
  });
  uint64_t summe = 0;
  for (uint64_t t : teil) summe += t;
  return summe;
}

namespace {

// Counts in bins: exact below 1024, above in 32 steps per power of two.
constexpr int kBin_Exakt = 1024;
constexpr int kBins = kBin_Exakt + 54 * 32;
inline int Bin(uint64_t n) {
  if (n < kBin_Exakt) return static_cast<int>(n);
  const int e = 63 - __builtin_clzll(n);
  return kBin_Exakt + (e - 10) * 32 + static_cast<int>((n >> (e - 5)) & 31);
}
inline double Bin_Wert(int b) {
  if (b < kBin_Exakt) return b;
  const int e = (b - kBin_Exakt) / 32 + 10, m = (b - kBin_Exakt) % 32;
  return std::ldexp(32.0 + m, e - 5);
}

}  // namespace

void Dichte_Zaehlen(const Kern& k, const uint32_t* hist, size_t zellen, int threads, Dichte_Verteilung& v) {
  v.bins.resize(kBins, 0);
  const size_t stuecke = std::max<size_t>(1, std::min<size_t>(64, zellen / 65536));
  std::vector<std::vector<uint64_t>> teil(stuecke);
  Parallel_Stuecke(threads, stuecke, [&](size_t s) {
    std::vector<uint64_t>& h = teil[s];
    h.assign(kBins, 0);
    const size_t a = zellen * s / stuecke, e = zellen * (s + 1) / stuecke;
    for (size_t i = a; i < e; ++i) {
      uint64_t n = 0;
      if (k.rgb) {
        n = hist[4 * i];
      } else {
        for (uint32_t c = 0; c < k.slots; ++c) n += hist[i * k.slots + c];
      }
      if (n) h[Bin(n)] += n;
    }
  });
  for (const auto& h : teil)
    for (int b = 0; b < kBins; ++b) v.bins[b] += h[b];
}

double Dichte_Bezug(const Dichte_Verteilung& v) {
  uint64_t belegt = 0;
  for (uint64_t n : v.bins) belegt += n;
  if (belegt == 0) return 0;
  const double ziel = kBezug_Anteil * double(belegt);
  uint64_t bisher = 0;
  for (size_t b = 0; b < v.bins.size(); ++b) {
    bisher += v.bins[b];
    if (double(bisher) >= ziel) return Bin_Wert(static_cast<int>(b));
  }
  return 0;
}

namespace {

// Taps of the supersampling filter: for each output position the first subpixel and its weights.
struct Filter {
  int breite = 1;  // taps per output position
  std::vector<int> erste;
  std::vector<float> w;  // breite per output position, normalised over the subpixels inside
};

// A pixel is the mean of its own subpixels. The tone is lifted by the gamma after the filter, so
// any share a wider filter gave a neighbour would show as a seam beside every thin line; within
// its own pixel the supersampling still smooths each edge by its coverage.
Filter Filter_Bauen(int ausgabe, int ss) {
  Filter f;
  f.breite = ss;
  f.erste.resize(ausgabe);
  f.w.assign(size_t(ausgabe) * f.breite, 1.0f / float(ss));
  for (int x = 0; x < ausgabe; ++x) f.erste[x] = ss * x;
  return f;
}

// Runs fn(i) for every i in [0, n) on the threads, in pieces of rows.
template <class Fn>
void Zeilen_Parallel(int threads, int n, Fn fn) {
  const size_t stuecke = size_t(std::max(1, std::min(n, 4 * std::max(1, threads))));
  Parallel_Stuecke(threads, stuecke, [&](size_t s) {
    const int a = static_cast<int>(size_t(n) * s / stuecke), e = static_cast<int>(size_t(n) * (s + 1) / stuecke);
    for (int i = a; i < e; ++i) fn(i);
  });
}

}  // namespace

void Schattieren(const Kern& k, uint32_t* hist, int breite, int hoehe, const Schattierung& s,
                 std::vector<uint8_t>& out, int threads, bool ueberschreiben) {
  const int ss = std::clamp(s.e.ueberabtastung, 1, Bild_Ueberabtastung_Max);
  const bool alpha = s.e.hintergrund == Bild_Hintergrund::Transparent;
  out.assign(size_t(breite) * size_t(hoehe) * (alpha ? 4 : 3) * (s.tiefe == 16 ? 2 : 1), 0);
  if (breite <= 0 || hoehe <= 0) return;
  const uint64_t treffer = Histogramm_Treffer(k, hist, size_t(breite) * ss * size_t(hoehe) * ss, threads);
  Schattieren_Band(k, hist, 0, hoehe * ss, breite, hoehe, treffer, s, out.data(), 0, hoehe, threads, ueberschreiben);
}

void Schattieren_Band(const Kern& k, uint32_t* band, int h0, int h1, int breite, int hoehe, uint64_t treffer,
                      const Schattierung& s, uint8_t* out, int y0, int y1, int threads, bool ueberschreiben) {
  const Bild_Einstellungen& e = s.e;
  const int ss = std::clamp(e.ueberabtastung, 1, Bild_Ueberabtastung_Max);
  const int W = breite * ss, H = hoehe * ss;
  const bool alpha = e.hintergrund == Bild_Hintergrund::Transparent;
  const int kanaele = alpha ? 4 : 3;
  // A channel's value 0..1 into the picture: 8 bits, or 16 in host order.
  uint16_t* const out16 = reinterpret_cast<uint16_t*>(out);
  auto schreiben = [&](size_t i, double v) {
    if (s.tiefe == 16) {
      out16[i] = static_cast<uint16_t>(std::lround(v * 65535));
    } else {
      out[i] = static_cast<uint8_t>(std::lround(v * 255));
    }
  };
  if (breite <= 0 || y0 >= y1) return;
  const Schatten_Fenster fenster = Schatten_Fenster_Planen(e, breite, hoehe, s.fenster_bytes);
  const double mittel = double(std::max(treffer, s.proben)) / (double(W) * double(H));
  const bool schaetzen = e.schaetzer > 0 && mittel > 0;
  // Full tone at the densest subpixels' density, never below kVoll times the mean. Read before
  // the cells turn into floats.
  double bezug = s.bezug;
  if (!(bezug > 0) && e.ton != Bild_Ton::Flam3) {
    Dichte_Verteilung v;
    Dichte_Zaehlen(k, band, size_t(h1 - h0) * W, threads, v);
    bezug = Dichte_Bezug(v);
  }
  const double voll = mittel > 0 ? std::max(kVoll, bezug / mittel) : kVoll;

  // Cells of n, r, g, b become floats in their own place when the histogram may go: at export
  // sizes that is the largest buffer saved.
  const bool im_platz = ueberschreiben && k.rgb;
  if (im_platz) {
    Parallel(threads, size_t(h1 - h0) * W * 4, [&](size_t a, size_t en) {
      for (size_t i = a; i < en; ++i) {
        uint32_t u;
        std::memcpy(&u, band + i, sizeof u);
        if (u == 0) continue;  // 0.0f has the same bits: pages never hit stay untouched
        const float f = float(u);
        std::memcpy(band + i, &f, sizeof f);
      }
    });
  }
  const size_t zeilen_max = size_t(std::min(H, fenster.zeilen * ss + 2 * fenster.rand));
  // Every stage writes its buffer whole before the next reads it: none needs zeroing first.
  const std::unique_ptr<float[]> roh_puffer(new float[im_platz ? 0 : zeilen_max * W * 4]);
  const std::unique_ptr<float[]> z_puffer(new float[schaetzen || im_platz ? zeilen_max * W * 4 : 0]);
  const std::unique_ptr<float[]> gefiltert(new float[size_t(std::min(H, (fenster.zeilen + 2) * ss)) * breite * 4]);
  const Filter fx = Filter_Bauen(breite, ss), fy = Filter_Bauen(hoehe, ss);
  const bool flam3 = e.ton == Bild_Ton::Flam3;
  // Ours: against the mean density, full at the densest parts'. Theirs: hits per unit square of
  // the plane against all samples (c / mittel is the density against the picture's mean; the
  // picture spans breite x hoehe / flaeche units).
  const double einheiten = s.flaeche > 0 ? double(breite) * double(hoehe) / s.flaeche : 1;
  const double skala = mittel > 0 ? (flam3 ? 1 / (mittel * einheiten) : 1 / mittel) : 0;
  const double norm = flam3 ? 4 * e.helligkeit * kFlam3_Ton : e.helligkeit / std::log1p(voll);
  const double inv_gamma = 1 / e.gamma, vib = e.vibrancy;
  const double hg[3] = {double(s.hg.r), double(s.hg.g), double(s.hg.b)};
  // How light the ground is, 0..1 (transparent: none, the picture is light on what lies below).
  const double hell = alpha ? 0.0 : (0.299 * hg[0] + 0.587 * hg[1] + 0.114 * hg[2]) / 255;

  for (int wy0 = y0; wy0 < y1; wy0 += fenster.zeilen) {
    const int wy1 = std::min(y1, wy0 + fenster.zeilen);
    const int sa = std::max(0, wy0 * ss - fenster.rand), se = std::min(H, wy1 * ss + fenster.rand);
    const size_t n = size_t(se - sa) * W;
    float* roh;
    if (im_platz) {
      roh = reinterpret_cast<float*>(band) + size_t(sa - h0) * W * 4;
    } else {
      roh = roh_puffer.get();
      Zellen_Lesen(k, band + size_t(sa - h0) * W * (k.rgb ? 4 : k.slots), s.slot_farbe, roh, n, threads);
    }
    float* z = roh;
    if (schaetzen) {
      z = z_puffer.get();
      Dichte_Schaetzen(roh, z, W, se - sa, ss, e.schaetzer, e.kurve, threads);
      Rauschen_Glaetten(z, W, se - sa, threads);
    } else if (im_platz) {
      // The tone is written in place; the band's cells are the next window's halo.
      z = z_puffer.get();
      Parallel_Kopieren(threads, z, roh, n * 4);
    }
    // The subpixel rows the filter reads: the window's own.
    const int fa = wy0 * ss, fe = std::min(H, wy1 * ss);

    // Tone per subpixel, (tone, tone times the mean colour) with the colour in 0..1, and the
    // filter along the rows in the same pass; then along the columns.
    Zeilen_Parallel(threads, fe - fa, [&](int j) {
      const float* zeile = z + size_t(fa - sa + j) * W * 4;
      float* o = &gefiltert[size_t(j) * breite * 4];
      for (int x = 0; x < breite; ++x) {
        float acc[4] = {0, 0, 0, 0};
        for (int t = 0; t < fx.breite; ++t) {
          const int i = fx.erste[x] + t;
          const float w = fx.w[size_t(x) * fx.breite + t];
          const float* c = &zeile[4 * size_t(i)];
          if (w == 0 || !(c[0] > 0)) continue;
          const double ton = std::log1p(c[0] * skala) * norm;
          const double f = ton / (255.0 * c[0]) * w;
          acc[0] += float(ton * w);
          acc[1] += float(c[1] * f);
          acc[2] += float(c[2] * f);
          acc[3] += float(c[3] * f);
        }
        std::memcpy(&o[4 * size_t(x)], acc, sizeof acc);
      }
    });

    Zeilen_Parallel(threads, wy1 - wy0, [&](int j) {
      const int y = wy0 + j;
      for (int x = 0; x < breite; ++x) {
        double acc[4] = {0, 0, 0, 0};
        for (int t = 0; t < fy.breite; ++t) {
          const int i = fy.erste[y] + t;
          const float w = fy.w[size_t(y) * fy.breite + t];
          if (w == 0) continue;
          const float* c = &gefiltert[4 * (size_t(i - fa) * breite + x)];
          for (int q = 0; q < 4; ++q) acc[q] += double(c[q]) * w;
        }
        const size_t o = (size_t(y) * breite + x) * kanaele;
        double res[3] = {0, 0, 0}, deckung = 0;
        if (acc[0] > 0 && flam3) {
          const double a = Flam3_Gamma(acc[0], inv_gamma, e.gamma_schwelle);
          for (int q = 0; q < 3; ++q) {
            const double p = std::max(0.0, acc[q + 1]);
            res[q] = vib * (p / acc[0]) * a + (1 - vib) * std::pow(p, inv_gamma);
          }
          Flam3_Lichter(res, e.lichter);
          deckung = std::min(a, 1.0);
        } else if (acc[0] > 0) {
          deckung = Ton_Kurve(acc[0], inv_gamma);
          for (int q = 0; q < 3; ++q) {
            const double p = std::max(0.0, acc[q + 1]);
            res[q] = vib * (p / acc[0]) * deckung + (1 - vib) * std::pow(p, inv_gamma);
          }
          // Per channel, a channel beyond full is scaled back with the others, keeping the hue.
          const double m = std::max({res[0], res[1], res[2]});
          if (m > 1)
            for (double& v : res) v /= m;
          // Ink on a light ground: where it is dense it also grows deeper (darker at its own
          // hue), as light on black grows brighter.
          // It also covers the paper sooner than light covers black, so what is dense reads in
          // its full colour and not as a tint.
          const double tief = 1 - kTiefe * hell * deckung * deckung;
          const double dicht = 1 - std::pow(1 - deckung, 1 + kDeckkraft * hell);
          const double f = deckung > 0 ? tief * dicht / deckung : 0;
          for (double& v : res) v *= f;
          deckung = dicht;
        }
        if (alpha) {
          for (int q = 0; q < 3; ++q) schreiben(o + q, std::clamp(deckung > 0 ? res[q] / deckung : 0.0, 0.0, 1.0));
          schreiben(o + 3, deckung);
        } else {
          for (int q = 0; q < 3; ++q) schreiben(o + q, std::clamp(res[q] + (1 - deckung) * hg[q] / 255, 0.0, 1.0));
        }
      }
    });
  }
}

}  // namespace farnwerk
