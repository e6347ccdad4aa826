// The figures of an MRFS from its snapshot.
//
//   Singular values                 Singulaerwerte, Ist_Aehnlichkeit
//   The region graph and its parts  Teile_Finden, Spektralradius, Teil_Matrix
//   The dimension equation          Dimension_Loesen, Max_Zyklusmittel, Log, Buchstaben, Zahl
//   The whole analysis              Kennzahlen_Berechnen
//   Box counting                    Boxen_Zaehlen
//   Text                            Dimension_Text, Boxdimension_Text, Zyklus_Text, Urteil_Text
//   Balanced probabilities          Wahrscheinlichkeiten_Ausgleichen
//   The step-by-step picture        Schritt_Anzahl, Schritt_Polygone, Polygone_Fuellen
#include "picture/kennzahlen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace farnwerk {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// Singular values --------------------------------------------------------------------------------

void Singulaerwerte(const Affin& A, double& gross, double& klein) {
  const double S = A.a * A.a + A.b * A.b + A.c * A.c + A.d * A.d;
  const double D = std::abs(A.a * A.d - A.b * A.c);
  const double w = std::sqrt(std::max(0.0, S * S - 4 * D * D));
  gross = std::sqrt(std::max(0.0, (S + w) / 2));
  // From the product, which keeps its precision where the difference would not.
  klein = gross > 0 ? D / gross : 0;
}

bool Ist_Aehnlichkeit(const Affin& A) {
  double g, k;
  Singulaerwerte(A, g, k);
  return g - k <= 1e-7 * g;
}

