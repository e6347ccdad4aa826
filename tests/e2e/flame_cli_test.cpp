// Flames through the command-line renderer: converted from an .mfs and back, drawn, refused
// with one line. And the standard flame renderer beside ours (skipped when flam3-render is not
// installed): flam3-render draws our exported fern, dragon and two-region MRFS on the pixels
// farnwerk-render draws the .mfs on, at 800 x 600, in our colours; and random linear flames of
// flam3-genome come in and are drawn as flam3 draws them. The fern's shears and its lean show a
// swapped coefficient order or a missing mirror at once (with either, the overlap falls far
// below the bar).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "modell_lauf.h"
#include "model/bereich_speicher.h"
#include "model/bildmodell.h"
#include "model/heap.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "formats/mrfs_datei.h"
#include "platform/png_rgb.h"
#include "tests/unter_sanitizer.h"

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
  uint8_t farbe = 128;
};
struct Reg {
  char letter;
  Lin_Koeff rahmen;
  std::vector<Fkt> fkt;
};

// Two renderers' pictures of one camera side by side, each drawn twice: once as the file asks,
// once so bright that every pixel hit shows. The attractor is the pixels the bright picture
// lights (so the tone curves, which differ, do not move its edge). The overlap is the share of
// each picture's ink (as drawn) that lies on the other's attractor, the smaller of the two: a
// picture shifted, cut or turned loses the ink beyond the other's edge, while the chance hits
// at the sparse fringe, which differ from run to run, carry almost none. The colours are the
// mean over the pixels where both pictures as drawn show ink: as they are, and with ours brought
// to the reference's mean brightness (hue and saturation, whatever either renderer's tone makes
// of the densities).
struct Vergleich {
  bool gelesen = false;
  double ueberdeckung = 0;
  double farbe_a[3] = {}, farbe_b[3] = {};
  long pixel = 0;
  double Abstand(double gain) const {
    double d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::fabs(gain * farbe_a[c] - farbe_b[c]));
    return d;
  }
  double Farbabstand() const { return Abstand(1); }
  double Tonabstand() const {
    const double la = farbe_a[0] + farbe_a[1] + farbe_a[2], lb = farbe_b[0] + farbe_b[1] + farbe_b[2];
    return Abstand(la > 0 ? lb / la : 1);
  }
};

bool Png(const std::string& pfad, int& w, int& h, std::vector<uint8_t>& rgb) { return platform::ReadPngRgb(pfad, w, h, rgb); }

