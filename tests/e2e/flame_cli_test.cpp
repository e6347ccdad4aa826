// Flames through the command-line renderer: converted from an .mfs and back, drawn, refused
// with one line. And our flames in the standard flame renderer: flam3-render draws the exported
// fern and a two-region MRFS on the same pixels as farnwerk-render draws the .mfs, at 800 x 600
// (skipped when flam3-render is not installed). The
// fern's shears and its lean show a swapped coefficient order or a missing mirror at once
// (with either, the overlap falls far below the bar).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "modell_lauf.h"
#include "model/bereich_speicher.h"
#include "model/heap.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "formats/mrfs_datei.h"
#include "platform/png_rgb.h"

namespace farnwerk {
namespace {

namespace fs = std::filesystem;

bool Flam3_Da() { return std::system("command -v flam3-render >/dev/null 2>&1") == 0; }

int Lauf(const std::string& cmd) {
  const int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Fkt {
  Lin_Koeff k;
  char bezug;
  double p;
};
struct Reg {
  char letter;
  Lin_Koeff rahmen;
  std::vector<Fkt> fkt;
};

// The attractor's pixels: ours on white, flam3's on black.
std::vector<bool> Maske(const std::string& png, bool weiss, int& breite, int& hoehe) {
  std::vector<uint8_t> rgb;
  if (!platform::ReadPngRgb(png, breite, hoehe, rgb)) return {};
  std::vector<bool> m(static_cast<size_t>(breite) * hoehe);
  for (size_t i = 0; i < m.size(); ++i) {
    const int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
    m[i] = weiss ? (r < 245 || g < 245 || b < 245) : (r > 12 || g > 12 || b > 12);
  }
  return m;
}

class FlameCli : public test::ModellLaufTest {
 protected:
  void SetUp() override {
    ModellLaufTest::SetUp();
    dir_ = fs::absolute(fs::path(test::TestOutputDir()) / "flam3" /
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  void Mfs_Schreiben(const std::vector<Reg>& regs, const std::string& name) {
    std::vector<std::vector<uint8_t>> bilder;
    for (const Reg& r : regs) {
      Bereichs_Rec B;
      B.Buchstabe = r.letter;
      B.Rahmen.Koeff = r.rahmen;
      B.Anzahl_Fkt = static_cast<uint8_t>(r.fkt.size());
      Funktions_Rec f[16];
      Lin_Koeff lin[16];
      Fkt_Liste li[16];
      for (size_t i = 1; i <= r.fkt.size(); ++i) {
        f[i].Nummer = static_cast<uint8_t>(i);
        f[i].Bereich = r.fkt[i - 1].bezug;
        f[i].Wahrscheinlichkeit = r.fkt[i - 1].p;
        lin[i] = r.fkt[i - 1].k;
        f[i].Lin = &lin[i];
        f[i].Liste = &li[i];
        B.Funktion[i] = &f[i];
      }
      std::vector<uint8_t> bild(Bild_Puffer);
      bild.resize(Bereich_Bild_Schreiben(B, bild.data()));
      bilder.push_back(bild);
    }
    std::string m;
    ASSERT_TRUE(Modell_Ersetzen(bilder, m)) << m;
    MRFS_Name.set("test.mfs");
    ASSERT_TRUE(MRFS_Speichern((dir_ / name).string(), MRFS_Ansicht{}, m)) << m;
  }

  // Intersection over union of the two renderers' attractor masks.
  double Ueberdeckung(const std::string& mfs) {
    const std::string prog = std::string(FARNWERK_RUN_DIR) + "/farnwerk-render";
    const std::string cd = "cd '" + dir_.string() + "' && ";
    EXPECT_EQ(Lauf(cd + "'" + prog + "' " + mfs + " -o x.flame --size 800x600 2>/dev/null"), 0);
    EXPECT_EQ(Lauf(cd + "'" + prog + "' " + mfs + " -o ours.png --size 800x600 --quality 30 --estimator 0 --supersample 1 2>/dev/null"), 0);
    // Both renderers' spatial filter and density estimation off, so that both masks show
    // the attractor itself rather than its blur.
    EXPECT_EQ(Lauf(cd + "sed 's/ filter=\"0.5\"/ filter=\"0\"/; s/ estimator_radius=\"[^\"]*\"/ estimator_radius=\"0\"/; "
                        "s/ background=\"[^\"]*\"/ background=\"0 0 0\"/' x.flame > scharf.flame"), 0);
    EXPECT_EQ(Lauf(cd + "env out=flam3.png format=png isaac_seed=farnwerk nthreads=2 flam3-render < scharf.flame "
                        ">/dev/null 2>&1"),
              0);
    int b1 = 0, h1 = 0, b2 = 0, h2 = 0;
    const std::vector<bool> a = Maske((dir_ / "ours.png").string(), true, b1, h1);
    const std::vector<bool> b = Maske((dir_ / "flam3.png").string(), false, b2, h2);
    EXPECT_EQ(b1, 800);
    EXPECT_EQ(h1, 600);
    EXPECT_EQ(b2, 800);
    EXPECT_EQ(h2, 600);
    if (a.empty() || a.size() != b.size()) return 0;
    long schnitt = 0, vereint = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      schnitt += a[i] && b[i];
      vereint += a[i] || b[i];
    }
    return vereint ? double(schnitt) / vereint : 0;
  }

  // The renderer in dir_ with the arguments; its standard error in fehler.
  int Render(const std::string& args, std::string* fehler = nullptr) {
    const std::string prog = std::string(FARNWERK_RUN_DIR) + "/farnwerk-render";
    const int code = Lauf("cd '" + dir_.string() + "' && '" + prog + "' " + args + " 2>fehler.txt >/dev/null");
    if (fehler) {
      std::FILE* f = std::fopen((dir_ / "fehler.txt").c_str(), "r");
      fehler->clear();
      for (int c; f && (c = std::fgetc(f)) != EOF;) *fehler += static_cast<char>(c);
      if (f) std::fclose(f);
    }
    return code;
  }
  void Schreiben(const std::string& name, const std::string& text) {
    std::FILE* f = std::fopen((dir_ / name).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }

  fs::path dir_;
};

class Flam3 : public FlameCli {
 protected:
  void SetUp() override {
    if (!Flam3_Da()) GTEST_SKIP() << "flam3-render is not installed (Debian flam3-utils)";
    FlameCli::SetUp();
  }
};

const std::vector<Reg> Zwei = [] {
  // Two Sierpinski-like regions side by side whose first functions map into each other; one
  // region's frame is turned a quarter.
  std::vector<Reg> regs;
  for (int r = 0; r < 2; ++r) {
    Reg g{static_cast<char>('A' + r), r ? Lin_Koeff{0, -0.4, 0.4, 0, 0.95, 0.3} : Lin_Koeff{0.4, 0, 0, 0.4, 0.05, 0.3}, {}};
    for (int j = 0; j < 3; ++j)
      g.fkt.push_back({{0.5, 0, 0, 0.5, 0.5 * (j % 2) + (j == 2 ? 0.25 : 0.0), j == 2 ? 0.5 : 0.0},
                       static_cast<char>('A' + (j == 0 ? 1 - r : r)), 1.0 / 3});
    regs.push_back(g);
  }
  return regs;
}();

// .mfs -> .flame -> .png draws what the .mfs draws; .flame -> .ifs keeps the plain IFS regions
// (none here, so nothing to write); bad flames give one line and no file.
TEST_F(FlameCli, ConvertsDrawsAndRefuses) {
  Mfs_Schreiben(Zwei, "zwei.mfs");
  ASSERT_EQ(Render("zwei.mfs -o zwei.flame"), 0);
  ASSERT_EQ(Render("zwei.mfs -o a.png --size 200x150 --quality 5"), 0);
  ASSERT_EQ(Render("zwei.flame -o b.png --size 200x150 --quality 5"), 0);
  int w = 0, h = 0;
  const std::vector<bool> a = Maske((dir_ / "a.png").string(), true, w, h);
  const std::vector<bool> b = Maske((dir_ / "b.png").string(), true, w, h);
  ASSERT_EQ(a.size(), b.size());
  long gleich = 0, belegt = 0;
  for (size_t i = 0; i < a.size(); ++i) gleich += a[i] == b[i], belegt += a[i];
  EXPECT_GT(belegt, 500);
  EXPECT_GT(gleich, long(a.size()) - 50) << "the same pixels, up to the chaos game's luck";
  std::string fehler;
  EXPECT_EQ(Render("zwei.flame -o zwei.ifs", &fehler), 3);
  EXPECT_NE(fehler.find("kein Bereich ist als IFS exportierbar"), std::string::npos) << fehler;
  EXPECT_FALSE(fs::exists(dir_ / "zwei.ifs"));

  // A plain IFS goes both ways.
  Schreiben("dreieck.ifs", "Dreieck {\n 0.5 0 0 0.5 0 0 0.33\n 0.5 0 0 0.5 0.5 0 0.33\n 0.5 0 0 0.5 0.25 0.5 0.34\n}\n");
  ASSERT_EQ(Render("dreieck.ifs -o dreieck.flame"), 0);
  ASSERT_EQ(Render("dreieck.flame -o zurueck.ifs"), 0);
  EXPECT_TRUE(fs::exists(dir_ / "zurueck.ifs"));

  struct Fall {
    const char* text;
    int code;
    const char* enthaelt;
  };
  const Fall faelle[] = {
      {"<flame><xform coefs=\"1 0 0 1 0 0\"/>", 1, "Flame-Datei fehlerhaft (Zeile 1"},
      {"<flame name=\"w\"><xform swirl=\"1\" coefs=\"1 0 0 1 0 0\"/></flame>", 1, "swirl"},
      {"<flame><xform linear=\"1\" coefs=\"2 0 0 2 1 0\"/></flame>", 3, "beschränkten"},
  };
  for (const Fall& f : faelle) {
    Schreiben("f.flame", f.text);
    EXPECT_EQ(Render("f.flame -o f.png --size 40x30 --quality 1", &fehler), f.code) << f.text;
    EXPECT_NE(fehler.find(f.enthaelt), std::string::npos) << fehler;
    EXPECT_EQ(fehler.find('\n'), fehler.size() - 1) << "one line: " << fehler;
    EXPECT_FALSE(fs::exists(dir_ / "f.png"));
  }
}

TEST_F(Flam3, ExportedFernCoversTheSamePixels) {
  // The classic fern in a turned frame, so that the frame composition counts too.
  Mfs_Schreiben({{'A', {0.7, 0.15, -0.15, 0.7, 0.15, 0.1},
                  {{{0, 0, 0, 0.16, 0.5, 0}, 'A', 0.01},
                   {{0.85, 0.04, -0.04, 0.85, 0.075, 0.18}, 'A', 0.85},
                   {{0.2, -0.26, 0.23, 0.22, 0.4, 0.05}, 'A', 0.07},
                   {{-0.15, 0.28, 0.26, 0.24, 0.57, -0.02}, 'A', 0.07}}}},
                "farn.mfs");
  const double iou = Ueberdeckung("farn.mfs");
  RecordProperty("iou", std::to_string(iou));
  std::printf("fern: intersection over union %.3f\n", iou);
  EXPECT_GE(iou, 0.9);
}

TEST_F(Flam3, TwoRegionMrfsCoversTheSamePixels) {
  Mfs_Schreiben(Zwei, "zwei.mfs");
  const double iou = Ueberdeckung("zwei.mfs");
  std::printf("two-region MRFS: intersection over union %.3f\n", iou);
  EXPECT_GE(iou, 0.9);
}

}  // namespace
}  // namespace farnwerk
