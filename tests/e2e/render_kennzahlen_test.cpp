// The renderer's figures and steps: --analyse prints the dimensions and the contraction and
// draws nothing, --steps K draws the K-th image of the frames.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/mrfs_datei.h"
#include "model/bereich_speicher.h"
#include "model/ifs_def.h"
#include "platform/png_rgb.h"

namespace farnwerk {
namespace {

namespace fs = std::filesystem;

const char* kSysteme =
    "Dreieck {\n"
    "  0.5 0 0 0.5 0 0 0.2\n"
    "  0.5 0 0 0.5 0.5 0 0.3\n"
    "  0.5 0 0 0.5 0.25 0.5 0.5\n"
    "}\n"
    "Farn {\n"
    "  0 0 0 0.16 0 0 0.01\n"
    "  0.85 0.04 -0.04 0.85 0 1.6 0.85\n"
    "  0.2 -0.26 0.23 0.22 0 1.6 0.07\n"
    "  -0.15 0.28 0.26 0.24 0 0.44 0.07\n"
    "}\n";

struct Lauf_Ergebnis {
  int code;
  std::string aus, fehler;
};

class RenderKennzahlen : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::absolute("render_kennzahlen");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "s.ifs") << kSysteme;
  }
  void TearDown() override { fs::remove_all(dir); }

  // One region whose second map stretches and is chosen most: no attractor (an .ifs import
  // refuses it already).
  void Dehnt_Schreiben() const {
    // The record only points to fkt, lin and liste, so these arrays must live until the image is
    // written below.
    Bereichs_Rec rec;
    Funktions_Rec fkt[2];
    // With the weights set below, the mean logarithm of the scaling is 0.2 * ln 0.5 + 0.8 * ln 1.5
    // = 0.19. It is above zero, so the region grows on average although one map halves.
    Lin_Koeff lin[2] = {{0.5, 0, 0, 0.5, 0, 0}, {1.5, 0, 0, 1.5, 0.5, 0}};
    Fkt_Liste liste[2];
    rec.Rahmen.Koeff = {0.5, 0, 0, 0.5, 0.2, 0.2};
    for (int j = 0; j < 2; ++j) {
      fkt[j].Nummer = static_cast<uint8_t>(j + 1);
      fkt[j].Lin = &lin[j];
      fkt[j].Liste = &liste[j];
      fkt[j].Wahrscheinlichkeit = j ? 0.8 : 0.2;
      // Slots in Funktion are filled from 1, matching Nummer; index 0 stays unset here.
      rec.Funktion[j + 1] = &fkt[j];
    }
    rec.Anzahl_Fkt = 2;
    std::vector<uint8_t> bild(Bild_Puffer), d;
    // The buffer starts at full size and is cut to the length the writer returns.
    bild.resize(Bereich_Bild_Schreiben(rec, bild.data()));
    std::string meldung;
    ASSERT_TRUE(MRFS_Aus_Bildern("dehnt.mfs", MRFS_Ansicht{}, {bild}, d, meldung)) << meldung;
    std::ofstream(dir / "dehnt.mfs", std::ios::binary).write(reinterpret_cast<const char*>(d.data()), d.size());
  }

  static std::string Lesen(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  Lauf_Ergebnis Lauf(const std::string& args) {
    const std::string prog = std::string(FARNWERK_RUN_DIR) + "/farnwerk-render";
    // The arguments go to the shell unquoted, so one string can carry several options and name
    // files relative to dir. Each run overwrites both capture files.
    const std::string cmd = "cd '" + dir.string() + "' && '" + prog + "' " + args + " >aus.txt 2>fehler.txt";
    const int st = std::system(cmd.c_str());
    // -1 matches none of the expected exit codes, so an abnormal end fails the test.
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, Lesen(dir / "aus.txt"), Lesen(dir / "fehler.txt")};
  }
  fs::path dir;
};

// Without a newline, find gives npos and the whole string comes back.
std::string Erste_Zeile(const std::string& s) { return s.substr(0, s.find('\n')); }

