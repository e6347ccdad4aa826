// Start-up and redraw cost, each as a ratio to presenting one frame (converting the 800 x 600
// screen to ARGB, what the window backend does for every frame it shows), measured in the same
// run:
//   - start-up to the first presented main screen, headless and (with a display) windowed;
//   - one full redraw of the work area with 15 regions of 15 functions;
//   - the idle program's CPU use over 10 seconds under a display (it must stay under 3% of one
//     core), read from /proc/<pid>/stat of a real farnwerk process.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "app/start.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "model/heap.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "mouse/mymouse.h"
#include "palette/farben_tab.h"
#include "platform/backend.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/input_state.h"
#include "platform/mousedrv.h"
#include "platform/present.h"
#include "platform/textscreen.h"
#include "platform/xms.h"

namespace fw = farnwerk;
namespace pf = farnwerk::platform;
namespace fs = std::filesystem;

namespace {

constexpr size_t kPixels = size_t(pf::ScreenWidth) * pf::ScreenHeight;

// The run directory beside the benchmark's folder (build/bench -> build/run).
fs::path RunDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "run"; }

bool HaveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d != nullptr && *d != '\0';
}

// Baseline: one frame's conversion -----------------------------------------------------------------

void BM_PresentFrame(benchmark::State& state) {
  std::vector<uint8_t> indices(kPixels);
  std::vector<uint32_t> palette(256), out(kPixels);
  for (size_t i = 0; i < kPixels; ++i) indices[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
  for (auto _ : state) {
    pf::ConvertToArgb(indices.data(), palette.data(), out.data(), kPixels);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PresentFrame);

// Start-up ----------------------------------------------------------------------------------------

struct AmZiel {};  // thrown by the hook: the main screen stands and was presented

void Anhalten() { throw AmZiel{}; }

// One start-up from nothing to the main loop's door, then everything is put back.
bool Einmal_Starten(const pf::Backend* backend) {
  pf::ResetGraphics();
  pf::UseBackend(backend);
  pf::SetScript({});
  pf::ResetInput();
  pf::SetMouseDriverInstalled(true);
  pf::XmsReset();
  fw::Heap_Start();
  pf::CaptureTextScreen("");
  fw::Vor_Hauptschleife = &Anhalten;
  bool erreicht = false;
  try {
    pf::RunProgram(fw::Farnwerk_Programm);
  } catch (const AmZiel&) {
    erreicht = true;
    // Stopped at the loop's door: release what the shutdown would have.
    fw::Modell_Ende();
    fw::Rahmen_freigeben();
    fw::Cursor_Frei();
  }
  fw::Vor_Hauptschleife = nullptr;
  pf::CloseGraph();
  pf::ReleaseTextScreen();
  return erreicht;
}

void Startup(benchmark::State& state, const pf::Backend* backend) {
  const fs::path alt = fs::current_path();
  fs::current_path(RunDir());
  for (auto _ : state) {
    if (!Einmal_Starten(backend)) {
      state.SkipWithError("the start-up did not reach the main loop");
      break;
    }
  }
  pf::UseBackend(pf::HeadlessBackend());
  fs::current_path(alt);
}

void BM_StartupHeadless(benchmark::State& state) { Startup(state, pf::HeadlessBackend()); }
BENCHMARK(BM_StartupHeadless)->Unit(benchmark::kMillisecond);

void BM_StartupWindowed(benchmark::State& state) {
  if (!HaveDisplay()) {
    state.SkipWithError("no display (DISPLAY unset)");
    return;
  }
  Startup(state, pf::WindowBackend());
}
BENCHMARK(BM_StartupWindowed)->Unit(benchmark::kMillisecond)->Iterations(10);

// Full redraw of 15 regions with 15 functions ---------------------------------------------------------

fw::Lin_Koeff Koeff(double a, double b, double c, double d, double e, double f) {
  return fw::Lin_Koeff{a, b, c, d, e, f};
}

void Modell_Aufbauen() {
  for (uint8_t r = 1; r <= 15; ++r) {
    fw::Bereichs_Rec* B = fw::Bereich_Neu();
    B->Buchstabe = static_cast<char>('A' + r - 1);
    const int spalte = (r - 1) % 5, zeile = (r - 1) / 5;
    B->Rahmen.Koeff = Koeff(0.17, 0.02, -0.02, 0.27, 0.03 + 0.19 * spalte, 0.04 + 0.32 * zeile);
    B->Anzahl_Fkt = 15;
    fw::Bereich_einfuegen(r);
    for (uint8_t j = 1; j <= 15; ++j) {
      fw::Funktions_Rec* F = fw::Fkt_Neu();
      F->Nummer = j;
      F->Bereich = B->Buchstabe;
      F->Lin = fw::Heap_Neu<fw::Lin_Koeff>(fw::Groesse_Lin);
      const double w = 0.4 * j;
      *F->Lin = Koeff(0.3 * std::cos(w), -0.3 * std::sin(w), 0.3 * std::sin(w), 0.3 * std::cos(w),
                      0.35 + 0.05 * (j % 4), 0.3 + 0.05 * (j / 4));
      B->Funktion[j] = F;
      fw::Lin_einfuegen(r, j);
    }
    fw::Bereich_Punkte_berechnen(*B, r);
    fw::Bereich_Frei(B);  // the points stay in the store; drawing reads only them
  }
}

void BM_Redraw15x15(benchmark::State& state) {
  pf::ResetGraphics();
  pf::UseBackend(pf::HeadlessBackend());
  int treiber = pf::Detect, modus = 0;
  pf::InstallUserDriver("SVGA256", fw::SVGA_Erkennen);
  pf::InitGraph(treiber, modus, (RunDir() / "bgi").string());
  if (pf::GraphResult() != pf::grOk) {
    state.SkipWithError("graphics did not open");
    return;
  }
  const fw::Farben_Tab_Rec tab = fw::Farben_Tab_Eingebaut();
  for (int i = 0; i < 256; ++i) pf::SetRGBPalette(i, tab[i].r, tab[i].g, tab[i].b);
  fw::Layout_Berechnen();
  fw::Ansicht_Start();
  fw::Heap_Start();
  fw::Rahmen_init();
  Modell_Aufbauen();
  for (auto _ : state) {
    fw::Arbeitsbereich_loeschen();
    fw::Arbeitsbereich_zeichnen(1, 1, true, true);
    benchmark::DoNotOptimize(pf::ScreenPixels());
  }
  // A picture with nothing on it would time nothing.
  size_t gezeichnet = 0;
  for (size_t i = 0; i < kPixels; ++i) gezeichnet += pf::ScreenPixels()[i] != 0;
  if (gezeichnet < 10000) state.SkipWithError("the redraw drew almost nothing");
  if (const char* p = std::getenv("FARNWERK_BENCH_DUMP")) pf::WriteScreenPng(p);
  fw::Rahmen_freigeben();
  pf::CloseGraph();
}
BENCHMARK(BM_Redraw15x15)->Unit(benchmark::kMillisecond);

// Idle CPU under a display ----------------------------------------------------------------------------

// utime + stime of a process in clock ticks, -1 when it cannot be read.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  const size_t klammer = line.rfind(')');
  if (klammer == std::string::npos) return -1;
  std::istringstream rest(line.substr(klammer + 2));
  std::string feld;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> feld; ++i) {
    if (i == 14) utime = std::stol(feld);
    if (i == 15) stime = std::stol(feld);
  }
  return utime + stime;
}

