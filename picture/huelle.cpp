// Bounding boxes by the chaos game.
#include "picture/huelle.h"

#include <random>

namespace farnwerk {

Affin Quadrat_um(const Huellbox& h, double rand) {
  double seite = std::max(h.x1 - h.x0, h.y1 - h.y0);
  if (!(seite > 1e-9)) seite = 0.1;  // a single point
  // rand is a share of the side, added at both ends: a box 2 wide and 1 high with rand 0.05 gets
  // side 2.2, starting 0.1 left of x0.
  seite *= 1 + 2 * rand;
  Affin q;
  q.a = q.d = seite;
  q.e = (h.x0 + h.x1) / 2 - seite / 2;
  q.f = (h.y0 + h.y1) / 2 - seite / 2;
  return q;
}

bool Huellen_Schaetzen(const std::vector<Huellen_Abb>& abb, std::vector<Rahmen_Punkt> punkte,
                       int vorlauf, int schritte, bool nach_gewicht, std::vector<Huellbox>& boxes) {
  const size_t anzahl = boxes.size();
  punkte.resize(anzahl);
  // Each region's maps in their order, with the running sums of their weights.
  std::vector<std::vector<size_t>> je(anzahl);
  std::vector<std::vector<double>> kumuliert(anzahl);
  for (size_t i = 0; i < abb.size(); ++i) {
    const size_t k = static_cast<size_t>(abb[i].bereich);
    // The cast turns a negative index into a huge one, so one comparison per index drops maps
    // outside the regions on either side.
    if (k >= anzahl || static_cast<size_t>(abb[i].quelle) >= anzahl) continue;
    je[k].push_back(i);
    kumuliert[k].push_back((kumuliert[k].empty() ? 0.0 : kumuliert[k].back()) + abb[i].gewicht);
  }
  std::mt19937_64 gen(1);
  constexpr double Grenze = 1e12;
  for (int s = 0; s < vorlauf + schritte; ++s) {
    for (size_t k = 0; k < anzahl; ++k) {
      const std::vector<size_t>& maps = je[k];
      if (maps.empty()) continue;
      size_t j;
      if (nach_gewicht) {
        const std::vector<double>& kum = kumuliert[k];
        const double u = static_cast<double>(gen() >> 11) * 0x1.0p-53 * kum.back();
        // Picks the first sum above u: weights 1 and 3 give sums 1 and 4, so u = 1 takes the
        // second map. When all weights are 0 no sum lies above u, and the min falls back to the
        // last map.
        j = std::min<size_t>(std::upper_bound(kum.begin(), kum.end(), u) - kum.begin(), maps.size() - 1);
      } else {
        j = gen() % maps.size();
      }
      const Huellen_Abb& m = abb[maps[j]];
      const Rahmen_Punkt q = punkte[static_cast<size_t>(m.quelle)];
      Rahmen_Punkt& p = punkte[k];
      // Moved in place, so regions later in this same step already draw from the new point.
      p = Abbilden(m.A, q.x, q.y);
      // Written negated so that NaN fails too; the run-in steps are also checked.
      if (!(std::fabs(p.x) < Grenze && std::fabs(p.y) < Grenze)) return false;
      if (s >= vorlauf) boxes[k].Aufnehmen(p.x, p.y);
    }
  }
  return true;
}

}  // namespace farnwerk
