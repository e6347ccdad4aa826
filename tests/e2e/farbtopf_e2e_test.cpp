// Farbtopf as a whole program: real start-up, editing loop and save question in a temporary run
// directory, driven by a script; checks exit code, the table file's bytes, text and screen.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "palette/farben_tab.h"
#include "farbtopf/farbtopf.h"
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/mousedrv.h"
#include "platform/textscreen.h"
#include "tests/harness/harness.h"
#include "tests/e2e/laufverzeichnis.h"

namespace farnwerk {
namespace {

namespace fs = std::filesystem;
namespace pf = farnwerk::platform;
using test::Skript;
using Bytes = std::vector<uint8_t>;

Bytes Lesen(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Schreiben(const fs::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Bytes that are no table Farbtopf would build: many values lie outside 0..63.
Bytes Muster(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 37 + 11) % 251);
  return b;
}

Bytes Eingebaut() {
  const auto k = Farben_Tab_Kodieren(Farben_Tab_Eingebaut());
  return Bytes(k.begin(), k.end());
}

void Setze16(Bytes& b, size_t off, int16_t v) {
  b[off] = static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF);
  b[off + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}
int16_t Lies16(const Bytes& b, size_t off) {
  return static_cast<int16_t>(b[off] | (b[off + 1] << 8));
}

// A fresh run directory with the fonts in bgi/, made the current directory for the run.
class FarbtopfLauf : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    test::FrischerLaufTest::SetUp();
    alt_ = fs::current_path();
    dir_ = test::Testverzeichnis("farbtopf_e2e");
    // Only the fonts: each case brings its own colour table, or none.
    test::Laufverzeichnis nur_fonts;
    nur_fonts.ifs = nur_fonts.rgb = nur_fonts.farben = nur_fonts.hilfe = false;
    nur_fonts.Anlegen(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(alt_);
    pf::CloseGraph();
    test::FrischerLaufTest::TearDown();
  }
  int Lauf(Skript& s) {
    s.Setzen();
    return pf::RunProgram(Farbtopf_Programm);
  }
  // Whether "Alles Paletti !!!" stands at (250, 500): pixels of the drawing colour 15 there.
  static bool Paletti() { return test::CountIndex({250, 500, 400, 512}, 15) > 0; }

