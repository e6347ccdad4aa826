// Shading of the histogram renderer.
// Sections: cells; the estimator; reference density; tone, filter and colour.
#include "picture/schattierung.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace farnwerk {

namespace {

constexpr uint32_t kTafel = 1u << 14;  // counts below this use tables
// Densities are taken relative to the picture's mean (hits per subpixel over the whole picture),
// so a picture looks the same at every quality. At this many times the mean a pixel reaches full
// tone at brightness 1.
constexpr double kVoll = 10;
constexpr double kFilter_Sigma = 0.45;  // the supersampling filter, in pixels

// Zeroed floats from calloc: pages that are never written cost no memory, which at export sizes
// is most of an attractor's empty surroundings.
struct Frei {
  void operator()(float* p) const { std::free(p); }
};
using Null_Floats = std::unique_ptr<float[], Frei>;
Null_Floats Null_Floats_Neu(size_t n) {
  Null_Floats p(static_cast<float*>(std::calloc(n, sizeof(float))));
  if (!p) throw std::bad_alloc();
  return p;
}

// ---- cells ----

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

// ---- the estimator ----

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
  if (!out_null) std::memset(out, 0, zellen * 4 * sizeof(float));
  ss = std::max(1, ss);
  // Radii in quarter subpixels. A disc narrower than one subpixel is the cell alone: such cells
  // keep their ink as they are.
  constexpr int kKleinste = 4;
  const int stufen = static_cast<int>(std::lround(radius * ss * 4));
  if (stufen < kKleinste) {
    std::memcpy(out, in, zellen * 4 * sizeof(float));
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

namespace {

// ---- mean density ----

// Hits per subpixel over the whole picture, summed in fixed pieces so the figure does not
// depend on the threads.
double Mittlere_Dichte(const float* z, size_t zellen, int threads) {
  const size_t stuecke = std::max<size_t>(1, std::min<size_t>(64, zellen / 65536));
  std::vector<double> teil(stuecke, 0);
  Parallel_Stuecke(threads, stuecke, [&](size_t s) {
    const size_t a = zellen * s / stuecke, e = zellen * (s + 1) / stuecke;
    double summe = 0;
    for (size_t i = a; i < e; ++i) summe += z[4 * i];
    teil[s] = summe;
  });
  double summe = 0;
  for (double t : teil) summe += t;
  return zellen ? summe / double(zellen) : 0;
}

// Taps of the supersampling filter: for each output position the first subpixel and its weights.
struct Filter {
  int breite = 1;  // taps per output position
  std::vector<int> erste;
  std::vector<float> w;  // breite per output position, normalised over the subpixels inside
};

Filter Filter_Bauen(int ausgabe, int ss) {
  Filter f;
  f.breite = ss == 1 ? 1 : 3 * ss;
  f.erste.resize(ausgabe);
  f.w.assign(size_t(ausgabe) * f.breite, 0);
  for (int x = 0; x < ausgabe; ++x) {
    f.erste[x] = ss == 1 ? x : ss * x - ss;
    double summe = 0;
    for (int t = 0; t < f.breite; ++t) {
      const int i = f.erste[x] + t;
      if (i < 0 || i >= ausgabe * ss) continue;
      const double d = (i + 0.5) / ss - (x + 0.5);
      const double w = ss == 1 ? 1.0 : std::fabs(d) < 1 ? std::exp(-d * d / (2 * kFilter_Sigma * kFilter_Sigma)) : 0;
      f.w[size_t(x) * f.breite + t] = float(w);
      summe += w;
    }
    for (int t = 0; t < f.breite; ++t) f.w[size_t(x) * f.breite + t] = float(f.w[size_t(x) * f.breite + t] / summe);
  }
  return f;
}

}  // namespace

void Schattieren(const Kern& k, uint32_t* hist, int breite, int hoehe, const Schattierung& s,
                 std::vector<uint8_t>& out, int threads, bool ueberschreiben) {
  const Bild_Einstellungen& e = s.e;
  const int ss = std::clamp(e.ueberabtastung, 1, Bild_Ueberabtastung_Max);
  const int W = breite * ss, H = hoehe * ss;
  const size_t zellen = size_t(W) * size_t(H);
  const bool alpha = e.hintergrund == Bild_Hintergrund::Transparent;
  const int kanaele = alpha ? 4 : 3;
  out.assign(size_t(breite) * size_t(hoehe) * kanaele, 0);

  // Cells of n, r, g, b become floats in their own place when the histogram may go: at export
  // sizes that is the largest buffer saved.
  Null_Floats roh_speicher;
  float* roh;
  if (ueberschreiben && k.rgb) {
    Parallel(threads, zellen * 4, [&](size_t a, size_t en) {
      for (size_t i = a; i < en; ++i) {
        uint32_t u;
        std::memcpy(&u, hist + i, sizeof u);
        if (u == 0) continue;  // 0.0f has the same bits: pages never hit stay untouched
        const float f = float(u);
        std::memcpy(hist + i, &f, sizeof f);
      }
    });
    roh = reinterpret_cast<float*>(hist);
  } else {
    roh_speicher = Null_Floats_Neu(zellen * 4);
    roh = roh_speicher.get();
    Zellen_Lesen(k, hist, s.slot_farbe, roh, zellen, threads);
  }
  const double mittel = Mittlere_Dichte(roh, zellen, threads);
  Null_Floats z_speicher;
  float* z = roh;
  if (e.schaetzer > 0 && mittel > 0) {
    z_speicher = Null_Floats_Neu(zellen * 4);
    z = z_speicher.get();
    Dichte_Schaetzen(roh, z, W, H, ss, e.schaetzer, e.kurve, threads, true);
    roh_speicher.reset();
  }

  // Tone per subpixel: (tone, tone times the mean colour), the colour in 0..1.
  const double skala = mittel > 0 ? 1 / mittel : 0, norm = e.helligkeit / std::log1p(kVoll);
  Parallel(threads, zellen, [&](size_t a, size_t en) {
    for (size_t i = a; i < en; ++i) {
      float* c = &z[4 * i];
      if (!(c[0] > 0)) {
        // Written only when not zero already, so the pages of empty parts stay untouched.
        if (c[0] != 0 || c[1] != 0 || c[2] != 0 || c[3] != 0) c[0] = c[1] = c[2] = c[3] = 0;
        continue;
      }
      const double ton = std::log1p(c[0] * skala) * norm;
      const double f = ton / (255.0 * c[0]);
      c[1] = float(c[1] * f);
      c[2] = float(c[2] * f);
      c[3] = float(c[3] * f);
      c[0] = float(ton);
    }
  });

  // The filter, rows first, then columns.
  const Filter fx = Filter_Bauen(breite, ss), fy = Filter_Bauen(hoehe, ss);
  Null_Floats zeilen_speicher = Null_Floats_Neu(size_t(breite) * size_t(H) * 4);
  float* const zeilen = zeilen_speicher.get();
  Parallel(threads, size_t(H), [&](size_t ya, size_t ye) {
    for (size_t y = ya; y < ye; ++y)
      for (int x = 0; x < breite; ++x) {
        float acc[4] = {0, 0, 0, 0};
        for (int t = 0; t < fx.breite; ++t) {
          const int i = fx.erste[x] + t;
          const float w = fx.w[size_t(x) * fx.breite + t];
          if (w == 0) continue;
          const float* c = &z[4 * (y * W + i)];
          for (int j = 0; j < 4; ++j) acc[j] += c[j] * w;
        }
        if (acc[0] != 0 || acc[1] != 0 || acc[2] != 0 || acc[3] != 0)
          std::memcpy(&zeilen[4 * (y * breite + x)], acc, sizeof acc);
      }
  });
  z_speicher.reset();
  roh_speicher.reset();

  const double inv_gamma = 1 / e.gamma, vib = e.vibrancy;
  const double hg[3] = {double(s.hg.r), double(s.hg.g), double(s.hg.b)};
  Parallel(threads, size_t(hoehe), [&](size_t ya, size_t ye) {
    for (size_t y = ya; y < ye; ++y)
      for (int x = 0; x < breite; ++x) {
        double acc[4] = {0, 0, 0, 0};
        for (int t = 0; t < fy.breite; ++t) {
          const int i = fy.erste[y] + t;
          const float w = fy.w[y * fy.breite + t];
          if (w == 0) continue;
          const float* c = &zeilen[4 * (size_t(i) * breite + x)];
          for (int j = 0; j < 4; ++j) acc[j] += double(c[j]) * w;
        }
        uint8_t* o = &out[(y * breite + x) * kanaele];
        double res[3] = {0, 0, 0}, deckung = 0;
        if (acc[0] > 0) {
          // Dense cores end at their own colour instead of clipping to white; per channel, a
          // channel beyond full is scaled back with the others, keeping the hue.
          const double ton = std::min(1.0, std::pow(acc[0], inv_gamma));
          for (int j = 0; j < 3; ++j) {
            const double p = std::max(0.0, acc[j + 1]);
            res[j] = vib * (p / acc[0]) * ton + (1 - vib) * std::pow(p, inv_gamma);
          }
          const double m = std::max({res[0], res[1], res[2]});
          if (m > 1)
            for (double& v : res) v /= m;
          deckung = ton;
        }
        if (alpha) {
          for (int j = 0; j < 3; ++j)
            o[j] = static_cast<uint8_t>(std::lround(std::clamp(deckung > 0 ? res[j] / deckung : 0.0, 0.0, 1.0) * 255));
          o[3] = static_cast<uint8_t>(std::lround(deckung * 255));
        } else {
          for (int j = 0; j < 3; ++j)
            o[j] = static_cast<uint8_t>(std::lround(std::clamp(res[j] * 255 + (1 - deckung) * hg[j], 0.0, 255.0)));
        }
      }
  });
}

}  // namespace farnwerk