// a: ours, b: the reference; *_hell the bright pictures, on black; grund: the background of the
// pictures as drawn.
Vergleich Vergleichen(const std::string& a_png, const std::string& b_png, const std::string& a_hell,
                      const std::string& b_hell, const uint8_t grund[3]) {
  Vergleich v;
  int w[4] = {}, h[4] = {};
  std::vector<uint8_t> p[4];
  const std::string* pfade[4] = {&a_png, &b_png, &a_hell, &b_hell};
  for (int k = 0; k < 4; ++k)
    if (!Png(*pfade[k], w[k], h[k], p[k]) || w[k] != w[0] || h[k] != h[0]) return v;
  v.gelesen = true;
  // The bright pictures are on black.
  auto Tinte = [&](const std::vector<uint8_t>& q, size_t i) { return int(q[3 * i]) + q[3 * i + 1] + q[3 * i + 2] > 12; };
  auto Licht = [&](const std::vector<uint8_t>& q, size_t i) {
    double d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(int(q[3 * i + c]) - int(grund[c]));
    return d;
  };
  long schnitt = 0;
  double ink_a = 0, ink_b = 0, ink_a_auf_b = 0, ink_b_auf_a = 0;
  for (size_t i = 0; i < size_t(w[0]) * h[0]; ++i) {
    const bool x = Tinte(p[2], i), y = Tinte(p[3], i);
    const double la = Licht(p[0], i), lb = Licht(p[1], i);
    ink_a += la, ink_b += lb;
    if (y) ink_a_auf_b += la;
    if (x) ink_b_auf_a += lb;
    // The colours where both pictures as drawn show ink, not the faint fringe's background.
    if (!(x && y) || la <= 30 || lb <= 30) continue;
    ++schnitt;
    for (int c = 0; c < 3; ++c) v.farbe_a[c] += p[0][3 * i + c], v.farbe_b[c] += p[1][3 * i + c];
  }
  v.pixel = schnitt;
  v.ueberdeckung = ink_a > 0 && ink_b > 0 ? std::min(ink_a_auf_b / ink_a, ink_b_auf_a / ink_b) : 0;
  for (int c = 0; c < 3 && schnitt > 0; ++c) v.farbe_a[c] /= schnitt, v.farbe_b[c] /= schnitt;
  return v;
}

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

  void Mfs_Schreiben(const std::vector<Reg>& regs, const std::string& name, const Bildausschnitt& rahmen = {}) {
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
        f[i].Farbe = r.fkt[i - 1].farbe;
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
    Modell_Ausschnitt = rahmen;
    ASSERT_TRUE(MRFS_Speichern((dir_ / name).string(), MRFS_Ansicht{}, m)) << m;
  }

  // The .mfs drawn by us and, exported, by flam3 at 800 x 600 (Vergleichen): as drawn at the
  // defaults, on the palette's white, and bright on black.
  Vergleich Export_Vergleichen(const std::string& mfs) {
    const std::string prog = std::string(FARNWERK_RUN_DIR) + "/farnwerk-render";
    const std::string cd = "cd '" + dir_.string() + "' && ";
    EXPECT_EQ(Lauf(cd + "'" + prog + "' " + mfs + " -o x.flame --size 800x600 2>/dev/null"), 0);
    // Both renderers' spatial filter, density estimation and supersampling off, so that both
    // show the attractor itself rather than their blurs of it (and each one's ink lies on its
    // own bright picture's mask).
    const std::string scharf = " --estimator 0 --supersample 1";
    EXPECT_EQ(Lauf(cd + "'" + prog + "' " + mfs + " -o ours.png --size 800x600 --quality 30" + scharf + " 2>/dev/null"), 0);
    EXPECT_EQ(Lauf(cd + "'" + prog + "' " + mfs + " -o ours_hell.png --size 800x600 --quality 30" + scharf +
                        " --brightness 100 --background 000000 2>/dev/null"),
              0);
    const std::string sed = "sed 's/ filter=\"[^\"]*\"/ filter=\"0\"/; s/ estimator_radius=\"[^\"]*\"/ estimator_radius=\"0\"/; "
                            "s/ supersample=\"[^\"]*\"/ supersample=\"1\"/";
    EXPECT_EQ(Lauf(cd + sed + "' x.flame > scharf.flame"), 0);
    EXPECT_EQ(Lauf(cd + sed + "; s/ brightness=\"[^\"]*\"/ brightness=\"100000\"/; "
                        "s/ background=\"[^\"]*\"/ background=\"0 0 0\"/' x.flame > hell.flame"),
              0);
    const std::string flam3 = "env format=png qs=0.6 isaac_seed=farnwerk nthreads=2 flam3-render";
    EXPECT_EQ(Lauf(cd + "out=flam3.png " + flam3 + " < scharf.flame >/dev/null 2>&1"), 0);
    EXPECT_EQ(Lauf(cd + "out=flam3_hell.png " + flam3 + " < hell.flame >/dev/null 2>&1"), 0);
    const uint8_t weiss[3] = {255, 255, 255};
    auto P = [&](const char* n) { return (dir_ / n).string(); };
    const Vergleich v = Vergleichen(P("ours.png"), P("flam3.png"), P("ours_hell.png"), P("flam3_hell.png"), weiss);
    EXPECT_TRUE(v.gelesen);
    std::printf("%s: overlap %.3f, mean colour ours %.0f %.0f %.0f, flam3 %.0f %.0f %.0f: apart by %.1f (%.1f at "
                "flam3's brightness)\n",
                mfs.c_str(), v.ueberdeckung, v.farbe_a[0], v.farbe_a[1], v.farbe_a[2], v.farbe_b[0], v.farbe_b[1],
                v.farbe_b[2], v.Farbabstand(), v.Tonabstand());
    return v;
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
    if (kUnterSanitizer) GTEST_SKIP() << "pictures compared with flam3 in the normal build";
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

// Our exports drawn by flam3 cover our pixels in our colours as we draw them, in our own tone on
// white (the flame says the brightness and the darker palette that give flam3's tone our look):
// the fern in a turned frame (the frame composition counts), the dragon and the two-region MRFS,
// each function in its own colour.
TEST_F(Flam3, ExportsAreDrawnAsWeDrawThem) {
  struct Fall {
    const char* datei;
    std::vector<Reg> regs;
  };
  std::vector<Reg> zwei = Zwei;
  const uint8_t farben[] = {70, 130, 190, 220, 250, 100};
  int k = 0;
  for (Reg& r : zwei)
    for (Fkt& f : r.fkt) f.farbe = farben[k++ % 6];
  const std::vector<Fall> faelle = {
      {"farn.mfs",
       {{'A', {0.7, 0.15, -0.15, 0.7, 0.15, 0.1},
         {{{0, 0, 0, 0.16, 0.5, 0}, 'A', 0.01, 70},
          {{0.85, 0.04, -0.04, 0.85, 0.075, 0.18}, 'A', 0.85, 120},
          {{0.2, -0.26, 0.23, 0.22, 0.4, 0.05}, 'A', 0.07, 200},
          {{-0.15, 0.28, 0.26, 0.24, 0.57, -0.02}, 'A', 0.07, 250}}}}},
      {"drache.mfs",
       {{'A', {0.5, 0, 0, 0.5, 0.25, 0.3},
         {{{0.5, -0.5, 0.5, 0.5, 0, 0}, 'A', 0.5, 64}, {{-0.5, -0.5, 0.5, -0.5, 1, 0}, 'A', 0.5, 160}}}}},
      {"zwei.mfs", zwei},
      {"farn_gedreht.mfs", {}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.datei);
    // The fern once more through a picture frame of its own, turned by 30 degrees and off
    // centre: the flame's rotate and center must turn and move flam3's picture as ours.
    const bool gedreht = f.regs.empty();
    Mfs_Schreiben(gedreht ? faelle[0].regs : f.regs, f.datei,
                  gedreht ? Bildausschnitt{true, {0.45, 0.5, 700, 1, 30, 800, 600}} : Bildausschnitt{});
    const Vergleich v = Export_Vergleichen(f.datei);
    EXPECT_GE(v.ueberdeckung, 0.9);
    EXPECT_LE(v.Farbabstand(), 30) << "as drawn, in our tone on white";
  }
}

}  // namespace
}  // namespace farnwerk