  fs::path alt_, dir_;
};

// Sessions as a table --------------------------------------------------------------------------------

struct Sitzung {
  const char* name;
  std::optional<Bytes> vorher;                 // Farben.tab before the run, none = missing
  std::function<void(Skript&)> tasten;         // after the start
  int exit_code;
  std::function<Bytes(const Bytes&)> nachher;  // Farben.tab after the run, from the old bytes
  bool paletti;
};

void Klick(Skript& s) { s.Druecke(1).Loslasse(1); }

const Sitzung kSitzungen[] = {
    {"BuiltInRedPlusSaved", std::nullopt,
     [](Skript& s) {
       s.Taste(pf::kEnter).Taste('R');
       Klick(s);
       s.Taste('j').Taste(pf::kEnter);
     },
     0,
     [](const Bytes&) {
       Bytes b = Eingebaut();
       Setze16(b, 6, 63);  // red of entry 1: 62 + 1
       return b;
     },
     true},
    {"Red70TimesStoresMinus7", std::nullopt,
     [](Skript& s) {
       s.Taste(pf::kEnter).Taste('v');
       for (int i = 0; i < 70; ++i) s.Taste('r');
       Klick(s);
       s.Taste('j').Taste(pf::kEnter);
     },
     0,
     [](const Bytes&) {
       Bytes b = Eingebaut();
       Setze16(b, 0, -7);
       return b;
     },
     true},
    // A click made and released while the name is typed must not end the editing that follows.
    {"ClickDuringNameEditorKeepsEditing", std::nullopt,
     [](Skript& s) {
       s.Erweitert(pf::kEnd).KlickNebenbei().Taste(pf::kEnter);
       s.Taste('R').Taste('R').Taste('R');
       Klick(s);
       s.Taste('j').Taste(pf::kEnter);
     },
     0,
     [](const Bytes&) {
       Bytes b = Eingebaut();
       Setze16(b, 6, 62 + 3);
       return b;
     },
     true},
    // A tap (press and release in one poll) ends the editing as a held click does.
    {"TapEndsEditing", std::nullopt,
     [](Skript& s) {
       // The answer is typed a moment after the tap, not while it is being taken in.
       s.Taste(pf::kEnter).Taste('R').Tippklick().Warte(20);
       s.Taste('j').Taste(pf::kEnter);
     },
     0,
     [](const Bytes&) {
       Bytes b = Eingebaut();
       Setze16(b, 6, 63);
       return b;
     },
     true},
    {"NoLeavesFileUntouched", Muster(1536),
     [](Skript& s) {
       s.Taste(pf::kEnter).Taste('R').Taste('G');
       Klick(s);
       s.Taste('x').Taste(pf::kEnter).Taste('q').Taste('n');
     },
     0, [](const Bytes& alt) { return alt; }, false},
    {"LongFileWrittenBack1536", Muster(2000),
     [](Skript& s) {
       s.Taste(pf::kEnter);
       Klick(s);
       s.Taste('J').Taste(pf::kEnter);
     },
     0, [](const Bytes& alt) { return Bytes(alt.begin(), alt.begin() + 1536); }, true},
    {"ShortFileExitCode100", Muster(1535), [](Skript& s) { s.Taste(pf::kEnter); }, 100,
     [](const Bytes& alt) { return alt; }, false},
    {"EscKeepsNameAndValuesAsStored", Muster(1536),
     [](Skript& s) {
       s.Tippe("xy").Taste(pf::kEsc).Erweitert(pf::kIns).Taste('n').Taste('b');
       Klick(s);
       s.Taste('j').Taste(pf::kEnter);
     },
     0,
     [](const Bytes& alt) {
       Bytes b = alt;
       Setze16(b, 6, static_cast<int16_t>(Lies16(alt, 6) + 1));    // Ins acts as "R" on entry 1
       Setze16(b, 16, static_cast<int16_t>(Lies16(alt, 16) - 1));  // blue of entry 2
       return b;
     },
     true},
};

class FarbtopfSitzung : public FarbtopfLauf, public ::testing::WithParamInterface<Sitzung> {};

TEST_P(FarbtopfSitzung, Datei) {
  const Sitzung& f = GetParam();
  if (f.vorher) Schreiben("Farben.tab", *f.vorher);
  Skript s;
  f.tasten(s);
  EXPECT_EQ(Lauf(s), f.exit_code);
  EXPECT_TRUE(pf::ScriptFinished());
  const Bytes alt = f.vorher.value_or(Bytes{});
  EXPECT_EQ(Lesen("Farben.tab"), f.nachher(alt));
  EXPECT_EQ(Paletti(), f.paletti);
  EXPECT_EQ(pf::CapturedText(), "Maustreiber installiert\n");
  // Nothing is left beside the table.
  int dateien = 0;
  for (const auto& e : fs::directory_iterator(".")) dateien += e.is_regular_file();
  EXPECT_EQ(dateien, f.vorher || f.paletti ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Faelle, FarbtopfSitzung, ::testing::ValuesIn(kSitzungen),
                         [](const auto& info) { return std::string(info.param.name); });

// The current entry has a marker under its bar that follows n and v; after "J" the name line
// stands alone, the info line cleared away from under it.
TEST_F(FarbtopfLauf, MarkeUndNamenszeileNachDemSpeichern) {
  auto Marken = [] {
    std::vector<int> m;
    for (int i = 0; i < 256; ++i) {
      const int c = i % 64, r = i / 64;
      if (test::CountIndex({11 * c, 110 * r + 92, 11 * c + 7, 110 * r + 94}, 63) > 0) m.push_back(i);
    }
    return m;
  };
  Skript s;
  s.Taste(pf::kEnter).Taste('n').Taste('n').Taste('v').Taste('R');
  Klick(s);
  s.Taste('j');
  s.Setzen();
  std::vector<int> nach_tasten;
  int info_unter_name = -1;
  // Looked at while the name line waits a second time (the script has run out there).
  pf::SetIdlePollLimit(200);
  try {
    pf::RunProgram(Farbtopf_Programm);
  } catch (const pf::ScriptRanOut&) {
    nach_tasten = Marken();
    info_unter_name = test::CountIndex({50, 520, 550, 590}, 25);
  }
  EXPECT_EQ(nach_tasten, std::vector<int>{2});
  EXPECT_EQ(info_unter_name, 0) << "the info line is still under the name line";
  EXPECT_GT(test::CountIndex({50, 530, 550, 560}, 15), 0) << "no name line";
}

// A table someone else writes to the file while Farbtopf edits is shown within a second,
// unless there are edits of our own it would throw away; the name line and the save question
// are not disturbed by it.
TEST_F(FarbtopfLauf, GeaenderteDateiWirdNeuGelesen) {
  struct Fall {
    const char* name;
    bool eigene_aenderung;
    bool neu_gelesen;
  };
  const Fall faelle[] = {{"no edits: read again", false, true}, {"own edits: kept", true, false}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    test::FrischerLauf();
    pf::SetSimulatedClock(true);
    Schreiben("Farben.tab", Eingebaut());
    static Bytes neu;
    neu = Eingebaut();
    Setze16(neu, 6 * 5, 7);  // red of entry 5
    static uint32_t ab;
    static bool geschrieben;
    geschrieben = false;
    ab = pf::TicksMs() + 200;
    pf::AddPollHook([] {
      if (geschrieben || pf::TicksMs() < ab) return;
      geschrieben = true;
      Schreiben("Farben.tab", neu);
    });
    Skript s;
    s.Taste(pf::kEnter);
    if (f.eigene_aenderung) s.Taste('G');  // green of entry 1
    s.Warte(1500);
    s.Taste('x');
    Klick(s);
    s.Taste('n');
    s.Setzen();
    EXPECT_EQ(pf::RunProgram(Farbtopf_Programm), 0);
    pf::ClearPollHooks();
    EXPECT_TRUE(geschrieben);
    EXPECT_EQ(pf::GetRGBPalette(5).r, f.neu_gelesen ? 7 : Lies16(Eingebaut(), 30));
    EXPECT_EQ(Lesen("Farben.tab"), neu) << "answered n: the file stays as the other one wrote it";
  }
}

// The file as the window test expects it, byte for byte at both ends.
TEST_F(FarbtopfLauf, BuiltInTableBytes) {
  Skript s;
  s.Taste(pf::kEnter).Taste('R');
  Klick(s);
  s.Taste('j').Taste(pf::kEnter);
  ASSERT_EQ(Lauf(s), 0);
  const Bytes b = Lesen("Farben.tab");
  ASSERT_EQ(b.size(), 1536u);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 12),
            (Bytes{0x3F, 0, 0x3F, 0, 0x3F, 0, 0x3F, 0, 0x3E, 0, 0x3E, 0}));
  EXPECT_EQ(Bytes(b.end() - 6, b.end()), (Bytes{0x3F, 0, 0, 0, 1, 0}));
}

