// The recovery copy in the whole program. The signal and kill cases run farnwerk on the headless
// backend as a process of its own (tests/kopflos); the start after them runs in-process, so the
// question, the restored model and the end can be looked at.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/hauptschleife.h"
#include "app/menue.h"
#include "app/start.h"
#include "model/heap.h"
#include "model/modell.h"
#include "model/verlauf.h"
#include "formats/mrfs_datei.h"
#include "overlaid/datei_dienste.h"
#include "overlaid/einheiten.h"
#include "overlaid/kopfleiste.h"
#include "overlaid/rettung.h"
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "screen/layout.h"
#include "tests/e2e/laufverzeichnis.h"
#include "tests/harness/harness.h"

namespace farnwerk {
namespace {

namespace fs = std::filesystem;
namespace pf = farnwerk::platform;
using test::Skript;

// Layout values are the same in every run; the scripts are built before the program computes them.
void Zelle(Skript& s, uint8_t i) {
  int16_t bx, by;
  Knopf_Ecke(i, bx, by);
  s.Klick(bx + Knopf_Breite / 2, by + Knopf_Hoehe / 2);
}
void Knopf(Skript& s, const char* zeile, int n, int k) {
  const Knopf_Lage b = Frage_Knopf(pf::Cp437(zeile), n, k);
  s.Klick((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
}
void Eintrag(Skript& s, int viertel, int n, int i) {
  const Menue_Lage l = Menue_Lage_Von(viertel, n);
  s.Klick(l.x0 + 40, Menue_Zeile_Y(l, i) + 8);
}

// The region count of a copy on disk, -1 when it does not load.
int Bereiche_In(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MRFS_Inhalt inhalt;
  std::string meldung;
  if (!MRFS_Pruefen(d.data(), d.size(), &inhalt, meldung)) return -1;
  return static_cast<int>(inhalt.Bilder.size());
}

// Files in ifs/ other than the copy and its lock: a temporary file left over shows here.
std::vector<std::string> Reste(const fs::path& dir) {
  const std::string kopie = fs::path(Rettung_Datei).filename();
  std::vector<std::string> aus;
  for (const auto& e : fs::directory_iterator(dir / "ifs")) {
    const std::string n = e.path().filename();
    if (n != kopie && n != kopie + ".sperre" && n != kopie + ".verlauf") aus.push_back(n);
  }
  return aus;
}

class Rettung : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    test::FrischerLaufTest::SetUp();
    Heap_Start();
    Layout_Berechnen_Fuer(799, 599);
    alt_ = fs::current_path();
    dir_ = test::Testverzeichnis("rettung_e2e");
    test::Laufverzeichnis{}.Anlegen(dir_);
    kopie_ = dir_ / Rettung_Datei;
  }
  void TearDown() override {
    for (pid_t p : laufend_) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
    Vor_Hauptschleife = nullptr;
    Fenster_Beobachter = nullptr;
    unsetenv("FARNWERK_RETTUNG_MS");
    fs::current_path(alt_);
    pf::CloseGraph();
    test::FrischerLaufTest::TearDown();
  }

  // Starts the headless program in the run directory with the script and the copy's interval;
  // the file marke appears once it has taken the script.
  pid_t Starten(const Skript& s, const char* abstand_ms, const std::string& marke = "bereit") {
    const fs::path skript = dir_ / ("skript_" + marke + ".txt");
    {
      std::ofstream f(skript);
      for (const pf::ScriptEvent& e : s.events) {
        switch (e.kind) {
          case pf::ScriptEvent::Move: f << "M " << e.dx << ' ' << e.dy << '\n'; break;
          case pf::ScriptEvent::Down: f << "D " << e.button << '\n'; break;
          case pf::ScriptEvent::Up: f << "U " << e.button << '\n'; break;
          case pf::ScriptEvent::Key: f << "K " << int(e.key) << '\n'; break;
          default: ADD_FAILURE() << "farnwerk_kopflos plays no " << e.Describe(); break;
        }
      }
    }
    fs::remove(dir_ / marke);
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      const int out = open(("ausgabe_" + marke + ".txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) _exit(127);
      dup2(out, 1);
      dup2(out, 2);
      setenv("FARNWERK_RETTUNG_MS", abstand_ms, 1);
      execl(FARNWERK_KOPFLOS, FARNWERK_KOPFLOS, skript.c_str(), marke.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    laufend_.push_back(pid_);
    return pid_;
  }

  // Waits until the file holds a model of that many regions (any, for -1) while the program
  // runs. The limit only ends a hung run; it measures nothing.
  ::testing::AssertionResult Warten_Auf(const fs::path& p, int bereiche = -1, pid_t pid = 0) {
    if (pid == 0) pid = pid_;
    const auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(p) || (bereiche >= 0 && Bereiche_In(p) != bereiche)) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        std::erase(laufend_, pid);
        return ::testing::AssertionFailure() << "the program ended (status " << status
                                             << ") before " << p.filename() << " was there";
      }
      if (std::chrono::steady_clock::now() > bis)
        return ::testing::AssertionFailure() << p.filename() << " never was there";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ::testing::AssertionSuccess();
  }

  // Sends the signal and returns the wait status.
  int Beenden(int sig, pid_t pid = 0) {
    if (pid != 0) pid_ = pid;
    kill(pid_, sig);
    const auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() > bis) {
        ADD_FAILURE() << "the program did not end on signal " << sig;
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::erase(laufend_, pid_);
    pid_ = 0;
    return status;
  }

  // A copy of a model with one region, left by a run that was killed after the interval.
  void Kopie_Anlegen() {
    Skript s;
    Zelle(s, 0);  // Hinzufügen: region A
    Starten(s, "20");
    ASSERT_TRUE(Warten_Auf(kopie_));
    const int status = Beenden(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(Bereiche_In(kopie_), 1);
  }

  // Runs the program in-process in the run directory.
  int Lauf(Skript& s) {
    fs::current_path(dir_);
    s.Setzen();
    const int code = pf::RunProgram(Farnwerk_Programm);
    fs::current_path(alt_);
    return code;
  }

  fs::path dir_, alt_, kopie_;
  pid_t pid_ = 0;
  std::vector<pid_t> laufend_;
};

// An end signal keeps the work and ends at once with exit code 0, also while a question waits
// for an answer nobody may give. The interval is long, so the copy comes from the signal.
struct Signalfall {
  const char* name;
  int signal;
  bool frage_offen;  // the end question stands when the signal comes
};

class RettungSignal : public Rettung, public ::testing::WithParamInterface<Signalfall> {};

TEST_P(RettungSignal, KopieGeschriebenUndExitNull) {
  const Signalfall& f = GetParam();
  Skript s;
  Zelle(s, 0);
  if (f.frage_offen) s.Klick(700, 10);
  Starten(s, "3600000");
  ASSERT_TRUE(Warten_Auf(dir_ / "bereit"));
  EXPECT_FALSE(fs::exists(kopie_)) << "written before the interval";
  const int status = Beenden(f.signal);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Bereiche_In(kopie_), 1);
  EXPECT_EQ(Reste(dir_), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Signale, RettungSignal,
    ::testing::Values(Signalfall{"Term", SIGTERM, false}, Signalfall{"Hup", SIGHUP, false},
                      Signalfall{"Int", SIGINT, false},
                      Signalfall{"TermBeiOffenerFrage", SIGTERM, true},
                      Signalfall{"HupBeiOffenerFrage", SIGHUP, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A help file that is no regular file (a link to /dev/zero, a pipe) shows no help and hangs
// nothing: F1 comes back, and an end signal then writes the copy and ends with exit code 0.
TEST_F(Rettung, HilfeAusGeraetOderRohrHaengtNicht) {
  for (const bool rohr : {false, true}) {
    SCOPED_TRACE(rohr ? "pipe" : "/dev/zero");
    fs::remove(dir_ / "help.hlp");
    if (rohr) {
      ASSERT_EQ(mkfifo((dir_ / "help.hlp").c_str(), 0644), 0);
    } else {
      fs::create_symlink("/dev/zero", dir_ / "help.hlp");
    }
    fs::remove(kopie_);
    Skript s;
    Zelle(s, 0);
    s.Erweitert(59);  // F1
    s.Bewege(3, 0);
    Starten(s, "3600000", rohr ? "rohr" : "null");
    ASSERT_TRUE(Warten_Auf(dir_ / (rohr ? "rohr" : "null")));
    const int status = Beenden(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Bereiche_In(kopie_), 1) << "the copy comes from the main loop, not from the last interval";
  }
}

// Without unsaved changes a signal leaves no copy behind.
TEST_F(Rettung, SignalOhneAenderungHinterlaesstNichts) {
  Skript s;
  s.Bewege(5, 5);
  Starten(s, "0");
  ASSERT_TRUE(Warten_Auf(dir_ / "bereit"));
  const int status = Beenden(SIGTERM);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(kopie_));
}

// The answers come after a motion: keys typed before the question stands are dropped with the
// rest of the start-up's keys, and so never answer it.

// Killed after the interval, restarted, Enter: the region is back and counts as unsaved, so the
// end asks whether to save it; the clean end then takes the copy away.
TEST_F(Rettung, NachKillWiederhergestelltUndUngespeichert) {
  ASSERT_NO_FATAL_FAILURE(Kopie_Anlegen());
  static uint8_t bereiche;
  static bool ungespeichert;
  bereiche = 0;
  ungespeichert = false;
  Vor_Hauptschleife = [] {
    bereiche = Anzahl_Bereiche;
    ungespeichert = Ungespeichert();
  };
  Skript s;
  s.Bewege(1, 0).Taste(pf::kEnter);  // Ja: restore
  s.Klick(700, 10);
  Knopf(s, Ende_Frage_Text, 3, 1);  // Verwerfen
  ASSERT_EQ(Lauf(s), 0);
  EXPECT_TRUE(pf::ScriptFinished()) << "the end did not ask about the unsaved changes";
  EXPECT_EQ(bereiche, 1);
  EXPECT_TRUE(ungespeichert);
  EXPECT_FALSE(fs::exists(kopie_));
}

// The undo history is kept beside the copy (with the copy's checksum): after a kill and "Ja" the
// restored work can be taken back step by step, and the question names the work and the time of
// the copy.
TEST_F(Rettung, NachKillMitVerlaufWiederhergestellt) {
  Skript a;
  Zelle(a, 0);
  Zelle(a, 0);
  Zelle(a, 0);  // regions A, B and C: three steps
  Starten(a, "20");
  ASSERT_TRUE(Warten_Auf(kopie_, 3));
  // The history is written right after its copy; wait until it is this copy's.
  const fs::path verlauf = kopie_.string() + ".verlauf";
  const auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  auto Passt = [&] {
    std::ifstream k(kopie_, std::ios::binary), v(verlauf, std::ios::binary);
    const std::string kb((std::istreambuf_iterator<char>(k)), {}), vb((std::istreambuf_iterator<char>(v)), {});
    if (vb.size() < 4) return false;
    const uint32_t summe = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(kb.data()),
                                                       static_cast<uInt>(kb.size())));
    uint32_t steht = 0;
    for (int i = 0; i < 4; ++i) steht |= static_cast<uint32_t>(static_cast<uint8_t>(vb[i])) << (8 * i);
    return Bereiche_In(kopie_) == 3 && steht == summe;
  };
  while (!Passt() && std::chrono::steady_clock::now() < bis) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(Passt());
  ASSERT_TRUE(WIFSIGNALED(Beenden(SIGKILL)));
  pf::DateTime t;
  ASSERT_TRUE(pf::GetFileTime(kopie_.string(), t));

  static size_t zurueck;
  static std::string frage;
  static uint8_t am_ende;
  zurueck = 0;
  frage.clear();
  am_ende = 99;
  Vor_Hauptschleife = [] {
    zurueck = Verlauf_Zurueck_Moeglich();
    Ziele.Kopf_Menue_4 = [](bool& ende) {
      am_ende = Anzahl_Bereiche;
      Kopf_Menue_4(ende);
    };
  };
  Fenster_Beobachter = [](const char* n) {
    if (std::string(n) == "frage" && frage.empty()) frage = Letzte_Zeile();
  };
  Skript s;
  s.Bewege(1, 0).Taste(pf::kEnter);  // Ja: restore
  Zelle(s, 8);                       // Rücknehmen: C goes
  Zelle(s, 8);                       // and B
  s.Klick(700, 10);
  Knopf(s, Ende_Frage_Text, 3, 1);  // Verwerfen
  ASSERT_EQ(Lauf(s), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_GE(zurueck, 3u);
  EXPECT_EQ(am_ende, 1);
  char uhr[8];
  std::snprintf(uhr, sizeof uhr, "%02d:%02d", t.Hour, t.Min);
  EXPECT_EQ(frage, pf::Cp437(std::string("Ungespeicherte Änderungen an einem neuen Modell von ") + uhr +
                             " wiederherstellen?"));
  EXPECT_FALSE(fs::exists(verlauf));
}

// The question names the file the work belongs to and when the copy was written; a copy of
// another day says the day.
TEST_F(Rettung, FrageNenntDateiUndZeit) {
  std::ofstream(kopie_) << "x";
  struct Fall {
    std::string ziel;
    bool gestern;
    std::string erwartet;  // UTF-8, the time left out
  };
  const Fall faelle[] = {
      {"ifs/farn.mfs", false, "Ungespeicherte Änderungen an farn.mfs von %s wiederherstellen?"},
      {"ifs/Grün.mfs", false, "Ungespeicherte Änderungen an Grün.mfs von %s wiederherstellen?"},
      {"", false, "Ungespeicherte Änderungen an einem neuen Modell von %s wiederherstellen?"},
      {"ifs/farn.mfs", true, "Ungespeicherte Änderungen an farn.mfs vom %s wiederherstellen?"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.erwartet);
    const auto zeit = fs::file_time_type::clock::now() - std::chrono::hours(f.gestern ? 48 : 0);
    fs::last_write_time(kopie_, zeit);
    pf::DateTime t;
    ASSERT_TRUE(pf::GetFileTime(kopie_.string(), t));
    char wann[40];
    if (f.gestern)
      std::snprintf(wann, sizeof wann, "%d.%d.%d, %02d:%02d", t.Day, t.Month, t.Year, t.Hour, t.Min);
    else
      std::snprintf(wann, sizeof wann, "%02d:%02d", t.Hour, t.Min);
    char soll[200];
    std::snprintf(soll, sizeof soll, f.erwartet.c_str(), wann);
    EXPECT_EQ(Rettung_Frage(kopie_.string(), f.ziel), pf::Cp437(soll));
  }
}

// Esc discards the copy: the empty model, nothing unsaved, no copy on disk; the temporary file
// of a copy whose writing was killed goes too, other files stay.
TEST_F(Rettung, EscVerwirftDieKopie) {
  ASSERT_NO_FATAL_FAILURE(Kopie_Anlegen());
  const fs::path rest = dir_ / "ifs" / "..farnwerk-rettung.Ab12Cd";
  const fs::path fremd = dir_ / "ifs" / "..farnwerk-rettung.kurz";
  std::ofstream(rest) << "halb";
  std::ofstream(fremd) << "nicht unser";
  // Half-written files of saves and exports whose writer is gone go at the start too.
  const fs::path reste[] = {dir_ / "ifs" / ".farn.mfs.farnwerk-Ab12Cd", dir_ / "rgb" / ".farn.png.farnwerk-Xy34Zw",
                            dir_ / ".Farben.tab.farnwerk-Qq77Rr"};
  for (const fs::path& p : reste) std::ofstream(p) << "halb";
  static uint8_t bereiche;
  static bool kopie_da;
  bereiche = 99;
  kopie_da = true;
  Vor_Hauptschleife = [] {
    bereiche = Anzahl_Bereiche;
    kopie_da = fs::exists(Rettung_Datei);
  };
  // The window is named while the question stands, not only from the main loop on.
  static std::string titel;
  static int fragen;
  titel.clear();
  fragen = 0;
  pf::SetWindowTitle("");  // nothing left from the run that made the copy
  Fenster_Beobachter = [](const char* n) {
    if (std::string(n) == "frage" && fragen++ == 0) titel = pf::WindowTitle();
  };
  Skript s;
  s.Bewege(1, 0).Taste(pf::kEsc);
  s.Klick(700, 10);
  Knopf(s, "Farnwerk beenden?", 2, 0);  // no question about saving follows
  ASSERT_EQ(Lauf(s), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(bereiche, 0);
  EXPECT_EQ(titel, "Farnwerk - Unbenannt");
  EXPECT_FALSE(kopie_da);
  EXPECT_FALSE(fs::exists(rest));
  EXPECT_TRUE(fs::exists(fremd));
  for (const fs::path& p : reste) EXPECT_FALSE(fs::exists(p)) << p;
}

// A copy that does not load is named in one line and kept under another name, byte for byte.
TEST_F(Rettung, UnlesbareKopieBleibtErhalten) {
  const std::string muell = "FWMR kaputt";
  std::ofstream(kopie_, std::ios::binary) << muell;
  Skript s;
  s.Bewege(1, 0).Taste(pf::kEnter);  // Ja: restore
  s.Bewege(1, 0).Taste(pf::kEnter);  // the message's OK
  s.Klick(700, 10);
  Knopf(s, "Farnwerk beenden?", 2, 0);
  ASSERT_EQ(Lauf(s), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_FALSE(fs::exists(kopie_));
  std::ifstream in(kopie_.string() + ".defekt", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), muell);
}

// While changes are unsaved the copy stands; a save takes it away at once, with the program
// still running.
TEST_F(Rettung, SpeichernEntferntDieKopie) {
  setenv("FARNWERK_RETTUNG_MS", "0", 1);
  struct Stand {
    bool vor_speichern = false, nach_speichern = true;
    int fragen = 0;
  };
  static Stand st;
  st = Stand{};
  Fenster_Beobachter = [](const char* name) {
    const std::string n = name;
    if (n == "zeile") st.vor_speichern = fs::exists(Rettung_Datei) && Bereiche_In(Rettung_Datei) == 1;
    if (n == "frage" && st.fragen++ == 0) st.nach_speichern = fs::exists(Rettung_Datei);
  };
  Skript s;
  Zelle(s, 0);
  s.Klick(100, 10);
  Eintrag(s, 0, 6, 3);  // Speichern unter...
  s.Taste(pf::kEnter);  // the offered name
  s.Taste(pf::kEnter);  // "Gespeichert: ..."
  s.Klick(700, 10);
  Knopf(s, "Farnwerk beenden?", 2, 0);
  ASSERT_EQ(Lauf(s), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_TRUE(st.vor_speichern);
  EXPECT_FALSE(st.nach_speichern);
  EXPECT_FALSE(fs::exists(kopie_));
}

// A copy someone removes while the editor runs (another editor in the folder discarded it) is
// written again at the next look, though the model has not changed since.
TEST_F(Rettung, WeggenommeneKopieWirdNeuGeschrieben) {
  setenv("FARNWERK_RETTUNG_MS", "0", 1);
  static int fragen;
  static bool weg, wieder;
  fragen = 0;
  weg = wieder = false;
  Fenster_Beobachter = [](const char* name) {
    if (std::string(name) != "frage") return;
    if (fragen++ == 0) {
      weg = fs::remove(Rettung_Datei);  // while the first end question waits
    } else {
      wieder = Bereiche_In(Rettung_Datei) == 1;  // the second
    }
  };
  Skript s;
  Zelle(s, 0);  // a change: the copy is due at once
  s.Klick(700, 10);
  Knopf(s, Ende_Frage_Text, 3, 2);  // Abbrechen
  s.Klick(700, 10);
  Knopf(s, Ende_Frage_Text, 3, 1);  // Verwerfen
  ASSERT_EQ(Lauf(s), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_TRUE(weg);
  EXPECT_TRUE(wieder);
}

// A copy that cannot be written (its place is taken by a folder) is reported once, in one line,
// and the editor goes on.
TEST_F(Rettung, NichtSchreibbareKopieWirdEinmalGemeldet) {
  setenv("FARNWERK_RETTUNG_MS", "0", 1);
  static std::vector<std::string> fenster;
  fenster.clear();
  Vor_Hauptschleife = [] { fs::create_directories(fs::path(Rettung_Datei) / "belegt"); };
  Fenster_Beobachter = [](const char* name) {
    fenster.push_back(name);
    if (fenster.size() == 1) pf::WriteScreenPng(test::TestOutputDir() + "/rettung_meldung.png");
  };
  Skript s;
  Zelle(s, 0);                        // a change: the copy is due at once
  s.Bewege(1, 0).Taste(pf::kEnter);   // the message's OK
  Zelle(s, 0);                        // another change: no second message
  s.Klick(700, 10);
  Knopf(s, Ende_Frage_Text, 3, 1);  // Verwerfen
  ASSERT_EQ(Lauf(s), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(fenster, (std::vector<std::string>{"frage", "frage"}));
  EXPECT_TRUE(fs::is_directory(kopie_ / "belegt"));
}

// Two editors in one folder keep a copy each: the second asks nothing about the first's copy
// (a question would swallow its clicks), and after both were killed each copy comes back at a
// start of its own.
TEST_F(Rettung, ZweiEditorenBehaltenJederIhreKopie) {
  Skript a;
  Zelle(a, 0);
  const pid_t pa = Starten(a, "20", "a");
  ASSERT_TRUE(Warten_Auf(kopie_, 1, pa));
  Skript b;
  Zelle(b, 0);
  Zelle(b, 0);
  const pid_t pb = Starten(b, "20", "b");
  const fs::path zweite = kopie_.string() + "-2";
  ASSERT_TRUE(Warten_Auf(zweite, 2, pb));
  EXPECT_EQ(Bereiche_In(kopie_), 1);
  EXPECT_TRUE(WIFSIGNALED(Beenden(SIGKILL, pa)));
  EXPECT_TRUE(WIFSIGNALED(Beenden(SIGKILL, pb)));

  static uint8_t bereiche;
  Vor_Hauptschleife = [] { bereiche = Anzahl_Bereiche; };
  for (const int erwartet : {1, 2}) {
    SCOPED_TRACE(erwartet);
    bereiche = 0;
    Skript s;
    s.Bewege(1, 0).Taste(pf::kEnter);
    s.Klick(700, 10);
    Knopf(s, Ende_Frage_Text, 3, 1);  // Verwerfen
    ASSERT_EQ(Lauf(s), 0);
    EXPECT_TRUE(pf::ScriptFinished());
    EXPECT_EQ(bereiche, erwartet);
  }
  EXPECT_FALSE(fs::exists(kopie_));
  EXPECT_FALSE(fs::exists(zweite));
}

// Eight editors run in one folder, each with a copy (their locks held here): a ninth neither
// offers nor touches any of them, takes a place of its own beyond them, and its own copy goes
// there.
TEST_F(Rettung, NeunEditorenBehaltenJederIhreKopie) {
  ASSERT_NO_FATAL_FAILURE(Kopie_Anlegen());
  std::ifstream in(kopie_, std::ios::binary);
  const std::string kopie((std::istreambuf_iterator<char>(in)), {});
  std::vector<int> sperren;
  for (int k = 1; k <= 8; ++k) {
    const std::string platz = kopie_.string() + (k == 1 ? "" : "-" + std::to_string(k));
    if (k > 1) std::ofstream(platz, std::ios::binary) << kopie;
    int sperre = -1;
    ASSERT_TRUE(pf::TryLockFile(platz + ".sperre", sperre)) << k;
    sperren.push_back(sperre);
  }
  static int fragen;
  static bool neunte;
  fragen = 0;
  neunte = false;
  setenv("FARNWERK_RETTUNG_MS", "0", 1);
  Skript s;
  s.Bewege(1, 0);
  Zelle(s, 0);  // Hinzufügen: a change, so a copy is written
  s.Klick(700, 10);
  Knopf(s, Ende_Frage_Text, 3, 1);  // Verwerfen
  // While it runs, its copy stands in the ninth place (written at every poll).
  Fenster_Beobachter = [](const char* n) {
    fragen += std::string(n) == "frage";
    neunte = neunte || Bereiche_In(std::string(Rettung_Datei) + "-9") == 1;
  };
  ASSERT_EQ(Lauf(s), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(fragen, 1) << "only the question of the end";
  EXPECT_TRUE(neunte) << "its copy stood in the ninth place";
  for (int k = 1; k <= 8; ++k) {
    const std::string platz = kopie_.string() + (k == 1 ? "" : "-" + std::to_string(k));
    std::ifstream p(platz, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(p)), {}), kopie) << k;
  }
  EXPECT_FALSE(fs::exists(kopie_.string() + "-9")) << "removed at the clean end";
  for (int& sperre : sperren) pf::UnlockFile(sperre);
}

// The copy carries the file the work came from: restored, "Speichern" writes there again and the
// title names it with the unsaved mark.
TEST_F(Rettung, WiederhergestelltMitSeinerDatei) {
  {
    Skript s;
    Zelle(s, 0);
    s.Klick(100, 10);
    Eintrag(s, 0, 6, 3);                        // Speichern unter...
    s.Taste(pf::kEnter);                        // the offered name, Noname.mfs
    s.Taste(pf::kEnter);                        // "Gespeichert: ..."
    s.Klick(700, 10);
    Knopf(s, "Farnwerk beenden?", 2, 0);
    ASSERT_EQ(Lauf(s), 0);
    ASSERT_TRUE(pf::ScriptFinished());
  }
  const fs::path datei = dir_ / "ifs" / "Noname.mfs";
  ASSERT_EQ(Bereiche_In(datei), 1);

  Skript a;
  a.Klick(100, 10);
  Eintrag(a, 0, 6, 1);  // Laden...
  const Liste_Lage l = Liste_Lage_Holen();
  a.Klick(l.x0 + 40, l.zeile_y0 + 5);
  Zelle(a, 0);          // region B, unsaved
  Starten(a, "20");
  ASSERT_TRUE(Warten_Auf(kopie_, 2));
  ASSERT_TRUE(WIFSIGNALED(Beenden(SIGKILL)));

  static std::string ziel, titel;
  Vor_Hauptschleife = [] {
    ziel = Speicherziel();
    titel = Fenstertitel();
  };
  Skript s;
  s.Bewege(1, 0).Taste(pf::kEnter);  // Ja: restore
  s.Klick(100, 10);
  Eintrag(s, 0, 6, 2);  // Speichern: straight to the file, no name asked
  s.Taste(pf::kEnter);  // "Gespeichert: Noname.mfs"
  s.Klick(700, 10);
  Knopf(s, "Farnwerk beenden?", 2, 0);
  ASSERT_EQ(Lauf(s), 0);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(ziel, "ifs/Noname.mfs");
  EXPECT_EQ(titel, "Farnwerk - Noname.mfs *");
  EXPECT_EQ(Bereiche_In(datei), 2);
  EXPECT_FALSE(fs::exists(kopie_));
  EXPECT_FALSE(fs::exists(kopie_.string() + ".ziel"));
}

// The target beside a copy is read from disk: only a plain name in ifs/ is taken; anything else
// leaves the restored work without a file, so "Speichern" asks where it goes.
TEST_F(Rettung, FremdesZielWirdNichtUebernommen) {
  for (const char* fremd : {"/tmp/anderswo.mfs", "ifs/../../x.mfs", "ifs/a/b.mfs", "ifs/"}) {
    SCOPED_TRACE(fremd);
    ASSERT_NO_FATAL_FAILURE(Kopie_Anlegen());
    std::ofstream(kopie_.string() + ".ziel", std::ios::binary) << fremd;
    static std::string ziel;
    ziel = "?";
    Vor_Hauptschleife = [] { ziel = Speicherziel(); };
    Skript s;
    s.Bewege(1, 0).Taste(pf::kEnter);
    s.Klick(700, 10);
    Knopf(s, Ende_Frage_Text, 3, 1);  // Verwerfen
    ASSERT_EQ(Lauf(s), 0);
    EXPECT_EQ(ziel, "");
  }
}

}  // namespace
}  // namespace farnwerk
