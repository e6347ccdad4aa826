// The attractor: snapshot, pixel maps, the chaos game in slices and the histogram renderer.
// Sections: random numbers; snapshot; mapping to pixels; the stepping kernel; slices; bounding
// box; the histogram renderer and its shading.
#include "geometry/attraktor.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "app/ansicht.h"
#include "model/bereich_speicher.h"
#include "model/modell.h"

namespace farnwerk {

namespace {

// ---- random numbers: xoshiro256+ seeded through splitmix64 ----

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

bool Endlich(const Affin& A) {
  return std::isfinite(A.a) && std::isfinite(A.b) && std::isfinite(A.c) && std::isfinite(A.d) &&
         std::isfinite(A.e) && std::isfinite(A.f);
}

}  // namespace

// ---- snapshot ----

void NL_Dreiecke(const NL_Koeff& N, Affin out[18]) {
  const NL_Punkt* P = N.Punkt;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int k = 4 * i + j;
      // Lower-left triangle, local (s, t) = (3x - j, 3y - i): P(k) + s (P(k+1) - P(k)) + t (P(k+4) - P(k)).
      const double ux = P[k + 1].x - P[k].x, uy = P[k + 1].y - P[k].y;
      const double vx = P[k + 4].x - P[k].x, vy = P[k + 4].y - P[k].y;
      Affin& A = out[2 * (3 * i + j)];
      A.a = 3 * ux;
      A.b = 3 * vx;
      A.c = 3 * uy;
      A.d = 3 * vy;
      A.e = P[k].x - j * ux - i * vx;
      A.f = P[k].y - j * uy - i * vy;
      // Upper-right triangle from P(k+5): (1 - s) (P(k+4) - P(k+5)) + (1 - t) (P(k+1) - P(k+5)).
      const double Ux = P[k + 4].x - P[k + 5].x, Uy = P[k + 4].y - P[k + 5].y;
      const double Vx = P[k + 1].x - P[k + 5].x, Vy = P[k + 1].y - P[k + 5].y;
      Affin& B = out[2 * (3 * i + j) + 1];
      B.a = -3 * Ux;
      B.b = -3 * Vx;
      B.c = -3 * Uy;
      B.d = -3 * Vy;
      B.e = P[k + 5].x + (j + 1) * Ux + (i + 1) * Vx;
      B.f = P[k + 5].y + (j + 1) * Uy + (i + 1) * Vy;
    }
  }
}

namespace {

// The cell of a coordinate times 3, border cells extended outwards; never converts a NaN.
inline int Zelle(double v) { return v >= 1 ? (v >= 2 ? 2 : 1) : 0; }

inline Rahmen_Punkt NL_Anwenden(const Affin* dreieck, double x, double y) {
  const double fx = 3 * x, fy = 3 * y;
  const int j = Zelle(fx), i = Zelle(fy);
  const int oben = (fx - j) + (fy - i) > 1 ? 1 : 0;
  const Affin& A = dreieck[2 * (3 * i + j) + oben];
  return {A.a * x + A.b * y + A.e, A.c * x + A.d * y + A.f};
}

}  // namespace

Rahmen_Punkt Attraktor_Anwenden(const Attraktor_Fkt& f, double x, double y) {
  if (f.linear) return Abbilden(f.lin, x, y);
  return NL_Anwenden(f.dreieck, x, y);
}

