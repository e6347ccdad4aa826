// The main loop's pace with the live picture on, as a ratio to its pace with the picture off,
// measured in the same run: the whole program runs headless with a fern loaded, and the loop's
// passes are counted in windows of equal wall-clock length with the picture off and on by turns,
// so a machine that slows down meanwhile slows both alike. Also the chaos-game steps the picture
// ran per window. The picture pauses after each slice so the loop keeps about half its passes.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/hauptschleife.h"
#include "app/start.h"
#include "model/heap.h"
#include "mouse/mymouse.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/datei_dienste.h"
#include "overlaid/einheiten.h"
#include "platform/backend.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/input_state.h"
#include "platform/mousedrv.h"
#include "platform/textscreen.h"
#include "platform/xms.h"
#include "screen/ansicht.h"

namespace fw = farnwerk;
namespace pf = farnwerk::platform;
namespace fs = std::filesystem;

namespace {

constexpr int kPhasen = 8;          // off, on, off, on, ...
constexpr uint32_t kPhase_ms = 250;

struct Zaehlung {
  bool messen = false;
  int phase = 0;  // even: picture off, odd: on
  uint32_t phase_start = 0;
  uint64_t paesse[2] = {0, 0};
  uint64_t schritte_an = 0;
};
Zaehlung g_z;

void Zaehlender_Leerlauf() {
  const uint64_t vorher = fw::Bild_Schritte();
  fw::Leerlauf_Dienst();
  if (!g_z.messen) {
    g_z.messen = true;
    g_z.phase_start = pf::TicksMs();
    return;
  }
  ++g_z.paesse[g_z.phase % 2];
  if (g_z.phase % 2 == 1) g_z.schritte_an += fw::Bild_Schritte() - vorher;
  if (pf::TicksMs() - g_z.phase_start < kPhase_ms) return;
  if (++g_z.phase == kPhasen) {
    fw::Programm_Ende = true;
    return;
  }
  fw::MouseWeg();
  fw::Attraktor_Schalten(g_z.phase % 2 == 1);
  fw::MouseHer();
  g_z.phase_start = pf::TicksMs();
}

void Vor_Schleife() {
  fw::MouseWeg();
  if (!fw::Datei_Laden_Name("farn.ifs")) std::fprintf(stderr, "the fern did not load\n");
  fw::MouseHer();
  fw::Ziele.Leerlauf_Dienst = &Zaehlender_Leerlauf;
}

// A run directory of its own beside the build's (build/bench -> build/run).
fs::path Laufverzeichnis() {
  const fs::path run = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "run";
  const fs::path dir = fs::temp_directory_path() / ("farnwerk_bild_bench_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "ifs");
  fs::create_directories(dir / "rgb");
  fs::copy(run / "bgi", dir / "bgi", fs::copy_options::recursive);
  fs::copy_file(run / "Farben.tab", dir / "Farben.tab");
  fs::copy_file(run / "help.hlp", dir / "help.hlp");
  std::ofstream(dir / "ifs" / "farn.ifs") << "Farn {\n"
                                             "  0       0       0       0.18    0.5     0        0.02\n"
                                             "  0.8392  0.0366 -0.0366  0.8392  0.0804  0.1783   0.80\n"
                                             "  0.18   -0.2298  0.2145  0.1928  0.41    0.05275  0.09\n"
                                             " -0.18    0.2298  0.2145  0.1928  0.59   -0.06325  0.09\n"
                                             "}\n";
  return dir;
}

}  // namespace

int main() {
  const fs::path dir = Laufverzeichnis();
  const fs::path alt = fs::current_path();
  fs::current_path(dir);
  pf::UseBackend(pf::HeadlessBackend());
  pf::SetScript({});
  pf::SetIdlePollLimit(1 << 30);
  pf::ResetInput();
  pf::SetMouseDriverInstalled(true);
  pf::XmsReset();
  pf::CaptureTextScreen("");
  fw::Heap_Start();
  fw::Vor_Hauptschleife = &Vor_Schleife;
  const int code = pf::RunProgram(fw::Farnwerk_Programm);
  pf::ReleaseTextScreen();
  fs::current_path(alt);
  fs::remove_all(dir);
  if (code != 0 || g_z.phase != kPhasen || g_z.paesse[0] == 0) {
    std::fprintf(stderr, "the measurement did not run (exit code %d)\n", code);
    return 1;
  }
  const double aus = double(g_z.paesse[0]) / (kPhasen / 2), an = double(g_z.paesse[1]) / (kPhasen / 2);
  std::printf("loop passes per %u ms: picture off %.0f (baseline), on %.0f\n", kPhase_ms, aus, an);
  std::printf("passes with the live picture on / off: %.2f (goal >= 0.25)%s\n", an / aus,
              4 * an >= aus ? "" : "  BELOW GOAL");
  std::printf("chaos-game steps per %u ms with the picture on: %.0f\n", kPhase_ms,
              double(g_z.schritte_an) / (kPhasen / 2));
  return 0;
}