TEST_F(FarbtopfLauf, Red70TimesShowsOnEntry0) {
  Skript s;
  s.Taste(pf::kEnter).Taste('v');
  for (int i = 0; i < 70; ++i) s.Taste('r');
  Klick(s);
  s.Taste('n');
  ASSERT_EQ(Lauf(s), 0);
  // -7 reaches the screen as its low six bits; the background changed with it.
  EXPECT_EQ(pf::GetRGBPalette(0).r, 57);
  EXPECT_EQ(pf::GetRGBPalette(0).g, 63);
  EXPECT_FALSE(fs::exists("Farben.tab"));
}

// A name edited to a missing file gives the built-in table, and saving creates that file.
TEST_F(FarbtopfLauf, NewNameStartsBuiltInAndIsCreated) {
  const Bytes alt = Muster(1536);
  Schreiben("Farben.tab", alt);
  Skript s;
  s.Erweitert(pf::kEnd);
  for (int i = 0; i < 10; ++i) s.Taste(pf::kBackspace);
  s.Tippe("neu.tab").Taste(pf::kEnter);
  Klick(s);
  s.Taste('j').Taste(pf::kEnter);
  ASSERT_EQ(Lauf(s), 0);
  EXPECT_EQ(Datei_Name, "neu.tab   ");
  EXPECT_EQ(Lesen("neu.tab"), Eingebaut());
  EXPECT_EQ(Lesen("Farben.tab"), alt);
  EXPECT_TRUE(Paletti());
}

