// The snapshot of the model: regions read from the working region and the store, references
// resolved, the functions that cannot draw left out.
#include "picture/schnappschuss.h"

#include "model/bildmodell.h"

#include <algorithm>
#include <cmath>
#include <utility>


namespace farnwerk {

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


Rahmen_Punkt Attraktor_Anwenden(const Attraktor_Fkt& f, double x, double y) {
  if (f.linear) return Abbilden(f.lin, x, y);
  return NL_Anwenden(f.dreieck, x, y);
}

Attraktor_Roh Attraktor_Roh_aus(const Bereichs_Rec* rec) {
  Attraktor_Roh B;
  if (!rec) return B;
  B.da = true;
  B.buchstabe = rec->Buchstabe;
  B.rahmen = Affin_aus(rec->Rahmen.Koeff);
  for (int j = 1; j <= rec->Anzahl_Fkt && j <= 15; ++j) {
    const Funktions_Rec* fn = rec->Funktion[j];
    if (!fn) continue;
    B.bezuege.emplace_back(static_cast<uint8_t>(j), fn->Bereich);
    Attraktor_Fkt f;
    f.nummer = static_cast<uint8_t>(j);
    f.farbe = fn->Farbe;
    f.farbwert = fn->Farbe / 255.0;
    if (rec->Buchstabe >= 'A' && rec->Buchstabe <= 'O') f.tempo = Modell_Farbtempo[rec->Buchstabe - 'A'][j];
    const double p = double(fn->Wahrscheinlichkeit);
    f.p = std::isfinite(p) && p > 0 ? p : 0;
    f.linear = fn->Linear;
    bool brauchbar = true;
    if (fn->Linear) {
      if (!fn->Lin) continue;
      f.lin = Affin_aus(*fn->Lin);
      brauchbar = Affin_endlich(f.lin);
    } else {
      if (!fn->NL) continue;
      NL_Dreiecke(*fn->NL, f.dreieck);
      for (const Affin& A : f.dreieck) brauchbar = brauchbar && Affin_endlich(A);
    }
    // A map with a non-finite coefficient would turn every point into NaN; it draws nothing.
    if (brauchbar) B.fkt.push_back({f, fn->Bereich});
  }
  return B;
}

Attraktor_Modell Attraktor_aus_Roh(const std::vector<Attraktor_Roh>& roh, int arbeit) {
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
    for (const auto& [nummer, von] : roh[r].bezuege) B.bezuege.push_back({nummer, index_von(von)});
    for (const Attraktor_Roh::Fkt& rf : roh[r].fkt) {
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

Attraktor_Modell Attraktor_aus_Bereichen(const Bereichs_Rec* const* bereiche, int anzahl, int arbeit) {
  std::vector<Attraktor_Roh> roh;
  for (int r = 0; r < anzahl; ++r) roh.push_back(Attraktor_Roh_aus(bereiche[r]));
  return Attraktor_aus_Roh(roh, arbeit);
}


bool Attraktor_leer(const Attraktor_Modell& m) {
  for (const auto& B : m.bereiche)
    if (B.hat_punkte) return false;
  return true;
}

}  // namespace farnwerk
