// The fuzz targets' shared editor and checks (see fuzz_editor.h).
#include "fuzz/fuzz_editor.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "editing/bereich_edit.h"
#include "editing/ruecknehmen.h"
#include "geometry/rahmen_tab.h"
#include "model/heap.h"
#include "formats/ifs_datei.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "formats/mrfs_datei.h"
#include "model/verlauf.h"
#include "mouse/mymouse.h"
#include "overlaid/anzeige.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/einheiten.h"
#include "overlaid/optionen.h"
#include "palette/farben_tab.h"
#include "picture/abbildung.h"
#include "picture/chaosspiel.h"
#include "picture/farbe.h"
#include "picture/rendern.h"
#include "picture/schnappschuss.h"
#include "picture/zeichenbar.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "screen/ansicht.h"
#include "screen/layout.h"
#include "screen/textfenster.h"
#include "tests/harness/frischer_lauf.h"

namespace farnwerk::fuzz {

namespace fs = std::filesystem;
namespace pf = platform;

namespace {

fs::path g_ordner;

void Aufraeumen() {
  std::error_code ec;
  if (!g_ordner.empty()) fs::remove_all(g_ordner, ec);
}

int Modus3() { return 3; }

}  // namespace

void Fuzz_Pruefen(bool ok, const std::string& zeile) {
  if (ok) return;
  std::fprintf(stderr, "fuzz: %s\n", zeile.c_str());
  __builtin_trap();
}

void Fuzz_Editor() {
  if (!g_ordner.empty()) return;
  // A folder of its own per process, so parallel jobs never share a file; in memory when the
  // machine offers it, since every save waits for its data to reach the disk.
  std::error_code ec;
  const fs::path basis = getenv("TMPDIR") == nullptr && fs::is_directory("/dev/shm", ec)
                             ? fs::path("/dev/shm")
                             : fs::temp_directory_path();
  // A crash ends the process without its exit handlers: folders of processes gone are removed.
  const std::string praefix = "farnwerk-fuzz.";
  for (const auto& e : fs::directory_iterator(basis, ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(praefix, 0) != 0) continue;
    const long pid = std::strtol(n.c_str() + praefix.size(), nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
  }
  std::string muster = (basis / (praefix + std::to_string(getpid()) + ".XXXXXX")).string();
  Fuzz_Pruefen(mkdtemp(muster.data()) != nullptr, "no temporary folder");
  g_ordner = muster;
  std::atexit(Aufraeumen);
  fs::create_directories(g_ordner / "bgi");
  fs::create_directories(g_ordner / "ifs");
  fs::create_directories(g_ordner / "rgb");
  for (const auto& f : fs::directory_iterator(fs::path(FARNWERK_RUN_DIR) / "bgi"))
    fs::copy_file(f.path(), g_ordner / "bgi" / f.path().filename());
  fs::copy_file(fs::path(FARNWERK_RUN_DIR) / "help.hlp", g_ordner / "help.hlp");
  fs::current_path(g_ordner);

  // The platform as at program start, headless, as the tests start it.
  test::FrischerLauf();

  // The units in the program's order, then graphics and the main screen's frame.
  Farben_Tab_Start();
  Ansicht_Start();
  Heap_Start();
  Vorgaben = Vorgaben_Eingebaut();
  MRFS_Name.set("Noname.mfs");
  Rahmen_init();
  Mouse_Start();
  Fenster_Start();
  Fuzz_Pruefen(Modell_Start(), "model does not start");
  Init_Einheit_D();
  Init_Einheit_C();
  Init_Einheit_B();
  Init_Einheit_A();
  Fuzz_Pruefen(pf::InstallUserDriver("SVGA256", Modus3) >= 0, "no driver");
  int treiber = pf::Detect, modus = 0;
  pf::InitGraph(treiber, modus, "bgi");
  Fuzz_Pruefen(pf::GraphResult() == pf::grOk, "graphics do not start");
  Layout_Berechnen_Fuer(799, 599);
  Mouse_installiert = Mouse_Test();
  Cursor_Init();
  SetMouseBereich(0, 0, 799, 599);
  MouseWeg();  // as the loop calls the services: drawing with the cursor hidden
}

void Fuzz_Neu() {
  std::string meldung;
  Fuzz_Pruefen(Modell_Ersetzen({}, meldung), "the empty model is refused: " + meldung);
  Rueck_Setzen(0);
  Buchstaben_neu();
  Ansicht_Start();
  Vorgaben = Vorgaben_Eingebaut();
  MRFS_Name.set("Noname.mfs");
  pf::SetScript({});
  Punkte_Neu_Aufbauen();
}

void Fuzz_Datei(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
}

namespace {

// The live picture until its threads have stepped a little (a few ms at most), and its shading.
void Lebendes_Bild() {
  MouseHer();
  Attraktor_Schalten(true);
  for (int i = 0; i < 50 && !Bild_Ruht() && Bild_Schritte() < 4096; ++i) {
    Bild_Leerlauf();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  Bild_Leerlauf();
  Fuzz_Pruefen(Bild_Pixel() <= 550u * 550u, "live picture larger than the work area");
  Attraktor_Schalten(false);
  MouseWeg();
}

void Zeichnen() {
  Punkte_Neu_Aufbauen();
  Alles_Neu_Zeichnen();
  // Both column pages and the formula list: every number the panel can show.
  for (uint8_t seite : {1, 0}) {
    Tab_Seite = seite;
    Tafel_Neu_Zeichnen();
  }
  Fkt_scroll = !Fkt_scroll;
  Tafel_Neu_Zeichnen();
  Fkt_scroll = !Fkt_scroll;

  // The live picture as the editor runs it, over the model as loaded and once more with the
  // active function made nonlinear (undone after).
  Lebendes_Bild();
  // The main loop closes a history step after each command: one for what came before, one
  // for the change, so that undo takes back exactly the change.
  Verlauf_Schritt();
  if (Nichtlinear_Machen()) {
    Verlauf_Schritt();
    Lebendes_Bild();
    Ruecknehmen();
    MouseWeg();
  }
  // A small rendering, when the shared check lets it draw.
  Attraktor_Modell m = Attraktor_aus_Modell();
  const Bild_Abbildung a = Abbildung_Arbeitsbild(m, Arbeitsbereich_Kamera(), 48, 36);
  if (Attraktor_Pruefen(m, a).empty()) {
    Palette_RGB pal{};
    Render_Optionen opt;
    opt.qualitaet = 1;
    opt.threads = 1;
    std::vector<uint8_t> rgb;
    const Render_Ergebnis e = Attraktor_Rendern(m, a, pal, opt, rgb);
    Fuzz_Pruefen(e == Render_Ergebnis::Fertig, "a drawable model did not render");
    Fuzz_Pruefen(rgb.size() == 48u * 36u * 3u, "rendering of the wrong size");
  }
}

void Speichern() {
  MRFS_Ansicht ansicht;
  ansicht.Massstab = Massstab;
  ansicht.Scroll_X = Scroll_X;
  ansicht.Scroll_Y = Scroll_Y;
  std::string meldung;
  std::vector<uint8_t> vorher;
  Fuzz_Pruefen(MRFS_Kodieren(ansicht, vorher, meldung), "a loaded model cannot be saved: " + meldung);
  Fuzz_Pruefen(MRFS_Speichern("ifs/fuzz.mfs", ansicht, meldung), "save failed: " + meldung);
  MRFS_Ansicht geladen;
  Fuzz_Pruefen(MRFS_Laden("ifs/fuzz.mfs", geladen, meldung), "a saved file does not load: " + meldung);
  Massstab = Massstab_Berichtigt(geladen.Massstab);
  Scroll_X = geladen.Scroll_X;
  Scroll_Y = geladen.Scroll_Y;
  Rueck_Setzen(0);
  Buchstaben_neu();
  Punkte_Neu_Aufbauen();
  std::vector<uint8_t> nachher;
  Fuzz_Pruefen(MRFS_Kodieren(geladen, nachher, meldung), "a reloaded model cannot be saved: " + meldung);
  Fuzz_Pruefen(nachher == vorher, "saved, loaded and saved again, the file changed");
}

void Exportieren() {
  IFS_Export ex;
  Fuzz_Pruefen(IFS_Export_Bauen(ex), "export failed: " + ex.Meldung);
  if (ex.Systeme == 0) return;
  IFS_Datei datei;
  std::string meldung;
  Fuzz_Pruefen(IFS_Text_Lesen(ex.Text, datei, meldung), "the export does not read back: " + meldung);
  Fuzz_Pruefen(static_cast<int>(datei.Systeme.size()) == ex.Systeme, "the export reads back other systems");
  for (const IFS_System& s : datei.Systeme)
    Fuzz_Pruefen(s.Fehler.empty(), "an exported system is refused on import: " + s.Fehler);
}

}  // namespace

void Fuzz_Zeichnen_Speichern_Exportieren() {
  Zeichnen();
  Speichern();
  Zeichnen();
  Exportieren();
}

}  // namespace farnwerk::fuzz

// The editor runs in a folder of its own, so the corpus folders, a dictionary and the place for
// crash inputs are made absolute before libFuzzer reads its arguments (it does so after this).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  namespace fs = std::filesystem;
  static std::vector<std::string> args;
  static std::vector<char*> zeiger;
  const fs::path hier = fs::current_path();
  bool ablage = false;
  for (int i = 0; i < *argc; ++i) {
    std::string a = (*argv)[i];
    if (i > 0 && !a.empty() && a[0] != '-') {
      a = (hier / a).string();
    } else {
      for (const char* flag : {"-dict=", "-artifact_prefix=", "-exact_artifact_path="}) {
        const std::string f = flag;
        if (a.rfind(f, 0) == 0 && a.size() > f.size() && a[f.size()] != '/')
          a = f + (hier / a.substr(f.size())).string() + (a.back() == '/' ? "/" : "");
      }
      ablage = ablage || a.rfind("-artifact_prefix=", 0) == 0;
    }
    args.push_back(a);
  }
  if (!ablage) args.push_back("-artifact_prefix=" + hier.string() + "/");
  // libFuzzer adds new inputs to the first corpus folder: when that is a committed one, a scratch
  // folder of the build goes before it, so the committed corpus stays as it is.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i][0] == '-') continue;
    std::error_code ec;
    const fs::path erster = fs::weakly_canonical(args[i], ec);
    const fs::path korpus = fs::weakly_canonical(FARNWERK_FUZZ_KORPUS, ec);
    const auto [k, e] = std::mismatch(korpus.begin(), korpus.end(), erster.begin(), erster.end());
    if (k == korpus.end() && fs::is_directory(erster, ec)) {
      const fs::path neu = fs::path(FARNWERK_FUZZ_NEU) / erster.filename();
      fs::create_directories(neu, ec);
      args.insert(args.begin() + static_cast<std::ptrdiff_t>(i), neu.string());
    }
    break;
  }
  for (std::string& a : args) zeiger.push_back(a.data());
  zeiger.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = zeiger.data();
  farnwerk::fuzz::Fuzz_Editor();
  return 0;
}
