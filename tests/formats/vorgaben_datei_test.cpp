// The defaults file: read at start, written by "Vorgaben speichern".
#include "formats/vorgaben_datei.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "model/ifs_def.h"
#include "platform/dos.h"

namespace farnwerk {
namespace {

namespace fs = std::filesystem;

std::string VorgabenBytes(const Vorgaben_Rec& v) {
  uint8_t b[89];
  Vorgaben_Schreiben(v, b);
  return std::string(b, b + 89);
}

// Each case runs in a directory of its own, so the file under test is the only one there.
class DefaultsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    alt_ = fs::current_path();
    dir_ = fs::current_path() / ("defaults_" + std::string(::testing::UnitTest::GetInstance()
                                                               ->current_test_info()
                                                               ->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    // Values a run would not have, so that loading visibly sets them.
    Groesse_Bereich = Groesse_Fkt = Groesse_Lin = Groesse_NL = Groesse_Liste = 1;
    MRFS_Name.set("x");
    Vorgaben = Vorgaben_Rec{};
    Vorgaben.Def_Winkel = 9.0;
  }
  void TearDown() override {
    fs::current_path(alt_);
    fs::remove_all(dir_);
  }

  static void Schreibe(const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen("Defaults.def", "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  static std::vector<uint8_t> Bild(const Vorgaben_Rec& v) {
    std::vector<uint8_t> b(89);
    Vorgaben_Schreiben(v, b.data());
    return b;
  }

  // Exit code of Vorgaben_Laden, 0 when it returns.
  static int Laden() {
    try {
      Vorgaben_Laden();
    } catch (const platform::ProgramHalt& h) {
      return h.code;
    }
    return 0;
  }

  fs::path alt_, dir_;
};

Vorgaben_Rec Eigene() {
  Vorgaben_Rec v;
  v.Def_Rahmen.Koeff = {real(2.0), real(0.25), real(-0.5), real(1.5), real(-3.0), real(0.0)};
  v.Def_Rahmen.Winkel = 1.25;
  v.Def_Lin = {real(0.5), real(0.0), real(0.125), real(0.75), real(0.25), real(-0.25)};
  v.Def_Merker = false;
  v.Def_Winkel = -0.5;
  return v;
}

TEST_F(DefaultsFile, LoadsOrFallsBackOrStops) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();
  auto mitWinkel = [](double w) {
    Vorgaben_Rec v = Eigene();
    v.Def_Winkel = w;
    return v;
  };
  auto mitAnhang = [&](std::vector<uint8_t> b) {
    for (int i = 0; i < 11; ++i) b.push_back(0xAB);
    return b;
  };
  struct Fall {
    const char* name;
    bool datei;
    std::vector<uint8_t> inhalt;
    int exitcode;
    Vorgaben_Rec erwartet;
  };
  std::vector<uint8_t> kurz = Bild(Eigene());
  kurz.pop_back();
  const Fall faelle[] = {
      {"no file: built-in", false, {}, 0, Vorgaben_Eingebaut()},
      {"89 bytes of the built-in record", true, Bild(Vorgaben_Eingebaut()), 0, Vorgaben_Eingebaut()},
      {"89 bytes of other values", true, Bild(Eigene()), 0, Eigene()},
      {"100 bytes: the tail is ignored", true, mitAnhang(Bild(Eigene())), 0, Eigene()},
      {"NaN angle is taken as 0", true, Bild(mitWinkel(NaN)), 0, mitWinkel(0.0)},
      {"infinite angle is taken as 0", true, Bild(mitWinkel(-Inf)), 0, mitWinkel(0.0)},
      {"empty file stops with 100", true, {}, 100, {}},
      {"88 bytes stop with 100", true, kurz, 100, {}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    fs::remove("Defaults.def");
    if (f.datei) Schreibe(f.inhalt);
    Vorgaben = Vorgaben_Rec{};
    EXPECT_EQ(Laden(), f.exitcode);
    if (f.exitcode == 0) {
      EXPECT_EQ(VorgabenBytes(Vorgaben), VorgabenBytes(f.erwartet));
    }
  }
}

TEST_F(DefaultsFile, SetsSizesAndName) {
  EXPECT_EQ(Laden(), 0);
  EXPECT_EQ(Groesse_Bereich, 120);
  EXPECT_EQ(Groesse_Fkt, 30);
  EXPECT_EQ(Groesse_Lin, 36);
  EXPECT_EQ(Groesse_NL, 276);
  EXPECT_EQ(Groesse_Liste, 40);
  EXPECT_EQ(MRFS_Name.str(), "Noname.mfs");
}

// A directory of that name cannot be opened as a file: the built-in values, silently.
TEST_F(DefaultsFile, DirectoryOfThatNameCountsAsMissing) {
  fs::create_directory("Defaults.def");
  EXPECT_EQ(Laden(), 0);
  EXPECT_EQ(VorgabenBytes(Vorgaben), VorgabenBytes(Vorgaben_Eingebaut()));
}

// The short file still counts as a run-time error when the program runs as a whole.
TEST_F(DefaultsFile, ShortFileEndsTheProgramWithCode100) {
  Schreibe({1, 2, 3});
  EXPECT_EQ(platform::RunProgram([] { Vorgaben_Laden(); }), 100);
}

// The record written is the record given, byte for byte, and becomes the defaults in force; a
// failed write leaves both the old file and the defaults as they were.
TEST_F(DefaultsFile, WritesOneRecordOrLeavesEverythingAsItWas) {
  Vorgaben = Vorgaben_Eingebaut();
  int fehler = -1;
  ASSERT_TRUE(Vorgaben_Datei_Schreiben("Defaults.def", Eigene(), &fehler));
  EXPECT_EQ(fehler, 0);
  auto inhalt = [] {
    std::ifstream in("Defaults.def", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(inhalt(), VorgabenBytes(Eigene()));
  EXPECT_EQ(VorgabenBytes(Vorgaben), VorgabenBytes(Eigene()));
  // Read back at the next start.
  Vorgaben = Vorgaben_Eingebaut();
  EXPECT_EQ(Laden(), 0);
  EXPECT_EQ(VorgabenBytes(Vorgaben), VorgabenBytes(Eigene()));

  Vorgaben = Vorgaben_Eingebaut();
  EXPECT_FALSE(Vorgaben_Datei_Schreiben("fehlt/Defaults.def", Eigene(), &fehler));
  EXPECT_EQ(fehler, ENOENT);
  EXPECT_FALSE(fs::exists("fehlt"));
  fs::remove("Defaults.def");
  fs::create_directory("Defaults.def");
  EXPECT_FALSE(Vorgaben_Datei_Schreiben("Defaults.def", Eigene(), &fehler));
  EXPECT_EQ(fehler, EISDIR);
  EXPECT_EQ(VorgabenBytes(Vorgaben), VorgabenBytes(Vorgaben_Eingebaut()));
}

}  // namespace
}  // namespace farnwerk