// A save that fails says why where the success would stand and goes back to editing with the
// edits kept; saved then under another name, they are all there. Ending without saving after a
// failure is exit code 1, and the old table is as it was.
struct Fehlschlag {
  const char* name;
  std::function<bool()> vorbereiten;  // false: cannot be brought about here (as root)
  const char* datei;                  // the name typed for the save
  const char* meldung;
};

class FarbtopfFehlschlag : public FarbtopfLauf, public ::testing::WithParamInterface<Fehlschlag> {};

TEST_P(FarbtopfFehlschlag, SagtWarumUndBehaeltDieAenderungen) {
  const Fehlschlag& f = GetParam();
  const Bytes alt = Muster(1536);
  Schreiben("Farben.tab", alt);
  if (!f.vorbereiten()) GTEST_SKIP() << "cannot be brought about here";
  auto Name = [](Skript& s, const char* name) {
    s.Erweitert(pf::kEnd);
    for (int i = 0; i < 11; ++i) s.Taste(pf::kBackspace);
    s.Tippe(name).Taste(pf::kEnter);
  };
  const bool grenze_setzen = std::string(f.name) == "FileSizeLimit";
  for (bool nochmal : {true, false}) {
    // Under a file size limit the second save fails as well.
    if (nochmal && grenze_setzen) continue;
    SCOPED_TRACE(nochmal ? "saved again" : "ended without saving");
    Skript s;
    s.Taste(pf::kEnter).Taste('R');
    Klick(s);
    s.Taste('j');
    Name(s, f.datei);
    s.Taste('R');
    Klick(s);
    if (nochmal) {
      s.Taste('j');
      Name(s, "neu.tab");
    } else {
      s.Taste('n');
    }
    struct Grenze {
      rlimit alt{};
      void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
      explicit Grenze(bool setzen) {
        getrlimit(RLIMIT_FSIZE, &alt);
        rlimit eng = alt;
        eng.rlim_cur = 100;
        if (setzen) setrlimit(RLIMIT_FSIZE, &eng);
      }
      ~Grenze() {
        setrlimit(RLIMIT_FSIZE, &alt);
        std::signal(SIGXFSZ, handler);
      }
    };
    int code = -1;
    {
      const Grenze g(grenze_setzen);
      code = Lauf(s);
    }
    EXPECT_EQ(Farbtopf_Meldung(), pf::Cp437(f.meldung));
    EXPECT_EQ(Lesen("Farben.tab"), alt);
    if (nochmal) {
      EXPECT_EQ(code, 0);
      Bytes b = alt;
      Setze16(b, 6, static_cast<int16_t>(Lies16(alt, 6) + 2));  // red of entry 1, twice raised
      EXPECT_EQ(Lesen("neu.tab"), b);
      fs::remove("neu.tab");
    } else {
      EXPECT_EQ(code, 1);
      EXPECT_FALSE(fs::exists("neu.tab"));
      EXPECT_GT(test::CountIndex({250, 500, 700, 512}, 15), 0) << "the reason is on the screen";
    }
  }
  fs::permissions(".", fs::perms::owner_all, fs::perm_options::replace);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FarbtopfFehlschlag,
    ::testing::Values(
        Fehlschlag{"DirectoryInTheWay", [] { return fs::create_directory("ordner"); }, "ordner",
                   "Nicht gespeichert: dort steht ein Verzeichnis"},
        // A full disk, as near as a test can come: the write stops at the file size limit.
        Fehlschlag{"FileSizeLimit", [] { return true; }, "Farben.tab",
                   "Nicht gespeichert: Datei wird zu groß (alte Datei unverändert)"},
        Fehlschlag{"ReadOnlyFolder",
                   [] {
                     fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
                     return access(".", W_OK) != 0;  // root writes anyway
                   },
                   "Farben.tab", "Nicht gespeichert: keine Schreibberechtigung (alte Datei unverändert)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A closed window can answer nothing: the program ends at once and writes no table.
TEST_F(FarbtopfLauf, ClosedWindowEndsWithoutSaving) {
  pf::SetQuitRequested(true);
  Skript s;
  EXPECT_EQ(Lauf(s), 0);
  EXPECT_FALSE(fs::exists("Farben.tab"));
  EXPECT_FALSE(pf::GraphOpen());
}

TEST_F(FarbtopfLauf, NoMouseDriver) {
  pf::SetMouseDriverInstalled(false);
  Skript s;
  EXPECT_EQ(Lauf(s), 1);
  EXPECT_EQ(pf::CapturedText(), "Achtung:Kein Maustreiber installiert\nMaus nicht gefunden\n");
  EXPECT_FALSE(pf::GraphOpen());
}

TEST_F(FarbtopfLauf, GraphicsFailure) {
  pf::SetHeadlessOpenResult(pf::grNotDetected);
  pf::CaptureTextScreen("\n");
  Skript s;
  EXPECT_EQ(Lauf(s), 0);
  EXPECT_EQ(pf::CapturedText(),
            "Maustreiber installiert\nFehler bei Graphikinitialisierung: -2\nReturn drücken\n");
}

TEST_F(FarbtopfLauf, MissingFontsReportedAsFileNotFound) {
  fs::remove_all("bgi");
  Skript s;
  EXPECT_EQ(Lauf(s), 0);
  EXPECT_EQ(pf::CapturedText(),
            "Maustreiber installiert\nFehler bei Graphikinitialisierung: -3\nReturn drücken\n");
}

// The start screen: bars in their own colours on white, the built-in palette, labels.
TEST_F(FarbtopfLauf, StartScreen) {
  Skript s;
  s.Taste(pf::kEnter);
  Klick(s);
  s.Taste('n');
  ASSERT_EQ(Lauf(s), 0);
  pf::WriteScreenPng(test::TestOutputDir() + "/farbtopf_start.png");
  const Farben_Tab_Rec t = Farben_Tab_Eingebaut();
  EXPECT_EQ(pf::PaletteArgb(0), 0xFFFFFFFFu);
  for (int i = 1; i < 256; ++i) {
    const pf::Rgb6 p = pf::GetRGBPalette(i);
    EXPECT_EQ((Farb_Eintrag{p.r, p.g, p.b}), t[static_cast<size_t>(i)]) << i;
  }
  for (int i = 0; i < 256; i += 10) {
    const int x = 11 * (i % 64), y = 110 * (i / 64);
    EXPECT_EQ(test::CountIndex({x, y, x + 7, y + 90}, i), 8 * 91) << i;
    EXPECT_GT(test::CountIndex({x, y + 92, x + 7, y + 109}, 17), 0) << i;
  }
  // The file name stands in the editor's cells, and the question above it.
  EXPECT_GT(test::CountIndex({60, 530, 240, 552}, 15), 0);
  EXPECT_GT(test::CountIndex({50, 500, 180, 512}, 15), 0);
}

}  // namespace
}  // namespace farnwerk
