// The chaos game: random numbers, the stepping kernels and the bounding box of a region's
// attractor.
//
//   Random numbers       Splitmix, Rng_Saat, Rotl, Rng32
//   The stepping kernel  Kern_bauen, Zustand_Start, Vorlauf, Kurz_zaehlen, Lauf_waehlen
//   Bounding box         Attraktor_Huelle, Abbildung_Alle_Einpassen, Abbildung_Einpassen
#include "picture/chaosspiel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>

#include "picture/huelle.h"

namespace farnwerk {

namespace {

// Random numbers: xoshiro256+ seeded through splitmix64 ------------------------------------------

uint64_t Splitmix(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void Rng_Saat(uint64_t st[4], uint64_t seed) {
  uint64_t s = seed;
  for (int i = 0; i < 4; ++i) st[i] = Splitmix(s);
}

inline uint64_t Rotl(uint64_t v, int k) { return (v << k) | (v >> (64 - k)); }

// The top 32 bits of xoshiro256+ are its well-mixed ones; that is all a choice needs.
inline uint32_t Rng32(uint64_t st[4]) {
  const uint64_t r = st[0] + st[3];
  const uint64_t t = st[1] << 17;
  st[2] ^= st[0];
  st[3] ^= st[1];
  st[1] ^= st[2];
  st[0] ^= st[3];
  st[2] ^= t;
  st[3] = Rotl(st[3], 45);
  return static_cast<uint32_t>(r >> 32);
}

// The stepping kernel ----------------------------------------------------------------------------

// The first function of a region whose threshold lies above u.
inline const Kern_Fkt* Waehlen(const Kern_Fkt* f0, const Kern_Bereich& B, uint32_t u) {
  const uint8_t w = B.wahl[u >> (32 - kWahl_Bits)];
  const Kern_Fkt* f = f0 + (w & ~kWahl_Grenze);
  if (w & kWahl_Grenze) [[unlikely]]
    while (u >= f->schwelle) ++f;
  return f;
}


// A fixed point of a self-referring linear function lies on the attractor: a start there
// shortens the transient the undrawn steps have to hide.
Rahmen_Punkt Startpunkt(const Attraktor_Bereich& B, int r) {
  for (const auto& f : B.fkt) {
    if (!f.linear || f.quelle != r) continue;
    const Affin& F = f.lin;
    const double D = (F.a - 1) * (F.d - 1) - F.b * F.c;
    if (D == 0) continue;
    const double xs = (F.b * F.f - F.e * (F.d - 1)) / D, ys = (F.c * F.e - F.f * (F.a - 1)) / D;
    if (std::isfinite(xs) && std::isfinite(ys)) return {xs, ys};
  }
  return {0.5, 0.5};
}

}  // namespace

Kern Kern_bauen(const Attraktor_Modell& m, const Bild_Abbildung& a, double faktor,
                const Palette_RGB* palette, double mischung, Bild_Mischraum raum) {
  Kern k;
  // The pieces first, so the pointers into them are taken from their final place.
  auto stuecke = std::make_shared<std::vector<Affin>>();
  for (const auto& B : m.bereiche)
    for (const auto& f : B.fkt)
      if (B.hat_punkte && !f.linear) stuecke->insert(stuecke->end(), std::begin(f.dreieck), std::end(f.dreieck));
  size_t naechstes_stueck = 0;
  k.breite = static_cast<int>(a.breite * faktor);
  k.zellen = size_t(std::max(0, k.breite)) * size_t(std::max(0, static_cast<int>(a.hoehe * faktor)));
  k.x0 = a.clip_x0 * faktor;
  k.y0 = a.clip_y0 * faktor;
  k.x1 = (a.clip_x1 + 1) * faktor;
  k.y1 = (a.clip_y1 + 1) * faktor;
  k.b.resize(m.bereiche.size());
  std::vector<uint8_t> farben;
  for (size_t r = 0; r < m.bereiche.size(); ++r) {
    const Attraktor_Bereich& B = m.bereiche[r];
    Kern_Bereich& kb = k.b[r];
    kb.erste = static_cast<int>(k.fkt.size());
    if (r < a.bereich.size()) {
      const Affin& T = a.bereich[r];
      kb.T = {T.a * faktor, T.b * faktor, T.c * faktor, T.d * faktor, T.e * faktor, T.f * faktor};
      kb.zeichnen = a.zeichnen[r] && B.hat_punkte;
    }
    kb.start = Startpunkt(B, static_cast<int>(r));
    if (!B.hat_punkte) continue;
    k.zyklus.push_back(static_cast<int>(r));
    double kum = 0;
    for (size_t j = 0; j < B.fkt.size(); ++j) {
      const Attraktor_Fkt& f = B.fkt[j];
      kum += f.p;
      Kern_Fkt kf{};
      kf.schwelle = j + 1 == B.fkt.size()
                        ? (uint64_t(1) << 32)
                        : static_cast<uint64_t>(std::min(kum, 1.0) * 4294967296.0);
      kf.A = f.lin;
      kf.dreieck = nullptr;
      if (!f.linear) {
        kf.dreieck = stuecke->data() + naechstes_stueck;
        naechstes_stueck += std::size(f.dreieck);
      }
      kf.quelle = f.quelle;
      kf.farbe = f.farbe;
      kf.mischung = static_cast<float>(f.tempo >= 0 && f.tempo <= 1 ? f.tempo : std::clamp(std::isfinite(mischung) ? mischung : 1.0, 0.0, 1.0));
      if (palette) {
        kf.r = (*palette)[f.farbe].r;
        kf.g = (*palette)[f.farbe].g;
        kf.b = (*palette)[f.farbe].b;
      }
      if (raum == Bild_Mischraum::Palette) {
        kf.fr = static_cast<float>(std::clamp(std::isfinite(f.farbwert) ? f.farbwert : 0.0, 0.0, 1.0) * 255);
        kf.fg = kf.fb = 0;
      } else {
        kf.fr = float(kf.r);
        kf.fg = float(kf.g);
        kf.fb = float(kf.b);
      }
      if (kb.zeichnen) {
        auto it = std::find(farben.begin(), farben.end(), f.farbe);
        kf.slot = static_cast<uint32_t>(it - farben.begin());
        if (it == farben.end()) farben.push_back(f.farbe);
      }
      k.fkt.push_back(kf);
    }
    const Kern_Fkt* f0 = &k.fkt[kb.erste];
    auto suche = [&](uint32_t u) {
      int j = 0;
      while (u >= f0[j].schwelle) ++j;
      return j;
    };
    constexpr uint32_t kBreite_Fach = uint32_t(1) << (32 - kWahl_Bits);
    for (uint32_t w = 0; w < kb.wahl.size(); ++w) {
      const int lo = suche(w * kBreite_Fach), hi = suche(w * kBreite_Fach + (kBreite_Fach - 1));
      kb.wahl[w] = static_cast<uint8_t>(lo | (lo == hi ? 0 : kWahl_Grenze));
    }
  }
  k.einzel = k.zyklus.size() == 1;
  if (k.einzel)
    for (const auto& f : k.fkt) k.einzel = k.einzel && f.quelle == k.zyklus[0];
  if (k.einzel && k.b[k.zyklus[0]].zeichnen) {
    const Affin& T = k.b[k.zyklus[0]].T;
    k.pixelraum = Affin_umkehren(T, k.T_inv);
    for (auto& f : k.fkt) {
      f.P = Verkettung(T, Verkettung(f.A, k.T_inv));
      k.pixelraum = k.pixelraum && f.dreieck == nullptr && Affin_endlich(f.P);
    }
  }
  // Blending needs the colour sums; else up to four colours: a count per colour is as small as
  // n, r, g, b and exact.
  k.mischung = static_cast<float>(std::clamp(std::isfinite(mischung) ? mischung : 1.0, 0.0, 1.0));
  k.mischen = palette != nullptr && farben.size() > 1 &&
              std::any_of(k.fkt.begin(), k.fkt.end(), [](const Kern_Fkt& f) { return f.mischung < 1; });
  k.palette_mischen = k.mischen && raum == Bild_Mischraum::Palette;
  if (palette)
    for (int i = 0; i < 256; ++i) k.tafel[i] = (*palette)[i].r | (*palette)[i].g << 8 | (*palette)[i].b << 16;
  k.rgb = farben.size() > 4 || k.mischen;
  k.slots = k.rgb ? 4 : std::max<uint32_t>(1, static_cast<uint32_t>(farben.size()));
  k.stuecke = std::move(stuecke);
  return k;
}


void Zustand_Start(const Kern& k, Kern_Zustand& z, uint64_t seed) {
  Rng_Saat(z.rng, seed);
  z.p.resize(k.b.size());
  z.c.assign(k.b.size(), {0, 0, 0});
  for (size_t r = 0; r < k.b.size(); ++r) {
    z.p[r] = k.b[r].start;
    // A point starts in the colour of its region's first function; the undrawn steps blend it.
    if (r < k.b.size() && k.b[r].erste < static_cast<int>(k.fkt.size())) {
      const Kern_Fkt& f = k.fkt[k.b[r].erste];
      z.c[r] = {f.fr, f.fg, f.fb};
    }
  }
  z.pos = 0;
}

namespace {

// A point's colour moved towards its function's by the blend factor.
inline void Mischen(std::array<float, 3>& ziel, const std::array<float, 3>& von, const Kern_Fkt& f, float m) {
  ziel = {von[0] + (f.fr - von[0]) * m, von[1] + (f.fg - von[1]) * m, von[2] + (f.fb - von[2]) * m};
}

// One step of the chaos game: moves the point of the next region and returns its index and the
// function used. Points that run away (non-finite) start again where they began.
template <bool Einzel>
inline int Schritt(const Kern& k, Kern_Zustand& z, const Kern_Fkt*& f) {
  int r;
  if constexpr (Einzel) {
    r = k.zyklus[0];
  } else {
    r = k.zyklus[z.pos];
    if (++z.pos == k.zyklus.size()) z.pos = 0;
  }
  const uint32_t u = Rng32(z.rng);
  f = Waehlen(&k.fkt[k.b[r].erste], k.b[r], u);
  const int quelle = Einzel ? r : f->quelle;
  const Rahmen_Punkt q = z.p[quelle];
  if (k.mischen) Mischen(z.c[r], z.c[quelle], *f, f->mischung);
  Rahmen_Punkt n;
  if (f->dreieck == nullptr) {
    n = {f->A.a * q.x + f->A.b * q.y + f->A.e, f->A.c * q.x + f->A.d * q.y + f->A.f};
  } else {
    n = NL_Anwenden(f->dreieck, q.x, q.y);
  }
  z.p[r] = n;
  return r;
}

inline void Ausreisser(const Kern& k, Kern_Zustand& z, int r) {
  const Rahmen_Punkt& p = z.p[r];
  if (!(std::fabs(p.x) < 1e100 && std::fabs(p.y) < 1e100)) z.p[r] = k.b[r].start;
}

}  // namespace

void Vorlauf(const Kern& k, Kern_Zustand& z) {
  const Kern_Fkt* f;
  const uint64_t n = uint64_t(Attraktor_Vorlauf) * k.zyklus.size();
  for (uint64_t i = 0; i < n; ++i) Ausreisser(k, z, Schritt<false>(k, z, f));
}


namespace {

template <bool Atomar>
inline void Addieren(uint32_t& zelle, uint32_t v) {
  if constexpr (Atomar) {
#if defined(__cpp_lib_atomic_ref)
    std::atomic_ref<uint32_t>(zelle).fetch_add(v, std::memory_order_relaxed);
#else
    __atomic_fetch_add(&zelle, v, __ATOMIC_RELAXED);  // a C++ library without atomic_ref
#endif
  } else {
    zelle += v;
  }
}

// A hit on a pixel: its count and colour sums, or its count in the function's colour slot.
template <bool Atomar>
inline void Zaehlen_RGB(uint32_t* hist, size_t idx, uint32_t r, uint32_t g, uint32_t b) {
  uint32_t* c = hist + idx * 4;
  if (c[0] < kGrenze_RGB) {
    Addieren<Atomar>(c[0], 1);
    Addieren<Atomar>(c[1], r);
    Addieren<Atomar>(c[2], g);
    Addieren<Atomar>(c[3], b);
  }
}

template <bool Atomar>
inline void Zaehlen_RGB(uint32_t* hist, size_t idx, const Kern_Fkt& f) {
  Zaehlen_RGB<Atomar>(hist, idx, f.r, f.g, f.b);
}

inline uint32_t Farbe_Packen(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// A point's blended colour as the histogram takes it (r | g << 8 | b << 16): its palette entry,
// or its RGB rounded to 8 bits.
inline uint32_t Misch_Farbe(const Kern& k, float c0, float c1, float c2) {
  if (k.palette_mischen) return k.tafel[std::min(255u, static_cast<uint32_t>(c0 + 0.5f))];
  return Farbe_Packen(uint32_t(c0 + 0.5f), uint32_t(c1 + 0.5f), uint32_t(c2 + 0.5f));
}

template <bool Atomar>
inline void Zaehlen_Gepackt(uint32_t* hist, size_t idx, uint32_t f) {
  Zaehlen_RGB<Atomar>(hist, idx, f & 0xFF, (f >> 8) & 0xFF, f >> 16);
}

template <bool Atomar>
inline void Zaehlen_Slot(uint32_t* hist, size_t zelle) {
  uint32_t& c = hist[zelle];
  if (c < kGrenze_Zahl) Addieren<Atomar>(c, 1);
}

inline void Puffern(Kern_Puffer& p, uint32_t element, uint32_t farbe) {
  ++p.treffer;
  element -= p.basis;
  if (element >= p.umfang) return;
  const uint32_t s = element >> p.verschiebung;
  uint32_t& n = p.fuell[s];
  uint64_t* const d = p.daten + size_t(s) * p.kap;
  d[n] = element | uint64_t(farbe) << 32;
  if (++n >= p.kap / 2 && n % (p.kap / 4) == 0) [[unlikely]] {
    if (p.leeren(p.ziel, s, d, n, n == p.kap)) n = 0;
  }
}

// Hits held back a few steps before they are added. Each hit's cell is fetched when the hit is
// made and added only kAufschub hits later, so a histogram far beyond the caches costs the
// steps in between instead of a stall on every hit. First in, first added: the histogram gets
// the same additions in the same order as when each hit is added at once.
constexpr uint32_t kAufschub = 128;

enum class Zelle { Zahl, Slot, RGB };

template <Zelle Art>
struct Aufschub {
  uint32_t* hist;
  size_t el[kAufschub];
  uint32_t farbe[kAufschub];
  uint32_t pos = 0, n = 0;

  explicit Aufschub(void* h) : hist(static_cast<uint32_t*>(h)) {}

  inline void Holen(size_t e) const {
    if constexpr (Art == Zelle::RGB) {
      __builtin_prefetch(hist + 4 * e, 1);
    } else {
      __builtin_prefetch(hist + e, 1);
    }
  }
  inline void Addieren(size_t e, uint32_t f) const {
    if constexpr (Art == Zelle::RGB) {
      Zaehlen_RGB<false>(hist, e, f & 0xFF, (f >> 8) & 0xFF, f >> 16);
    } else if constexpr (Art == Zelle::Slot) {
      Zaehlen_Slot<false>(hist, e);
    } else {
      ++hist[e];
    }
  }
  inline void Neu(size_t e, uint32_t f) {
    Holen(e);
    if (n == kAufschub) [[likely]] {
      Addieren(el[pos], farbe[pos]);
    } else {
      ++n;
    }
    el[pos] = e;
    farbe[pos] = f;
    pos = (pos + 1) % kAufschub;
  }
  // The hits still held back, oldest first.
  void Rest() {
    for (uint32_t j = 0; j < n; ++j) {
      const uint32_t i = (pos + kAufschub - n + j) % kAufschub;
      Addieren(el[i], farbe[i]);
    }
    n = 0;
  }
};

template <bool Einzel, bool RGB, bool Atomar, bool Puffer = false, bool Spaet = false>
void Laufen(const Kern& k, Kern_Zustand& z, uint64_t n, void* speicher) {
  uint32_t* const hist = static_cast<uint32_t*>(speicher);
  Kern_Puffer* const puffer = static_cast<Kern_Puffer*>(speicher);
  const Kern_Fkt* f;
  const uint32_t C = k.slots;
  Aufschub<RGB ? Zelle::RGB : Zelle::Slot> spaet(speicher);
  for (uint64_t i = 0; i < n; ++i) {
    const int r = Schritt<Einzel>(k, z, f);
    const Kern_Bereich& B = k.b[r];
    if (!Einzel && !B.zeichnen) continue;
    const Rahmen_Punkt& p = z.p[r];
    const double px = B.T.a * p.x + B.T.b * p.y + B.T.e;
    const double py = B.T.c * p.x + B.T.d * p.y + B.T.f;
    if (px >= k.x0 && px < k.x1 && py >= k.y0 && py < k.y1) {
      const size_t idx = size_t(static_cast<int>(py)) * size_t(k.breite) + size_t(static_cast<int>(px));
      if constexpr (Puffer) {
        if constexpr (RGB) {
          if (k.mischen) {
            const auto& c = z.c[r];
            Puffern(*puffer, uint32_t(idx), Misch_Farbe(k, c[0], c[1], c[2]));
          } else {
            Puffern(*puffer, uint32_t(idx), Farbe_Packen(f->r, f->g, f->b));
          }
        } else {
          Puffern(*puffer, uint32_t(idx * C + f->slot), 0);
        }
      } else if constexpr (Spaet) {
        if constexpr (RGB) {
          if (k.mischen) {
            const auto& c = z.c[r];
            spaet.Neu(idx, Misch_Farbe(k, c[0], c[1], c[2]));
          } else {
            spaet.Neu(idx, Farbe_Packen(f->r, f->g, f->b));
          }
        } else {
          spaet.Neu(idx * C + f->slot, 0);
        }
      } else if constexpr (RGB) {
        if (k.mischen) {
          const auto& c = z.c[r];
          Zaehlen_Gepackt<Atomar>(hist, idx, Misch_Farbe(k, c[0], c[1], c[2]));
        } else {
          Zaehlen_RGB<Atomar>(hist, idx, *f);
        }
      } else {
        Zaehlen_Slot<Atomar>(hist, idx * C + f->slot);
      }
    } else {
      Ausreisser(k, z, r);
    }
  }
  if constexpr (Spaet) spaet.Rest();
}

// One region that maps only from itself, the common case of a plain IFS: the point, the random
// state and the pixel map stay in registers, and nothing the histogram writes can alias them.
// Counts per colour slot: Einfach when there is one slot and no count can reach the limit
// (fewer steps in all than the limit), so the increment is the bare one. Kurz is Einfach in
// 16 bits, half the memory traffic for private histograms: the subpixel's counts first, then
// for each its number of wraps past 65535, whose pages only the densest spots ever touch.
// Misch: n, r, g, b cells with the point's blended colour.
enum class Zaehlung { Einfach, Kurz, Slots, RGB, Misch };

template <Zaehlung Art, bool Atomar, bool Pixelraum, bool Puffer = false, bool Spaet = false>
void Laufen_Einzel(const Kern& k, Kern_Zustand& z, uint64_t n, void* speicher) {
  uint32_t* const hist = static_cast<uint32_t*>(speicher);
  Kern_Puffer* const puffer = static_cast<Kern_Puffer*>(speicher);
  uint16_t* const kurz = static_cast<uint16_t*>(speicher);
  constexpr bool RGB = Art == Zaehlung::RGB;
  constexpr bool Misch = Art == Zaehlung::Misch;
  const int r = k.zyklus[0];
  float cr = z.c[r][0], cg = z.c[r][1], cb = z.c[r][2];
  const Kern_Bereich& B = k.b[r];
  const Kern_Fkt* const f0 = &k.fkt[B.erste];
  const double ta = B.T.a, tb = B.T.b, tc = B.T.c, td = B.T.d, te = B.T.e, tf = B.T.f;
  const double x0 = k.x0, x1 = k.x1, y0 = k.y0, y1 = k.y1;
  const size_t breite = size_t(k.breite), C = k.slots;
  uint64_t st[4] = {z.rng[0], z.rng[1], z.rng[2], z.rng[3]};
  Rahmen_Punkt start = B.start;
  double x = z.p[r].x, y = z.p[r].y;
  constexpr Zelle zelle = RGB || Misch ? Zelle::RGB : Art == Zaehlung::Slots ? Zelle::Slot : Zelle::Zahl;
  Aufschub<zelle> spaet(speicher);
  if constexpr (Pixelraum) {
    start = Abbilden(B.T, start.x, start.y);
    const Rahmen_Punkt q = Abbilden(B.T, x, y);
    x = q.x;
    y = q.y;
  }
  for (uint64_t i = 0; i < n; ++i) {
    const Kern_Fkt* f = Waehlen(f0, B, Rng32(st));
    if constexpr (Misch) {
      const float m = f->mischung;
      cr += (f->fr - cr) * m;
      cg += (f->fg - cg) * m;
      cb += (f->fb - cb) * m;
    }
    double px, py;
    if constexpr (Pixelraum) {
      px = f->P.a * x + f->P.b * y + f->P.e;
      py = f->P.c * x + f->P.d * y + f->P.f;
      x = px;
      y = py;
    } else {
      if (f->dreieck == nullptr) {
        const double nx = f->A.a * x + f->A.b * y + f->A.e;
        y = f->A.c * x + f->A.d * y + f->A.f;
        x = nx;
      } else {
        const Rahmen_Punkt q = NL_Anwenden(f->dreieck, x, y);
        x = q.x;
        y = q.y;
      }
      px = ta * x + tb * y + te;
      py = tc * x + td * y + tf;
    }
    if (px >= x0 && px < x1 && py >= y0 && py < y1) {
      const size_t idx = size_t(static_cast<int>(py)) * breite + size_t(static_cast<int>(px));
      if constexpr (Puffer) {
        if constexpr (RGB) {
          Puffern(*puffer, uint32_t(idx), Farbe_Packen(f->r, f->g, f->b));
        } else if constexpr (Misch) {
          Puffern(*puffer, uint32_t(idx), Misch_Farbe(k, cr, cg, cb));
        } else {
          Puffern(*puffer, uint32_t(idx * C + f->slot), 0);
        }
      } else if constexpr (Spaet) {
        if constexpr (RGB) {
          spaet.Neu(idx, Farbe_Packen(f->r, f->g, f->b));
        } else if constexpr (Misch) {
          spaet.Neu(idx, Misch_Farbe(k, cr, cg, cb));
        } else if constexpr (Art == Zaehlung::Slots) {
          spaet.Neu(idx * C + f->slot, 0);
        } else {
          spaet.Neu(idx, 0);
        }
      } else if constexpr (RGB) {
        Zaehlen_RGB<Atomar>(hist, idx, *f);
      } else if constexpr (Misch) {
        Zaehlen_Gepackt<Atomar>(hist, idx, Misch_Farbe(k, cr, cg, cb));
      } else if constexpr (Art == Zaehlung::Einfach) {
        Addieren<Atomar>(hist[idx], 1);
      } else if constexpr (Art == Zaehlung::Kurz) {
        static_assert(!Atomar);
        if (++kurz[idx] == 0) [[unlikely]]
          ++kurz[k.zellen + idx];
      } else {
        Zaehlen_Slot<Atomar>(hist, idx * C + f->slot);
      }
    } else if (!(std::fabs(x) < 1e100 && std::fabs(y) < 1e100)) {
      x = start.x;
      y = start.y;
    }
  }
  if constexpr (Spaet) spaet.Rest();
  z.p[r] = Pixelraum ? Abbilden(k.T_inv, x, y) : Rahmen_Punkt{x, y};
  z.c[r] = {cr, cg, cb};
  for (int j = 0; j < 4; ++j) z.rng[j] = st[j];
}


// The single-region kernel for the runtime choices.
template <Zaehlung Art>
Lauf_Fn Einzel_Fn(bool atomar, bool pixelraum, bool spaet) {
  if (atomar) return pixelraum ? Laufen_Einzel<Art, true, true> : Laufen_Einzel<Art, true, false>;
  if (spaet)
    return pixelraum ? Laufen_Einzel<Art, false, true, false, true> : Laufen_Einzel<Art, false, false, false, true>;
  return pixelraum ? Laufen_Einzel<Art, false, true> : Laufen_Einzel<Art, false, false>;
}

}  // namespace

// Private 16-bit counts: one region, one colour, and fewer steps per histogram than the limit,
// so the wraps never wrap themselves.
bool Kurz_zaehlen(const Kern& k, bool geteilt, uint64_t gesamt) {
  return !geteilt && k.einzel && !k.rgb && k.slots == 1 && gesamt < kGrenze_Zahl;
}

Lauf_Fn Lauf_waehlen(const Kern& k, bool atomar, uint64_t gesamt, bool spaet) {
  spaet = spaet && !atomar;
  // Held-back hits need no 16-bit counts to be quick, and their histogram stays one.
  if (!spaet && Kurz_zaehlen(k, atomar, gesamt)) {
    return k.pixelraum ? Laufen_Einzel<Zaehlung::Kurz, false, true> : Laufen_Einzel<Zaehlung::Kurz, false, false>;
  }
  if (k.einzel) {
    if (k.mischen) return Einzel_Fn<Zaehlung::Misch>(atomar, k.pixelraum, spaet);
    if (k.rgb) return Einzel_Fn<Zaehlung::RGB>(atomar, k.pixelraum, spaet);
    if (k.slots == 1 && gesamt < kGrenze_Zahl) return Einzel_Fn<Zaehlung::Einfach>(atomar, k.pixelraum, spaet);
    return Einzel_Fn<Zaehlung::Slots>(atomar, k.pixelraum, spaet);
  }
  if (spaet) return k.rgb ? Laufen<false, true, false, false, true> : Laufen<false, false, false, false, true>;
  if (k.rgb) return atomar ? Laufen<false, true, true> : Laufen<false, true, false>;
  return atomar ? Laufen<false, false, true> : Laufen<false, false, false>;
}


bool Puffer_moeglich(const Kern& k) {
  // In 64 bits: where size_t has 32 (the browser build), the product itself would wrap.
  return uint64_t(k.zellen) * (k.rgb ? 1 : k.slots) < (uint64_t(1) << 32);
}

Lauf_Fn Lauf_waehlen_Puffer(const Kern& k) {
  if (k.einzel) {
    const Zaehlung art = k.mischen ? Zaehlung::Misch : k.rgb ? Zaehlung::RGB : Zaehlung::Slots;
    switch (art) {
      case Zaehlung::Misch:
        return k.pixelraum ? Laufen_Einzel<Zaehlung::Misch, false, true, true>
                           : Laufen_Einzel<Zaehlung::Misch, false, false, true>;
      case Zaehlung::RGB:
        return k.pixelraum ? Laufen_Einzel<Zaehlung::RGB, false, true, true>
                           : Laufen_Einzel<Zaehlung::RGB, false, false, true>;
      default:
        return k.pixelraum ? Laufen_Einzel<Zaehlung::Slots, false, true, true>
                           : Laufen_Einzel<Zaehlung::Slots, false, false, true>;
    }
  }
  return k.rgb ? Laufen<false, true, false, true> : Laufen<false, false, false, true>;
}

// Bounding box -----------------------------------------------------------------------------------

namespace {

// The box of the attractors of region r, or of every region with points when r < 0.
bool Huelle(const Attraktor_Modell& m, int r, double& u0, double& v0, double& u1, double& v1) {
  Bild_Abbildung a;  // no pixels: only the points are wanted
  Kern k = Kern_bauen(m, a, 1.0, nullptr);
  Kern_Zustand z;
  Zustand_Start(k, z, 12345);
  Vorlauf(k, z);
  Huellbox box;
  const Kern_Fkt* f;
  // Enough steps that even a function of small probability shows its extremes.
  const uint64_t n = 400000 * k.zyklus.size();
  for (uint64_t i = 0; i < n; ++i) {
    const int s = Schritt<false>(k, z, f);
    Ausreisser(k, z, s);
    if (r >= 0 && s != r) continue;
    const Rahmen_Punkt p = Abbilden(m.bereiche[s].rahmen, z.p[s].x, z.p[s].y);
    if (std::isfinite(p.x) && std::isfinite(p.y)) box.Aufnehmen(p.x, p.y);
  }
  u0 = box.x0, v0 = box.y0, u1 = box.x1, v1 = box.y1;
  return !box.Leer();
}

void Rand_Dazu(double& u0, double& v0, double& u1, double& v1) {
  const double rand = 0.03 * std::max(u1 - u0, v1 - v0);
  u0 -= rand;
  v0 -= rand;
  u1 += rand;
  v1 += rand;
}

}  // namespace

bool Attraktor_Huelle(const Attraktor_Modell& m, int r, double& u0, double& v0, double& u1, double& v1) {
  if (r < 0 || r >= static_cast<int>(m.bereiche.size()) || !m.bereiche[r].hat_punkte) return false;
  return Huelle(m, r, u0, v0, u1, v1);
}

namespace {

// The box a fit frames, margin included: region r's attractor, or every region's when r < 0.
bool Einpass_Kasten(const Attraktor_Modell& m, int r, double& u0, double& v0, double& u1, double& v1) {
  if (r < 0 ? Attraktor_leer(m) || !Huelle(m, -1, u0, v0, u1, v1) : !Attraktor_Huelle(m, r, u0, v0, u1, v1))
    return false;
  Rand_Dazu(u0, v0, u1, v1);
  return true;
}

}  // namespace

bool Abbildung_Alle_Einpassen(const Attraktor_Modell& m, int breite, int hoehe, Bild_Abbildung& out) {
  double u0, v0, u1, v1;
  if (!Einpass_Kasten(m, -1, u0, v0, u1, v1)) return false;
  out = Abbildung_Fenster(m, -1, u0, v0, u1, v1, breite, hoehe);
  return true;
}

bool Abbildung_Einpassen(const Attraktor_Modell& m, int r, int breite, int hoehe, Bild_Abbildung& out) {
  double u0, v0, u1, v1;
  if (!Einpass_Kasten(m, r, u0, v0, u1, v1)) return false;
  out = Abbildung_Fenster(m, r, u0, v0, u1, v1, breite, hoehe);
  return true;
}

bool Kamera_Attraktor_Einpassen(const Attraktor_Modell& m, int r, int breite, int hoehe, Kamera& out) {
  double u0, v0, u1, v1;
  if (!Einpass_Kasten(m, r, u0, v0, u1, v1)) return false;
  out = Kamera_Fenster(u0, v0, u1, v1, breite, hoehe);
  return true;
}

}  // namespace farnwerk
