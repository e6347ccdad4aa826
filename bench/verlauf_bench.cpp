// Cost of going one step back in the history against one frame's present, measured in the same
// run: 15 regions of 15 linear functions each, built by the commands; the step is a change of the
// working region's active function. One iteration goes back and forward again (two steps, each a
// model exchange, the frame points rebuilt and the work area and the panel redrawn), so the
// model is the same at every iteration; half of it is one step. A step must cost less than
// presenting the 800 x 600 screen once (its conversion to ARGB), so Ctrl+Z held down keeps up.
#include <benchmark/benchmark.h>


#include <cstdio>
#include <string>
#include <vector>

#include "editing/bereich_edit.h"
#include "editing/fkt_edit.h"
#include "editing/ruecknehmen.h"
#include "geometry/affin.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/bereich_speicher.h"
#include "model/heap.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/verlauf.h"
#include "mouse/mymouse.h"
#include "bench/grafik.h"
#include "bench/zeiten.h"
#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/present.h"
#include "platform/xms.h"
#include "screen/ansicht.h"
#include "screen/layout.h"

namespace pf = farnwerk::platform;
using namespace farnwerk;

namespace {

struct Szene {
  bool bereit = false;
  Szene() {
    pf::XmsReset(pf::XmsDefaultCapacityKB);
    if (!bench::Grafik_Starten()) return;
    Layout_Berechnen_Fuer(799, 599);
    Ansicht_Start();
    Heap_Start();
    Vorgaben = Vorgaben_Eingebaut();
    Rahmen_init();
    if (!Modell_Start()) return;
    for (int r = 1; r <= 15; ++r) {
      Bereich_Hinzufuegen();
      // Frames spread over the work area, so the redraw draws what a real model shows.
      Lin_Koeff& R = Arbeitsbereich->Rahmen.Koeff;
      R = {0.3, 0.02 * r, -0.01 * r, 0.3, 0.04 * r, 0.03 * r};
      Bereich_Punkte_berechnen(*Arbeitsbereich, Aktiver_Bereich);
      for (int j = 1; j <= 15; ++j) Fkt_Hinzufuegen();
    }
    if (Anzahl_Bereiche != 15 || Arbeitsbereich->Anzahl_Fkt != 15) return;
    Bereich_Wechseln(8);
    Verlauf_Leeren();
    Arbeitsfeld_Neu_Zeichnen();
    Tafel_Neu_Zeichnen();
    // The step: the active function moved, as a drag leaves it.
    Funktions_Rec& F = *Arbeitsbereich->Funktion[Aktive_Fkt[Aktiver_Bereich]];
    F.Lin->e = real(double(F.Lin->e) + 0.05);
    Fktrahmen_berechnen(Aktiver_Bereich, F.Nummer, Arbeitsbereich->Rahmen.Koeff, *F.Lin);
    Rueck_Art = 3;
    bereit = Verlauf_Schritt() && Verlauf_Zurueck_Moeglich() == 1;
  }
};

Szene& Welt() {
  static Szene s;
  return s;
}

void BM_Zurueck_und_Vor(benchmark::State& state) {
  if (!Welt().bereit) {
    state.SkipWithError("scene not ready (fonts in the run directory?)");
    return;
  }
  for (auto _ : state) {
    Ruecknehmen();
    Wiederholen();
    benchmark::ClobberMemory();
  }
  if (Verlauf_Zurueck_Moeglich() != 1) state.SkipWithError("the history lost its step");
}

// The model's part alone: the exchange of the regions, without frame points and redraw.
void BM_Modell_Zurueck_und_Vor(benchmark::State& state) {
  if (!Welt().bereit) {
    state.SkipWithError("scene not ready (fonts in the run directory?)");
    return;
  }
  Verlauf_Umzug u;
  for (auto _ : state) {
    Verlauf_Zurueck(Verlauf_Anzeige_Jetzt(), u);
    Verlauf_Vor(Verlauf_Anzeige_Jetzt(), u);
    benchmark::ClobberMemory();
  }
  if (Verlauf_Zurueck_Moeglich() != 1) state.SkipWithError("the history lost its step");
}

void BM_Present(benchmark::State& state) {
  std::vector<uint32_t> palette(256), out(size_t(pf::ScreenWidth) * pf::ScreenHeight);
  for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | (uint32_t(i) << 16) | uint32_t(255 - i);
  const uint8_t* schirm = pf::ScreenPixels();
  for (auto _ : state) {
    pf::ConvertToArgb(schirm, palette.data(), out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Present)->MinTime(0.5);
BENCHMARK(BM_Zurueck_und_Vor)->MinTime(0.5);
BENCHMARK(BM_Modell_Zurueck_und_Vor)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::Zeiten_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double present = reporter.Zeit("BM_Present"), zweischritt = reporter.Zeit("BM_Zurueck_und_Vor"),
               modell = reporter.Zeit("BM_Modell_Zurueck_und_Vor");
  if (present > 0 && zweischritt > 0) {
    const double ratio = zweischritt / 2 / present;
    std::printf("one step back of a 15 x 15 model / one frame present (800 x 600 to ARGB): %.2f (goal < 1)%s\n",
                ratio, ratio < 1 ? "" : "  ABOVE GOAL");
  }
  if (present > 0 && modell > 0)
    std::printf("of it the model's exchange alone / one frame present: %.2f (the rest is the fresh redraw)\n",
                modell / 2 / present);
  benchmark::Shutdown();
  return 0;
}
