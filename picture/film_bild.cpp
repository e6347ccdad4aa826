// Interpolation between keyframes. Every keyframe is laid out as one line of values, each with
// the way it moves; a time is a segment between two keyframes and a share of it; the values are
// put back into a copy of the segment's first keyframe.
#include "picture/film_bild.h"

#include <algorithm>
#include <cmath>

#include "model/bereich_speicher.h"
#include "model/heap.h"
#include "picture/kamera.h"

namespace farnwerk {

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class Art : uint8_t { Glatt, Linear, Winkel, Grad, Log };

// The values of a state in their order; auslegen and einsetzen walk the same order.
struct Zeile {
  std::vector<double> v;
  std::vector<Art> art;
  void add(double x, Art a) {
    v.push_back(x);
    art.push_back(a);
  }
};

// A mirroring map (det < 0) is split as M J with J the mirror y -> -y, so that its turn is
// well defined; the choice is the first keyframe's for every keyframe, so the split and the
// map put together again agree at each of them.
void Linear_Teil(Zeile& z, const Affin& A, bool spiegel) {
  const Film_Polar p = Polar_Zerlegen(A.a, spiegel ? -A.b : A.b, A.c, spiegel ? -A.d : A.d);
  z.add(p.w, Art::Winkel);
  z.add(p.s11, Art::Glatt);
  z.add(p.s12, Art::Glatt);
  z.add(p.s22, Art::Glatt);
  z.add(A.e, Art::Glatt);
  z.add(A.f, Art::Glatt);
}

// alt: the values of the keyframe A is a copy of; a part that did not move stays as it is, bit
// for bit, so a still stretch of a film draws the same picture frame after frame.
void Linear_Setzen(const double*& q, const double*& alt, Affin& A, bool spiegel) {
  if (q[0] != alt[0] || q[1] != alt[1] || q[2] != alt[2] || q[3] != alt[3]) {
    Polar_Zusammensetzen({q[0], q[1], q[2], q[3]}, A.a, A.b, A.c, A.d);
    if (spiegel) A.b = -A.b, A.d = -A.d;
  }
  A.e = q[4];
  A.f = q[5];
  q += 6;
  alt += 6;
}

// Which maps of a state mirror, in the order of the line of values.
std::vector<uint8_t> Spiegel_von(const Film_Zustand& s) {
  std::vector<uint8_t> sp;
  auto det = [](const Affin& A) { return A.a * A.d - A.b * A.c; };
  for (const Attraktor_Bereich& B : s.m.bereiche) {
    sp.push_back(det(B.rahmen) < 0);
    for (const Attraktor_Fkt& f : B.fkt)
      if (f.linear) sp.push_back(det(f.lin) < 0);
  }
  return sp;
}

// A function that blends at a speed of its own (else at the picture's blend).
bool Eigenes_Tempo(const Attraktor_Fkt& f) { return f.tempo >= 0 && f.tempo <= 1; }

// Where a map's turn lies in the line of values.
struct Winkel_Stelle {
  int bereich, fkt;  // fkt 0: the frame
  size_t j;
};

void Auslegen(const Film_Zustand& s, const std::vector<uint8_t>& sp, Zeile& z,
              std::vector<Winkel_Stelle>* stellen = nullptr) {
  size_t i = 0;
  auto spiegel = [&] { return i < sp.size() && sp[i++] != 0; };
  for (size_t r = 0; r < s.m.bereiche.size(); ++r) {
    const Attraktor_Bereich& B = s.m.bereiche[r];
    if (stellen) stellen->push_back({int(r), 0, z.v.size()});
    Linear_Teil(z, B.rahmen, spiegel());
    for (const Attraktor_Fkt& f : B.fkt) {
      if (f.linear) {
        if (stellen) stellen->push_back({int(r), f.nummer, z.v.size()});
        Linear_Teil(z, f.lin, spiegel());
      } else {
        // The mesh's triangle maps are affine in its points: moving them moves the points alike.
        for (const Affin& D : f.dreieck)
          for (double x : {D.a, D.b, D.c, D.d, D.e, D.f}) z.add(x, Art::Glatt);
      }
      z.add(f.p, Art::Linear);
      z.add(f.farbwert, Art::Linear);
      // The speed it blends at: its own, or the picture's blend where it has none.
      z.add(Eigenes_Tempo(f) ? f.tempo : std::clamp(s.bild.mischung, 0.0, 1.0), Art::Linear);
    }
  }
  const Kamera& k = s.kamera;
  z.add(k.mitte_x, Art::Glatt);
  z.add(k.mitte_y, Art::Glatt);
  z.add(std::log(k.massstab), Art::Log);
  z.add(k.drehung, Art::Grad);
  const Bild_Einstellungen& e = s.bild;
  for (double x : {e.mischung, e.gamma, e.helligkeit, e.vibrancy, e.schaetzer, e.kurve, double(e.hg_r), double(e.hg_g),
                   double(e.hg_b), e.qualitaet, e.gamma_schwelle, e.lichter})
    z.add(x, Art::Linear);
}

uint8_t Byte(double x) { return static_cast<uint8_t>(std::clamp(std::lround(x), 0L, 255L)); }

// s is a copy of the segment's first keyframe, bis its last (of the same structure).
void Einsetzen(Film_Zustand& s, const Film_Zustand& bis, const std::vector<uint8_t>& sp, const double* q,
               const double* alt) {
  size_t i = 0;
  auto spiegel = [&] { return i < sp.size() && sp[i++] != 0; };
  for (size_t r = 0; r < s.m.bereiche.size(); ++r) {
    Attraktor_Bereich& B = s.m.bereiche[r];
    Linear_Setzen(q, alt, B.rahmen, spiegel());
    for (size_t j = 0; j < B.fkt.size(); ++j) {
      Attraktor_Fkt& f = B.fkt[j];
      if (f.linear) {
        Linear_Setzen(q, alt, f.lin, spiegel());
      } else {
        for (Affin& D : f.dreieck) {
          D = {q[0], q[1], q[2], q[3], q[4], q[5]};
          q += 6;
          alt += 6;
        }
      }
      f.p = q[0];
      if (q[1] != alt[1]) {
        f.farbwert = std::clamp(q[1], 0.0, 1.0);
        f.farbe = Byte(255 * f.farbwert);
      }
      // Blending at the picture's blend at both ends, it keeps doing so (a blend the renderer's
      // options set then holds for it between the keyframes too).
      const bool bis_eigen = r < bis.m.bereiche.size() && j < bis.m.bereiche[r].fkt.size() &&
                             Eigenes_Tempo(bis.m.bereiche[r].fkt[j]);
      if (Eigenes_Tempo(f) || bis_eigen) f.tempo = std::clamp(q[2], 0.0, 1.0);
      q += 3;
      alt += 3;
    }
  }
  Kamera& k = s.kamera;
  k.mitte_x = q[0];
  k.mitte_y = q[1];
  if (q[2] != alt[2]) k.massstab = std::exp(q[2]);
  k.drehung = q[3];
  q += 4;
  Bild_Einstellungen& e = s.bild;
  e.mischung = std::clamp(q[0], Bild_Mischung.lo, Bild_Mischung.hi);
  e.gamma = std::clamp(q[1], Bild_Gamma.lo, Bild_Gamma.hi);
  e.helligkeit = std::clamp(q[2], Bild_Helligkeit.lo, Bild_Helligkeit.hi);
  e.vibrancy = std::clamp(q[3], Bild_Vibrancy.lo, Bild_Vibrancy.hi);
  e.schaetzer = std::clamp(q[4], Bild_Schaetzer.lo, Bild_Schaetzer.hi);
  e.kurve = std::clamp(q[5], Bild_Kurve.lo, Bild_Kurve.hi);
  e.hg_r = Byte(q[6]);
  e.hg_g = Byte(q[7]);
  e.hg_b = Byte(q[8]);
  e.qualitaet = std::clamp(q[9], Bild_Qualitaet.lo, Bild_Qualitaet.hi);
  e.gamma_schwelle = std::clamp(q[10], Bild_Gamma_Schwelle.lo, Bild_Gamma_Schwelle.hi);
  e.lichter = std::clamp(q[11], Bild_Lichter.lo, Bild_Lichter.hi);
}

// The way from angle a to angle b the short way (radians, or degrees with voll = 360).
double Kurzer_Weg(double a, double b, double voll) {
  double d = std::fmod(b - a, voll);
  if (d > voll / 2) d -= voll;
  if (d <= -voll / 2) d += voll;
  return d;
}

// Hermite on [0, 1] with tangents m0, m1 already scaled by the segment's length.
double Hermite(double p0, double m0, double p1, double m1, double u) {
  const double u2 = u * u, u3 = u2 * u;
  return (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1 + (u3 - u2) * m1;
}

}  // namespace

Film_Polar Polar_Zerlegen(double a, double b, double c, double d) {
  Film_Polar p;
  // R(-w) M is symmetric exactly when tan w = (c - b) / (a + d); atan2 picks the w that leaves
  // it a trace >= 0.
  p.w = std::atan2(c - b, a + d);
  const double co = std::cos(p.w), si = std::sin(p.w);
  p.s11 = co * a + si * c;
  p.s12 = co * b + si * d;
  p.s22 = -si * b + co * d;
  return p;
}

void Polar_Zusammensetzen(const Film_Polar& p, double& a, double& b, double& c, double& d) {
  const double co = std::cos(p.w), si = std::sin(p.w);
  a = co * p.s11 - si * p.s12;
  b = co * p.s12 - si * p.s22;
  c = si * p.s11 + co * p.s12;
  d = si * p.s12 + co * p.s22;
}

void Film_Lauf_Bauen(std::vector<Film_Schluessel> k, bool schleife, double schleife_dauer, Film_Lauf& lauf) {
  lauf = Film_Lauf{};
  lauf.k = std::move(k);
  lauf.schleife = schleife && !lauf.k.empty();
  if (lauf.schleife) lauf.periode = lauf.k.back().zeit + schleife_dauer - lauf.k.front().zeit;
  std::vector<Art> art0;
  std::vector<Winkel_Stelle> stellen;
  if (!lauf.k.empty()) lauf.spiegel = Spiegel_von(lauf.k[0].z);
  for (size_t i = 0; i < lauf.k.size(); ++i) {
    Zeile z;
    Auslegen(lauf.k[i].z, lauf.spiegel, z, i == 0 ? &stellen : nullptr);
    if (i == 0) art0 = z.art;
    else if (z.art != art0) lauf.stufig = true;
    lauf.werte.push_back(std::move(z.v));
  }
  for (Art a : art0) lauf.arten.push_back(static_cast<uint8_t>(a));
  if (lauf.stufig) return;
  // Angles unwrapped along the keyframes, each step the short way plus the whole turns its
  // keyframe says (for a loop the return too: the line of values then gets one more entry, the
  // first keyframe's after the return).
  const size_t n = lauf.werte.size();
  std::vector<std::vector<double>> extra(n, std::vector<double>(art0.size(), 0.0));
  for (size_t i = 0; i < n; ++i) {
    const Film_Umdrehungen& u = lauf.k[i].umdrehungen;
    for (const Winkel_Stelle& w : stellen) extra[i][w.j] = 2 * kPi * Film_Umdrehungen_von(u, w.bereich, w.fkt);
    for (size_t j = 0; j < art0.size(); ++j)
      if (art0[j] == Art::Grad) extra[i][j] = 360.0 * u.kamera;
  }
  std::vector<double> zurueck = n > 0 ? lauf.werte[0] : std::vector<double>{};
  for (size_t j = 0; j < art0.size(); ++j) {
    if (art0[j] != Art::Winkel && art0[j] != Art::Grad) continue;
    const double voll = art0[j] == Art::Winkel ? 2 * kPi : 360;
    for (size_t i = 1; i < n; ++i)
      lauf.werte[i][j] = lauf.werte[i - 1][j] + Kurzer_Weg(lauf.werte[i - 1][j], lauf.werte[i][j], voll) + extra[i - 1][j];
    if (n > 0)
      zurueck[j] = lauf.werte[n - 1][j] + Kurzer_Weg(lauf.werte[n - 1][j], lauf.werte[0][j], voll) + extra[n - 1][j];
  }
  if (lauf.schleife) lauf.werte.push_back(std::move(zurueck));
}

bool Film_Vorbereiten(const Film& f, int breite, int hoehe, Film_Lauf& lauf, std::string& meldung) {
  if (f.bilder.empty()) {
    meldung = "Film ohne Schl\x81sselbild";
    return false;
  }
  std::vector<Film_Schluessel> k;
  for (const Schluesselbild& s : f.bilder) {
    std::vector<Bereichs_Rec*> baeume;
    bool ok = true;
    for (const auto& b : s.bilder) {
      Bereichs_Rec* r = Bereich_Bild_Lesen(b.data(), static_cast<uint32_t>(b.size()));
      if (!r) ok = false;
      else baeume.push_back(r);
    }
    Film_Schluessel fs;
    fs.zeit = s.zeit;
    if (ok) fs.z.m = Attraktor_aus_Bereichen(baeume.data(), static_cast<int>(baeume.size()), baeume.empty() ? -1 : 0);
    for (Bereichs_Rec* x : baeume) Bereich_Baum_Freigeben(x);
    if (!ok) {
      meldung = "ein Bereich eines Schl\x81sselbildes ist nicht lesbar";
      return false;
    }
    // The keyframe's own colour speeds, not the model's of now.
    for (Attraktor_Bereich& B : fs.z.m.bereiche)
      for (Attraktor_Fkt& f : B.fkt)
        f.tempo = B.buchstabe >= 'A' && B.buchstabe <= 'O' && f.nummer <= 15 ? s.farbtempo[B.buchstabe - 'A'][f.nummer] : -1;
    fs.z.kamera = Kamera_Einpassen(s.ausschnitt.kamera, breite, hoehe);
    fs.z.bild = s.bild;
    fs.umdrehungen = s.umdrehungen;
    k.push_back(std::move(fs));
  }
  Film_Lauf_Bauen(std::move(k), f.schleife, f.schleife_dauer, lauf);
  return true;
}

Film_Zustand Film_Zeitpunkt(const Film_Lauf& lauf, double t) {
  const auto& k = lauf.k;
  const size_t n = k.size();
  if (n == 0) return {};
  if (n == 1 && !lauf.schleife) return k[0].z;
  const double t0 = k[0].zeit;
  if (lauf.schleife) {
    t = t0 + std::fmod(t - t0, lauf.periode);
    if (t < t0) t += lauf.periode;
  } else {
    t = std::clamp(t, t0, k[n - 1].zeit);
  }
  // The keyframes' times, a loop's return after them.
  auto zeit = [&](size_t i) { return i < n ? k[i].zeit : t0 + lauf.periode; };
  const size_t punkte = lauf.schleife ? n + 1 : n;
  size_t s = 0;
  while (s + 2 < punkte && t >= zeit(s + 1)) ++s;
  const double ta = zeit(s), tb = zeit(s + 1), dt = tb - ta;
  // At a keyframe: that keyframe as it is.
  if (std::fabs(t - ta) < 1e-9) return k[s % n].z;
  if (std::fabs(t - tb) < 1e-9) return k[(s + 1) % n].z;
  Film_Zustand z = k[s % n].z;
  if (lauf.stufig) return z;
  const double u = (t - ta) / dt;
  const std::vector<double>& A = lauf.werte[s];
  const std::vector<double>& B = lauf.werte[s + 1];
  // The neighbours before and after the segment; a loop's wrap around (angles one period on).
  const std::vector<double>* V = nullptr;
  const std::vector<double>* N = nullptr;
  double tv = 0, tn = 0, verschub_v = 0, verschub_n = 0;
  auto art = [&](size_t j) { return static_cast<Art>(lauf.arten[j]); };
  if (s > 0) {
    V = &lauf.werte[s - 1];
    tv = zeit(s - 1);
  } else if (lauf.schleife) {
    V = &lauf.werte[n - 1];
    tv = k[n - 1].zeit - lauf.periode;
    verschub_v = 1;
  }
  if (s + 2 < punkte) {
    N = &lauf.werte[s + 2];
    tn = zeit(s + 2);
  } else if (lauf.schleife) {
    N = &lauf.werte[1 % n];
    tn = zeit(1 % n) + lauf.periode;
    verschub_n = 1;
  }
  std::vector<double> v(A.size());
  for (size_t j = 0; j < A.size(); ++j) {
    if (art(j) == Art::Linear) {
      v[j] = A[j] == B[j] ? A[j] : A[j] + (B[j] - A[j]) * u;
      continue;
    }
    // A wrapped neighbour's angle lies one loop's turn (its return less its start) away.
    const double dreh = lauf.schleife ? lauf.werte[n][j] - lauf.werte[0][j] : 0;
    const double pv = V ? (*V)[j] - verschub_v * dreh : 0;
    const double pn = N ? (*N)[j] + verschub_n * dreh : 0;
    const double m0 = V ? (B[j] - pv) / (tb - tv) : (B[j] - A[j]) / dt;
    const double m1 = N ? (pn - A[j]) / (tn - ta) : (B[j] - A[j]) / dt;
    // A value that stays between still neighbours stays exactly.
    v[j] = A[j] == B[j] && m0 == 0 && m1 == 0 ? A[j] : Hermite(A[j], m0 * dt, B[j], m1 * dt, u);
  }
  Einsetzen(z, k[(s + 1) % n].z, lauf.spiegel, v.data(), A.data());
  return z;
}

}  // namespace farnwerk