TEST_F(RenderKennzahlen, AnalysePrintsTheFiguresAndDrawsNothing) {
  struct Fall {
    const char* system;
    const char* erste;
    const char* enthaelt;
  };
  const Fall faelle[] = {
      {"Dreieck", "Ähnlichkeitsdimension: 1.58496", "Attraktor: jeder Zyklus zieht sich zusammen"},
      {"Farn", " (obere Schranke)", "A2 <- A: Singulärwert 0.8"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.system);
    const Lauf_Ergebnis e = Lauf(std::string("s.ifs:") + f.system + " --analyse");
    EXPECT_EQ(e.code, 0) << e.fehler;
    EXPECT_EQ(e.fehler, "");
    const std::string erste = Erste_Zeile(e.aus);
    // A leading space in erste marks an expected line ending; otherwise the text must stand at the
    // very start of the line.
    if (f.erste[0] == ' ')
      EXPECT_TRUE(erste.ends_with(f.erste)) << erste;
    else
      EXPECT_EQ(erste.rfind(f.erste, 0), 0u) << erste;
    // The newline in front requires the figure to begin a line of its own, after the first.
    EXPECT_NE(e.aus.find("\nBoxdimension: "), std::string::npos) << e.aus;
    EXPECT_NE(e.aus.find(f.enthaelt), std::string::npos) << e.aus;
  }
  // Full equality, unlike the prefix check above: further digits or an added upper bound note
  // would fail here.
  EXPECT_EQ(Erste_Zeile(Lauf("s.ifs:Dreieck --analyse").aus), "Ähnlichkeitsdimension: 1.58496");
  // A model without an attractor is analysed all the same.
  Dehnt_Schreiben();
  const Lauf_Ergebnis e = Lauf("dehnt.mfs --analyse");
  EXPECT_EQ(e.code, 0) << e.fehler;
  EXPECT_NE(e.aus.find("A2 <- A: Singulärwert 1.500, p 0.800, nicht kontrahierend"), std::string::npos) << e.aus;
  EXPECT_NE(e.aus.find("\nKein Attraktor: Bereich A zieht sich im Mittel nicht zusammen"), std::string::npos) << e.aus;
  std::vector<std::string> dateien;
  for (const auto& d : fs::directory_iterator(dir)) dateien.push_back(d.path().filename().string());
  EXPECT_EQ(dateien.size(), 4u);  // the inputs and the two captured streams: no picture
}

TEST_F(RenderKennzahlen, AnalyseAndStepsRefuseWhatTheyCannotDo) {
  struct Fall {
    const char* args;
    const char* zeile;
  };
  // The texts are compared whole, including the final newline, so nothing else may reach stderr.
  // Step 30 lies within 0 to 64 but is refused for its piece count: three maps give 3^30 pieces,
  // while 3^13 = 1594323 would still fit under the limit and 3^14 = 4782969 would not.
  const Fall faelle[] = {
      {"s.ifs --analyse -o x.png", "farnwerk-render: --analyse schreibt keine Datei: -o weglassen\n"},
      {"s.ifs --steps 2 -o x.ifs", "farnwerk-render: --steps zeichnet ein Bild: -o AUSGABE.png\n"},
      {"s.ifs --steps -1 -o x.png", "farnwerk-render: --steps braucht eine Zahl von 0 bis 64\n"},
      {"s.ifs --steps 2 --analyse", "farnwerk-render: --analyse und --steps schließen sich aus\n"},
      {"s.ifs:Dreieck --steps 30 -o x.png", "farnwerk-render: --steps 30: mehr als 4194304 Stücke; ein kleinerer Schritt\n"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.args);
    const Lauf_Ergebnis e = Lauf(f.args);
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(e.fehler, f.zeile);
    EXPECT_FALSE(fs::exists(dir / "x.png"));
  }
}

TEST_F(RenderKennzahlen, StepsShrinkTowardsTheAttractor) {
  // Each step keeps three of the four quarters of every piece of the triangle, so the lit pixels
  // fall by a quarter from step to step.
  long vorher = 0;
  for (int k = 0; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const std::string name = "s" + std::to_string(k) + ".png";
    const Lauf_Ergebnis e = Lauf("s.ifs:Dreieck --steps " + std::to_string(k) + " -o " + name + " --size 200x200");
    // Assertions stop the test here because the next step's ratio needs this step's count.
    ASSERT_EQ(e.code, 0) << e.fehler;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(platform::ReadPngRgb((dir / name).string(), w, h, rgb));
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 200);
    long lit = 0;
    // Three bytes make a pixel; it counts as lit once any channel differs from 255, that is, when
    // it is not pure white.
    for (size_t i = 0; i < rgb.size(); i += 3) lit += rgb[i] != 255 || rgb[i + 1] != 255 || rgb[i + 2] != 255;
    // Step 0 has no predecessor and only supplies the first count. The tolerance leaves room for
    // piece edges that do not fall on whole pixels.
    if (k > 0) {
      EXPECT_NEAR(double(lit) / double(vorher), 0.75, 0.05);
    }
    vorher = lit;
  }
}

}  // namespace
}  // namespace farnwerk