namespace {

// A function's maps in both coordinate systems: the linear part, or the mesh's 18 pieces.
struct Stueck_Werte {
  double sigma = 0;   // largest singular value over the pieces
  bool aehnlich = true;
};

Stueck_Werte Werte_von(const Affin* stuecke, int n) {
  Stueck_Werte w;
  for (int i = 0; i < n; ++i) {
    double g, k;
    Singulaerwerte(stuecke[i], g, k);
    w.sigma = std::max(w.sigma, g);
  }
  // A mesh is no similarity even where its pieces are: they may fold.
  w.aehnlich = n == 1 && Ist_Aehnlichkeit(stuecke[0]);
  return w;
}

Affin Linearteil(const Affin& A) { return {A.a, A.b, A.c, A.d, 0, 0}; }

bool Invertieren(const Affin& A, Affin& inv) {
  double g, k;
  Singulaerwerte(A, g, k);
  const double det = A.a * A.d - A.b * A.c;
  if (!(g > 0) || !(k > 1e-9 * g) || !std::isfinite(det)) return false;
  inv = {A.d / det, -A.b / det, -A.c / det, A.a / det, 0, 0};
  return true;
}

// The region graph and its parts -----------------------------------------------------------------

// Strongly connected parts (Tarjan) over the regions with points; edges R -> quelle.
void Teile_Finden(const Attraktor_Modell& m, std::vector<int>& teil_von, int& anzahl) {
  const int n = static_cast<int>(m.bereiche.size());
  teil_von.assign(n, -1);
  std::vector<int> index(n, -1), tief(n, 0), stapel;
  std::vector<bool> auf(n, false);
  int zaehler = 0;
  anzahl = 0;
  std::function<void(int)> besuche = [&](int v) {
    index[v] = tief[v] = zaehler++;
    stapel.push_back(v);
    auf[v] = true;
    for (const auto& f : m.bereiche[v].fkt) {
      const int w = f.quelle;
      if (index[w] < 0) {
        besuche(w);
        tief[v] = std::min(tief[v], tief[w]);
      } else if (auf[w]) {
        tief[v] = std::min(tief[v], index[w]);
      }
    }
    if (tief[v] == index[v]) {
      for (;;) {
        const int w = stapel.back();
        stapel.pop_back();
        auf[w] = false;
        teil_von[w] = anzahl;
        if (w == v) break;
      }
      ++anzahl;
    }
  };
  for (int v = 0; v < n; ++v)
    if (m.bereiche[v].hat_punkte && index[v] < 0) besuche(v);
}

// Spectral radius of a non-negative irreducible matrix (power iteration on M + I, which is
// primitive, with the Collatz-Wielandt bounds). Stops early once the bounds lie on one side of
// ziel, when a side is all that is asked.
double Spektralradius(const std::vector<double>& M, int n, std::vector<double>* vektor = nullptr,
                      double ziel = kNaN) {
  std::vector<double> v(n, 1.0), w(n);
  double lo = 0, hi = 0;
  for (int it = 0; it < 20000; ++it) {
    for (int i = 0; i < n; ++i) {
      double s = v[i];
      for (int j = 0; j < n; ++j) s += M[i * n + j] * v[j];
      w[i] = s;
    }
    lo = std::numeric_limits<double>::infinity(), hi = 0;
    double gr = 0;
    for (int i = 0; i < n; ++i) {
      const double q = w[i] / v[i];
      lo = std::min(lo, q);
      hi = std::max(hi, q);
      gr = std::max(gr, w[i]);
    }
    if (!(gr > 0) || !std::isfinite(gr)) return gr > 0 ? std::numeric_limits<double>::infinity() : 0;
    for (int i = 0; i < n; ++i) v[i] = std::max(w[i] / gr, 1e-300);
    if (hi - lo <= 1e-14 * hi) break;
    if (!std::isnan(ziel) && (lo - 1 > ziel || hi - 1 < ziel)) break;
  }
  if (vektor) *vektor = v;
  return (lo + hi) / 2 - 1;
}

// The matrix of summed ratio^s of a part (its regions in the order given).
std::vector<double> Teil_Matrix(const Attraktor_Modell& m, const std::vector<int>& bereiche,
                                const std::vector<int>& teil_von, int teil,
                                const std::vector<std::vector<double>>& verhaeltnis, double s) {
  const int n = static_cast<int>(bereiche.size());
  std::vector<int> stelle(m.bereiche.size(), -1);
  for (int i = 0; i < n; ++i) stelle[bereiche[i]] = i;
  std::vector<double> M(size_t(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    const auto& B = m.bereiche[bereiche[i]];
    for (size_t k = 0; k < B.fkt.size(); ++k) {
      const int q = B.fkt[k].quelle;
      if (teil_von[q] != teil) continue;
      const double r = verhaeltnis[bereiche[i]][k];
      M[size_t(i) * n + stelle[q]] += s == 0 ? 1.0 : std::pow(r, s);
    }
  }
  return M;
}

// The dimension equation ---------------------------------------------------------------------

constexpr double kS_Max = 64;

// The s with spectral radius 1; NaN when the radius stays at 1 or above up to kS_Max.
double Dimension_Loesen(const Attraktor_Modell& m, const std::vector<int>& bereiche,
                        const std::vector<int>& teil_von, int teil,
                        const std::vector<std::vector<double>>& verhaeltnis) {
  const int n = static_cast<int>(bereiche.size());
  auto rho = [&](double s) {
    return Spektralradius(Teil_Matrix(m, bereiche, teil_von, teil, verhaeltnis, s), n, nullptr, 1.0);
  };
  if (rho(kS_Max) >= 1) return kNaN;
  if (rho(0) <= 1) return 0;
  double lo = 0, hi = kS_Max;
  for (int it = 0; it < 200 && hi - lo > 1e-13; ++it) {
    const double mid = (lo + hi) / 2;
    (rho(mid) > 1 ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// Karp's maximum mean weight of a cycle in a strongly connected part; edge weights the largest
// log sigma of the functions between two regions.
double Max_Zyklusmittel(const std::vector<int>& bereiche, const std::vector<std::vector<double>>& gewicht) {
  const int n = static_cast<int>(bereiche.size());
  const double minus = -std::numeric_limits<double>::infinity();
  std::vector<std::vector<double>> D(n + 1, std::vector<double>(n, minus));
  D[0][0] = 0;
  for (int k = 1; k <= n; ++k)
    for (int v = 0; v < n; ++v)
      for (int u = 0; u < n; ++u)
        if (D[k - 1][u] > minus && gewicht[u][v] > minus) D[k][v] = std::max(D[k][v], D[k - 1][u] + gewicht[u][v]);
  double best = minus;
  for (int v = 0; v < n; ++v) {
    if (D[n][v] == minus) continue;
    double schlecht = std::numeric_limits<double>::infinity();
    for (int k = 0; k < n; ++k)
      if (D[k][v] > minus) schlecht = std::min(schlecht, (D[n][v] - D[k][v]) / (n - k));
    best = std::max(best, schlecht);
  }
  return best;
}

double Log(double sigma) { return std::log(std::max(sigma, 1e-300)); }

std::string Buchstaben(const Attraktor_Modell& m, const std::vector<int>& bereiche) {
  std::string s;
  for (size_t i = 0; i < bereiche.size(); ++i) {
    if (i) s += ", ";
    s += m.bereiche[bereiche[i]].buchstabe;
  }
  return s;
}

std::string Zahl(double v, int stellen) {
  char t[48];
  std::snprintf(t, sizeof t, "%.*f", stellen, v);
  return t;
}

}  // namespace

// The whole analysis -----------------------------------------------------------------------------

Kennzahlen Kennzahlen_Berechnen(const Attraktor_Modell& m) {
  Kennzahlen k;
  const int n = static_cast<int>(m.bereiche.size());
  k.dim_bereich.assign(n, kNaN);
  k.schranke_bereich.assign(n, false);
  k.log_bereich.assign(n, 0.0);

  // Ratios in unit coordinates (u) and in the work area's (w, only with every frame regular).
  std::vector<Affin> inv(n);
  bool arbeit_da = true;
  for (int r = 0; r < n; ++r)
    if (m.bereiche[r].hat_punkte && !Invertieren(m.bereiche[r].rahmen, inv[r])) arbeit_da = false;
  std::vector<std::vector<double>> ver_u(n), ver_w(n);
  std::vector<std::vector<bool>> aehn_w(n);
  bool alle_u = true, alle_w = arbeit_da;
  for (int r = 0; r < n; ++r) {
    const auto& B = m.bereiche[r];
    for (const auto& f : B.fkt) {
      Affin teile[18];
      const int z = f.linear ? 1 : 18;
      for (int i = 0; i < z; ++i) teile[i] = Linearteil(f.linear ? f.lin : f.dreieck[i]);
      const Stueck_Werte u = Werte_von(teile, z);
      Kenn_Fkt kf;
      kf.bereich = r;
      kf.nummer = f.nummer;
      kf.quelle = f.quelle;
      kf.sigma = u.sigma;
      kf.aehnlich = u.aehnlich;
      kf.kontrahierend = u.sigma < 1;
      kf.p = f.p;
      k.fkt.push_back(kf);
      ver_u[r].push_back(u.sigma);
      alle_u = alle_u && u.aehnlich;
      if (arbeit_da) {
        for (int i = 0; i < z; ++i)
          teile[i] = Verkettung(Linearteil(B.rahmen), Verkettung(teile[i], inv[f.quelle]));
        const Stueck_Werte w = Werte_von(teile, z);
        ver_w[r].push_back(w.sigma);
        alle_w = alle_w && w.aehnlich;
      }
      k.log_bereich[r] += f.p * Log(u.sigma);
    }
  }

  int teile = 0;
  Teile_Finden(m, k.teil_von, teile);
  k.teile.resize(teile);
  for (int r = 0; r < n; ++r)
    if (k.teil_von[r] >= 0) k.teile[k.teil_von[r]].bereiche.push_back(r);

  bool kontrahiert_sicher = true;  // every cycle contracts (in one of the systems)
  for (int t = 0; t < teile; ++t) {
    Kenn_Teil& T = k.teile[t];
    T.geschlossen = true;
    for (int r : T.bereiche)
      for (const auto& f : m.bereiche[r].fkt) {
        if (k.teil_von[f.quelle] != t) T.geschlossen = false;
        if (f.quelle == r) T.zyklisch = true;
      }
    if (T.bereiche.size() > 1) T.zyklisch = true;
    if (!T.zyklisch) {
      T.dimension = 0;  // no cycle: nothing of its own, only the images of other parts
      continue;
    }
    const double s_u = Dimension_Loesen(m, T.bereiche, k.teil_von, t, ver_u);
    const double s_w = arbeit_da ? Dimension_Loesen(m, T.bereiche, k.teil_von, t, ver_w) : kNaN;
    if (alle_u) {
      T.dimension = s_u;
    } else if (alle_w) {
      T.dimension = s_w;
    } else {
      T.exakt = false;
      T.dimension = std::isnan(s_u) ? s_w : std::isnan(s_w) ? s_u : std::min(s_u, s_w);
    }
    // Does every cycle of the part contract? The largest sigma between two regions, as a log.
    const int z = static_cast<int>(T.bereiche.size());
    std::vector<int> stelle(n, -1);
    for (int i = 0; i < z; ++i) stelle[T.bereiche[i]] = i;
    auto mittel = [&](const std::vector<std::vector<double>>& ver) {
      std::vector<std::vector<double>> g(z, std::vector<double>(z, -std::numeric_limits<double>::infinity()));
      for (int i = 0; i < z; ++i) {
        const auto& B = m.bereiche[T.bereiche[i]];
        for (size_t j = 0; j < B.fkt.size(); ++j) {
          const int q = stelle[B.fkt[j].quelle];
          if (q >= 0) g[i][q] = std::max(g[i][q], Log(ver[T.bereiche[i]][j]));
        }
      }
      return Max_Zyklusmittel(T.bereiche, g);
    };
    double best = mittel(ver_u);
    if (arbeit_da) best = std::min(best, mittel(ver_w));
    if (!(best < 0)) kontrahiert_sicher = false;
    // The chaos game's chain over the regions of a closed part: from R to B with the summed p of
    // R's functions from B. Its stationary weights average the regions' log-contraction.
    if (T.geschlossen) {
      std::vector<double> P(size_t(z) * z, 0.0);
      for (int i = 0; i < z; ++i)
        for (const auto& f : m.bereiche[T.bereiche[i]].fkt) P[size_t(i) * z + stelle[f.quelle]] += f.p;
      std::vector<double> pi(z, 1.0 / z), neu(z);
      for (int it = 0; it < 100000; ++it) {
        // Lazy steps (half stay), so a periodic chain converges too.
        for (int j = 0; j < z; ++j) neu[j] = pi[j] / 2;
        for (int i = 0; i < z; ++i)
          for (int j = 0; j < z; ++j) neu[j] += pi[i] * P[size_t(i) * z + j] / 2;
        double d = 0;
        for (int j = 0; j < z; ++j) d = std::max(d, std::abs(neu[j] - pi[j]));
        pi.swap(neu);
        if (d < 1e-15) break;
      }
      T.log_kontraktion = 0;
      for (int i = 0; i < z; ++i) T.log_kontraktion += pi[i] * k.log_bereich[T.bereiche[i]];
    }
  }

  // Each region's dimension: the largest of the parts it reaches (parts come out of Tarjan's
  // search in reverse topological order, so the parts a part maps from have smaller numbers).
  std::vector<double> teil_dim(teile, kNaN);
  std::vector<bool> teil_exakt(teile, true);
  for (int t = 0; t < teile; ++t) {
    double d = k.teile[t].dimension;
    bool ex = k.teile[t].exakt;
    if (!k.teile[t].zyklisch) d = -1;  // nothing of its own
    for (int r : k.teile[t].bereiche)
      for (const auto& f : m.bereiche[r].fkt) {
        const int q = k.teil_von[f.quelle];
        if (q == t) continue;
        if (std::isnan(teil_dim[q]) || std::isnan(d)) {
          d = kNaN;
        } else if (teil_dim[q] > d) {
          d = teil_dim[q];
        }
        ex = ex && teil_exakt[q];
      }
    teil_dim[t] = d;
    teil_exakt[t] = ex;
  }
  k.dimension = -1;
  bool ueberall = true;
  for (int r = 0; r < n; ++r) {
    const int t = k.teil_von[r];
    if (t < 0) continue;
    k.dim_bereich[r] = teil_dim[t] < 0 ? 0 : teil_dim[t];
    if (std::isnan(k.dim_bereich[r])) ueberall = false;
    else k.dimension = std::max(k.dimension, k.dim_bereich[r]);
    k.schranke_bereich[r] = !teil_exakt[t];
    if (!teil_exakt[t]) k.obere_schranke = true;
  }
  if (!ueberall || k.dimension < 0) k.dimension = kNaN;

  // Elementary cycles, in the direction the points flow (B -> R for a function of R from B),
  // each from its smallest region; the search is bounded.
  {
    std::vector<std::vector<int>> nach(n);  // B -> the regions that map from B
    for (int r = 0; r < n; ++r)
      for (const auto& f : m.bereiche[r].fkt)
        if (std::find(nach[f.quelle].begin(), nach[f.quelle].end(), r) == nach[f.quelle].end())
          nach[f.quelle].push_back(r);
    for (auto& v : nach) std::sort(v.begin(), v.end());
    std::vector<int> pfad;
    std::vector<bool> auf(n, false);
    size_t schritte = 0;
    const size_t schritte_max = 200000;
    std::function<void(int, int)> suche = [&](int start, int v) {
      for (int w : nach[v]) {
        if (k.zyklen_mehr) return;
        if (++schritte > schritte_max) {
          k.zyklen_mehr = true;
          return;
        }
        if (w == start) {
          if (k.zyklen.size() == Kenn_Zyklen_Max) {
            k.zyklen_mehr = true;
            return;
          }
          Kenn_Zyklus z;
          z.bereiche = pfad;
          k.zyklen.push_back(z);
        } else if (w > start && !auf[w] && k.teil_von[w] == k.teil_von[start]) {
          auf[w] = true;
          pfad.push_back(w);
          suche(start, w);
          pfad.pop_back();
          auf[w] = false;
        }
      }
    };
    for (int s = 0; s < n && !k.zyklen_mehr; ++s) {
      if (k.teil_von[s] < 0) continue;
      pfad = {s};
      auf[s] = true;
      suche(s, s);
      auf[s] = false;
    }
    for (auto& z : k.zyklen) {
      const size_t L = z.bereiche.size();
      for (size_t i = 0; i < L; ++i) {
        const int von = z.bereiche[i], zu = z.bereiche[(i + 1) % L];
        double sp = 0, sl = 0, mx = -std::numeric_limits<double>::infinity();
        const auto& B = m.bereiche[zu];
        for (size_t j = 0; j < B.fkt.size(); ++j) {
          if (B.fkt[j].quelle != von) continue;
          const double l = Log(ver_u[zu][j]);
          sp += B.fkt[j].p;
          sl += B.fkt[j].p * l;
          mx = std::max(mx, l);
        }
        z.log_mittel += (sp > 0 ? sl / sp : mx) / double(L);
        z.log_max += mx / double(L);
      }
    }
  }

  // The verdict, and the regions that never get a point.
  bool irgendeiner = false;
  for (const auto& B : m.bereiche) irgendeiner = irgendeiner || B.hat_punkte;
  if (!irgendeiner) {
    k.zustand = Kenn_Zustand::Leer;
    k.meldungen.push_back("Kein Attraktor: keine Funktion zeichnet");
  } else if (kontrahiert_sicher) {
    k.zustand = Kenn_Zustand::Kontrahierend;
  } else {
    k.zustand = Kenn_Zustand::Im_Mittel;
    for (const auto& T : k.teile) {
      if (!T.geschlossen || T.log_kontraktion < 0) continue;
      k.zustand = Kenn_Zustand::Kein_Attraktor;
      k.meldungen.push_back(std::string("Kein Attraktor: ") + (T.bereiche.size() > 1 ? "die Bereiche " : "Bereich ") +
                            Buchstaben(m, T.bereiche) + " ziehen sich im Mittel nicht zusammen (log-Kontraktion " +
                            Zahl(T.log_kontraktion, 3) + ")");
      if (T.bereiche.size() == 1) {
        // "zieht", not "ziehen", for one region.
        std::string& s = k.meldungen.back();
        s.replace(s.find(" ziehen "), 8, " zieht ");
      }
      break;
    }
  }
  std::vector<int> leer;
  for (int r = 0; r < n; ++r)
    if (!m.bereiche[r].hat_punkte) leer.push_back(r);
  if (!leer.empty() && irgendeiner)
    k.meldungen.push_back(leer.size() == 1 ? "Bereich " + Buchstaben(m, leer) + " wird nie erreicht: keine seiner Funktionen zeichnet"
                                           : "Die Bereiche " + Buchstaben(m, leer) +
                                                 " werden nie erreicht: keine ihrer Funktionen zeichnet");
  return k;
}

// Box counting -----------------------------------------------------------------------------------

namespace {

constexpr int kBox_Feinste = 9;  // boxes of D / 512 at the finest scale
constexpr int kBox_Fit_Ab = 4;   // the fit from D / 16 on: coarser boxes only see the outline

// A fixed-seed generator: the same model always gives the same figures.
struct Zufall {
  uint64_t z = 0x9E3779B97F4A7C15ull;
  double naechste() {
    z ^= z << 13;
    z ^= z >> 7;
    z ^= z << 17;
    return double(z >> 11) * (1.0 / 9007199254740992.0);
  }
};

int Waehlen(const Attraktor_Bereich& B, double u) {
  double s = 0;
  for (size_t i = 0; i + 1 < B.fkt.size(); ++i) {
    s += B.fkt[i].p;
    if (u < s) return static_cast<int>(i);
  }
  return static_cast<int>(B.fkt.size()) - 1;
}

// A chaos game over the snapshot in unit coordinates; calls aus(region, point) for every point
// after the run-in.
template <class Fn>
void Chaos(const Attraktor_Modell& m, uint64_t runden, Fn aus) {
  const int n = static_cast<int>(m.bereiche.size());
  std::vector<Rahmen_Punkt> p(n, Rahmen_Punkt{0.5, 0.5});
  Zufall z;
  for (uint64_t t = 0; t < runden + 40; ++t)
    for (int r = 0; r < n; ++r) {
      const auto& B = m.bereiche[r];
      if (!B.hat_punkte) continue;
      const auto& f = B.fkt[Waehlen(B, z.naechste())];
      const Rahmen_Punkt q = p[f.quelle];
      p[r] = Attraktor_Anwenden(f, q.x, q.y);
      if (t >= 40) aus(r, p[r]);
    }
}

struct Raster {
  double x0 = 0, y0 = 0, D = 1;
  int seite = 1 << kBox_Feinste;
  std::vector<uint8_t> belegt;
  void setzen(const Rahmen_Punkt& q) {
    const double fx = (q.x - x0) / D * seite, fy = (q.y - y0) / D * seite;
    if (!std::isfinite(fx) || !std::isfinite(fy)) return;
    const int i = std::clamp(static_cast<int>(std::floor(fx)), 0, seite - 1);
    const int j = std::clamp(static_cast<int>(std::floor(fy)), 0, seite - 1);
    belegt[size_t(j) * seite + i] = 1;
  }
};

}  // namespace

Boxzaehlung Boxen_Zaehlen(const Attraktor_Modell& m, uint64_t budget, int nur) {
  Boxzaehlung b;
  const int n = static_cast<int>(m.bereiche.size());
  if (Attraktor_leer(m) || (nur >= 0 && (nur >= n || !m.bereiche[nur].hat_punkte))) return b;
  auto gezaehlt = [&](int r) { return m.bereiche[r].hat_punkte && (nur < 0 || r == nur); };

  // A point of every region's attractor and a radius around it that holds the attractor.
  std::vector<Rahmen_Punkt> punkt(n);
  std::vector<bool> hat(n, false);
  std::vector<double> radius(n, 0.0);
  Chaos(m, 4096, [&](int r, const Rahmen_Punkt& q) {
    if (!hat[r]) {
      hat[r] = true;
      punkt[r] = q;
    }
    radius[r] = std::max(radius[r], std::hypot(q.x - punkt[r].x, q.y - punkt[r].y));
  });
  bool baum = true;  // every map linear and every cycle contracting: the cover by compositions ends
  for (const auto& B : m.bereiche)
    for (const auto& f : B.fkt) baum = baum && f.linear;
  const Kennzahlen k = Kennzahlen_Berechnen(m);
  // Points that fly off cover no attractor: there is nothing to count.
  if (k.zustand == Kenn_Zustand::Kein_Attraktor) return b;
  baum = baum && k.zustand == Kenn_Zustand::Kontrahierend;

  // The cover: every composition G of the maps (from a region's frame map on) down to the
  // pieces whose attractor image lies within delta of G(point). Returns false over budget.
  auto decken = [&](double delta, auto&& marke) {
    uint64_t zahl = 0;
    std::function<bool(int, const Affin&)> tiefer = [&](int r, const Affin& G) {
      double g, kl;
      Singulaerwerte(G, g, kl);
      if (g * radius[r] * 1.05 <= delta) {
        marke(Abbilden(G, punkt[r].x, punkt[r].y));
        return ++zahl <= budget;
      }
      if (++zahl > budget) return false;
      for (const auto& f : m.bereiche[r].fkt)
        if (!tiefer(f.quelle, Verkettung(G, f.lin))) return false;
      return true;
    };
    for (int r = 0; r < n; ++r)
      if (gezaehlt(r) && !tiefer(r, m.bereiche[r].rahmen)) return false;
    return true;
  };

  // The bounding square from a coarse cover (or from the chaos game), widened by its error.
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  auto umfassen = [&](const Rahmen_Punkt& q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return;
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  };
  double grob = 0;
  for (int r = 0; r < n; ++r) {
    if (!gezaehlt(r)) continue;
    double g, kl;
    Singulaerwerte(m.bereiche[r].rahmen, g, kl);
    grob = std::max(grob, g * radius[r]);
  }
  grob /= 256;
  if (!(grob > 0)) return b;  // a single point has no box dimension to speak of
  if (baum && !decken(grob, umfassen)) baum = false;
  if (!baum) {
    x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    Chaos(m, 1 << 14, [&](int r, const Rahmen_Punkt& q) {
      if (gezaehlt(r)) umfassen(Abbilden(m.bereiche[r].rahmen, q.x, q.y));
    });
  }
  const double rand = baum ? 2 * grob : 0;
  Raster ras;
  ras.D = std::max(x1 - x0, y1 - y0) + 2 * rand;
  if (!(ras.D > 0) || !std::isfinite(ras.D)) return b;
  ras.D *= 1.0 + 1e-9;
  ras.x0 = x0 - rand;  // the square grows right and up from the lower left corner
  ras.y0 = y0 - rand;
  ras.belegt.assign(size_t(ras.seite) * ras.seite, 0);
  const double feinste = ras.D / ras.seite;
  if (baum && !decken(feinste / 4, [&](const Rahmen_Punkt& q) { ras.setzen(q); })) {
    baum = false;
    std::fill(ras.belegt.begin(), ras.belegt.end(), 0);
  }
  if (!baum) {
    const uint64_t runden = std::max<uint64_t>(budget / std::max(1, n), 1 << 16);
    Chaos(m, runden, [&](int r, const Rahmen_Punkt& q) {
      if (gezaehlt(r)) ras.setzen(Abbilden(m.bereiche[r].rahmen, q.x, q.y));
    });
  }

  // Counts from the finest grid up, each coarser grid the union of 2 x 2 boxes.
  std::vector<uint8_t> g = ras.belegt;
  int seite = ras.seite;
  std::vector<double> zahl(kBox_Feinste + 1, 0);
  for (int lev = kBox_Feinste; lev >= 1; --lev) {
    uint64_t c = 0;
    for (uint8_t v : g) c += v;
    zahl[lev] = double(c);
    const int h = seite / 2;
    std::vector<uint8_t> grob_g(size_t(h) * h, 0);
    for (int j = 0; j < seite; ++j)
      for (int i = 0; i < seite; ++i)
        if (g[size_t(j) * seite + i]) grob_g[size_t(j / 2) * h + i / 2] = 1;
    g.swap(grob_g);
    seite = h;
  }
  for (int lev = 1; lev <= kBox_Feinste; ++lev) {
    b.log_kehr.push_back(lev);
    b.log_zahl.push_back(std::log2(std::max(zahl[lev], 1.0)));
  }
  b.erste_fit = kBox_Fit_Ab - 1;
  const size_t L = b.log_kehr.size();
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double N = double(L - b.erste_fit);
  for (size_t i = b.erste_fit; i < L; ++i) {
    sx += b.log_kehr[i], sy += b.log_zahl[i];
    sxx += b.log_kehr[i] * b.log_kehr[i], sxy += b.log_kehr[i] * b.log_zahl[i];
  }
  b.steigung = (N * sxy - sx * sy) / (N * sxx - sx * sx);
  b.achse = (sy - b.steigung * sx) / N;
  b.dimension = b.steigung;
  double q = 0;
  for (size_t i = b.erste_fit + 1; i < L; ++i) {
    const double lokal = (b.log_zahl[i] - b.log_zahl[i - 1]) / (b.log_kehr[i] - b.log_kehr[i - 1]);
    q += (lokal - b.steigung) * (lokal - b.steigung);
  }
  b.streuung = std::sqrt(q / double(L - b.erste_fit - 1));
  b.gueltig = std::isfinite(b.dimension);
  return b;
}

// Text ------------------------------------------------------------------------------------------

std::string Dimension_Text(double d, bool schranke) {
  if (std::isnan(d)) return "unbestimmt";  // the verdict says why
  return Zahl(d, 5) + (schranke ? " (obere Schranke)" : "");
}

std::string Boxdimension_Text(const Boxzaehlung& b) {
  if (!b.gueltig) return "unbestimmt";
  return Zahl(b.dimension, 3) + " ± " + Zahl(b.streuung, 3);
}

std::string Zyklus_Text(const Attraktor_Modell& m, const Kenn_Zyklus& z) {
  std::string s;
  for (int r : z.bereiche) s += std::string(1, m.bereiche[r].buchstabe) + " -> ";
  return s + m.bereiche[z.bereiche[0]].buchstabe;
}

std::string Urteil_Text(const Kennzahlen& k) {
  switch (k.zustand) {
    case Kenn_Zustand::Kontrahierend: return "Attraktor: jeder Zyklus zieht sich zusammen";
    case Kenn_Zustand::Im_Mittel: return "Attraktor: zieht sich im Mittel zusammen, das Chaosspiel konvergiert";
    case Kenn_Zustand::Kein_Attraktor:
    case Kenn_Zustand::Leer: break;
  }
  return k.meldungen.empty() ? "Kein Attraktor" : k.meldungen[0];
}

std::vector<std::string> Kennzahlen_Zeilen(const Attraktor_Modell& m, const Kennzahlen& k, const Boxzaehlung& b,
                                           int nur) {
  std::vector<std::string> z;
  const bool einer = nur >= 0 && nur < static_cast<int>(k.dim_bereich.size());
  z.push_back("Ähnlichkeitsdimension: " + (einer ? Dimension_Text(k.dim_bereich[nur], k.schranke_bereich[nur])
                                                      : Dimension_Text(k.dimension, k.obere_schranke)));
  z.push_back("Boxdimension: " + Boxdimension_Text(b));
  for (size_t r = 0; r < m.bereiche.size(); ++r) {
    const std::string name = std::string("Bereich ") + m.bereiche[r].buchstabe + ": ";
    if (k.teil_von[r] < 0) {
      z.push_back(name + "leer");
      continue;
    }
    z.push_back(name + "Dimension " + Dimension_Text(k.dim_bereich[r], k.schranke_bereich[r]) +
                ", Kontraktion im Mittel " + Zahl(std::exp(k.log_bereich[r]), 3) + " (log " +
                Zahl(k.log_bereich[r], 3) + ")");
  }
  for (const Kenn_Fkt& f : k.fkt)
    z.push_back(std::string("  ") + m.bereiche[f.bereich].buchstabe + std::to_string(f.nummer) + " <- " +
                m.bereiche[f.quelle].buchstabe + ": Singulärwert " + Zahl(f.sigma, 3) + ", p " + Zahl(f.p, 3) +
                (f.kontrahierend ? "" : ", nicht kontrahierend"));
  for (const Kenn_Zyklus& c : k.zyklen)
    z.push_back("Zyklus " + Zyklus_Text(m, c) + ": Kontraktion im Mittel " + Zahl(std::exp(c.log_mittel), 3) +
                " je Schritt (log " + Zahl(c.log_mittel, 3) + ")");
  if (k.zyklen_mehr) z.push_back("(weitere Zyklen nicht aufgeführt)");
  z.push_back(Urteil_Text(k));
  for (size_t i = k.zustand == Kenn_Zustand::Kein_Attraktor || k.zustand == Kenn_Zustand::Leer ? 1 : 0;
       i < k.meldungen.size(); ++i)
    z.push_back(k.meldungen[i]);
  return z;
}

// Balanced probabilities -------------------------------------------------------------------------

namespace {

// |det|^(1/2): the ratio of a similarity, the usual stand-in for any other map (a mesh by its area).
double Flaechenverhaeltnis(const Attraktor_Fkt& f) {
  if (f.linear) return std::sqrt(std::abs(f.lin.a * f.lin.d - f.lin.b * f.lin.c));
  double a = 0;
  for (const Affin& A : f.dreieck) a += std::abs(A.a * A.d - A.b * A.c);
  return std::sqrt(a / 18);
}

}  // namespace

std::vector<std::vector<double>> Wahrscheinlichkeiten_Ausgleichen(const Attraktor_Modell& m, const Kennzahlen& k,
                                                                  const std::vector<uint16_t>& gesperrt) {
  const int n = static_cast<int>(m.bereiche.size());
  std::vector<std::vector<double>> aus(n);
  std::vector<std::vector<double>> ver(n);
  for (int r = 0; r < n; ++r) {
    for (const auto& f : m.bereiche[r].fkt) {
      aus[r].push_back(f.p);
      ver[r].push_back(Flaechenverhaeltnis(f));
    }
  }
  // The Perron weight of every region within its part, at the part's own s.
  std::vector<double> gewicht(n, 1.0), s_von(n, kNaN);
  for (size_t t = 0; t < k.teile.size(); ++t) {
    const Kenn_Teil& T = k.teile[t];
    double s = T.zyklisch ? T.dimension : k.dim_bereich[T.bereiche[0]];
    if (std::isnan(s)) continue;
    s = std::min(s, 2.0);  // beyond the plane's dimension the weights only favour overlap
    for (int r : T.bereiche) s_von[r] = s;
    if (!T.zyklisch) continue;
    std::vector<double> v;
    const auto M = Teil_Matrix(m, T.bereiche, k.teil_von, static_cast<int>(t), ver, s);
    Spektralradius(M, static_cast<int>(T.bereiche.size()), &v);
    for (size_t i = 0; i < T.bereiche.size(); ++i) gewicht[T.bereiche[i]] = v[i];
  }
  for (int r = 0; r < n; ++r) {
    const auto& B = m.bereiche[r];
    if (B.fkt.empty() || std::isnan(s_von[r])) continue;
    const uint16_t maske = r < static_cast<int>(gesperrt.size()) ? gesperrt[r] : 0;
    double fest = 0, summe = 0;
    std::vector<double> w(B.fkt.size(), 0.0);
    for (size_t j = 0; j < B.fkt.size(); ++j) {
      const auto& f = B.fkt[j];
      if (maske >> f.nummer & 1) {
        fest += f.p;
        continue;
      }
      const bool eigen = k.teil_von[f.quelle] == k.teil_von[r];
      w[j] = (s_von[r] == 0 ? 1.0 : std::pow(ver[r][j], s_von[r])) * (eigen ? gewicht[f.quelle] : 1.0);
      summe += w[j];
    }
    const double rest = 1 - fest;
    if (!(summe > 0) || !std::isfinite(summe) || rest < 0) continue;
    for (size_t j = 0; j < B.fkt.size(); ++j)
      if (!(maske >> B.fkt[j].nummer & 1)) aus[r][j] = rest * w[j] / summe;
  }
  return aus;
}

// The step-by-step picture -----------------------------------------------------------------------

uint64_t Schritt_Anzahl(const Attraktor_Modell& m, int schritt) {
  const int n = static_cast<int>(m.bereiche.size());
  std::vector<uint64_t> zahl(n), neu(n);
  for (int r = 0; r < n; ++r) zahl[r] = m.bereiche[r].hat_punkte ? 1 : 0;
  for (int s = 0; s < schritt; ++s) {
    for (int r = 0; r < n; ++r) {
      uint64_t c = 0;
      for (const auto& f : m.bereiche[r].fkt) {
        const uint64_t d = zahl[f.quelle];
        c = c > UINT64_MAX - d ? UINT64_MAX : c + d;
      }
      neu[r] = c;
    }
    zahl.swap(neu);
  }
  uint64_t c = 0;
  for (uint64_t d : zahl) c = c > UINT64_MAX - d ? UINT64_MAX : c + d;
  return c;
}

bool Schritt_Polygone(const Attraktor_Modell& m, int schritt, uint64_t max_polygone, std::vector<Schritt_Polygon>& aus) {
  aus.clear();
  if (schritt < 0 || Schritt_Anzahl(m, schritt) > max_polygone) return false;
  bool gitter = false;
  for (const auto& B : m.bereiche)
    for (const auto& f : B.fkt) gitter = gitter || !f.linear;
  // The unit square; with meshes about, its sides cut at the mesh lines so the images bend there.
  std::vector<Rahmen_Punkt> quadrat;
  if (gitter) {
    for (int i = 0; i < 3; ++i) quadrat.push_back({i / 3.0, 0});
    for (int i = 0; i < 3; ++i) quadrat.push_back({1, i / 3.0});
    for (int i = 3; i > 0; --i) quadrat.push_back({i / 3.0, 1});
    for (int i = 3; i > 0; --i) quadrat.push_back({0, i / 3.0});
  } else {
    quadrat = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  }
  // Depth first: the chain of functions from the outermost; at the end the square goes through
  // them from the innermost out.
  std::vector<const Attraktor_Fkt*> kette;
  std::function<void(int, int, uint8_t)> tiefer = [&](int oben, int r, uint8_t farbe) {
    if (static_cast<int>(kette.size()) == schritt) {
      Schritt_Polygon P;
      P.bereich = oben;
      P.farbe = farbe;
      P.ecken = quadrat;
      for (auto it = kette.rbegin(); it != kette.rend(); ++it)
        for (Rahmen_Punkt& q : P.ecken) q = Attraktor_Anwenden(**it, q.x, q.y);
      aus.push_back(std::move(P));
      return;
    }
    for (const auto& f : m.bereiche[r].fkt) {
      kette.push_back(&f);
      tiefer(oben, f.quelle, kette.size() == 1 ? f.farbe : farbe);
      kette.pop_back();
    }
  };
  for (int r = 0; r < static_cast<int>(m.bereiche.size()); ++r)
    if (m.bereiche[r].hat_punkte) tiefer(r, r, Schritt_Rahmenfarbe);
  return true;
}

void Polygone_Fuellen(const std::vector<Schritt_Polygon>& polys, const std::vector<Affin>& zu_bild, int breite,
                      int hoehe, std::vector<int16_t>& bild) {
  if (breite <= 0 || hoehe <= 0) return;
  if (bild.size() != size_t(breite) * hoehe) bild.assign(size_t(breite) * hoehe, -1);
  std::vector<Rahmen_Punkt> e;
  std::vector<double> schnitt;
  for (const auto& P : polys) {
    if (P.bereich < 0 || P.bereich >= static_cast<int>(zu_bild.size()) || P.ecken.size() < 3) continue;
    e.clear();
    double ylo = std::numeric_limits<double>::infinity(), yhi = -ylo;
    bool endlich = true;
    for (const auto& q : P.ecken) {
      const Rahmen_Punkt b = Abbilden(zu_bild[P.bereich], q.x, q.y);
      endlich = endlich && std::isfinite(b.x) && std::isfinite(b.y);
      e.push_back(b);
      ylo = std::min(ylo, b.y), yhi = std::max(yhi, b.y);
    }
    if (!endlich) continue;
    // A piece smaller than a pixel may hold no pixel centre; it still shows, as one pixel.
    double xlo = e[0].x, xhi = e[0].x;
    for (const auto& q : e) xlo = std::min(xlo, q.x), xhi = std::max(xhi, q.x);
    if (xhi - xlo < 1 && yhi - ylo < 1) {
      const double cx = (xlo + xhi) / 2, cy = (ylo + yhi) / 2;
      if (cx >= 0 && cy >= 0 && cx < breite && cy < hoehe) bild[size_t(cy) * breite + size_t(cx)] = P.farbe;
      continue;
    }
    // Rows whose centre j + 0.5 lies in [ylo, yhi].
    const int j0 = std::max(0, static_cast<int>(std::ceil(ylo - 0.5)));
    const int j1 = std::min(hoehe - 1, static_cast<int>(std::floor(yhi - 0.5)));
    for (int j = j0; j <= j1; ++j) {
      const double yc = j + 0.5;
      schnitt.clear();
      for (size_t i = 0; i < e.size(); ++i) {
        const Rahmen_Punkt& a = e[i];
        const Rahmen_Punkt& c = e[(i + 1) % e.size()];
        if ((a.y <= yc) == (c.y <= yc)) continue;
        schnitt.push_back(a.x + (yc - a.y) * (c.x - a.x) / (c.y - a.y));
      }
      std::sort(schnitt.begin(), schnitt.end());
      for (size_t i = 0; i + 1 < schnitt.size(); i += 2) {
        // Pixels whose centre i + 0.5 lies in [x_a, x_b).
        const int i0 = std::max(0, static_cast<int>(std::ceil(schnitt[i] - 0.5)));
        const int i1 = std::min(breite - 1, static_cast<int>(std::ceil(schnitt[i + 1] - 0.5)) - 1);
        for (int x = i0; x <= i1; ++x) bild[size_t(j) * breite + x] = P.farbe;
      }
    }
  }
}

}  // namespace farnwerk
