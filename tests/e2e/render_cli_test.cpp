// The command-line renderer as a subprocess: pictures from .ifs and .mfs files, and one clear
// line with a non-zero exit code for bad arguments and bad files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/bereich_speicher.h"
#include "model/ifs_def.h"
#include "model/mrfs_datei.h"
#include "platform/png_rgb.h"

namespace farnwerk {
namespace {

namespace fs = std::filesystem;

const char* kIfs =
    "; two systems\n"
    "Farn {\n"
    "  0 0 0 0.16 0 0 0.01\n"
    "  0.85 0.04 -0.04 0.85 0 1.6 0.85\n"
    "  0.2 -0.26 0.23 0.22 0 1.6 0.07\n"
    "  -0.15 0.28 0.26 0.24 0 0.44 0.07\n"
    "}\n"
    "Dreieck {\n"
    "  0.5 0 0 0.5 0 0 0.33\n"
    "  0.5 0 0 0.5 0.5 0 0.33\n"
    "  0.5 0 0 0.5 0.25 0.5 0.34\n"
    "}\n";

struct Ergebnis {
  int code;
  std::string fehler;  // standard error
};

class RenderCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::absolute("render_cli");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "zwei.ifs") << kIfs;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the renderer in dir with the arguments (already quoted where needed).
  Ergebnis Lauf(const std::string& args) {
    const std::string prog = std::string(FARNWERK_RUN_DIR) + "/farnwerk-render";
    const std::string cmd = "cd '" + dir.string() + "' && '" + prog + "' " + args + " >/dev/null 2>fehler.txt";
    const int st = std::system(cmd.c_str());
    std::ifstream in(dir / "fehler.txt");
    std::stringstream s;
    s << in.rdbuf();
    fs::remove(dir / "fehler.txt");
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, s.str()};
  }

  // A two-region MRFS whose regions map into each other, as the editor saves it.
  std::vector<uint8_t> Mfs() {
    Bereichs_Rec rec[2];
    Funktions_Rec fkt[2][3];
    Lin_Koeff lin[2][3];
    Fkt_Liste liste[2][3];
    const double e[2] = {0.05, 0.55};
    for (int r = 0; r < 2; ++r) {
      rec[r].Buchstabe = static_cast<char>('A' + r);
      rec[r].Name.set(r ? "b.ifs" : "a.ifs");
      rec[r].Rahmen.Koeff = {0.4, 0.0, 0.0, 0.4, e[r], 0.3};
      for (int j = 0; j < 3; ++j) {
        lin[r][j] = {0.5, 0.0, 0.0, 0.5, 0.5 * (j % 2) + (j == 2 ? 0.25 : 0.0), j == 2 ? 0.5 : 0.0};
        fkt[r][j].Nummer = static_cast<uint8_t>(j + 1);
        fkt[r][j].Bereich = static_cast<char>('A' + (j == 0 ? 1 - r : r));
        fkt[r][j].Lin = &lin[r][j];
        fkt[r][j].Liste = &liste[r][j];
        fkt[r][j].Wahrscheinlichkeit = 1.0 / 3;
        fkt[r][j].Farbe = static_cast<uint8_t>(r ? 200 : 128);
        rec[r].Funktion[j + 1] = &fkt[r][j];
      }
      rec[r].Anzahl_Fkt = 3;
    }
    std::vector<uint8_t> d = {'F', 'W', 'M', 'R', 1, 0, 4, 'z', 'w', 'e', 'i'};
    d.resize(19, 0);
    uint8_t m[6];
    real(1.0).ToBytes(m);
    d.insert(d.end(), m, m + 6);
    d.insert(d.end(), {0, 0, 0, 0, 2});
    for (const Bereichs_Rec& b : rec) {
      std::vector<uint8_t> bild(Bild_Puffer);
      const uint32_t n = Bereich_Bild_Schreiben(b, bild.data());
      d.push_back(static_cast<uint8_t>(n & 0xFF));
      d.push_back(static_cast<uint8_t>(n >> 8));
      d.insert(d.end(), bild.begin(), bild.begin() + n);
    }
    const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), d.data(), static_cast<uInt>(d.size())));
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    return d;
  }
  void Schreiben(const std::string& name, const std::vector<uint8_t>& d) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), d.size());
  }

  fs::path dir;
};

// Lit pixels (not white) of a PNG.
long Belegt(const std::vector<uint8_t>& rgb, size_t von, size_t bis, int breite, int x0, int x1) {
  long n = 0;
  for (size_t i = von; i < bis; ++i) {
    const int x = static_cast<int>(i % breite);
    if (x < x0 || x >= x1) continue;
    n += rgb[3 * i] != 255 || rgb[3 * i + 1] != 255 || rgb[3 * i + 2] != 255;
  }
  return n;
}

TEST_F(RenderCli, IfsSystemIsRenderedAtTheAskedSize) {
  const Ergebnis e = Lauf("zwei.ifs:Dreieck -o dreieck.png --size 320x200 --quality 20 --threads 3");
  ASSERT_EQ(e.code, 0) << e.fehler;
  EXPECT_NE(e.fehler.find("100 %"), std::string::npos) << e.fehler;  // the progress line
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(platform::ReadPngRgb((dir / "dreieck.png").string(), w, h, rgb));
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  EXPECT_GT(Belegt(rgb, 0, rgb.size() / 3, w, 0, w), 3000);
  // Without a name the first system is taken.
  EXPECT_EQ(Lauf("zwei.ifs -o farn.png --size 80x120 --quality 5").code, 0);
  EXPECT_TRUE(fs::exists(dir / "farn.png"));
}