void BM_IdleCpu10s(benchmark::State& state) {
  if (!HaveDisplay()) {
    state.SkipWithError("no display (DISPLAY unset)");
    return;
  }
  const fs::path run = RunDir();
  double anteil = 0;
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(run.c_str()) != 0) _exit(127);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "r", stdin);
      const std::string prog = (run / "farnwerk").string();
      execl(prog.c_str(), prog.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    sleep(2);  // start-up done, the window shown
    const long vorher = CpuTicks(pid);
    sleep(10);
    const long nachher = CpuTicks(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (vorher < 0 || nachher < 0) {
      state.SkipWithError("farnwerk did not stay up");
      return;
    }
    anteil = double(nachher - vorher) / double(sysconf(_SC_CLK_TCK)) / 10.0;
  }
  state.counters["cpu_share_pct"] = anteil * 100.0;
  if (anteil >= 0.03) state.SkipWithError("idle CPU use is 3% of a core or more");
}
BENCHMARK(BM_IdleCpu10s)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Ratios -----------------------------------------------------------------------------------------------

class Verhaeltnis : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string name = r.benchmark_name();
      const double t = r.GetAdjustedRealTime() * Faktor(r.time_unit);
      if (name == "BM_PresentFrame") frame_ = t;
      else if (frame_ > 0 && name.rfind("BM_IdleCpu", 0) != 0) ratios_.push_back({name, t / frame_});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, ratio] : ratios_)
      std::printf("%-24s %10.1f frames of present\n", name.c_str(), ratio);
  }

 private:
  static double Faktor(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond: return 1e-9;
      case benchmark::kMicrosecond: return 1e-6;
      case benchmark::kMillisecond: return 1e-3;
      default: return 1.0;
    }
  }
  double frame_ = 0;
  std::vector<std::pair<std::string, double>> ratios_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Verhaeltnis reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
