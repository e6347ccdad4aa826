// The command-line renderer as a subprocess: pictures from .ifs and .mfs files, one clear line
// with a non-zero exit code for bad arguments, bad files and models that draw nothing, and an
// output that never destroys the input, a link or a device.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "model/bereich_speicher.h"
#include "model/ifs_def.h"
#include "formats/mrfs_datei.h"
#include "formats/png_rezept.h"
#include "platform/png_rgb.h"
#include "platform/zwischendateien.h"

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

// What a case changes in the two-region MRFS of RenderCli::Mfs.
struct Mfs_Art {
  double massstab = 1.0;
  double a_lin_a = 0.5;  // coefficient a of region A's second function (maps A into itself)
  double a_lin_e = 0.5;  // its e
  double rahmen_e = 0;   // added to both frames' e
  bool ohne_fkt = false;
  bool getrennt = false;  // every function maps from its own region
  bool zwei_punkte = false;  // every function a constant map to (-5, -5) or (5, 5): two points
};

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
  static std::vector<uint8_t> Mfs(const Mfs_Art& art = {}) {
    Bereichs_Rec rec[2];
    Funktions_Rec fkt[2][3];
    Lin_Koeff lin[2][3];
    Fkt_Liste liste[2][3];
    const double e[2] = {0.05, 0.55};
    for (int r = 0; r < 2; ++r) {
      rec[r].Buchstabe = static_cast<char>('A' + r);
      rec[r].Name.set(r ? "b.ifs" : "a.ifs");
      rec[r].Rahmen.Koeff = {0.4, 0.0, 0.0, 0.4, e[r] + art.rahmen_e, 0.3};
      for (int j = 0; j < 3; ++j) {
        lin[r][j] = {0.5, 0.0, 0.0, 0.5, 0.5 * (j % 2) + (j == 2 ? 0.25 : 0.0), j == 2 ? 0.5 : 0.0};
        fkt[r][j].Nummer = static_cast<uint8_t>(j + 1);
        fkt[r][j].Bereich = static_cast<char>('A' + (j == 0 && !art.getrennt ? 1 - r : r));
        fkt[r][j].Lin = &lin[r][j];
        fkt[r][j].Liste = &liste[r][j];
        fkt[r][j].Wahrscheinlichkeit = 1.0 / 3;
        fkt[r][j].Farbe = static_cast<uint8_t>(r ? 200 : 128);
        rec[r].Funktion[j + 1] = &fkt[r][j];
      }
      rec[r].Anzahl_Fkt = art.ohne_fkt ? 0 : 3;
    }
    lin[0][1].a = art.a_lin_a;
    lin[0][1].e = art.a_lin_e;
    if (art.zwei_punkte)
      for (int r = 0; r < 2; ++r)
        for (int j = 0; j < 3; ++j) lin[r][j] = {0, 0, 0, 0, j % 2 ? 5.0 : -5.0, j % 2 ? 5.0 : -5.0};
    std::vector<uint8_t> d = {'F', 'W', 'M', 'R', 1, 0, 4, 'z', 'w', 'e', 'i'};
    d.resize(19, 0);
    uint8_t m[6];
    real(art.massstab).ToBytes(m);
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
  void Schreiben(const std::string& name, const std::vector<uint8_t>& d) const {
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
  EXPECT_EQ(e.fehler, "");  // no progress line into a file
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
  std::ofstream(dir / "falsch.ifs") << "Farn {\n 0.5 0 0 0.5 0 0 0 x\n}\n";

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
        Fehlerfall{"WrongSuffix", "bild.txt -o a.png", 2, ".mfs, .ifs, .flame oder .png"},
        Fehlerfall{"SizeWithoutX", "gut.mfs -o a.png --size 800", 2, "800"},
        Fehlerfall{"SizeZero", "gut.mfs -o a.png --size 0x600", 2, "0x600"},
        Fehlerfall{"SizeHuge", "gut.mfs -o a.png --size 99999x600", 2, "99999x600"},
        Fehlerfall{"SizeNotANumber", "gut.mfs -o a.png --size 8a0x600", 2, "8a0x600"},
        Fehlerfall{"QualityNegative", "gut.mfs -o a.png --quality -3", 2, "-3"},
        Fehlerfall{"QualityNotANumber", "gut.mfs -o a.png --quality viel", 2, "viel"},
        Fehlerfall{"QualityMissing", "gut.mfs -o a.png --quality", 2, "--quality"},
        Fehlerfall{"ThreadsZero", "gut.mfs -o a.png --threads 0", 2, "Threads"},
        Fehlerfall{"BlendAboveOne", "gut.mfs -o a.png --blend 1.5", 2, "--blend"},
        Fehlerfall{"GammaZero", "gut.mfs -o a.png --gamma 0", 2, "--gamma"},
        Fehlerfall{"BrightnessNotANumber", "gut.mfs -o a.png --brightness hell", 2, "hell"},
        Fehlerfall{"VibrancyNaN", "gut.mfs -o a.png --vibrancy nan", 2, "--vibrancy"},
        Fehlerfall{"VibrancyMissing", "gut.mfs -o a.png --vibrancy", 2, "--vibrancy"},
        Fehlerfall{"EstimatorNegative", "gut.mfs -o a.png --estimator -1", 2, "--estimator"},
        Fehlerfall{"CurveZero", "gut.mfs -o a.png --curve 0", 2, "--curve"},
        Fehlerfall{"SupersampleFive", "gut.mfs -o a.png --supersample 5", 2, "--supersample"},
        Fehlerfall{"SupersampleHalf", "gut.mfs -o a.png --supersample 1.5", 2, "1.5"},
        Fehlerfall{"BackgroundShort", "gut.mfs -o a.png --background fff", 2, "fff"},
        Fehlerfall{"BackgroundNotHex", "gut.mfs -o a.png --background 00zz00", 2, "00zz00"},
        Fehlerfall{"ToneUnknown", "gut.mfs -o a.png --tone hell", 2, "--tone braucht farnwerk oder flam3"},
        Fehlerfall{"HighlightPowerBelowMinusOne", "gut.mfs -o a.png --highlight-power -2", 2, "--highlight-power"},
        Fehlerfall{"GammaThresholdAboveOne", "gut.mfs -o a.png --gamma-threshold 2", 2, "--gamma-threshold"},
        Fehlerfall{"RegionTwoLetters", "gut.mfs -o a.png --region AB", 2, "--region"},
        Fehlerfall{"RegionBeyondO", "gut.mfs -o a.png --region P", 2, "--region"},
        Fehlerfall{"RegionNotInFile", "gut.mfs -o a.png --region C --size 40x30", 2, "Bereich C"},
        // Far more than any machine here holds: refused before anything is allocated.
        Fehlerfall{"PictureBeyondMemory", "gut.mfs -o a.png --size 16384x16384 --supersample 4", 1,
                   "nicht genug Speicher"},
        // Below what even the narrowest bands need.
        Fehlerfall{"MemoryBelowTheNarrowestBands", "gut.mfs -o a.png --size 600x500 --memory 5", 1,
                   "nicht genug Speicher"},
        Fehlerfall{"MemoryZero", "gut.mfs -o a.png --memory 0", 2, "Speicher"},
        Fehlerfall{"MissingInput", "fehlt.mfs -o a.png", 1, "fehlt.mfs"},
        Fehlerfall{"ShortMfs", "kurz.mfs -o a.png", 1, "kurz.mfs"},
        Fehlerfall{"CorruptMfs", "kaputt.mfs -o a.png", 1, "kaputt.mfs"},
        Fehlerfall{"TextAsMfs", "text.mfs -o a.png", 1, "text.mfs"},
        Fehlerfall{"BrokenIfs", "kaputt.ifs -o a.png", 1, "kaputt.ifs"},
        Fehlerfall{"EmptyIfs", "leer.ifs -o a.png", 1, "leer.ifs"},
        Fehlerfall{"UnknownSystem", "zwei.ifs:Baum -o a.png", 1, "Baum"},
        // Without a name the first system's reason is told.
        Fehlerfall{"NoUsableSystem", "falsch.ifs -o a.png", 1, "\"Farn\": Zeile 2: ungültige Zahl \"x\""},
        Fehlerfall{"NoUsableSystemToConvert", "falsch.ifs -o a.flame", 1, "\"Farn\": Zeile 2: ungültige Zahl \"x\""},
        Fehlerfall{"OutputOfUnknownKind", "gut.mfs -o notiz.txt", 2, "Ausgabe .png, BILD%04d.png, .mp4, .webm, .flame, .ifs oder .mfs erwartet"},
        Fehlerfall{"OutputWithoutExtension", "gut.mfs -o bild", 2, "Ausgabe .png, BILD%04d.png, .mp4, .webm, .flame, .ifs oder .mfs erwartet"},
        Fehlerfall{"OutputIsAnOption", "gut.mfs -o --size 40x30", 2, "-o braucht einen Dateinamen"},
        Fehlerfall{"MissingOutputDirectory", "gut.mfs -o fehlt/a.png --size 40x30 --quality 1", 1,
                   "fehlt/a.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// Models the editor refuses on import or that draw nothing: exit 3 with the reason in one
// line, and no picture.
struct Leerfall {
  const char* name;
  const char* ifs;  // the .ifs text, or nullptr for the .mfs of art
  Mfs_Art art;
  const char* enthaelt;
};

void PrintTo(const Leerfall& f, std::ostream* os) { *os << f.name; }

class RenderCliLeer : public RenderCli, public ::testing::WithParamInterface<Leerfall> {};

TEST_P(RenderCliLeer, ExitThreeWithTheReasonAndNoPicture) {
  const Leerfall& f = GetParam();
  const std::string datei = f.ifs ? "fall.ifs" : "fall.mfs";
  if (f.ifs) std::ofstream(dir / datei) << f.ifs;
  else Schreiben(datei, Mfs(f.art));
  // A flame converted from it would draw nothing either (only the picture itself shows a view
  // between the points).
  std::vector<std::string> ausgaben = {"bild.png"};
  if (!f.art.zwei_punkte) ausgaben.push_back("bild.flame");
  for (const std::string& ausgabe : ausgaben) {
    SCOPED_TRACE(ausgabe);
    const Ergebnis e = Lauf(datei + " -o " + ausgabe + " --size 80x60 --quality 2");
    EXPECT_EQ(e.code, 3) << e.fehler;
    ASSERT_FALSE(e.fehler.empty());
    EXPECT_EQ(e.fehler.find('\n'), e.fehler.size() - 1) << e.fehler;
    EXPECT_NE(e.fehler.find(f.enthaelt), std::string::npos) << e.fehler;
    EXPECT_NE(e.fehler.find("nichts zu zeichnen"), std::string::npos) << e.fehler;
    EXPECT_FALSE(fs::exists(dir / ausgabe));
  }
}

Mfs_Art Art(double Mfs_Art::*feld, double wert) {
  Mfs_Art a;
  a.*feld = wert;
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderCliLeer,
    ::testing::Values(
        Leerfall{"ExpandingMap", "big { 2 0 0 2 1 0 1 }\n", {}, "keinen beschränkten Attraktor"},
        Leerfall{"HugeCoefficient", "gross { -4e21 0 0 0.5 0 0 1 }\n", {}, "keinen beschränkten Attraktor"},
        Leerfall{"FixedPointFarAway", "weg { 0.5 0 0 0.5 -4e21 0 1 }\n", {}, "keinen beschränkten Attraktor"},
        Leerfall{"MfsExpandingMap", nullptr, Art(&Mfs_Art::a_lin_a, 10), "Bereich A hat keinen beschränkten"},
        Leerfall{"MfsHugeCoefficient", nullptr, Art(&Mfs_Art::a_lin_a, -4e21), "Bereich A hat keinen beschränkten"},
        Leerfall{"MfsFixedPointFarAway", nullptr, Art(&Mfs_Art::a_lin_e, -4e21), "Bereich A hat keinen beschränkten"},
        Leerfall{"MfsFramesOutOfView", nullptr, Art(&Mfs_Art::rahmen_e, 4e21), "kein Teil des Attraktors liegt im Bild"},
        // Points on both sides of the view and none in it: only the picture shows it is empty.
        Leerfall{"MfsViewBetweenThePoints", nullptr, [] { Mfs_Art a; a.zwei_punkte = true; return a; }(),
                 "kein Punkt fällt ins Bild"},
        Leerfall{"MfsWithoutFunctions", nullptr, [] { Mfs_Art a; a.ohne_fkt = true; return a; }(),
                 "keine Funktion zeichnet"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored view scale the view cannot show is reset to 1, as the editor resets it on load; a
// scale it can show is used.
TEST_F(RenderCli, ViewScaleIsMendedAsTheEditorMendsIt) {
  auto Bild = [&](double massstab, int& code) {
    Schreiben("s.mfs", Mfs(Art(&Mfs_Art::massstab, massstab)));
    const Ergebnis e = Lauf("s.mfs -o s.png --size 160x120 --quality 4 --threads 2");
    code = e.code;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    if (e.code == 0) {
      EXPECT_TRUE(platform::ReadPngRgb((dir / "s.png").string(), w, h, rgb));
    }
    fs::remove(dir / "s.png");
    return rgb;
  };
  int code = -1;
  const std::vector<uint8_t> eins = Bild(1.0, code);
  ASSERT_EQ(code, 0);
  ASSERT_GT(Belegt(eins, 0, eins.size() / 3, 160, 0, 160), 200);
  for (double s : {1e30, 1e-30, 1e6, 1e-3, 65.0}) {
    EXPECT_EQ(Bild(s, code), eins) << s;
    EXPECT_EQ(code, 0) << s;
  }
  for (double s : {2.0, 0.25}) {
    const std::vector<uint8_t> anders = Bild(s, code);
    EXPECT_EQ(code, 0) << s;
    EXPECT_NE(anders, eins) << s;
  }
}

// A region left out of the picture (--region) may run away; one the drawn region maps from may
// not.
TEST_F(RenderCli, OnlyRegionsThePictureNeedsMustStayBounded) {
  Mfs_Art art = Art(&Mfs_Art::a_lin_a, 10);  // A runs away
  art.getrennt = true;
  Schreiben("getrennt.mfs", Mfs(art));
  Schreiben("verbunden.mfs", Mfs(Art(&Mfs_Art::a_lin_a, 10)));  // B maps from A
  struct Fall {
    const char* args;
    int code;
  };
  for (const Fall& f : {Fall{"getrennt.mfs --region B", 0}, Fall{"getrennt.mfs --region A", 3},
                        Fall{"getrennt.mfs", 3}, Fall{"verbunden.mfs --region B", 3}}) {
    const Ergebnis e = Lauf(std::string(f.args) + " -o bild.png --size 80x60 --quality 2");
    EXPECT_EQ(e.code, f.code) << f.args << ": " << e.fehler;
    if (f.code == 3) {
      EXPECT_NE(e.fehler.find("Bereich A hat keinen"), std::string::npos) << e.fehler;
    }
    fs::remove(dir / "bild.png");
  }
}

// The output never destroys what it names: the input itself (also through a symbolic or a
// hard link), a FIFO, a folder. Each gives one line, and everything is as it was.
TEST_F(RenderCli, OutputThatIsTheInputOrNoRegularFileIsRefused) {
  const std::vector<uint8_t> gut = Mfs();
  Schreiben("gut.mfs", gut);
  fs::create_symlink("gut.mfs", dir / "verweis.png");
  fs::create_symlink("verweis.png", dir / "verweis2.png");
  fs::create_hard_link(dir / "gut.mfs", dir / "hart.png");
  ASSERT_EQ(mkfifo((dir / "rohr.png").c_str(), 0644), 0);
  fs::create_directory(dir / "ordner.png");
  const std::string ifs_vorher = [&] {
    std::ifstream in(dir / "zwei.ifs");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  struct Fall {
    const char* args;
    int code;
    const char* enthaelt;
  };
  for (const Fall& f : {Fall{"gut.mfs -o gut.mfs", 2, "Eingabedatei"},
                        Fall{"gut.mfs -o ./gut.mfs", 2, "Eingabedatei"},
                        Fall{"gut.mfs -o verweis.png", 2, "Eingabedatei"},
                        Fall{"gut.mfs -o verweis2.png", 2, "Eingabedatei"},
                        Fall{"gut.mfs -o hart.png", 2, "Eingabedatei"},
                        Fall{"zwei.ifs:Dreieck -o zwei.ifs", 2, "Eingabedatei"},
                        Fall{"gut.mfs -o rohr.png", 1, "keine gewöhnliche Datei"},
                        Fall{"gut.mfs -o ordner.png", 1, "keine gewöhnliche Datei"}}) {
    SCOPED_TRACE(f.args);
    const Ergebnis e = Lauf(std::string(f.args) + " --size 40x30 --quality 1");
    EXPECT_EQ(e.code, f.code) << e.fehler;
    EXPECT_EQ(e.fehler.find('\n'), e.fehler.size() - 1) << e.fehler;
    EXPECT_NE(e.fehler.find(f.enthaelt), std::string::npos) << e.fehler;
  }
  std::ifstream in(dir / "gut.mfs", std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), gut);
  std::ifstream in2(dir / "zwei.ifs");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in2), {}), ifs_vorher);
  EXPECT_TRUE(fs::is_symlink(dir / "verweis.png"));
  EXPECT_TRUE(fs::is_fifo(dir / "rohr.png"));
  EXPECT_TRUE(fs::is_directory(dir / "ordner.png"));
  for (const auto& d : fs::directory_iterator(dir))
    EXPECT_NE(d.path().filename().string()[0], '.') << d.path();
}

// An output whose extension names no kind the renderer writes is refused before the input is
// read (a missing input would be exit 1), and the file of that name is left as it was: a model,
// the shared colour table, a file named like an option.
TEST_F(RenderCli, OutputOfUnknownKindIsRefusedBeforeAnythingIsTouched) {
  Schreiben("gut.mfs", Mfs());
  EXPECT_EQ(Lauf("gut.mfs -o --size 40x30").code, 2);
  EXPECT_FALSE(fs::exists(dir / "--size"));
  EXPECT_FALSE(fs::exists(dir / "40x30"));
  for (const char* ausgabe : {"Farben.tab", "arbeit.mfs.bak", "notiz.txt", "bild", "./--size"}) {
    SCOPED_TRACE(ausgabe);
    std::ofstream(dir / ausgabe) << "alt";
    const Ergebnis e = Lauf(std::string("fehlt.mfs -o ") + ausgabe + " --size 40x30 --quality 1");
    EXPECT_EQ(e.code, 2) << e.fehler;
    EXPECT_NE(e.fehler.find(".mp4, .webm, .flame, .ifs oder .mfs"), std::string::npos) << e.fehler;
    std::ifstream in(dir / ausgabe);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "alt");
  }
}

// .mfs writes the model as the editor saves it: from an IFS, a flame or another .mfs, with the
// picture settings given, under its own file name where that is a valid stored name. The file
// loads and draws.
TEST_F(RenderCli, ConvertsToAnMfsThatLoadsAndDraws) {
  Schreiben("gut.mfs", Mfs());
  struct Fall {
    const char* eingabe;
    const char* ausgabe;
    size_t bereiche;
    const char* name;
  };
  for (const Fall& f : {Fall{"zwei.ifs:Farn", "farn.mfs", 1, "farn.mfs"}, Fall{"gut.mfs", "kopie.MFS", 2, "kopie.MFS"},
                        Fall{"zwei.ifs:Dreieck", "ein_langer_name.mfs", 1, "Noname.mfs"}}) {
    SCOPED_TRACE(f.ausgabe);
    const Ergebnis e = Lauf(std::string(f.eingabe) + " -o " + f.ausgabe + " --gamma 2.5");
    ASSERT_EQ(e.code, 0) << e.fehler;
    std::ifstream in(dir / f.ausgabe, std::ios::binary);
    const std::vector<uint8_t> d(std::istreambuf_iterator<char>(in), {});
    MRFS_Inhalt inhalt;
    std::string meldung;
    ASSERT_TRUE(MRFS_Pruefen(d.data(), d.size(), &inhalt, meldung)) << meldung;
    EXPECT_EQ(inhalt.Bilder.size(), f.bereiche);
    EXPECT_EQ(inhalt.Name, f.name);
    EXPECT_EQ(inhalt.Ansicht.Bild.gamma, 2.5);
    const Ergebnis bild = Lauf(std::string(f.ausgabe) + " -o bild.png --size 80x60 --quality 2");
    EXPECT_EQ(bild.code, 0) << bild.fehler;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(platform::ReadPngRgb((dir / "bild.png").string(), w, h, rgb));
    EXPECT_GT(Belegt(rgb, 0, rgb.size() / 3, w, 0, w), 50);
  }
}

TEST_F(RenderCli, APngCarriesItsRecipeAndIsDrawnAgainFromIt) {
  // Drawn from an .mfs with settings of its own and from an IFS (fitted to its attractor).
  Schreiben("gut.mfs", Mfs());
  struct Fall {
    const char* eingabe;
    size_t bereiche;
  };
  for (const Fall& f : {Fall{"gut.mfs", 2}, Fall{"zwei.ifs:Farn", 1}}) {
    SCOPED_TRACE(f.eingabe);
    const Ergebnis e = Lauf(std::string(f.eingabe) +
                            " -o a.png --size 120x90 --quality 7 --gamma 3 --blend-space rgb --tone flam3 --highlight-power 0.5");
    ASSERT_EQ(e.code, 0) << e.fehler;
    std::string text, meldung;
    ASSERT_EQ(platform::ReadPngText((dir / "a.png").string(), "Farnwerk", text), platform::Png_Text_Ergebnis::Ok);
    PNG_Rezept r;
    ASSERT_TRUE(PNG_Rezept_Lesen(text, r, meldung)) << meldung;
    EXPECT_EQ(r.kamera.breite, 120);
    EXPECT_EQ(r.kamera.hoehe, 90);
    EXPECT_EQ(r.qualitaet, 7);
    MRFS_Inhalt inhalt;
    ASSERT_TRUE(MRFS_Pruefen(r.mfs.data(), r.mfs.size(), &inhalt, meldung)) << meldung;
    EXPECT_EQ(inhalt.Bilder.size(), f.bereiche);
    EXPECT_EQ(inhalt.Ansicht.Bild.gamma, 3);
    EXPECT_EQ(inhalt.Ansicht.Bild.mischraum, Bild_Mischraum::RGB);
    EXPECT_EQ(inhalt.Ansicht.Bild.ton, Bild_Ton::Flam3);
    EXPECT_EQ(inhalt.Ansicht.Bild.lichter, 0.5);
    // The PNG as input: the same picture, at its own size, quality and settings.
    const Ergebnis z = Lauf("a.png -o b.png");
    ASSERT_EQ(z.code, 0) << z.fehler;
    int w = 0, h = 0, w2 = 0, h2 = 0;
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(platform::ReadPngRgb((dir / "a.png").string(), w, h, a));
    ASSERT_TRUE(platform::ReadPngRgb((dir / "b.png").string(), w2, h2, b));
    EXPECT_EQ(w2, 120);
    EXPECT_EQ(h2, 90);
    EXPECT_TRUE(a == b);
    EXPECT_GT(Belegt(a, 0, a.size() / 3, w, 0, w), 200);
    // and the model it came from, as an .mfs: its regions as they were.
    ASSERT_EQ(Lauf("a.png -o zurueck.mfs").code, 0);
    std::ifstream in(dir / "zurueck.mfs", std::ios::binary);
    const std::vector<uint8_t> d(std::istreambuf_iterator<char>(in), {});
    MRFS_Inhalt zurueck;
    ASSERT_TRUE(MRFS_Pruefen(d.data(), d.size(), &zurueck, meldung)) << meldung;
    EXPECT_EQ(zurueck.Bilder, inhalt.Bilder);
  }
  // 16 bits per channel: the same picture in finer steps.
  ASSERT_EQ(Lauf("gut.mfs -o acht.png --size 60x40 --quality 5").code, 0);
  ASSERT_EQ(Lauf("acht.png -o sechzehn.png --depth 16").code, 0);
  std::ifstream sechzehn(dir / "sechzehn.png", std::ios::binary);
  std::vector<uint8_t> kopf(26);
  sechzehn.read(reinterpret_cast<char*>(kopf.data()), 26);
  EXPECT_EQ(kopf[24], 16);  // IHDR's bit depth
  // A PNG of another program, and a file that is no PNG: one line, exit 1, nothing written.
  {
    const std::vector<uint8_t> grau(4 * 4 * 3, 128);
    ASSERT_TRUE(platform::WritePngRgb((dir / "fremd.png").string(), 4, 4, grau.data()));
    std::ofstream(dir / "kaputt.png") << "kein Bild";
  }
  for (const char* name : {"fremd.png", "kaputt.png"}) {
    const Ergebnis e = Lauf(std::string(name) + " -o neu.png");
    EXPECT_EQ(e.code, 1) << name;
    EXPECT_EQ(std::count(e.fehler.begin(), e.fehler.end(), '\n'), 1) << e.fehler;
    EXPECT_NE(e.fehler.find(name), std::string::npos) << e.fehler;
    EXPECT_FALSE(fs::exists(dir / "neu.png"));
  }
}

// A run removes the temporaries that interrupted runs left in the output's folder, but not one
// whose writer still runs (held here), nor files of other names.
TEST_F(RenderCli, StaleTemporariesInTheOutputFolderGo) {
  std::ofstream(dir / ".alt.png.farnwerk-Ab12Cd") << "halb";
  std::ofstream(dir / ".notiz.txt.Ab12Cd") << "fremd";
  std::string gehalten;
  const int fd = platform::CreateTemp((dir / "laeuft.png").string(), gehalten);
  ASSERT_GE(fd, 0);
  const Ergebnis e = Lauf("zwei.ifs:Dreieck -o bild.png --size 40x30 --quality 1");
  EXPECT_EQ(e.code, 0) << e.fehler;
  EXPECT_FALSE(fs::exists(dir / ".alt.png.farnwerk-Ab12Cd"));
  EXPECT_TRUE(fs::exists(dir / ".notiz.txt.Ab12Cd"));
  EXPECT_TRUE(fs::exists(gehalten));
  platform::ForgetTemp(gehalten);
  close(fd);
  fs::remove(gehalten);
  fs::remove(dir / ".notiz.txt.Ab12Cd");
}

// Through a symbolic link (a chain, a relative target in another folder, a link whose target
// does not exist yet) the picture replaces the target; the links stay links.
TEST_F(RenderCli, OutputThroughASymbolicLinkReplacesItsTarget) {
  fs::create_directories(dir / "bilder");
  fs::create_directories(dir / "unter");
  std::ofstream(dir / "bilder" / "alt.png") << "alt";
  fs::create_symlink("bilder/alt.png", dir / "neu.png");
  fs::create_symlink("../neu.png", dir / "unter" / "kette.png");
  fs::create_symlink("../bilder/frisch.png", dir / "unter" / "frei.png");
  for (const char* ausgabe : {"neu.png", "unter/kette.png", "unter/frei.png"}) {
    SCOPED_TRACE(ausgabe);
    const Ergebnis e = Lauf(std::string("zwei.ifs:Dreieck -o ") + ausgabe + " --size 40x30 --quality 1");
    EXPECT_EQ(e.code, 0) << e.fehler;
    EXPECT_TRUE(fs::is_symlink(dir / ausgabe));
  }
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  EXPECT_TRUE(platform::ReadPngRgb((dir / "bilder" / "alt.png").string(), w, h, rgb));
  EXPECT_TRUE(platform::ReadPngRgb((dir / "bilder" / "frisch.png").string(), w, h, rgb));
  EXPECT_EQ(fs::read_symlink(dir / "neu.png"), "bilder/alt.png");
  for (const char* ordner : {".", "bilder", "unter"})
    for (const auto& d : fs::directory_iterator(dir / ordner))
      EXPECT_NE(d.path().filename().string()[0], '.') << d.path();  // no temporary left
}

// A folder that takes no new file is found before the input is even read, so no picture is
// computed in vain. As root a mode does not stop a write: then a read-only system folder serves.
TEST_F(RenderCli, UnwritableOutputFolderIsFoundFirst) {
  auto Nimmt_Dateien = [](const fs::path& ordner) {
    std::string probe = (ordner / ".probe.XXXXXX").string();
    const int fd = mkstemp(probe.data());
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
  };
  fs::create_directories(dir / "nur_lesen");
  fs::permissions(dir / "nur_lesen", fs::perms::owner_read | fs::perms::owner_exec);
  std::string ordner = "nur_lesen";
  if (Nimmt_Dateien(dir / "nur_lesen")) ordner = "/sys";
  fs::permissions(dir / "nur_lesen", fs::perms::owner_all);
  if (!fs::is_directory(ordner) || Nimmt_Dateien(ordner)) GTEST_SKIP() << "no folder refuses a new file";
  const Ergebnis e = Lauf("fehlt.mfs -o " + ordner + "/a.png");
  EXPECT_EQ(e.code, 1) << e.fehler;
  EXPECT_NE(e.fehler.find(ordner + "/a.png"), std::string::npos) << e.fehler;
  EXPECT_EQ(e.fehler.find("fehlt.mfs"), std::string::npos) << e.fehler;
  EXPECT_EQ(e.fehler.find('\n'), e.fehler.size() - 1) << e.fehler;
}

// The progress line is for a person at a terminal: there it counts up to 100 %.
TEST_F(RenderCli, ProgressLineOnATerminal) {
  const std::string prog = std::string(FARNWERK_RUN_DIR) + "/farnwerk-render";
  int master = -1;
  const pid_t kind = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(kind, 0);
  if (kind == 0) {
    if (chdir(dir.c_str()) != 0) _exit(99);
    // Standard output away from the terminal: what arrives there is standard error's.
    if (!freopen("/dev/null", "w", stdout)) _exit(98);
    execl(prog.c_str(), prog.c_str(), "zwei.ifs:Dreieck", "-o", "p.png", "--size", "80x60", "--quality",
          "2", static_cast<char*>(nullptr));
    _exit(97);
  }
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(master);
  int st = 0;
  ASSERT_EQ(waitpid(kind, &st, 0), kind);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << text;
  EXPECT_NE(text.find("100 %"), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(dir / "p.png"));
}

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
  // The picture options with their defaults.
  for (const char* teil : {"--blend B", "Vorgabe 0.5", "--gamma G", "Vorgabe 2.5", "--brightness H", "--vibrancy V",
                           "--background F", "--estimator R", "--curve K", "--supersample N", "Vorgabe 2",
                           "--fit", "--region"})
    EXPECT_NE(text.find(teil), std::string::npos) << teil;
}

TEST_F(RenderCli, TransparentBackgroundRegionAndFit) {
  Schreiben("zwei.mfs", Mfs());
  const Ergebnis e = Lauf("zwei.mfs -o t.png --size 200x150 --quality 5 --background transparent");
  ASSERT_EQ(e.code, 0) << e.fehler;
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(platform::ReadPngRgba((dir / "t.png").string(), w, h, rgba));
  size_t leer = 0, gedeckt = 0;
  for (size_t i = 3; i < rgba.size(); i += 4) (rgba[i] == 0 ? leer : gedeckt)++;
  EXPECT_GT(leer, size_t(w) * h / 2);  // the margins and the holes stay clear
  EXPECT_GT(gedeckt, 500u);
  // Region B alone in the stored view: nothing in A's (left) half.
  ASSERT_EQ(Lauf("zwei.mfs -o b.png --region b --estimator 0 --quality 5").code, 0);
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(platform::ReadPngRgb((dir / "b.png").string(), w, h, rgb));
  EXPECT_EQ(Belegt(rgb, 0, rgb.size() / 3, w, 100, 400), 0);
  EXPECT_GT(Belegt(rgb, 0, rgb.size() / 3, w, 400, 700), 2000);
  // --verbose names the memory in one line before the picture, what it took in one after and
  // the time of each stage in a last one.
  const Ergebnis v = Lauf("zwei.mfs -o v.png --size 40x30 --quality 1 --verbose");
  ASSERT_EQ(v.code, 0) << v.fehler;
  const size_t zeile = v.fehler.find('\n'), zweite = v.fehler.find('\n', zeile + 1);
  EXPECT_NE(v.fehler.find("Speicher höchstens"), std::string::npos) << v.fehler;
  EXPECT_LT(v.fehler.find("Speicher höchstens"), zeile) << v.fehler;
  EXPECT_NE(v.fehler.find("Speicher genutzt", zeile), std::string::npos) << v.fehler;
  EXPECT_LT(v.fehler.find("Speicher genutzt", zeile), zweite) << v.fehler;
  EXPECT_GT(v.fehler.find("Zeit: Chaosspiel", zweite), zweite) << v.fehler;
  EXPECT_EQ(v.fehler.find('\n', zweite + 1), v.fehler.size() - 1) << v.fehler;
  // Fitted, region B is centred and spreads into the left half too.
  ASSERT_EQ(Lauf("zwei.mfs -o f.png --region B --fit --estimator 0 --quality 5").code, 0);
  ASSERT_TRUE(platform::ReadPngRgb((dir / "f.png").string(), w, h, rgb));
  EXPECT_GT(Belegt(rgb, 0, rgb.size() / 3, w, 100, 400), 5000);
  EXPECT_GT(Belegt(rgb, 0, rgb.size() / 3, w, 400, 700), 5000);
}

TEST_F(RenderCli, PictureBeyondTheMemoryGivenIsDrawnInBandsAsTheSamePicture) {
  // A system whose attractor fills its frame, so every row of the histogram holds ink.
  std::ofstream(dir / "quadrat.ifs") << "Quadrat {\n  0.5 0 0 0.5 0 0 0.25\n  0.5 0 0 0.5 0.5 0 0.25\n"
                                        "  0.5 0 0 0.5 0 0.5 0.25\n  0.5 0 0 0.5 0.5 0.5 0.25\n}\n";
  const std::string bild = "quadrat.ifs --size 600x500 --quality 1 --threads 2 --verbose";
  const Ergebnis ganz = Lauf(bild + " -o ganz.png");
  ASSERT_EQ(ganz.code, 0) << ganz.fehler;
  EXPECT_NE(ganz.fehler.find("1 Durchgang"), std::string::npos) << ganz.fehler;
  const Ergebnis baender = Lauf(bild + " -o baender.png --memory 25");
  ASSERT_EQ(baender.code, 0) << baender.fehler;
  EXPECT_NE(baender.fehler.find("Durchgänge in Streifen"), std::string::npos) << baender.fehler;
  auto lesen = [&](const char* name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_FALSE(lesen("ganz.png").empty());
  EXPECT_TRUE(lesen("ganz.png") == lesen("baender.png"));
}

// --random SEED stands for an input: the same seed writes the same bytes (in another folder, so
// the stored name is the same too), another seed another design, --regions an MRFS; and it
// draws. A bad seed or count and an input beside it are refused before anything is written.
TEST_F(RenderCli, RandomSeedGivesTheSameBytesAgain) {
  auto lesen = [&](const std::string& n) {
    std::ifstream in(dir / n, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  };
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  ASSERT_EQ(Lauf("--random 42 -o a/x.mfs").code, 0);
  ASSERT_EQ(Lauf("--random 42 -o b/x.mfs").code, 0);
  ASSERT_EQ(Lauf("--random 43 -o x.mfs").code, 0);
  ASSERT_EQ(Lauf("--random 42 --regions 3 -o m.mfs").code, 0);
  const auto a = lesen("a/x.mfs"), b = lesen("b/x.mfs"), c = lesen("x.mfs"), m = lesen("m.mfs");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  MRFS_Inhalt in;
  std::string meldung;
  ASSERT_TRUE(MRFS_Pruefen(a.data(), a.size(), &in, meldung)) << meldung;
  EXPECT_EQ(in.Bilder.size(), 1u);
  EXPECT_TRUE(in.Ausschnitt.gesetzt);
  ASSERT_TRUE(MRFS_Pruefen(m.data(), m.size(), &in, meldung)) << meldung;
  EXPECT_EQ(in.Bilder.size(), 3u);
  EXPECT_EQ(Lauf("--random 42 -o z.png --size 80x60").code, 0);
  EXPECT_TRUE(fs::exists(dir / "z.png"));
  for (const char* falsch : {"--random -o y.mfs", "--random x1 -o y.mfs", "--random 5 --regions 4 -o y.mfs",
                             "--random 5 zwei.ifs -o y.mfs"}) {
    const Ergebnis e = Lauf(falsch);
    EXPECT_EQ(e.code, 2) << falsch;
    EXPECT_NE(e.fehler.find("farnwerk-render: "), std::string::npos) << falsch;
    EXPECT_FALSE(fs::exists(dir / "y.mfs")) << falsch;
  }
}

}  // namespace
}  // namespace farnwerk