TEST_F(RenderCli, MfsShowsBothRegionsInTheirFrames) {
  Schreiben("zwei.mfs", Mfs());
  const Ergebnis e = Lauf("zwei.mfs -o zwei.png --quality 10");
  ASSERT_EQ(e.code, 0) << e.fehler;
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(platform::ReadPngRgb((dir / "zwei.png").string(), w, h, rgb));
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  // The work area's square fills the height; A's frame lies in its left half, B's in its right.
  const size_t alle = size_t(w) * h;
  EXPECT_GT(Belegt(rgb, 0, alle, w, 100, 400), 2000);
  EXPECT_GT(Belegt(rgb, 0, alle, w, 400, 700), 2000);
  EXPECT_EQ(Belegt(rgb, 0, alle, w, 0, 100) + Belegt(rgb, 0, alle, w, 700, 800), 0);
}

struct Fehlerfall {
  const char* name;
  const char* args;
  int code;
  const char* enthaelt;  // part of the one line
};

class RenderCliFehler : public RenderCli, public ::testing::WithParamInterface<Fehlerfall> {};

TEST_P(RenderCliFehler, OneClearLineAndNoPicture) {
  const Fehlerfall& f = GetParam();
  Schreiben("gut.mfs", Mfs());
  std::vector<uint8_t> kurz = Mfs();
  kurz.resize(kurz.size() / 2);
  Schreiben("kurz.mfs", kurz);
  std::vector<uint8_t> kaputt = Mfs();
  kaputt[40] ^= 0x55;
  Schreiben("kaputt.mfs", kaputt);
  std::ofstream(dir / "text.mfs") << "Farn { 1 2 3 }\n";
  std::ofstream(dir / "kaputt.ifs") << "Farn { 0.5 0 0 0.5 0 0 1\n";
  std::ofstream(dir / "leer.ifs") << "";

  const Ergebnis e = Lauf(f.args);
  EXPECT_EQ(e.code, f.code) << e.fehler;
  ASSERT_FALSE(e.fehler.empty());
  EXPECT_EQ(e.fehler.find('\n'), e.fehler.size() - 1) << e.fehler;  // exactly one line
  EXPECT_EQ(e.fehler.rfind("farnwerk-render: ", 0), 0u) << e.fehler;
  EXPECT_NE(e.fehler.find(f.enthaelt), std::string::npos) << e.fehler;
  for (const auto& d : fs::recursive_directory_iterator(dir))
    EXPECT_NE(d.path().extension(), ".png") << d.path();
  for (const auto& d : fs::directory_iterator(dir))
    EXPECT_NE(d.path().filename().string()[0], '.') << d.path();  // no temporary left
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderCliFehler,
    ::testing::Values(
        Fehlerfall{"NoArguments", "", 2, "Eingabedatei"},
        Fehlerfall{"NoOutput", "gut.mfs", 2, "-o"},
        Fehlerfall{"OutputWithoutName", "gut.mfs -o", 2, "-o"},
        Fehlerfall{"TwoInputs", "gut.mfs zwei.ifs -o a.png", 2, "nur eine"},
        Fehlerfall{"UnknownOption", "gut.mfs -o a.png --farbe rot", 2, "--farbe"},
        Fehlerfall{"WrongSuffix", "bild.txt -o a.png", 2, ".mfs oder .ifs"},
        Fehlerfall{"SizeWithoutX", "gut.mfs -o a.png --size 800", 2, "800"},
        Fehlerfall{"SizeZero", "gut.mfs -o a.png --size 0x600", 2, "0x600"},
        Fehlerfall{"SizeHuge", "gut.mfs -o a.png --size 99999x600", 2, "99999x600"},
        Fehlerfall{"SizeNotANumber", "gut.mfs -o a.png --size 8a0x600", 2, "8a0x600"},
        Fehlerfall{"QualityNegative", "gut.mfs -o a.png --quality -3", 2, "-3"},
        Fehlerfall{"QualityNotANumber", "gut.mfs -o a.png --quality viel", 2, "viel"},
        Fehlerfall{"QualityMissing", "gut.mfs -o a.png --quality", 2, "--quality"},
        Fehlerfall{"ThreadsZero", "gut.mfs -o a.png --threads 0", 2, "Threads"},
        Fehlerfall{"MissingInput", "fehlt.mfs -o a.png", 1, "fehlt.mfs"},
        Fehlerfall{"ShortMfs", "kurz.mfs -o a.png", 1, "kurz.mfs"},
        Fehlerfall{"CorruptMfs", "kaputt.mfs -o a.png", 1, "kaputt.mfs"},
        Fehlerfall{"TextAsMfs", "text.mfs -o a.png", 1, "text.mfs"},
        Fehlerfall{"BrokenIfs", "kaputt.ifs -o a.png", 1, "kaputt.ifs"},
        Fehlerfall{"EmptyIfs", "leer.ifs -o a.png", 1, "leer.ifs"},
        Fehlerfall{"UnknownSystem", "zwei.ifs:Baum -o a.png", 1, "Baum"},
        Fehlerfall{"MissingOutputDirectory", "gut.mfs -o fehlt/a.png --size 40x30 --quality 1", 1,
                   "fehlt/a.png"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderCli, HelpNamesTheCallAndEndsWell) {
  const std::string prog = std::string(FARNWERK_RUN_DIR) + "/farnwerk-render";
  std::FILE* p = popen(("'" + prog + "' --help").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string text;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) text += buf;
  EXPECT_EQ(pclose(p), 0);
  for (const char* teil : {"EINGABE.mfs", ".ifs[:NAME]", "-o", "--size", "--quality", "--threads"})
    EXPECT_NE(text.find(teil), std::string::npos) << teil;
}

}  // namespace
}  // namespace farnwerk