namespace farnwerk {
namespace {

// Random linear flames from the standard flame tool, with its symmetries, post transforms and
// final xforms, each drawn by both renderers at the flame's own size and camera: nearly all are
// read, and nearly all of those cover the same pixels in the same colours.
TEST_F(Flam3, RandomLinearFlamesAreDrawnAsFlam3DrawsThem) {
  if (std::system("command -v flam3-genome >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "flam3-genome is not installed (Debian flam3-utils)";
  const std::string cd = "cd '" + dir_.string() + "' && ";
  // Five batches side by side; the seeds make the set the same in every run.
  ASSERT_EQ(Lauf(cd + "for s in 1 2 3 4 5; do env repeat=10 use_vars=0 seed=$s isaac_seed=$s noedits=1 "
                      "flam3-genome > satz$s.flame 2>/dev/null & done; wait"),
            0);
  std::vector<std::string> flammen;
  for (int s = 1; s <= 5; ++s) {
    std::FILE* f = std::fopen((dir_ / ("satz" + std::to_string(s) + ".flame")).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string t;
    for (int c; (c = std::fgetc(f)) != EOF;) t += static_cast<char>(c);
    std::fclose(f);
    for (size_t a = t.find("<flame "); a != std::string::npos; a = t.find("<flame ", a + 1)) {
      const size_t e = t.find("</flame>", a);
      ASSERT_NE(e, std::string::npos);
      flammen.push_back(t.substr(a, e + 8 - a));
    }
  }
  ASSERT_EQ(flammen.size(), 50u);
  std::string liste;
  for (size_t i = 0; i < flammen.size(); ++i) {
    // Both renderers' spatial filter and density estimation off, so that both show the
    // attractor itself rather than their blurs of it; and a copy of it bright enough that every
    // pixel hit shows.
    std::string f = flammen[i];
    for (const char* a : {" estimator_radius=\"", " filter=\""}) {
      const size_t p = f.find(a);
      if (p != std::string::npos) f.replace(p, f.find('"', p + std::strlen(a)) - p + 1, std::string(a) + "0\"");
    }
    std::string hell = f;
    const size_t p = hell.find(" brightness=\"");
    ASSERT_NE(p, std::string::npos);
    hell.replace(p, hell.find('"', p + 13) - p + 1, " brightness=\"100000\"");
    Schreiben("f" + std::to_string(i) + ".flame", f + "\n");
    Schreiben("h" + std::to_string(i) + ".flame", hell + "\n");
    liste += std::to_string(i) + "\n";
  }
  Schreiben("liste.txt", liste);
  const std::string prog = std::string(FARNWERK_RUN_DIR) + "/farnwerk-render";
  // Ours at the flame's own size (its camera is the picture frame); flam3 at the same samples.
  // The bright pictures take more samples, so that what either lights is the attractor and not
  // the luck of its sparsest parts.
  const std::string flam3 = "env format=png isaac_seed=farnwerk nthreads=1 flam3-render";
  Lauf(cd + "xargs -P 4 -I N sh -c \"'" + prog + "' fN.flame -o oN.png --quality 100 --threads 1 2>fN.txt; '" +
            prog + "' hN.flame -o ohN.png --quality 200 --threads 1 --brightness 100 2>/dev/null; out=rN.png qs=100 " +
            flam3 + " < fN.flame >/dev/null 2>&1; out=rhN.png qs=200 " + flam3 + " < hN.flame >/dev/null 2>&1\" < liste.txt");
  int gelesen = 0, gleich = 0, gleich_roh = 0;
  std::string abweichend;
  double summe = 0;
  for (size_t i = 0; i < flammen.size(); ++i) {
    const std::string n = std::to_string(i);
    if (!fs::exists(dir_ / ("o" + n + ".png"))) {
      std::FILE* f = std::fopen((dir_ / ("f" + n + ".txt")).c_str(), "r");
      char zeile[300] = {};
      if (f && std::fgets(zeile, sizeof zeile, f)) abweichend += "flame " + n + " not read: " + zeile;
      if (f) std::fclose(f);
      continue;
    }
    ++gelesen;
    const uint8_t schwarz[3] = {0, 0, 0};
    auto P = [&](const std::string& k) { return (dir_ / (k + n + ".png")).string(); };
    const Vergleich v = Vergleichen(P("o"), P("r"), P("oh"), P("rh"), schwarz);
    ASSERT_TRUE(v.gelesen) << "flame " << n;
    summe += v.ueberdeckung;
    const bool ort = v.ueberdeckung >= 0.9;
    gleich += ort && v.Tonabstand() <= 30;
    gleich_roh += ort && v.Farbabstand() <= 30;
    if (!ort || v.Farbabstand() > 30)
      abweichend += "flame " + n + ": overlap " + std::to_string(v.ueberdeckung) + ", colour apart by " +
                    std::to_string(v.Tonabstand()) + " (as drawn " + std::to_string(v.Farbabstand()) + ")\n";
  }
  std::printf("random linear flames: %d of %zu read; of them %d cover flam3's pixels (overlap >= 0.9) in its colours "
              "as drawn (within 30), %d at its brightness; mean overlap %.3f\n%s",
              gelesen, flammen.size(), gleich_roh, gleich, gelesen ? summe / gelesen : 0.0, abweichend.c_str());
  EXPECT_GE(gelesen, 49) << abweichend;
  EXPECT_GE(gleich_roh, 0.9 * gelesen) << "as drawn, no brightness matched\n" << abweichend;
}

}  // namespace
}  // namespace farnwerk

namespace farnwerk {
namespace {

// A picture frame of 16:9 gives a 16:9 picture: ink across the whole width of a 1600 x 900
// export, where the work area's square would leave the sides empty; at another aspect the frame
// is kept and the shorter side extended.
// A picture fitted to its attractor (an .ifs system, --fit) and the flame exported with the same
// arguments show it in the same place: the flame drawn again lights the same box of pixels.
TEST_F(FlameCli, AFittedPictureAndItsFlameShowTheSamePlace) {
  Mfs_Schreiben(Zwei, "zwei.mfs");
  const std::string beispiele = "'" + std::string(FARNWERK_RUN_DIR) + "/ifs/beispiele.ifs:Drache'";
  struct Fall {
    const char* name;
    std::string eingabe;
  } faelle[] = {{"an .ifs system", beispiele}, {"--fit", "zwei.mfs --fit"}};
  auto Kasten = [&](const char* png) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    EXPECT_TRUE(platform::ReadPngRgb((dir_ / png).string(), w, h, rgb));
    int k[4] = {w, h, -1, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &rgb[3 * (size_t(y) * w + x)];
        if (p[0] + p[1] + p[2] <= 24) continue;
        k[0] = std::min(k[0], x), k[1] = std::min(k[1], y), k[2] = std::max(k[2], x), k[3] = std::max(k[3], y);
      }
    return std::vector<int>(k, k + 4);
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const std::string wie = " --size 320x240 --quality 20 --background 000000";
    ASSERT_EQ(Render(f.eingabe + " -o bild.png" + wie), 0);
    ASSERT_EQ(Render(f.eingabe + " -o bild.flame" + wie), 0);
    ASSERT_EQ(Render("bild.flame -o wieder.png" + wie), 0);
    const std::vector<int> a = Kasten("bild.png"), b = Kasten("wieder.png");
    ASSERT_GE(a[2], a[0]);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 2) << "edge " << i;
  }
}

TEST_F(FlameCli, AWidePictureFrameGivesAWidePicture) {
  // Four quarters of the unit square fill it; the frame shows 0.9 of its width.
  const std::vector<Reg> flaeche = {
      {'A', {1, 0, 0, 1, 0, 0},
       {{{0.5, 0, 0, 0.5, 0, 0}, 'A', 0.25}, {{0.5, 0, 0, 0.5, 0.5, 0}, 'A', 0.25},
        {{0.5, 0, 0, 0.5, 0, 0.5}, 'A', 0.25}, {{0.5, 0, 0, 0.5, 0.5, 0.5}, 'A', 0.25}}}};
  Mfs_Schreiben(flaeche, "breit.mfs", {true, {0.5, 0.5, 1600 / 0.9, 1, 0, 1600, 900}});
  Mfs_Schreiben(flaeche, "quadrat.mfs");
  auto Spalten = [&](const std::string& png, int& w, int& h) {
    std::vector<uint8_t> rgb;
    EXPECT_TRUE(platform::ReadPngRgb((dir_ / png).string(), w, h, rgb));
    int mit = 0;
    for (int x = 0; x < w; ++x) {
      bool tinte = false;
      for (int y = 0; y < h && !tinte; ++y) {
        const uint8_t* p = &rgb[3 * (size_t(y) * w + x)];
        tinte = p[0] < 245 || p[1] < 245 || p[2] < 245;
      }
      mit += tinte;
    }
    return mit;
  };
  int w = 0, h = 0;
  ASSERT_EQ(Render("breit.mfs -o breit.png --quality 5"), 0);
  EXPECT_EQ(Spalten("breit.png", w, h), 1600) << "the frame's own size, ink in every column";
  EXPECT_EQ(w, 1600);
  EXPECT_EQ(h, 900);
  ASSERT_EQ(Render("quadrat.mfs -o quadrat.png --quality 5 --size 1600x900"), 0);
  EXPECT_LT(Spalten("quadrat.png", w, h), 1000) << "without a frame the work area's square, as before";
  // The frame at another aspect: kept whole, its shorter side extended; the flame says the same.
  ASSERT_EQ(Render("breit.mfs -o hoch.png --quality 5 --size 450x900"), 0);
  EXPECT_EQ(Spalten("hoch.png", w, h), 450);
  ASSERT_EQ(Render("breit.mfs -o breit.flame --size 450x900"), 0);
  std::FILE* f = std::fopen((dir_ / "breit.flame").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string t;
  for (int c; (c = std::fgetc(f)) != EOF;) t += static_cast<char>(c);
  std::fclose(f);
  EXPECT_NE(t.find("size=\"450 900\" center=\"0.5 -0.5\" scale=\"" + std::to_string(500) + "\""), std::string::npos)
      << t.substr(0, 300);
}

}  // namespace
}  // namespace farnwerk