namespace {

// A region's functions as read, references still by letter.
struct Roh_Fkt {
  Attraktor_Fkt f;
  char von;
};
struct Roh_Bereich {
  bool da = false;
  char buchstabe = 'A';
  Affin rahmen;
  std::vector<Roh_Fkt> fkt;
};

Roh_Bereich Roh_aus(const Bereichs_Rec* rec) {
  Roh_Bereich B;
  if (!rec) return B;
  B.da = true;
  B.buchstabe = rec->Buchstabe;
  B.rahmen = Affin_aus(rec->Rahmen.Koeff);
  for (int j = 1; j <= rec->Anzahl_Fkt && j <= 15; ++j) {
    const Funktions_Rec* fn = rec->Funktion[j];
    if (!fn) continue;
    Attraktor_Fkt f;
    f.farbe = fn->Farbe;
    const double p = double(fn->Wahrscheinlichkeit);
    f.p = std::isfinite(p) && p > 0 ? p : 0;
    f.linear = fn->Linear;
    bool brauchbar = true;
    if (fn->Linear) {
      if (!fn->Lin) continue;
      f.lin = Affin_aus(*fn->Lin);
      brauchbar = Endlich(f.lin);
    } else {
      if (!fn->NL) continue;
      NL_Dreiecke(*fn->NL, f.dreieck);
      for (const Affin& A : f.dreieck) brauchbar = brauchbar && Endlich(A);
    }
    // A map with a non-finite coefficient would turn every point into NaN; it draws nothing.
    if (brauchbar) B.fkt.push_back({f, fn->Bereich});
  }
  return B;
}

Attraktor_Modell Aufloesen(const std::vector<Roh_Bereich>& roh, int arbeit) {
  const int anzahl = static_cast<int>(roh.size());
  Attraktor_Modell m;
  m.arbeit = arbeit >= 0 && arbeit < anzahl ? arbeit : -1;
  m.bereiche.resize(roh.size());
  auto index_von = [&](char letter) {
    for (int r = 0; r < anzahl; ++r)
      if (roh[r].da && roh[r].buchstabe == letter) return r;
    return -1;
  };
  for (int r = 0; r < anzahl; ++r) {
    Attraktor_Bereich& B = m.bereiche[r];
    B.buchstabe = roh[r].buchstabe;
    B.rahmen = roh[r].rahmen;
    for (const Roh_Fkt& rf : roh[r].fkt) {
      Attraktor_Fkt f = rf.f;
      f.quelle = index_von(rf.von);
      if (f.quelle >= 0) B.fkt.push_back(f);
    }
  }
  // A region has points when one of its functions maps from a region that has points: start
  // with every region that has functions and drop those that only map from dropped ones.
  for (auto& B : m.bereiche) B.hat_punkte = !B.fkt.empty();
  for (bool geaendert = true; geaendert;) {
    geaendert = false;
    for (auto& B : m.bereiche) {
      if (!B.hat_punkte) continue;
      bool eine = false;
      for (const auto& f : B.fkt) eine = eine || m.bereiche[f.quelle].hat_punkte;
      if (!eine) {
        B.hat_punkte = false;
        geaendert = true;
      }
    }
  }
  for (auto& B : m.bereiche) {
    std::erase_if(B.fkt, [&](const Attraktor_Fkt& f) { return !m.bereiche[f.quelle].hat_punkte; });
    if (B.fkt.empty()) B.hat_punkte = false;
    double summe = 0;
    for (const auto& f : B.fkt) summe += f.p;
    // All probabilities 0 (or beyond any finite sum): choose the functions equally.
    for (auto& f : B.fkt) f.p = summe > 0 && std::isfinite(summe) ? f.p / summe : 1.0 / B.fkt.size();
  }
  return m;
}

}  // namespace

Attraktor_Modell Attraktor_aus_Bereichen(const Bereichs_Rec* const* bereiche, int anzahl, int arbeit) {
  std::vector<Roh_Bereich> roh;
  for (int r = 0; r < anzahl; ++r) roh.push_back(Roh_aus(bereiche[r]));
  return Aufloesen(roh, arbeit);
}

Attraktor_Modell Attraktor_aus_Modell() {
  std::vector<Roh_Bereich> roh;
  const int n = std::min<int>(Anzahl_Bereiche, 15);
  for (int pos = 1; pos <= n; ++pos) {
    if (pos == Aktiver_Bereich && Arbeitsbereich) {
      roh.push_back(Roh_aus(Arbeitsbereich));
    } else if (Bereich_Kopieren(static_cast<uint8_t>(pos))) {
      // The scratch copy serves only this read; the model itself is left as it was.
      roh.push_back(Roh_aus(Pruefbereich));
      Bereich_Baum_Freigeben(Pruefbereich);
    } else {
      Roh_Bereich leer;  // unreadable: a region without points
      leer.da = true;
      leer.buchstabe = Get_Bereichsnummer(static_cast<uint8_t>(pos));
      roh.push_back(leer);
    }
  }
  return Aufloesen(roh, Arbeitsbereich ? Aktiver_Bereich - 1 : -1);
}

bool Attraktor_leer(const Attraktor_Modell& m) {
  for (const auto& B : m.bereiche)
    if (B.hat_punkte) return false;
  return true;
}

// ---- mapping to pixels ----

namespace {

Bild_Abbildung Leere_Abbildung(const Attraktor_Modell& m, int breite, int hoehe) {
  Bild_Abbildung a;
  a.breite = breite;
  a.hoehe = hoehe;
  a.clip_x1 = breite - 1;
  a.clip_y1 = hoehe - 1;
  a.bereich.assign(m.bereiche.size(), Affin{});
  a.zeichnen.assign(m.bereiche.size(), false);
  return a;
}

// Unit coordinates of the work area -> continuous viewport coordinates. A frame point at X is
// drawn on pixel [X] - Scroll_X, which covers [[X], [X] + 1) here: hence the half pixel.
Affin Viewport_Abbildung() {
  const double M = double(Massstab);
  const double W = Arbeit_Breite(), H = Arbeit_Hoehe();
  return {W * M, 0, 0, -H * M, 0.5 - double(Scroll_X), H + double(Scroll_Y) + 0.5};
}

}  // namespace

