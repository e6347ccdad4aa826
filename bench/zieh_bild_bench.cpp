// The live picture during a drag: the fern's largest function moved by a scripted hand for 2 s
// (one motion every 1/60 s, back and forth) in the headless backend at the window's size, the
// picture on. Measured in the same run: the picture updates a second; the time from a motion to
// the first picture of the state it made (coarse or finer); the drag step itself and the poll
// that hands the new state to the picture, each against one present of the screen; the live
// picture's chaos-game steps a second against a minimal loop on one core; and how long the
// picture takes to rest once the hand stops.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <sched.h>

#include "bench/farn.h"
#include "bench/grafik.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "model/heap.h"
#include "model/modell.h"
#include "mouse/mymouse.h"
#include "overlaid/bild_dienste.h"
#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/present.h"
#include "screen/ansicht.h"
#include "screen/layout.h"
#include "transforms/verschieben.h"
#include "transforms/ziehen.h"

namespace pf = farnwerk::platform;
using namespace farnwerk;
using Uhr = std::chrono::steady_clock;

namespace {

double Ms(Uhr::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double Quantil(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

int Kerne() {
  cpu_set_t satz;
  if (sched_getaffinity(0, sizeof satz, &satz) == 0) return CPU_COUNT(&satz);
  return int(std::thread::hardware_concurrency());
}

// The fern as one region: the functions in the fern's own plane, the frame putting that plane
// into the work area.
bool Szene() {
  if (!bench::Grafik_Starten()) return false;
  Layout_Berechnen_Fuer(799, 599);
  Ansicht_Start();
  Heap_Start();
  Rahmen_init();
  Bild_Dienste_Start();
  // A palette that shows the picture: black ground, the fern's colour green.
  pf::SetRGBPalette(0, 0, 0, 0);
  pf::SetRGBPalette(128, 10, 63, 20);
  Bereich_einfuegen(1);
  Rahmen_Tab[1].Zeige_Fkt = true;
  Bereichs_Rec* B = Bereich_Neu();
  B->Buchstabe = 'A';
  B->Rahmen.Koeff = {0.09, 0, 0, 0.095, 0.5, 0.03};
  for (uint8_t j = 1; j <= 4; ++j) {
    const bench::Teil& t = bench::kFarn[j - 1];
    Funktions_Rec* F = Fkt_Neu();
    F->Nummer = j;
    F->Bereich = 'A';
    F->Farbe = 128;
    F->Wahrscheinlichkeit = t.p;
    F->Lin = Heap_Neu<Lin_Koeff>(Groesse_Lin);
    *F->Lin = {t.a, t.b, t.c, t.d, t.e, t.f};
    F->Liste = Heap_Neu<Fkt_Liste>(Groesse_Liste);
    B->Funktion[j] = F;
    B->Anzahl_Fkt = j;
    Lin_einfuegen(1, j);
  }
  Bereich_Punkte_berechnen(*B, 1);
  Arbeitsbereich = B;
  Anzahl_Bereiche = 1;
  Aktiver_Bereich = 1;
  Aktive_Fkt[1] = 2;  // the frond: the largest function
  Arbeitsrand_zeichnen();
  Arbeitsbereich_zeichnen(1, 2, true, true);
  return true;
}

// The minimal chaos-game loop of the render benchmark's kind, on one core: steps a second.
double Minimal_Schritte() {
  double x = 0, y = 0;
  uint64_t s0 = 0x9E3779B97F4A7C15ull, s1 = 0xBF58476D1CE4E5B9ull, s2 = 0x94D049BB133111EBull, s3 = 7;
  uint32_t schwelle[4];
  double kum = 0;
  for (int j = 0; j < 4; ++j) {
    kum += bench::kFarn[j].p;
    schwelle[j] = j == 3 ? UINT32_MAX : static_cast<uint32_t>(kum * 4294967296.0);
  }
  std::vector<uint32_t> hist(550 * 550);
  constexpr uint64_t n = 40000000;
  const auto t0 = Uhr::now();
  for (uint64_t i = 0; i < n; ++i) {
    const uint64_t r = s0 + s3, t = s1 << 17;
    s2 ^= s0;
    s3 ^= s1;
    s1 ^= s2;
    s0 ^= s3;
    s2 ^= t;
    s3 = (s3 << 45) | (s3 >> 19);
    const uint32_t u = static_cast<uint32_t>(r >> 32);
    int j = 0;
    while (j < 3 && u >= schwelle[j]) ++j;
    const bench::Teil& f = bench::kFarn[j];
    const double nx = f.a * x + f.b * y + f.e;
    y = f.c * x + f.d * y + f.f;
    x = nx;
    const double px = 49.5 * x + 275, py = 550 - 52.2 * y;
    if (px >= 0 && px < 550 && py >= 0 && py < 550) ++hist[size_t(int(py)) * 550 + size_t(int(px))];
  }
  const double sek = std::chrono::duration<double>(Uhr::now() - t0).count();
  volatile uint32_t senke = hist[275 * 550 + 275];
  (void)senke;
  return double(n) / sek;
}

// One present: the indexed screen through the ARGB table and the picture layer over it.
double Present_Ms() {
  std::vector<uint32_t> palette(256), out(size_t(pf::ScreenWidth) * pf::ScreenHeight);
  for (int i = 0; i < 256; ++i) palette[i] = pf::PaletteArgb(i);
  std::vector<double> t;
  for (int i = 0; i < 200; ++i) {
    const auto t0 = Uhr::now();
    pf::ConvertToArgb(pf::ScreenPixels(), palette.data(), out.data(), out.size());
    pf::ApplyPictureLayer(out.data(), pf::ScreenWidth);
    t.push_back(Ms(Uhr::now() - t0));
  }
  return Median(t);
}

}  // namespace

int main() {
  if (!Szene()) {
    std::fprintf(stderr, "graphics did not start (run directory with bgi/ fonts missing?)\n");
    return 1;
  }
  const double minimal = Minimal_Schritte();
  MouseWeg();
  Attraktor_Schalten(true);
  // Rest once, so the drag starts from the picture a user sees.
  for (int i = 0; i < 100000 && !Bild_Ruht(); ++i) {
    Bild_Leerlauf();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const double present_ruhe = Present_Ms();

  Funktions_Rec& F = *Arbeitsbereich->Funktion[2];
  const Rahmen_Punkt O = Fktecke(1, 2, 0);
  std::vector<double> schritt_ms, poll_ms, latenz_ms, present_ms;
  int schritte = 0, erreicht = 0;
  // Motions whose state has not been shown yet: when and which job.
  std::vector<std::pair<Uhr::time_point, uint64_t>> offen;
  const Bild_Zaehler anfang = Bild_Zaehlen();
  const uint64_t schritte_vorher = Bild_Schritte();
  const auto start = Uhr::now();
  const auto periode = std::chrono::microseconds(16667);
  for (auto naechste = start; Uhr::now() - start < std::chrono::seconds(2);) {
    const int16_t d = (schritte / 30) % 2 == 0 ? 3 : -3;  // back and forth every half second
    const auto t0 = Uhr::now();
    const Zugschritt s = Fkt_Zugschritt(1, 2, d, int16_t(-d), O);
    Fktrahmen_zeichnen(1, 2, false, true, false);
    Fkt_Verschieben_Schritt(F, s);
    Fkt_Punkte_berechnen(1, 2);
    Arbeitsrand_zeichnen();
    Arbeitsbereich_zeichnen(1, 2, true, false);
    Fkt_Zeile_zeigen(F);
    const auto t1 = Uhr::now();
    // The drag loop's next poll hands the state to the picture.
    pf::PumpInput(pf::QueryKind::Keys);
    const auto t2 = Uhr::now();
    schritt_ms.push_back(Ms(t1 - t0));
    poll_ms.push_back(Ms(t2 - t1));
    ++schritte;
    offen.emplace_back(t0, Bild_Zaehlen().auftrag);
    naechste += periode;
    // The loop polls until the next motion; a poll that finds nothing waits 1 ms, as the window's
    // does. A motion is answered by the first picture of its state or of a later one.
    for (bool erst = true; erst || Uhr::now() < naechste; erst = false) {
      if (!erst) pf::PumpInput(pf::QueryKind::Keys);
      const uint64_t gezeigt = Bild_Zaehlen().auftrag_gezeigt;
      const auto jetzt = Uhr::now();
      std::erase_if(offen, [&](const auto& m) {
        if (m.second > gezeigt) return false;
        latenz_ms.push_back(Ms(jetzt - m.first));
        ++erreicht;
        return true;
      });
      std::this_thread::sleep_for(std::chrono::microseconds(1000));
    }
  }
  const double sek = std::chrono::duration<double>(Uhr::now() - start).count();
  const Bild_Zaehler ende = Bild_Zaehlen();
  const double live_schritte = double(Bild_Schritte() - schritte_vorher) / sek;
  const double present_zug = Present_Ms();
  // A last motion to a state not seen before (the back and forth came home), then the hand stops:
  // how long until the picture rests, and its steps a second meanwhile.
  {
    const Zugschritt s = Fkt_Zugschritt(1, 2, 5, -5, O);
    Fktrahmen_zeichnen(1, 2, false, true, false);
    Fkt_Verschieben_Schritt(F, s);
    Fkt_Punkte_berechnen(1, 2);
    Arbeitsbereich_zeichnen(1, 2, true, false);
  }
  const uint64_t ruhe_vorher = Bild_Schritte();
  const auto r0 = Uhr::now();
  for (int i = 0; i < 100000 && !Bild_Ruht(); ++i) {
    pf::PumpInput(pf::QueryKind::Keys);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const double ruhe_ms = Ms(Uhr::now() - r0);
  const double ruhe_schritte = double(Bild_Schritte() - ruhe_vorher) / (ruhe_ms / 1000);

  const double present = std::max(present_ruhe, present_zug);
  std::printf("cores %d, picture workers %d; %d motions in %.2f s\n", Kerne(), std::max(1, Kerne() - 1), schritte, sek);
  std::printf("picture updates a second: %.1f (goal >= 30 on 15 cores, >= 10 on 2)\n",
              double(ende.gezeigt - anfang.gezeigt) / sek);
  std::printf("motions answered by a picture of their state (or a later one) during the drag: %d of %d\n", erreicht,
              schritte);
  std::printf("motion -> picture of its state: median %.1f ms, 90 %% %.1f ms (goal <= 35 ms on 15 cores)\n",
              Median(latenz_ms), Quantil(latenz_ms, 0.9));
  std::printf("drag step / one present: %.2f (goal < 1.00); the poll handing on the state / one present: %.2f\n",
              Median(schritt_ms) / present, Median(poll_ms) / present);
  std::printf("present %.3f ms, drag step %.3f ms, poll %.3f ms (medians)\n", present, Median(schritt_ms),
              Median(poll_ms));
  std::printf("live picture steps a second during the drag (coarse passes only) / minimal loop on one core: %.2f (%.0f M/s against %.0f M/s)\n",
              live_schritte / minimal, live_schritte / 1e6, minimal / 1e6);
  std::printf("hand at rest -> picture at rest: %.0f ms; its steps a second / minimal loop on one core: %.2f (%d workers)\n",
              ruhe_ms, ruhe_schritte / minimal, std::max(1, Kerne() - 1));
  return 0;
}
