// Cost of one drag step against one frame's present, measured in the same run: 15 regions of 15
// linear functions each, the active function moved (erase, step, recompute, border, full picture,
// table row) and the region frame moved (erase, step, corners, border, full picture). A step must
// cost less than presenting the 800 x 600 screen once, so the picture keeps up with the hand at 60 Hz.
#include <benchmark/benchmark.h>


#include <cstdio>
#include <string>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/heap.h"
#include "model/modell.h"
#include "bench/grafik.h"
#include "bench/zeiten.h"
#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/present.h"
#include "transforms/verschieben.h"
#include "transforms/ziehen.h"

namespace pf = farnwerk::platform;
using namespace farnwerk;

namespace {

Lin_Koeff Koeff(double a, double b, double c, double d, double e, double f) { return {a, b, c, d, e, f}; }

struct Szene {
  bool bereit = false;
  Szene() {
    if (!bench::Grafik_Starten()) return;
    Layout_Berechnen_Fuer(799, 599);
    Ansicht_Start();
    Heap_Start();
    Rahmen_init();
    // Fourteen parked regions: only their frame points, spread over the work area.
    for (uint8_t r = 1; r <= 15; ++r) {
      Bereich_einfuegen(r);
      Rahmen_Tab[r].Zeige_Fkt = true;
    }
    for (uint8_t r = 1; r <= 15; ++r) {
      Bereichs_Rec* B = Bereich_Neu();
      B->Buchstabe = char('A' + r - 1);
      B->Rahmen.Koeff = Koeff(0.3, 0.02 * r, -0.01 * r, 0.3, 0.04 * r, 0.03 * r);
      for (uint8_t j = 1; j <= 15; ++j) {
        Funktions_Rec* F = Fkt_Neu();
        F->Nummer = j;
        F->Lin = Heap_Neu<Lin_Koeff>(Groesse_Lin);
        *F->Lin = Koeff(0.2 + 0.01 * j, 0.05, -0.03, 0.25, 0.05 * (j % 5), 0.15 * (j / 5));
        F->Liste = Heap_Neu<Fkt_Liste>(Groesse_Liste);
        B->Funktion[j] = F;
        B->Anzahl_Fkt = j;
        Lin_einfuegen(r, j);
      }
      Bereich_Punkte_berechnen(*B, r);
      if (r == 8) {
        Arbeitsbereich = B;
      } else {
        Bereich_Frei(B);
      }
    }
    Anzahl_Bereiche = 15;
    Aktiver_Bereich = 8;
    for (uint8_t r = 1; r <= 15; ++r) Aktive_Fkt[r] = 7;
    Arbeitsrand_zeichnen();
    Arbeitsbereich_zeichnen(8, 7, true, true);
    Tabelle_zeigen(*Arbeitsbereich, 7);
    bereit = true;
  }
};

Szene& Daten() {
  static Szene s;
  return s;
}

// One function drag step, as the drag runs it, alternating direction so the picture stays put.
void BM_Fkt_Zugschritt(benchmark::State& state) {
  if (!Daten().bereit) {
    state.SkipWithError("graphics did not start (run directory with bgi/ fonts missing?)");
    return;
  }
  Funktions_Rec& F = *Arbeitsbereich->Funktion[7];
  const Rahmen_Punkt O = Fktecke(8, 7, 0);
  int16_t richtung = 3;
  for (auto _ : state) {
    const Zugschritt s = Fkt_Zugschritt(8, 7, richtung, int16_t(-richtung), O);
    Fktrahmen_zeichnen(8, 7, false, true, false);
    Fkt_Verschieben_Schritt(F, s);
    Fkt_Punkte_berechnen(8, 7);
    Arbeitsrand_zeichnen();
    Arbeitsbereich_zeichnen(8, 7, true, false);
    Fkt_Zeile_zeigen(F);
    richtung = int16_t(-richtung);
    benchmark::ClobberMemory();
  }
}

// One region drag step (the region's own functions hidden, as during the drag).
void BM_Bereich_Zugschritt(benchmark::State& state) {
  if (!Daten().bereit) {
    state.SkipWithError("graphics did not start (run directory with bgi/ fonts missing?)");
    return;
  }
  Rahmen_Tab[8].Zeige_Fkt = false;
  const Rahmen_Punkt O = Bereichsecke(8, 0);
  int16_t richtung = 3;
  for (auto _ : state) {
    const Zugschritt s = Bereich_Zugschritt(8, richtung, int16_t(-richtung), O);
    Bereichsrahmen_zeichnen(8, false, true, false);
    Bereich_Verschieben_Schritt(Arbeitsbereich->Rahmen, s);
    Bereichsrahmen_berechnen(*Arbeitsbereich, 8);
    Arbeitsrand_zeichnen();
    Arbeitsbereich_zeichnen(8, 7, false, true);
    richtung = int16_t(-richtung);
    benchmark::ClobberMemory();
  }
  Rahmen_Tab[8].Zeige_Fkt = true;
}

// One frame's present: the indexed screen through the 256-entry ARGB table.
void BM_Present(benchmark::State& state) {
  std::vector<uint32_t> palette(256), out(size_t(pf::ScreenWidth) * pf::ScreenHeight);
  for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | (uint32_t(i) << 16) | (uint32_t(255 - i) << 8) | uint32_t(i * 7);
  Daten();
  for (auto _ : state) {
    pf::ConvertToArgb(pf::ScreenPixels(), palette.data(), out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Present)->MinTime(0.5);
BENCHMARK(BM_Fkt_Zugschritt)->MinTime(0.5);
BENCHMARK(BM_Bereich_Zugschritt)->MinTime(0.5);

void Verhaeltnis(const char* was, double t, double present) {
  if (t <= 0 || present <= 0) return;
  const double v = t / present;
  std::printf("%s / one present (15 regions x 15 functions): %.2f (goal < 1.00)%s\n", was, v,
              v < 1.0 ? "" : "  ABOVE GOAL");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::Zeiten_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  Verhaeltnis("function drag step", reporter.Zeit("BM_Fkt_Zugschritt"), reporter.Zeit("BM_Present"));
  Verhaeltnis("region drag step", reporter.Zeit("BM_Bereich_Zugschritt"), reporter.Zeit("BM_Present"));
  benchmark::Shutdown();
  return 0;
}