Bild_Abbildung Abbildung_Arbeitsbereich(const Attraktor_Modell& m) {
  const int W = static_cast<int>(Arbeit_Breite()), H = static_cast<int>(Arbeit_Hoehe());
  Bild_Abbildung a = Leere_Abbildung(m, W + 1, H + 1);
  // Inside the border only.
  a.clip_x0 = 1;
  a.clip_y0 = 1;
  a.clip_x1 = W - 1;
  a.clip_y1 = H - 1;
  const Affin V = Viewport_Abbildung();
  for (size_t r = 0; r < m.bereiche.size(); ++r) {
    a.bereich[r] = Verkettung(V, m.bereiche[r].rahmen);
    a.zeichnen[r] = m.bereiche[r].hat_punkte;
  }
  return a;
}

Bild_Abbildung Abbildung_Arbeitsbild(const Attraktor_Modell& m, int breite, int hoehe) {
  const double W = Arbeit_Breite(), H = Arbeit_Hoehe();
  Bild_Abbildung a = Leere_Abbildung(m, breite, hoehe);
  const double s = std::min(breite / (W + 1), hoehe / (H + 1));
  const double ox = (breite - s * (W + 1)) / 2, oy = (hoehe - s * (H + 1)) / 2;
  const Affin S{s, 0, 0, s, ox, oy};
  a.clip_x0 = std::max(0, static_cast<int>(std::ceil(ox + s)));
  a.clip_y0 = std::max(0, static_cast<int>(std::ceil(oy + s)));
  a.clip_x1 = std::min(breite - 1, static_cast<int>(std::floor(ox + s * W)) - 1);
  a.clip_y1 = std::min(hoehe - 1, static_cast<int>(std::floor(oy + s * H)) - 1);
  const Affin V = Verkettung(S, Viewport_Abbildung());
  for (size_t r = 0; r < m.bereiche.size(); ++r) {
    a.bereich[r] = Verkettung(V, m.bereiche[r].rahmen);
    a.zeichnen[r] = m.bereiche[r].hat_punkte;
  }
  return a;
}

Bild_Abbildung Abbildung_Fenster(const Attraktor_Modell& m, int r, double u0, double v0, double u1,
                                 double v1, int breite, int hoehe) {
  Bild_Abbildung a = Leere_Abbildung(m, breite, hoehe);
  if (r < 0 || r >= static_cast<int>(m.bereiche.size())) return a;
  double du = std::fabs(u1 - u0), dv = std::fabs(v1 - v0);
  const double gross = std::max(du, dv);
  // A point or a line has no extent to fit in one direction: use the other one.
  const double ext = gross > 0 && std::isfinite(gross) ? gross : 1.0;
  if (!(du > ext * 1e-6)) du = ext;
  if (!(dv > ext * 1e-6)) dv = ext;
  const double s = std::min(breite / du, hoehe / dv);
  const double uc = (u0 + u1) / 2, vc = (v0 + v1) / 2;
  const Affin S{s, 0, 0, -s, breite / 2.0 - s * uc, hoehe / 2.0 + s * vc};
  a.bereich[r] = Verkettung(S, m.bereiche[r].rahmen);
  a.zeichnen[r] = m.bereiche[r].hat_punkte;
  return a;
}

// ---- the stepping kernel ----

