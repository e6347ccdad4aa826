// Farnwerk as a whole program: the real start-up, main loop and shutdown in a temporary run
// directory. The start-up failures before graphics run the built program as a subprocess with no
// display; everything that needs a screen runs in-process on the headless backend with a script.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/laufverzeichnis.h"
#include "screen/ansicht.h"
#include "app/hauptschleife.h"
#include "screen/layout.h"
#include "app/start.h"
#include "screen/textfenster.h"
#include "geometry/rahmen_tab.h"
#include "model/heap.h"
#include "model/modell.h"
#include "mouse/mymouse.h"
#include "overlaid/einheiten.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/mousedrv.h"
#include "platform/textscreen.h"
#include "platform/xms.h"
#include "tests/harness/harness.h"

namespace farnwerk {
namespace {

namespace fs = std::filesystem;
namespace pf = farnwerk::platform;
using test::Skript;

const char* const kBgiMeldung = "Das Unterverzeichnis für die Fonts ('BGI') fehlt!";
const char* const kFarbenMeldung = "Die Datei Farben.tab konnte nicht gefunden werden";

void Schreiben(const fs::path& p, size_t n) {
  std::ofstream out(p, std::ios::binary);
  for (size_t i = 0; i < n; ++i) out.put(static_cast<char>(i % 64));
}

using test::Laufverzeichnis;
using test::Testverzeichnis;

// From outside ----------------------------------------------------------------------------------

struct Ergebnis {
  int exit_code = -1;
  std::string out, err;
};

std::string Alles_Lesen(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  close(fd);
  return s;
}

// Runs the built program in dir with no display, feeding eingabe on standard input.
Ergebnis Ausfuehren(const fs::path& dir, const std::string& eingabe) {
  const std::string programm = test::RunDir() + "/farnwerk";
  Ergebnis e;
  if (access(programm.c_str(), X_OK) != 0) {
    ADD_FAILURE() << programm << " is missing: build the farnwerk target first";
    return e;
  }
  const fs::path in_datei = dir / "stdin.txt", out_datei = dir / "stdout.txt",
                 err_datei = dir / "stderr.txt";
  std::ofstream(in_datei, std::ios::binary) << eingabe;
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int in = open(in_datei.c_str(), O_RDONLY);
    const int out = open(out_datei.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_datei.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    execl(programm.c_str(), programm.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  e.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  e.out = Alles_Lesen(open(out_datei.c_str(), O_RDONLY));
  e.err = Alles_Lesen(open(err_datei.c_str(), O_RDONLY));
  // Only the program's own files count; the redirections go.
  fs::remove(in_datei);
  fs::remove(out_datei);
  fs::remove(err_datei);
  return e;
}

struct Textfall {
  const char* name;
  Laufverzeichnis verzeichnis;
  int defaults_bytes;  // -1: no Defaults.def
  int exit_code;
  std::string ende;    // how standard output ends
};

const Textfall kTextfaelle[] = {
    {"AllDirectoriesMissingNamesBgiOnly", {false, false, false}, -1, 0,
     std::string(kBgiMeldung) + "\n"},
    {"BgiMissing", {false, true, true}, -1, 0, std::string(kBgiMeldung) + "\n"},
    {"IfsAndRgbMissingNamesIfs", {true, false, false}, -1, 0, "Unterverzeichnis 'IFS' fehlt!\n"},
    {"RgbMissing", {true, true, false}, -1, 0, "Unterverzeichnis 'RGB' fehlt!\n"},
    {"NoDisplay", {}, -1, 0, "Fehler bei Graphikinitialisierung: -2\nReturn drücken\n"},
    {"WholeDefaultsNoDisplay", {}, 89, 0,
     "Fehler bei Graphikinitialisierung: -2\nReturn drücken\n"},
};

class VonAussen : public ::testing::TestWithParam<Textfall> {};

TEST_P(VonAussen, MeldungUndExitCode) {
  const Textfall& f = GetParam();
  const fs::path dir = Testverzeichnis("farnwerk_e2e_aussen");
  f.verzeichnis.Anlegen(dir);
  if (f.defaults_bytes >= 0) Schreiben(dir / "Defaults.def", static_cast<size_t>(f.defaults_bytes));
  const Ergebnis e = Ausfuehren(dir, "\n");
  EXPECT_EQ(e.exit_code, f.exit_code) << e.err;
  ASSERT_GE(e.out.size(), f.ende.size()) << e.out;
  EXPECT_EQ(e.out.substr(e.out.size() - f.ende.size()), f.ende) << e.out;
  // The start-up report stands before any message: the XMS lines, the mouse line replaced.
  const size_t bericht = e.out.find("XMS - Installation\n");
  EXPECT_NE(bericht, std::string::npos) << e.out;
  EXPECT_LT(bericht, e.out.size() - f.ende.size());
  EXPECT_NE(e.out.find("Gesamt(ohne HMA): "), std::string::npos) << e.out;
  // Only the first missing directory is named.
  EXPECT_EQ(e.out.find("fehlt!"), e.out.rfind("fehlt!"));
}

INSTANTIATE_TEST_SUITE_P(Faelle, VonAussen, ::testing::ValuesIn(kTextfaelle),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VonAussenDefaults, ShortDefaultsFileEndsWith100) {
  const fs::path dir = Testverzeichnis("farnwerk_e2e_aussen");
  Laufverzeichnis{}.Anlegen(dir);
  Schreiben(dir / "Defaults.def", 88);
  const Ergebnis e = Ausfuehren(dir, "\n");
  EXPECT_EQ(e.exit_code, 100);
  EXPECT_NE(e.err.find("Defaults.def"), std::string::npos) << e.err;
  // Ends before graphics and before any directory message.
  EXPECT_EQ(e.out.find("Fehler bei Graphikinitialisierung"), std::string::npos) << e.out;
}

// README against the program: its opening does not promise a single level of undo (the history
// keeps many steps), it names the start-up lines the program really writes to the terminal, and
// it says how tools/run.sh builds.
TEST(Readme, SagtWasDasProgrammTut) {
  std::ifstream in(std::string(FARNWERK_SOURCE_DIR) + "/README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(readme.empty());
  const std::string anfang = readme.substr(0, readme.find("\n## "));
  EXPECT_EQ(anfang.find("one level of undo"), std::string::npos) << anfang;
  EXPECT_NE(anfang.find("any number of steps back"), std::string::npos) << anfang;

  const fs::path dir = Testverzeichnis("farnwerk_e2e_aussen");
  Laufverzeichnis{}.Anlegen(dir);
  const Ergebnis e = Ausfuehren(dir, "\n");
  for (const char* zeile : {"Maustreiber installiert", "XMS - Installation", "Zugriff auf HMA möglich"}) {
    EXPECT_NE(e.out.find(zeile), std::string::npos) << "the program no longer writes " << zeile;
    EXPECT_NE(readme.find(std::string("\"") + zeile + "\""), std::string::npos) << "README does not name " << zeile;
  }
  std::ifstream run(std::string(FARNWERK_SOURCE_DIR) + "/tools/run.sh");
  const std::string skript((std::istreambuf_iterator<char>(run)), {});
  EXPECT_NE(skript.find("-j\"$(nproc)\""), std::string::npos);
  EXPECT_NE(readme.find("all cores"), std::string::npos);
}

// The graphics message waits for a line; end of input counts as Enter, so it ends either way.
TEST(VonAussenDefaults, GraphicsMessageEndsOnEndOfInput) {
  const fs::path dir = Testverzeichnis("farnwerk_e2e_aussen");
  Laufverzeichnis{}.Anlegen(dir);
  const Ergebnis e = Ausfuehren(dir, "");
  EXPECT_EQ(e.exit_code, 0);
  EXPECT_NE(e.out.find("Return drücken\n"), std::string::npos);
}

// In-process, headless --------------------------------------------------------------------------

// What the tests watch through the loop's targets.
int g_hilfe_aufrufe = 0;
int g_letztes_thema = -1;
std::vector<uint8_t> g_kopf_start;
bool g_hauptschirm_pruefen = false;

void Hilfe_Beobachten(uint8_t thema) {
  ++g_hilfe_aufrufe;
  g_letztes_thema = thema;
  Hilfe_Zeigen(thema);
}

test::Rect Tabellenkopf() { return {1, Tab_Oben + 1, Tafel_Breite - 1, Tab_Oben + 30}; }

std::vector<uint8_t> Bereich_Pixel(const test::Rect& r) {
  std::vector<uint8_t> p;
  for (int yy = r.y1; yy <= r.y2; ++yy)
    for (int xx = r.x1; xx <= r.x2; ++xx) p.push_back(static_cast<uint8_t>(test::PixelIndex(xx, yy)));
  return p;
}

void Beobachter() {
  Ziele.Hilfe_Zeigen = &Hilfe_Beobachten;
  g_kopf_start = Bereich_Pixel(Tabellenkopf());
  if (g_hauptschirm_pruefen) test::ExpectScreenMatchesGolden("farnwerk_hauptschirm");
}

class FarnwerkLauf : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    test::FrischerLaufTest::SetUp();
    Heap_Start();
    alt_ = fs::current_path();
    g_hilfe_aufrufe = 0;
    g_letztes_thema = -1;
    g_kopf_start.clear();
    g_hauptschirm_pruefen = false;
    Vor_Hauptschleife = &Beobachter;
  }
  void TearDown() override {
    Vor_Hauptschleife = nullptr;
    Einheiten_Verfuegbar_Setzen(true);
    fs::current_path(alt_);
    pf::CloseGraph();
    test::FrischerLaufTest::TearDown();
  }
  void Verzeichnis(const Laufverzeichnis& v = {}) {
    const fs::path dir = Testverzeichnis("farnwerk_e2e");
    v.Anlegen(dir);
    fs::current_path(dir);
  }
  // Runs the program with the script, which the test ends with Beenden().
  int Lauf(Skript& s) {
    s.Setzen();
    return pf::RunProgram(Farnwerk_Programm);
  }
  // A click on the top bar's last quarter asks "Farnwerk beenden?"; Enter answers "Ja".
  static Skript& Beenden(Skript& s) { return s.Klick(700, 10).Taste(platform::kEnter); }

  fs::path alt_;
};

// The title stays on a watched screen for 0.8 s, or until a key or a click ends it earlier; a
// headless screen nobody looks at is not held. Time runs on the simulated clock.
uint32_t g_schleife_ab = 0;
void Schleife_Ab() {
  g_schleife_ab = pf::TicksMs();
  Beobachter();
}

TEST_F(FarnwerkLauf, TitleStaysItsTimeUnlessAKeyOrClickEndsIt) {
  enum Eingabe { Keine, Taste, Klick };
  struct Fall {
    const char* was;
    bool beobachtet;
    Eingabe eingabe;
    uint32_t ab_min, ab_max;  // when the main loop starts, in ms
  };
  const Fall faelle[] = {
      {"watched, left alone", true, Keine, 800, 900},
      {"watched, a key", true, Taste, 0, 100},
      {"watched, a click", true, Klick, 0, 100},
      {"not watched", false, Keine, 0, 100},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    test::FrischerLauf();
    Heap_Start();
    Verzeichnis();
    pf::SetSimulatedClock(true);
    pf::SetHeadlessWatched(f.beobachtet);
    Vor_Hauptschleife = &Schleife_Ab;
    Skript s;
    if (f.eingabe == Taste) s.Taste('x');
    if (f.eingabe == Klick) s.Druecke().Loslasse();
    Beenden(s);
    EXPECT_EQ(Lauf(s), 0);
    EXPECT_TRUE(pf::ScriptFinished());
    EXPECT_GE(g_schleife_ab, f.ab_min);
    EXPECT_LE(g_schleife_ab, f.ab_max);
    fs::current_path(alt_);
  }
}

TEST_F(FarnwerkLauf, MainScreenAtStartAndCleanShutdown) {
  Verzeichnis();
  g_hauptschirm_pruefen = true;
  Skript s;
  Beenden(s);
  EXPECT_EQ(Lauf(s), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  // Shutdown released everything and returned to text mode.
  EXPECT_FALSE(pf::GraphOpen());
  EXPECT_EQ(pf::XmsBlocksInUse(), 0u);
  EXPECT_EQ(Heap_Belegt(), 0u);
  EXPECT_EQ(Anzahl_Bereiche, 0);
  EXPECT_TRUE(Programm_Ende);
  // Nothing was written into the run directory.
  int dateien = 0;
  for (const auto& e : fs::directory_iterator(".")) dateien += e.is_regular_file();
  EXPECT_EQ(dateien, 2);  // Farben.tab, help.hlp
}

TEST_F(FarnwerkLauf, CursorStartsAt500And290) {
  Verzeichnis();
  Vor_Hauptschleife = [] {
    EXPECT_EQ(mx, 500);
    EXPECT_EQ(my, 290);
    EXPECT_TRUE(Cursor_Sichtbar());
  };
  Skript s;
  Beenden(s);
  EXPECT_EQ(Lauf(s), 0);
}

// The program runs again in the same process and draws the same screen.
TEST_F(FarnwerkLauf, SecondRunInOneProcess) {
  Verzeichnis();
  Skript s;
  Beenden(s);
  ASSERT_EQ(Lauf(s), 0);
  const std::vector<uint8_t> erstes = Bereich_Pixel({0, 31, 799, 599});
  // Leave state behind that the start must reset.
  Fkt_Modus = true;
  Scroll_X = 77;
  Programm_Ende = true;
  pf::RandSeed(1);
  Skript t;
  Beenden(t.Klick(170, 564).Klick(170, 564));
  ASSERT_EQ(Lauf(t), 0);
  EXPECT_FALSE(Fkt_Modus);
  EXPECT_EQ(Scroll_X, 0);
  EXPECT_EQ(Bereich_Pixel({0, 31, 799, 599}), erstes);
}

// A keystroke typed during start-up is thrown away before the loop starts.
TEST_F(FarnwerkLauf, KeyTypedDuringStartupIsDiscarded) {
  Verzeichnis();
  Skript s;
  s.Taste(pf::kF1);
  Beenden(s);
  EXPECT_EQ(Lauf(s), 0);
  EXPECT_EQ(g_hilfe_aufrufe, 0);
}

struct Abbruchfall {
  const char* name;
  Laufverzeichnis verzeichnis;
  int farben_bytes;  // -1: keep the run directory's table
  bool maus;
  int exit_code;
  std::string ende;
};

const Abbruchfall kAbbrueche[] = {
    {"ColourTableMissing", {true, true, true, false}, -1, true, 0,
     std::string(kFarbenMeldung) + "\nReturn drücken\n"},
    {"ColourTableOneByteShort", {}, 1535, true, 0,
     std::string(kFarbenMeldung) + "\nReturn drücken\n"},
    {"ColourTableEmpty", {}, 0, true, 0, std::string(kFarbenMeldung) + "\nReturn drücken\n"},
    {"NoMouseDriver", {}, -1, false, 1, "\nMaus nicht gefunden"},
};

class FarnwerkAbbruch : public FarnwerkLauf, public ::testing::WithParamInterface<Abbruchfall> {};

TEST_P(FarnwerkAbbruch, MeldungNachGraphik) {
  const Abbruchfall& f = GetParam();
  Verzeichnis(f.verzeichnis);
  if (f.farben_bytes >= 0) Schreiben("Farben.tab", static_cast<size_t>(f.farben_bytes));
  pf::SetMouseDriverInstalled(f.maus);
  pf::CaptureTextScreen("\n");
  Skript s;
  EXPECT_EQ(Lauf(s), f.exit_code);
  const std::string text = pf::CapturedText();
  ASSERT_GE(text.size(), f.ende.size()) << text;
  EXPECT_EQ(text.substr(text.size() - f.ende.size()), f.ende) << text;
  // Graphics were open and closed again before the message.
  EXPECT_FALSE(pf::GraphOpen());
  EXPECT_EQ(text.find("Fehler bei Graphikinitialisierung"), std::string::npos);
  EXPECT_EQ(g_kopf_start.size(), 0u) << "the main loop must not start";
  if (f.farben_bytes >= 0) {
    EXPECT_EQ(fs::file_size("Farben.tab"), static_cast<uintmax_t>(f.farben_bytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Faelle, FarnwerkAbbruch, ::testing::ValuesIn(kAbbrueche),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FarnwerkLauf, NoUndoBlockEndsWith1AfterTheReport) {
  Verzeichnis();
  pf::XmsReset(0);
  Skript s;
  EXPECT_EQ(Lauf(s), 1);
  const std::string text = pf::CapturedText();
  // The start-up report, then nothing: no message of its own.
  const std::string letzte = "Gesamt(ohne HMA): 0   größter Block: 0\n\n";
  ASSERT_GE(text.size(), letzte.size()) << text;
  EXPECT_EQ(text.substr(text.size() - letzte.size()), letzte) << text;
  EXPECT_FALSE(pf::GraphOpen());
}

TEST_F(FarnwerkLauf, UnitsUnavailableEndWith1Silently) {
  Verzeichnis();
  Einheiten_Verfuegbar_Setzen(false);
  Skript s;
  EXPECT_EQ(Lauf(s), 1);
  EXPECT_EQ(pf::CapturedText(), "");
  EXPECT_FALSE(pf::GraphOpen());
}

// Graphics that cannot be opened in-process give the same message as without a display.
TEST_F(FarnwerkLauf, GraphicsFailureCodeIsWritten) {
  Verzeichnis();
  pf::SetHeadlessOpenResult(pf::grFileNotFound);
  pf::CaptureTextScreen("\n");
  Skript s;
  EXPECT_EQ(Lauf(s), 0);
  const std::string text = pf::CapturedText();
  const std::string ende = "Fehler bei Graphikinitialisierung: -3\nReturn drücken\n";
  ASSERT_GE(text.size(), ende.size());
  EXPECT_EQ(text.substr(text.size() - ende.size()), ende);
}

// F1 over each area shows its topic, through the real loop and help viewer.
struct Hilfefall {
  const char* name;
  int px, py;
  int thema;
};

const Hilfefall kHilfe[] = {
    {"MenuCell0", 60, 376, 0},   {"MenuCell1", 170, 376, 1},  {"MenuCell2", 60, 423, 2},
    {"MenuCell5", 170, 470, 5},  {"MenuCell6", 60, 517, 6},   {"ModeSwitch", 170, 564, 9},
    {"TopBar", 400, 15, 10},     {"PanelTitle", 100, 50, 11}, {"Table", 100, 200, 12},
    {"WorkArea", 500, 300, 13},  {"LeftStrip", 240, 300, 14}, {"BottomStrip", 500, 590, 14},
    {"TablePageField", 10, 339, 15}, {"PanField", 235, 595, 15},
};

class FarnwerkHilfe : public FarnwerkLauf, public ::testing::WithParamInterface<Hilfefall> {};

TEST_P(FarnwerkHilfe, F1ZeigtThema) {
  const Hilfefall& f = GetParam();
  Verzeichnis();
  Skript s;
  // The help viewer puts the cursor on its "Beenden" button; a click there closes it.
  s.BewegeZu(f.px, f.py).Taste(pf::kF1).Druecke().Loslasse();
  Beenden(s);
  EXPECT_EQ(Lauf(s), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(g_hilfe_aufrufe, 1);
  EXPECT_EQ(g_letztes_thema, f.thema);
}

INSTANTIATE_TEST_SUITE_P(Bereiche, FarnwerkHilfe, ::testing::ValuesIn(kHilfe),
                         [](const auto& info) { return std::string(info.param.name); });

// The help window of topic 2 (menu cell 2), seen while it waits for "Beenden": the script ends
// there, so the run stops with the window open.
TEST_F(FarnwerkLauf, HelpWindowTopic2) {
  Verzeichnis();
  pf::SetIdlePollLimit(200);
  Skript s;
  s.BewegeZu(60, 423).Taste(pf::kF1);
  s.Setzen();
  EXPECT_THROW(pf::RunProgram(Farnwerk_Programm), pf::ScriptRanOut);
  EXPECT_EQ(g_letztes_thema, 2);
  test::ExpectScreenMatchesGolden("farnwerk_hilfe_2");
  // The run stopped inside the loop: release what its shutdown would have.
  Modell_Ende();
  Rahmen_freigeben();
  Cursor_Frei();
}

// Pan fields: one click steps by 11, with the right button by 33.
struct Schwenkfall {
  const char* name;
  int px, py;
  bool rechts;
  int16_t scroll_x, scroll_y;
};

const Schwenkfall kSchwenken[] = {
    {"LeftLeft", 235, 595, false, -11, 0},   {"LeftRight", 235, 595, true, -33, 0},
    {"RightLeft", 790, 590, false, 11, 0},   {"RightRight", 790, 590, true, 33, 0},
    {"UpLeft", 240, 40, false, 0, 11},       {"UpRight", 240, 40, true, 0, 33},
    {"DownLeft", 232, 585, false, 0, -11},   {"DownRight", 232, 585, true, 0, -33},
};

class FarnwerkSchwenken : public FarnwerkLauf,
                          public ::testing::WithParamInterface<Schwenkfall> {};

TEST_P(FarnwerkSchwenken, Schritt) {
  const Schwenkfall& f = GetParam();
  Verzeichnis();
  Skript s;
  // The step asks for the right button once more after the press: a second "down" holds it.
  s.BewegeZu(f.px, f.py);
  if (f.rechts)
    s.Druecke(2).Druecke(2).Loslasse(2);
  else
    s.Druecke(1).Loslasse(1);
  Beenden(s);
  EXPECT_EQ(Lauf(s), 0);
  EXPECT_EQ(Scroll_X, f.scroll_x);
  EXPECT_EQ(Scroll_Y, f.scroll_y);
}

INSTANTIATE_TEST_SUITE_P(Felder, FarnwerkSchwenken, ::testing::ValuesIn(kSchwenken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FarnwerkLauf, ModeSwitchToggles) {
  Verzeichnis();
  for (int klicks = 1; klicks <= 2; ++klicks) {
    Skript s;
    for (int i = 0; i < klicks; ++i) s.Klick(170, 564);
    Beenden(s);
    ASSERT_EQ(Lauf(s), 0);
    EXPECT_EQ(Fkt_Modus, klicks == 1) << klicks << " clicks";
    pf::CloseGraph();
  }
}

TEST_F(FarnwerkLauf, TablePageFieldsRedrawTheHeader) {
  Verzeichnis();
  Skript s;
  s.Klick(220, 339);
  Beenden(s);
  ASSERT_EQ(Lauf(s), 0);
  EXPECT_EQ(Tab_Seite, 1);
  EXPECT_NE(Bereich_Pixel(Tabellenkopf()), g_kopf_start) << "page 2 header not drawn";

  Skript t;
  t.Klick(220, 339).Klick(10, 339);
  Beenden(t);
  ASSERT_EQ(Lauf(t), 0);
  EXPECT_EQ(Tab_Seite, 0);
  EXPECT_EQ(Bereich_Pixel(Tabellenkopf()), g_kopf_start) << "page 1 header not drawn back";
}

}  // namespace
}  // namespace farnwerk
