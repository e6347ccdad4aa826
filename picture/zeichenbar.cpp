// The drawable check: a short chaos game of its own over the snapshot, watching for points that
// run away and for the bounding box of what lands in the picture.
#include "picture/zeichenbar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "picture/huelle.h"
#include "platform/cp437.h"

namespace farnwerk {

std::string Attraktor_Pruefen(const Attraktor_Modell& m, const Bild_Abbildung& a) {
  if (Attraktor_leer(m)) return platform::Cp437("keine Funktion zeichnet");
  const size_t n = m.bereiche.size();
  std::vector<int> zyklus;
  for (size_t r = 0; r < n; ++r)
    if (m.bereiche[r].hat_punkte) zyklus.push_back(static_cast<int>(r));
  // Every region starts at the middle of its square, as a region the user just drew would.
  std::vector<Rahmen_Punkt> p(n, Rahmen_Punkt{0.5, 0.5});
  std::vector<Huellbox> kasten(n);
  // Only the regions drawn and those they map from (at any depth) matter: a region left out of
  // the picture may run away without spoiling it.
  std::vector<bool> gebraucht(n, false);
  for (size_t r = 0; r < n && r < a.zeichnen.size(); ++r) gebraucht[r] = a.zeichnen[r] && m.bereiche[r].hat_punkte;
  for (bool weiter = true; weiter;) {
    weiter = false;
    for (size_t r = 0; r < n; ++r) {
      if (!gebraucht[r]) continue;
      for (const Attraktor_Fkt& f : m.bereiche[r].fkt) {
        if (gebraucht[static_cast<size_t>(f.quelle)]) continue;
        gebraucht[static_cast<size_t>(f.quelle)] = true;
        weiter = true;
      }
    }
  }
  std::mt19937_64 zufall(0x5EED);  // fixed: the same model always gets the same answer
  const uint64_t vorlauf = uint64_t(Attraktor_Vorlauf) * zyklus.size();
  const uint64_t schritte = vorlauf + uint64_t(Pruef_Schritte) * zyklus.size();
  for (uint64_t i = 0; i < schritte; ++i) {
    const int r = zyklus[i % zyklus.size()];
    const Attraktor_Bereich& B = m.bereiche[static_cast<size_t>(r)];
    const double u = static_cast<double>(zufall() >> 11) * 0x1.0p-53;
    size_t j = 0;
    for (double kum = B.fkt[0].p; j + 1 < B.fkt.size() && u >= kum; kum += B.fkt[++j].p) {
    }
    const Attraktor_Fkt& f = B.fkt[j];
    const Rahmen_Punkt q = p[static_cast<size_t>(f.quelle)];
    const Rahmen_Punkt neu = Attraktor_Anwenden(f, q.x, q.y);
    if (!(std::fabs(neu.x) < Pruef_Grenze && std::fabs(neu.y) < Pruef_Grenze)) {
      if (gebraucht[static_cast<size_t>(r)])
        return platform::Cp437("Bereich ") + B.buchstabe + platform::Cp437(" hat keinen beschränkten Attraktor");
      p[static_cast<size_t>(r)] = Rahmen_Punkt{0.5, 0.5};  // as the renderer restarts it
      continue;
    }
    p[static_cast<size_t>(r)] = neu;
    if (i < vorlauf || static_cast<size_t>(r) >= a.bereich.size() || !a.zeichnen[static_cast<size_t>(r)]) continue;
    const Affin& T = a.bereich[static_cast<size_t>(r)];
    const double x = T.a * neu.x + T.b * neu.y + T.e, y = T.c * neu.x + T.d * neu.y + T.f;
    if (std::isfinite(x) && std::isfinite(y)) kasten[static_cast<size_t>(r)].Aufnehmen(x, y);
  }
  // The box of each region's points against the clip rectangle: a box that meets it may still
  // miss every pixel, but one that does not meet it surely does.
  for (const Huellbox& k : kasten)
    if (k.x0 < a.clip_x1 + 1 && k.x1 >= a.clip_x0 && k.y0 < a.clip_y1 + 1 && k.y1 >= a.clip_y0) return {};
  return platform::Cp437("kein Teil des Attraktors liegt im Bild");
}

}  // namespace farnwerk