namespace {

struct Kern_Fkt {
  uint64_t schwelle;  // cumulative probability times 2^32; the last of a region is 2^32
  Affin A;
  Affin P;            // with Kern::pixelraum: A moved into pixel coordinates, T o A o T^-1
  const Affin* dreieck;  // nonlinear, else nullptr
  int quelle;
  uint32_t slot;      // colour slot of the histogram
  uint32_t r, g, b;   // its palette colour
  uint8_t farbe;
};

// The function a random number picks, looked up by its top bits: a bucket that lies within one
// function's share names it; a bucket that a share boundary cuts names the first candidate with
// kWahl_Grenze set, and the thresholds decide. The pick is the same as by the thresholds alone,
// without the mispredicted branches of a search on every step.
constexpr int kWahl_Bits = 12;
constexpr uint8_t kWahl_Grenze = 0x80;

struct Kern_Bereich {
  int erste = 0;  // first of its functions in Kern::fkt
  Affin T;        // unit square -> pixel coordinates
  bool zeichnen = false;
  Rahmen_Punkt start{0.5, 0.5};
  std::array<uint8_t, 1 << kWahl_Bits> wahl{};
};

// The first function of a region whose threshold lies above u.
inline const Kern_Fkt* Waehlen(const Kern_Fkt* f0, const Kern_Bereich& B, uint32_t u) {
  const uint8_t w = B.wahl[u >> (32 - kWahl_Bits)];
  const Kern_Fkt* f = f0 + (w & ~kWahl_Grenze);
  if (w & kWahl_Grenze) [[unlikely]]
    while (u >= f->schwelle) ++f;
  return f;
}

struct Kern {
  std::vector<Kern_Fkt> fkt;
  std::vector<Kern_Bereich> b;
  std::vector<int> zyklus;
  bool einzel = false;       // one region that maps only from itself
  // einzel, drawn, all functions linear and an invertible pixel map: the points are iterated
  // in pixel coordinates, which saves mapping every point to its pixel.
  bool pixelraum = false;
  Affin T_inv;
  double x0, y0, x1, y1;     // the clip rectangle, continuous, half-open
  int breite = 0;
  size_t zellen = 0;         // subpixels of the histogram
  uint32_t slots = 1;
  bool rgb = false;          // cells hold n, r, g, b instead of counts per colour slot
};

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

Kern Kern_bauen(const Attraktor_Modell& m, const Bild_Abbildung& a, double faktor,
                const Palette_RGB* palette) {
  Kern k;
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
      kf.dreieck = f.linear ? nullptr : f.dreieck;
      kf.quelle = f.quelle;
      kf.farbe = f.farbe;
      if (palette) {
        kf.r = (*palette)[f.farbe].r;
        kf.g = (*palette)[f.farbe].g;
        kf.b = (*palette)[f.farbe].b;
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
    const double det = T.a * T.d - T.b * T.c;
    Affin& I = k.T_inv;
    I.a = T.d / det;
    I.b = -T.b / det;
    I.c = -T.c / det;
    I.d = T.a / det;
    I.e = -(I.a * T.e + I.b * T.f);
    I.f = -(I.c * T.e + I.d * T.f);
    k.pixelraum = det != 0 && Endlich(I);
    for (auto& f : k.fkt) {
      f.P = Verkettung(T, Verkettung(f.A, I));
      k.pixelraum = k.pixelraum && f.dreieck == nullptr && Endlich(f.P);
    }
  }
  // Up to four colours: a count per colour is as small as n, r, g, b and exact.
  k.rgb = farben.size() > 4;
  k.slots = k.rgb ? 4 : std::max<uint32_t>(1, static_cast<uint32_t>(farben.size()));
  return k;
}

struct Kern_Zustand {
  uint64_t rng[4];
  std::vector<Rahmen_Punkt> p;
  size_t pos = 0;
};

void Zustand_Start(const Kern& k, Kern_Zustand& z, uint64_t seed) {
  Rng_Saat(z.rng, seed);
  z.p.resize(k.b.size());
  for (size_t r = 0; r < k.b.size(); ++r) z.p[r] = k.b[r].start;
  z.pos = 0;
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
  const Rahmen_Punkt q = Einzel ? z.p[r] : z.p[f->quelle];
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

void Vorlauf(const Kern& k, Kern_Zustand& z) {
  const Kern_Fkt* f;
  const uint64_t n = uint64_t(Attraktor_Vorlauf) * k.zyklus.size();
  for (uint64_t i = 0; i < n; ++i) Ausreisser(k, z, Schritt<false>(k, z, f));
}

constexpr uint32_t kGrenze_Zahl = 0xFFFF0000u;   // counts stop here instead of wrapping
constexpr uint32_t kGrenze_RGB = (1u << 24) - 1;  // 255 * n stays below 2^32

template <bool Atomar>
inline void Addieren(uint32_t& zelle, uint32_t v) {
  if constexpr (Atomar) {
    std::atomic_ref<uint32_t>(zelle).fetch_add(v, std::memory_order_relaxed);
  } else {
    zelle += v;
  }
}

// A hit on a pixel: its count and colour sums, or its count in the function's colour slot.
template <bool Atomar>
inline void Zaehlen_RGB(uint32_t* hist, size_t idx, const Kern_Fkt& f) {
  uint32_t* c = hist + idx * 4;
  if (c[0] < kGrenze_RGB) {
    Addieren<Atomar>(c[0], 1);
    Addieren<Atomar>(c[1], f.r);
    Addieren<Atomar>(c[2], f.g);
    Addieren<Atomar>(c[3], f.b);
  }
}

template <bool Atomar>
inline void Zaehlen_Slot(uint32_t* hist, size_t zelle) {
  uint32_t& c = hist[zelle];
  if (c < kGrenze_Zahl) Addieren<Atomar>(c, 1);
}

template <bool Einzel, bool RGB, bool Atomar>
void Laufen(const Kern& k, Kern_Zustand& z, uint64_t n, void* speicher) {
  uint32_t* const hist = static_cast<uint32_t*>(speicher);
  const Kern_Fkt* f;
  const uint32_t C = k.slots;
  for (uint64_t i = 0; i < n; ++i) {
    const int r = Schritt<Einzel>(k, z, f);
    const Kern_Bereich& B = k.b[r];
    if (!Einzel && !B.zeichnen) continue;
    const Rahmen_Punkt& p = z.p[r];
    const double px = B.T.a * p.x + B.T.b * p.y + B.T.e;
    const double py = B.T.c * p.x + B.T.d * p.y + B.T.f;
    if (px >= k.x0 && px < k.x1 && py >= k.y0 && py < k.y1) {
      const size_t idx = size_t(static_cast<int>(py)) * size_t(k.breite) + size_t(static_cast<int>(px));
      if constexpr (RGB) {
        Zaehlen_RGB<Atomar>(hist, idx, *f);
      } else {
        Zaehlen_Slot<Atomar>(hist, idx * C + f->slot);
      }
    } else {
      Ausreisser(k, z, r);
    }
  }
}

// One region that maps only from itself, the common case of a plain IFS: the point, the random
// state and the pixel map stay in registers, and nothing the histogram writes can alias them.
// Counts per colour slot: Einfach when there is one slot and no count can reach the limit
// (fewer steps in all than the limit), so the increment is the bare one. Kurz is Einfach in
// 16 bits, half the memory traffic for private histograms: the subpixel's counts first, then
// for each its number of wraps past 65535, whose pages only the densest spots ever touch.
enum class Zaehlung { Einfach, Kurz, Slots, RGB };

template <Zaehlung Art, bool Atomar, bool Pixelraum>
void Laufen_Einzel(const Kern& k, Kern_Zustand& z, uint64_t n, void* speicher) {
  uint32_t* const hist = static_cast<uint32_t*>(speicher);
  uint16_t* const kurz = static_cast<uint16_t*>(speicher);
  constexpr bool RGB = Art == Zaehlung::RGB;
  const int r = k.zyklus[0];
  const Kern_Bereich& B = k.b[r];
  const Kern_Fkt* const f0 = &k.fkt[B.erste];
  const double ta = B.T.a, tb = B.T.b, tc = B.T.c, td = B.T.d, te = B.T.e, tf = B.T.f;
  const double x0 = k.x0, x1 = k.x1, y0 = k.y0, y1 = k.y1;
  const size_t breite = size_t(k.breite), C = k.slots;
  uint64_t st[4] = {z.rng[0], z.rng[1], z.rng[2], z.rng[3]};
  Rahmen_Punkt start = B.start;
  double x = z.p[r].x, y = z.p[r].y;
  if constexpr (Pixelraum) {
    start = Abbilden(B.T, start.x, start.y);
    const Rahmen_Punkt q = Abbilden(B.T, x, y);
    x = q.x;
    y = q.y;
  }
  for (uint64_t i = 0; i < n; ++i) {
    const Kern_Fkt* f = Waehlen(f0, B, Rng32(st));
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
      if constexpr (RGB) {
        Zaehlen_RGB<Atomar>(hist, idx, *f);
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
  z.p[r] = Pixelraum ? Abbilden(k.T_inv, x, y) : Rahmen_Punkt{x, y};
  for (int j = 0; j < 4; ++j) z.rng[j] = st[j];
}

using Lauf_Fn = void (*)(const Kern&, Kern_Zustand&, uint64_t, void*);

// The single-region kernel for the runtime choices.
template <Zaehlung Art>
Lauf_Fn Einzel_Fn(bool atomar, bool pixelraum) {
  if (atomar) return pixelraum ? Laufen_Einzel<Art, true, true> : Laufen_Einzel<Art, true, false>;
  return pixelraum ? Laufen_Einzel<Art, false, true> : Laufen_Einzel<Art, false, false>;
}

// Private 16-bit counts: one region, one colour, and fewer steps per histogram than the limit,
// so the wraps never wrap themselves.
bool Kurz_zaehlen(const Kern& k, bool geteilt, uint64_t gesamt) {
  return !geteilt && k.einzel && !k.rgb && k.slots == 1 && gesamt < kGrenze_Zahl;
}

Lauf_Fn Lauf_waehlen(const Kern& k, bool atomar, uint64_t gesamt) {
  if (Kurz_zaehlen(k, atomar, gesamt)) {
    return k.pixelraum ? Laufen_Einzel<Zaehlung::Kurz, false, true> : Laufen_Einzel<Zaehlung::Kurz, false, false>;
  }
  if (k.einzel) {
    if (k.rgb) return Einzel_Fn<Zaehlung::RGB>(atomar, k.pixelraum);
    if (k.slots == 1 && gesamt < kGrenze_Zahl) return Einzel_Fn<Zaehlung::Einfach>(atomar, k.pixelraum);
    return Einzel_Fn<Zaehlung::Slots>(atomar, k.pixelraum);
  }
  if (k.rgb) return atomar ? Laufen<false, true, true> : Laufen<false, true, false>;
  return atomar ? Laufen<false, false, true> : Laufen<false, false, false>;
}

}  // namespace

// ---- slices ----

void Lauf_Start(Attraktor_Lauf& lauf, Attraktor_Modell modell, Bild_Abbildung abbildung, uint64_t seed) {
  lauf.modell = std::move(modell);
  lauf.abbildung = std::move(abbildung);
  lauf.zyklus.clear();
  lauf.punkt.assign(lauf.modell.bereiche.size(), Rahmen_Punkt{0.5, 0.5});
  for (size_t r = 0; r < lauf.modell.bereiche.size(); ++r) {
    if (lauf.modell.bereiche[r].hat_punkte) lauf.zyklus.push_back(static_cast<int>(r));
    lauf.punkt[r] = Startpunkt(lauf.modell.bereiche[r], static_cast<int>(r));
  }
  lauf.naechster = 0;
  lauf.vorlauf = uint64_t(Attraktor_Vorlauf) * lauf.zyklus.size();
  Rng_Saat(lauf.rng, seed);
  const size_t groesse = size_t(std::max(0, lauf.abbildung.breite)) * size_t(std::max(0, lauf.abbildung.hoehe));
  lauf.gesehen.assign(groesse, 0);
  lauf.schritte = 0;
}

size_t Lauf_Schritte(Attraktor_Lauf& lauf, uint64_t n, std::vector<Bildpunkt>& neu) {
  if (lauf.zyklus.empty()) return 0;
  const Bild_Abbildung& a = lauf.abbildung;
  size_t gefunden = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const int r = lauf.zyklus[lauf.naechster];
    if (++lauf.naechster == lauf.zyklus.size()) lauf.naechster = 0;
    const Attraktor_Bereich& B = lauf.modell.bereiche[r];
    const uint32_t u = Rng32(lauf.rng);
    const double wahl = u * (1.0 / 4294967296.0);
    size_t j = 0;
    for (double kum = B.fkt[0].p; j + 1 < B.fkt.size() && wahl >= kum; kum += B.fkt[++j].p) {
    }
    const Attraktor_Fkt& f = B.fkt[j];
    const Rahmen_Punkt q = lauf.punkt[f.quelle];
    Rahmen_Punkt p = Attraktor_Anwenden(f, q.x, q.y);
    if (!(std::fabs(p.x) < 1e100 && std::fabs(p.y) < 1e100)) p = Startpunkt(B, r);
    lauf.punkt[r] = p;
    ++lauf.schritte;
    if (lauf.vorlauf > 0) {
      --lauf.vorlauf;
      continue;
    }
    if (!a.zeichnen[r]) continue;
    const Affin& T = a.bereich[r];
    const double px = T.a * p.x + T.b * p.y + T.e, py = T.c * p.x + T.d * p.y + T.f;
    if (!(px >= a.clip_x0 && px < a.clip_x1 + 1 && py >= a.clip_y0 && py < a.clip_y1 + 1)) continue;
    const int ix = static_cast<int>(px), iy = static_cast<int>(py);
    uint8_t& g = lauf.gesehen[size_t(iy) * size_t(a.breite) + size_t(ix)];
    if (g) continue;
    g = 1;
    neu.push_back({ix, iy, f.farbe});
    ++gefunden;
  }
  return gefunden;
}

// ---- bounding box ----

bool Attraktor_Huelle(const Attraktor_Modell& m, int r, double& u0, double& v0, double& u1, double& v1) {
  if (r < 0 || r >= static_cast<int>(m.bereiche.size()) || !m.bereiche[r].hat_punkte) return false;
  Bild_Abbildung a;  // no pixels: only the points are wanted
  Kern k = Kern_bauen(m, a, 1.0, nullptr);
  Kern_Zustand z;
  Zustand_Start(k, z, 12345);
  Vorlauf(k, z);
  const Affin& R = m.bereiche[r].rahmen;
  u0 = v0 = std::numeric_limits<double>::infinity();
  u1 = v1 = -std::numeric_limits<double>::infinity();
  const Kern_Fkt* f;
  // Enough steps that even a function of small probability shows its extremes.
  const uint64_t n = 400000 * k.zyklus.size();
  for (uint64_t i = 0; i < n; ++i) {
    const int s = Schritt<false>(k, z, f);
    Ausreisser(k, z, s);
    if (s != r) continue;
    const Rahmen_Punkt p = Abbilden(R, z.p[r].x, z.p[r].y);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    u0 = std::min(u0, p.x);
    u1 = std::max(u1, p.x);
    v0 = std::min(v0, p.y);
    v1 = std::max(v1, p.y);
  }
  return u0 <= u1 && v0 <= v1;
}

bool Abbildung_Einpassen(const Attraktor_Modell& m, int r, int breite, int hoehe, Bild_Abbildung& out) {
  double u0, v0, u1, v1;
  if (!Attraktor_Huelle(m, r, u0, v0, u1, v1)) return false;
  const double rand = 0.03 * std::max(u1 - u0, v1 - v0);
  out = Abbildung_Fenster(m, r, u0 - rand, v0 - rand, u1 + rand, v1 + rand, breite, hoehe);
  return true;
}

// ---- the histogram renderer ----

Farbe_RGB Farbe_aus_6bit(int r, int g, int b) {
  auto acht = [](int v) {
    const int s = v & 63;
    return static_cast<uint8_t>((s << 2) | (s >> 4));
  };
  return {acht(r), acht(g), acht(b)};
}

namespace {

struct Frei {
  void operator()(uint32_t* p) const { std::free(p); }
};
using Histogramm = std::unique_ptr<uint32_t[], Frei>;

Histogramm Histogramm_Neu(size_t zellen) {
  return Histogramm(static_cast<uint32_t*>(std::calloc(zellen, sizeof(uint32_t))));
}

constexpr uint32_t kTafel = 1u << 14;  // counts below this use tables in the shading

// Runs fn(begin, end) over [0, n) in one slice per thread.
template <class Fn>
void Parallel(int threads, size_t n, Fn fn) {
  if (threads <= 1 || n < 4096) {
    fn(size_t(0), n);
    return;
  }
  std::vector<std::thread> pool;
  const size_t teil = (n + threads - 1) / threads;
  for (int t = 0; t < threads; ++t) {
    const size_t a = std::min(n, t * teil), e = std::min(n, a + teil);
    if (a < e) pool.emplace_back(fn, a, e);
  }
  for (auto& th : pool) th.join();
}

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

// Steps per work piece: under a millisecond, so the pieces spread evenly over the threads even
// for a small picture, while the undrawn steps each piece starts with stay negligible.
constexpr uint64_t kStueck = uint64_t(1) << 16;

}  // namespace

Render_Ergebnis Attraktor_Rendern(const Attraktor_Modell& m, const Bild_Abbildung& abbildung,
                                  const Palette_RGB& palette, const Render_Optionen& opt,
                                  std::vector<uint8_t>& rgb, uint64_t* schritte_gesamt) {
  const int breite = std::max(0, abbildung.breite), hoehe = std::max(0, abbildung.hoehe);
  rgb.assign(size_t(breite) * size_t(hoehe) * 3, 0);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = palette[0].r;
    rgb[i + 1] = palette[0].g;
    rgb[i + 2] = palette[0].b;
  }
  if (schritte_gesamt) *schritte_gesamt = 0;
  if (Attraktor_leer(m) || breite == 0 || hoehe == 0) return Render_Ergebnis::Leer;

  const Kern k = Kern_bauen(m, abbildung, 2.0, &palette);
  std::vector<Farbe_RGB> slot_farbe(k.slots);
  for (const auto& f : k.fkt)
    if (!k.rgb && f.slot < k.slots) slot_farbe[f.slot] = palette[f.farbe];

  const double q = std::isfinite(opt.qualitaet) && opt.qualitaet > 0 ? opt.qualitaet : 1;
  const uint64_t gesamt = static_cast<uint64_t>(std::min(q * breite * hoehe, 1e15)) + 1;
  const uint64_t stuecke = (gesamt + kStueck - 1) / kStueck;
  int threads = opt.threads > 0 ? opt.threads : static_cast<int>(std::thread::hardware_concurrency());
  threads = static_cast<int>(std::clamp<uint64_t>(threads, 1, std::min<uint64_t>(stuecke, 256)));

  // Private histograms while they fit the memory allowed, else one shared by all threads.
  const size_t zellen = size_t(2 * breite) * size_t(2 * hoehe) * k.slots;
  const bool geteilt = threads > 1 && double(zellen) * sizeof(uint32_t) * threads > double(opt.speicher_grenze);
  const int anzahl_hist = geteilt ? 1 : threads;
  std::vector<Histogramm> hist;
  for (int t = 0; t < anzahl_hist; ++t) {
    hist.push_back(Histogramm_Neu(zellen));
    if (!hist.back()) return Render_Ergebnis::KeinSpeicher;
  }
  const Lauf_Fn lauf = Lauf_waehlen(k, geteilt, gesamt);
  // 16-bit counts are summed into a histogram of their own.
  const bool kurz = Kurz_zaehlen(k, geteilt, gesamt);
  Histogramm summe;
  if (kurz) {
    summe = Histogramm_Neu(zellen);
    if (!summe) return Render_Ergebnis::KeinSpeicher;
  }

  std::atomic<uint64_t> naechstes{0}, fertig{0};
  std::mutex mx;
  std::condition_variable cv;
  std::atomic<bool> stop{false};
  auto abgebrochen = [&] { return stop.load() || (opt.abbrechen && opt.abbrechen->load()); };
  auto arbeiter = [&](int t) {
    uint32_t* h = hist[geteilt ? 0 : t].get();
    Kern_Zustand z;
    for (;;) {
      if (abgebrochen()) return;
      const uint64_t s = naechstes.fetch_add(1);
      if (s >= stuecke) return;
      // Every piece starts afresh from its own seed, so the picture does not depend on how the
      // pieces fall to the threads.
      Zustand_Start(k, z, opt.seed * 0x9E3779B97F4A7C15ull + s);
      Vorlauf(k, z);
      const uint64_t n = std::min(kStueck, gesamt - s * kStueck);
      lauf(k, z, n, h);
      if (fertig.fetch_add(1) + 1 == stuecke) {
        std::lock_guard<std::mutex> l(mx);
        cv.notify_all();
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(arbeiter, t);
  {
    std::unique_lock<std::mutex> l(mx);
    while (fertig.load() < stuecke) {
      if (abgebrochen()) {
        stop = true;
        break;
      }
      if (opt.fortschritt) {
        l.unlock();
        opt.fortschritt(double(fertig.load()) / double(stuecke));
        l.lock();
      }
      // Wake often enough for a responsive cancel, seldom enough to cost nothing.
      cv.wait_for(l, std::chrono::milliseconds(10), [&] { return fertig.load() >= stuecke; });
    }
  }
  for (auto& th : pool) th.join();
  if (stop || fertig.load() < stuecke) return Render_Ergebnis::Abgebrochen;
  if (schritte_gesamt) *schritte_gesamt = gesamt;

  if (kurz) {
    Parallel(threads, zellen, [&](size_t a, size_t e) {
      uint32_t* ziel = summe.get();
      for (size_t i = a; i < e; ++i) {
        uint64_t s = 0;
        for (const Histogramm& h : hist) {
          const uint16_t* c = reinterpret_cast<const uint16_t*>(h.get());
          s += (uint64_t(c[zellen + i]) << 16) + c[i];
        }
        ziel[i] = static_cast<uint32_t>(std::min<uint64_t>(s, kGrenze_Zahl));
      }
    });
    hist[0] = std::move(summe);
  } else if (hist.size() > 1) {
    // Merge into the first histogram, rows split among the threads.
    std::vector<std::thread> merge;
    const size_t teil = ((zellen + threads - 1) / threads + 3) / 4 * 4;
    for (int t = 0; t < threads; ++t) {
      merge.emplace_back([&, t] {
        const size_t a = std::min(zellen, t * teil), e = std::min(zellen, a + teil);
        uint32_t* ziel = hist[0].get();
        if (!k.rgb) {
          for (size_t i = a; i < e; ++i) {
            uint64_t s = ziel[i];
            for (size_t h = 1; h < hist.size(); ++h) s += hist[h][i];
            ziel[i] = static_cast<uint32_t>(std::min<uint64_t>(s, kGrenze_Zahl));
          }
          return;
        }
        // n, r, g, b together: a cell beyond the limit is scaled down whole, keeping its mean.
        for (size_t i = a; i < e; i += 4) {
          uint64_t s[4] = {ziel[i], ziel[i + 1], ziel[i + 2], ziel[i + 3]};
          for (size_t h = 1; h < hist.size(); ++h)
            for (int c = 0; c < 4; ++c) s[c] += hist[h][i + c];
          const double f = s[0] > kGrenze_RGB ? double(kGrenze_RGB) / double(s[0]) : 1.0;
          for (int c = 0; c < 4; ++c) ziel[i + c] = static_cast<uint32_t>(double(s[c]) * f);
        }
      });
    }
    for (auto& th : merge) th.join();
  }
  Schattieren(k, hist[0].get(), breite, hoehe, palette, slot_farbe, rgb, threads);
  if (opt.fortschritt) opt.fortschritt(1.0);
  return Render_Ergebnis::Fertig;
}

}  // namespace farnwerk
