// Flame files: the model through a .mfs and a flame and back, the mapping as other flame
// programs read it (mirrored maps in "a c b d e f" order, chaos rows, weights, colours), flames
// from elsewhere without our notes, refusals with their line, and hostile files.
#include "formats/flame_datei.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "model/bereich_speicher.h"
#include "model/heap.h"
#include "formats/ifs_datei.h"
#include "model/modell.h"
#include "formats/mrfs_datei.h"
#include "platform/cp437.h"
#include "platform/xms.h"

namespace farnwerk {
namespace {

namespace fs = std::filesystem;

struct Fkt {
  Lin_Koeff k;
  char bezug;
  double p;
  uint8_t farbe = 128;
  double winkel = 0;
  bool nl = false;
};
struct Reg {
  char letter;
  Lin_Koeff rahmen;
  std::vector<Fkt> fkt;
  std::string name = "reg";
  double winkel = 0;
};

// The classic examples in frames of their own (turned, mirrored, off the unit square), so that
// a wrong frame composition shows.
const std::vector<Reg> Farn = {
    {'A', {0.6, 0.1, -0.1, 0.6, 0.2, 0.05},
     {{{0, 0, 0, 0.16, 0.5, 0}, 'A', 0.01, 64},
      {{0.85, 0.04, -0.04, 0.85, 0.075, 0.18}, 'A', 0.85, 100, 0.25},
      {{0.2, -0.26, 0.23, 0.22, 0.4, 0.05}, 'A', 0.07, 200},
      {{-0.15, 0.28, 0.26, 0.24, 0.57, -0.02}, 'A', 0.07, 255}},
     "Farn", 0.1}};
const std::vector<Reg> Sierpinski = {
    {'A', {-0.5, 0, 0, 0.5, 0.8, 0.3},
     {{{0.5, 0, 0, 0.5, 0, 0}, 'A', 1.0 / 3, 70},
      {{0.5, 0, 0, 0.5, 0.5, 0}, 'A', 1.0 / 3, 140},
      {{0.5, 0, 0, 0.5, 0.25, 0.5}, 'A', 1.0 / 3, 210}},
     "Dreieck"}};
const std::vector<Reg> Drache = {
    {'A', {0.3, -0.3, 0.3, 0.3, 0.4, 0.2},
     {{{0.5, -0.5, 0.5, 0.5, 0, 0}, 'A', 0.5, 90}, {{-0.5, -0.5, 0.5, -0.5, 1, 0}, 'A', 0.5, 180}},
     "Drache"}};
// Two regions whose functions map into each other; C is unused by anyone and has no functions.
const std::vector<Reg> Zwei = {
    {'A', {0.4, 0, 0, 0.4, 0.05, 0.3},
     {{{0.5, 0, 0, 0.5, 0, 0}, 'B', 0.5, 128}, {{0.5, 0, 0, 0.5, 0.5, 0}, 'A', 0.25, 150},
      {{0.5, 0, 0, 0.5, 0.25, 0.5}, 'A', 0.25, 170}},
     "links"},
    {'B', {0, -0.4, 0.4, 0, 0.95, 0.3},
     {{{0.5, 0, 0, 0.5, 0, 0}, 'A', 0.4, 200}, {{0.5, 0.1, 0, 0.5, 0.5, 0}, 'B', 0.6, 220, -0.5}},
     "rechts"}};

class FlameTest : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    FrischerLaufTest::SetUp();
    Heap_Start();
    ASSERT_TRUE(Modell_Start());
    dir_ = fs::current_path() /
           ("flame_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    MRFS_Name.set("test.mfs");
    for (int i = 0; i < 256; ++i) palette_[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
  }
  void TearDown() override {
    Modell_Ende();
    EXPECT_EQ(Heap_Belegt(), 0u);
    EXPECT_EQ(platform::XmsBlocksInUse(), 0u);
    Heap_Start();
    fs::remove_all(dir_);
    FrischerLaufTest::TearDown();
  }
  std::string Pfad(const std::string& n) const { return (dir_ / n).string(); }

  static std::vector<uint8_t> Bild(const Reg& r) {
    Bereichs_Rec B;
    B.Buchstabe = r.letter;
    B.Name.set(r.name);
    B.Rahmen.Koeff = r.rahmen;
    B.Rahmen.Winkel = r.winkel;
    B.Anzahl_Fkt = static_cast<uint8_t>(r.fkt.size());
    std::vector<Funktions_Rec> f(16);
    std::vector<Lin_Koeff> lin(16);
    std::vector<NL_Koeff> nl(16);
    std::vector<Fkt_Liste> li(16);
    for (size_t i = 1; i <= r.fkt.size(); ++i) {
      const Fkt& q = r.fkt[i - 1];
      f[i].Nummer = static_cast<uint8_t>(i);
      f[i].Linear = !q.nl;
      f[i].Bereich = q.bezug;
      f[i].Wahrscheinlichkeit = q.p;
      f[i].Farbe = q.farbe;
      f[i].Winkel = q.winkel;
      lin[i] = q.k;
      // A mesh bent off the linear map's grid: its fit is the linear map itself plus a bend.
      for (int p = 0; p < 16; ++p) {
        const double u = (p % 4) / 3.0, v = (p / 4) / 3.0;
        nl[i].Punkt[p] = {q.k.a * u + q.k.b * v + q.k.e + 0.01 * u * v, q.k.c * u + q.k.d * v + q.k.f};
      }
      if (f[i].Linear) f[i].Lin = &lin[i]; else f[i].NL = &nl[i];
      std::string s;
      for (size_t j = 1; j <= r.fkt.size(); ++j) s += (j > 1 ? "," : "") + std::to_string(j);
      for (int c = 0; c < 40; ++c) li[i].Zeichen[c] = c < int(s.size()) ? s[c] : ' ';
      li[i].Zeichen[37] = '(', li[i].Zeichen[38] = r.letter, li[i].Zeichen[39] = ')';
      f[i].Liste = &li[i];
      B.Funktion[i] = &f[i];
    }
    std::vector<uint8_t> bild(Bild_Puffer);
    bild.resize(Bereich_Bild_Schreiben(B, bild.data()));
    return bild;
  }
  void Laden(const std::vector<Reg>& regs) {
    std::vector<std::vector<uint8_t>> bilder;
    for (const Reg& r : regs) bilder.push_back(Bild(r));
    std::string m;
    ASSERT_TRUE(Modell_Ersetzen(bilder, m)) << m;
  }
  std::string Text(const std::vector<Reg>& regs, MRFS_Ansicht ansicht = {}) {
    std::vector<std::vector<uint8_t>> bilder;
    for (const Reg& r : regs) bilder.push_back(Bild(r));
    Flame_Export ex;
    EXPECT_TRUE(Flame_Text_Bauen(bilder, "test", ansicht, Flame_Kamera{}, palette_, ex)) << ex.Meldung;
    return ex.Text;
  }
  static Flame_Datei Lesen(const std::string& text) {
    Flame_Datei d;
    std::string m;
    EXPECT_TRUE(Flame_Text_Lesen(text, d, m)) << m;
    return d;
  }
  // The region trees of the loaded model in position order (copies from the images).
  static std::vector<std::vector<uint8_t>> Bilder() {
    std::vector<std::vector<uint8_t>> b;
    std::string m;
    EXPECT_TRUE(Modell_Bilder(b, m)) << m;
    return b;
  }

  fs::path dir_;
  Flame_Palette palette_;
};

// One flame of a few xforms in the file's own terms.
std::string Flamme(const std::string& xforms, const std::string& attr = "") {
  return "<flame name=\"x\" size=\"100 100\" center=\"0 0\" scale=\"50\"" + attr + ">\n" + xforms + "</flame>\n";
}

void Gleich_Koeff(const Lin_Koeff& x, const Lin_Koeff& y, double tol, const std::string& wo) {
  const double a[6] = {x.a, x.b, x.c, x.d, x.e, x.f}, b[6] = {y.a, y.b, y.c, y.d, y.e, y.f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], b[i], tol) << wo << " coefficient " << "abcdef"[i];
}

std::pair<double, double> Anwenden(const Lin_Koeff& k, std::pair<double, double> p) {
  return {k.a * p.first + k.b * p.second + k.e, k.c * p.first + k.d * p.second + k.f};
}
std::pair<double, double> Invers_Anwenden(const Lin_Koeff& k, double x, double y) {
  const double det = k.a * k.d - k.b * k.c, u = x - k.e, v = y - k.f;
  return {(k.d * u - k.b * v) / det, (k.a * v - k.c * u) / det};
}

// Round trips ----------------------------------------------------------------------------------

// .mfs -> .flame -> import gives the same model: letters, names, frames, functions, references,
// probabilities, colours, angles and the view.
TEST_F(FlameTest, MfsThroughFlameGivesTheSameModel) {
  const std::vector<std::pair<std::string, std::vector<Reg>>> modelle = {
      {"Farn", Farn}, {"Sierpinski", Sierpinski}, {"Drache", Drache}, {"Zwei", Zwei}};
  for (const auto& [was, regs] : modelle) {
    Laden(regs);
    MRFS_Ansicht ansicht;
    ansicht.Massstab = 1.25;
    ansicht.Scroll_X = -33;
    ansicht.Scroll_Y = 11;
    std::string m;
    ASSERT_TRUE(MRFS_Speichern(Pfad("m.mfs"), ansicht, m)) << m;
    MRFS_Ansicht geladen;
    ASSERT_TRUE(MRFS_Laden(Pfad("m.mfs"), geladen, m)) << m;
    const std::vector<std::vector<uint8_t>> vorher = Bilder();

    ASSERT_TRUE(Flame_Exportieren(Pfad("m.flame"), geladen, Flame_Kamera{}, palette_, m)) << m;
    EXPECT_TRUE(m.empty()) << was << ": " << m;
    Modell_Ersetzen({}, m);
    Flame_Datei d;
    ASSERT_TRUE(Flame_Datei_Lesen(Pfad("m.flame"), d, m)) << m;
    ASSERT_EQ(d.Systeme.size(), 1u);
    ASSERT_TRUE(d.Systeme[0].Fehler.empty()) << d.Systeme[0].Fehler;
    Flame_Modell fm;
    ASSERT_TRUE(Flame_Importieren(d.Systeme[0], fm, m)) << m;
    EXPECT_TRUE(fm.ansicht_gespeichert);
    EXPECT_EQ(double(fm.Ansicht.Massstab), 1.25);
    EXPECT_EQ(fm.Ansicht.Scroll_X, -33);
    EXPECT_EQ(fm.Ansicht.Scroll_Y, 11);

    const std::vector<std::vector<uint8_t>> nachher = Bilder();
    ASSERT_EQ(nachher.size(), vorher.size()) << was;
    for (size_t r = 0; r < vorher.size(); ++r) {
      Bereichs_Rec* x = Bereich_Bild_Lesen(vorher[r].data(), uint32_t(vorher[r].size()));
      Bereichs_Rec* y = Bereich_Bild_Lesen(nachher[r].data(), uint32_t(nachher[r].size()));
      ASSERT_TRUE(x && y);
      const std::string wo = was + " region " + x->Buchstabe;
      EXPECT_EQ(y->Buchstabe, x->Buchstabe) << wo;
      EXPECT_EQ(y->Name.str(), x->Name.str()) << wo;
      EXPECT_EQ(y->Rahmen.Winkel, x->Rahmen.Winkel) << wo;
      Gleich_Koeff(y->Rahmen.Koeff, x->Rahmen.Koeff, 0, wo + " frame");
      ASSERT_EQ(y->Anzahl_Fkt, x->Anzahl_Fkt) << wo;
      for (int i = 1; i <= x->Anzahl_Fkt; ++i) {
        const Funktions_Rec &F = *x->Funktion[i], &G = *y->Funktion[i];
        const std::string wf = wo + " function " + std::to_string(i);
        EXPECT_TRUE(G.Linear) << wf;
        EXPECT_EQ(G.Bereich, F.Bereich) << wf;
        EXPECT_EQ(G.Farbe, F.Farbe) << wf;
        EXPECT_EQ(G.Winkel, F.Winkel) << wf;
        // Exactly, well within the 1e-6 a round trip must keep.
        EXPECT_EQ(double(G.Wahrscheinlichkeit), double(F.Wahrscheinlichkeit)) << wf;
        Gleich_Koeff(*G.Lin, *F.Lin, 0, wf);
      }
      Bereich_Baum_Freigeben(x);
      Bereich_Baum_Freigeben(y);
    }
  }
}

// What other flame programs read: each map is R o F o B^-1, mirrored in y, listed "a c b d e f";
// the chaos rows allow after a function of R only the functions that refer to R; weights are
// p(F), colours Farbe / 255 and the palette our 256 entries.
TEST_F(FlameTest, ExportWritesTheMirroredMapsInFlameOrderWithTheirChaosRows) {
  const std::vector<Reg> eins = {
      {'A', {1, 0, 0, 1, 0, 0}, {{{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, 'A', 0.75, 255}, {{0.5, 0, 0, 0.5, 0, 0}, 'A', 0.25, 64}}}};
  // In the flame renderers' tone the flame's palette is ours as it is.
  MRFS_Ansicht ihr_ton;
  ihr_ton.Bild.ton = Bild_Ton::Flam3;
  const std::string t = Text(eins, ihr_ton);
  EXPECT_NE(t.find("<xform weight=\"0.75\" color=\"1\" color_speed=\"0.5\" linear=\"1\" coefs=\"0.1 -0.3 -0.2 0.4 0.5 -0.6\"/>"),
            std::string::npos) << t;
  EXPECT_EQ(t.find("chaos"), std::string::npos) << "a plain IFS needs no chaos";
  EXPECT_NE(t.find("<color index=\"0\" rgb=\"0 255 0\"/>"), std::string::npos);
  EXPECT_NE(t.find("<color index=\"255\" rgb=\"255 0 127\"/>"), std::string::npos);
  EXPECT_NE(t.find("color=\"0.250980392156863\""), std::string::npos);  // 64 / 255

  // Two regions: A's frame doubles, B's frame moves by (1, 0); F of A refers to B.
  const std::vector<Reg> zwei = {
      {'A', {2, 0, 0, 2, 0, 0}, {{{0.5, 0, 0, 0.5, 0, 0}, 'B', 1}}},
      {'B', {1, 0, 0, 1, 1, 0}, {{{0.5, 0, 0, 0.5, 0, 0.5}, 'A', 0.5}, {{0.5, 0, 0, 0.5, 0.5, 0}, 'B', 0.5}}}};
  const std::string u = Text(zwei);
  // A: 2 * 0.5 * (x - 1) = x - 1. B from A: 0.5 x / 2 + (1, 0.5), mirrored.
  EXPECT_NE(u.find("coefs=\"1 0 0 1 -1 0\" chaos=\"0 1 0\""), std::string::npos) << u;
  EXPECT_NE(u.find("coefs=\"0.25 0 0 0.25 1 -0.5\" chaos=\"1 0 1\""), std::string::npos) << u;
  EXPECT_NE(u.find("coefs=\"0.5 0 0 0.5 1 0\" chaos=\"1 0 1\""), std::string::npos) << u;
}

// A flame without our notes (as another program writes it) still comes in with the same maps in
// the work area, the same structure, shares and colours; the frames are fitted to the attractor.
TEST_F(FlameTest, FlameWithoutOurNotesKeepsTheMapsAndTheStructure) {
  for (const std::vector<Reg>* regs : {&Farn, &Zwei}) {
    std::string t = Text(*regs);
    const size_t a = t.find("  <farnwerk"), b = t.find("</farnwerk>\n");
    ASSERT_NE(a, std::string::npos);
    t.erase(a, b + 12 - a);
    const Flame_Datei d = Lesen(t);
    ASSERT_TRUE(d.Systeme[0].Fehler.empty()) << d.Systeme[0].Fehler;
    Flame_Modell fm;
    std::string m;
    ASSERT_TRUE(Flame_Bilder(d.Systeme[0], fm, m)) << m;
    EXPECT_FALSE(fm.ansicht_gespeichert);
    ASSERT_EQ(fm.Bilder.size(), regs->size());
    // The same flame comes out again: the maps of the work area do not depend on the frames.
    Flame_Export ex;
    ASSERT_TRUE(Flame_Text_Bauen(fm.Bilder, "test", {}, Flame_Kamera{}, palette_, ex)) << ex.Meldung;
    std::vector<double> alt, neu;
    std::string r1, r2;
    auto Koeff = [](const std::string& s, std::vector<double>& out, std::string& chaos) {
      const size_t ende = s.find("<farnwerk");  // the xforms' maps, not our notes
      for (size_t p = s.find("coefs=\""); p < ende; p = s.find("coefs=\"", p + 1)) {
        std::istringstream in(s.substr(p + 7, s.find('"', p + 7) - p - 7));
        for (double v; in >> v;) out.push_back(v);
        const size_t c = s.find("chaos=\"", p), e = s.find("/>", p);
        if (c < e) chaos += s.substr(c, s.find('"', c + 7) - c) + ";";
      }
    };
    Koeff(t, alt, r1);
    Koeff(ex.Text, neu, r2);
    ASSERT_EQ(alt.size(), neu.size());
    for (size_t i = 0; i < alt.size(); ++i) EXPECT_NEAR(alt[i], neu[i], 1e-9) << i;
    EXPECT_EQ(r1, r2);
    for (const char* w : {"weight=\"0.85\"", "color=\"1\"", "weight=\"0.6\""})
      EXPECT_EQ(t.find(w) != std::string::npos, ex.Text.find(w) != std::string::npos) << w;
  }
}

// Flames from elsewhere: xforms of regions interleaved, weights as shares, the linear weight
// scaling the map, an unused region's all-zero rows and a reference to a region without
// functions.
TEST_F(FlameTest, ChaosRowsGroupInterleavedXformsIntoRegions) {
  // Xforms 1 and 3 follow each other (region A), 2 follows 1 and 3 (B, refers to A), 4 follows
  // nothing (refers to an empty region) and has a zero row like 2 (nobody refers to B).
  const std::string x =
      "<xform weight=\"2\" color=\"0.5\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\" chaos=\"1 1 1 0\"/>\n"
      "<xform weight=\"1\" linear=\"0.5\" coefs=\"1 0 0 1 2 0\" chaos=\"0 0 0 0\"/>\n"
      "<xform weight=\"2\" color=\"0.9\" linear=\"1\" coefs=\"0.5 0 0 0.5 1 0\" chaos=\"1 1 1 0\"/>\n"
      "<xform weight=\"3\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 1\" chaos=\"0 0 0 0\"/>\n";
  const Flame_Datei d = Lesen(Flamme(x));
  const Flame_System& s = d.Systeme[0];
  ASSERT_TRUE(s.Fehler.empty()) << s.Fehler;
  EXPECT_EQ(s.Bereiche, 3);
  EXPECT_EQ(s.Bereich, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(s.Bezug, (std::vector<int>{0, 0, 0, 2}));
  // The linear variation's weight scales the map; y is mirrored.
  EXPECT_EQ(s.Xforms[1].a, 0.5);
  EXPECT_EQ(s.Xforms[1].e, 1.0);
  EXPECT_EQ(s.Xforms[3].f, -1.0);
  Flame_Modell fm;
  std::string m;
  ASSERT_TRUE(Flame_Bilder(s, fm, m)) << m;
  ASSERT_EQ(fm.Bilder.size(), 3u);
  Bereichs_Rec* A = Bereich_Bild_Lesen(fm.Bilder[0].data(), uint32_t(fm.Bilder[0].size()));
  Bereichs_Rec* B = Bereich_Bild_Lesen(fm.Bilder[1].data(), uint32_t(fm.Bilder[1].size()));
  Bereichs_Rec* C = Bereich_Bild_Lesen(fm.Bilder[2].data(), uint32_t(fm.Bilder[2].size()));
  ASSERT_TRUE(A && B && C);
  EXPECT_EQ(A->Anzahl_Fkt, 2);
  EXPECT_EQ(B->Anzahl_Fkt, 2);
  EXPECT_EQ(C->Anzahl_Fkt, 0);
  EXPECT_EQ(B->Funktion[1]->Bereich, 'A');
  EXPECT_EQ(B->Funktion[2]->Bereich, 'C');
  EXPECT_NEAR(A->Funktion[1]->Wahrscheinlichkeit, 0.5, 1e-11);
  EXPECT_NEAR(B->Funktion[2]->Wahrscheinlichkeit, 0.75, 1e-11);
  EXPECT_EQ(A->Funktion[1]->Farbe, 128);  // 0.5 * 255
  EXPECT_EQ(A->Funktion[2]->Farbe, 230);
  EXPECT_EQ(B->Funktion[1]->Farbe, 0);   // colour 0 is the palette's first entry
  // A's attractor, the segment [0, 2] x {0}, inside A's fitted frame.
  const Lin_Koeff& R = A->Rahmen.Koeff;
  EXPECT_NEAR(R.e + R.a / 2, 1.0, 1e-3);
  EXPECT_NEAR(R.a, 2.2, 1e-2);
  for (Bereichs_Rec* b : {A, B, C}) Bereich_Baum_Freigeben(b);
}

// Several flames are listed like the systems of an .ifs file; refused ones say why, the others
// load.
TEST_F(FlameTest, SeveralFlamesAreListedWithTheirRefusals) {
  const std::string t = "<?xml version=\"1.0\"?>\n<flames name=\"satz\">\n" +
                        Flamme("<xform weight=\"1\" coefs=\"0.5 0 0 0.5 0 0\" linear=\"1\"/>\n") +
                        "<flame name=\"kaputt\"><xform weight=\"1\" swirl=\"1\" coefs=\"1 0 0 1 0 0\"/></flame>\n"
                        "<flame name=\"Ünterschied\"><xform coefs=\"0.5 0 0 0.5 0 0\" linear=\"1\"/></flame>\n"
                        "</flames>\n";
  const Flame_Datei d = Lesen(t);
  ASSERT_EQ(d.Systeme.size(), 3u);
  EXPECT_TRUE(d.Systeme[0].Fehler.empty());
  EXPECT_EQ(d.Systeme[1].Name, "kaputt");
  EXPECT_EQ(d.Systeme[1].Fehler, platform::Cp437("Zeile 6: Xform 1: Variation \"swirl\" wird nicht unterstützt"));
  EXPECT_EQ(d.Systeme[2].Name, platform::Cp437("Ünterschied"));
  EXPECT_EQ(d.Systeme[2].Zeile, 7);
  std::string m;
  Flame_Modell fm;
  EXPECT_FALSE(Flame_Bilder(d.Systeme[1], fm, m));
  EXPECT_EQ(m, d.Systeme[1].Fehler);
  ASSERT_TRUE(Flame_Importieren(d.Systeme[2], fm, m)) << m;
  EXPECT_EQ(Anzahl_Bereiche, 1);
  EXPECT_EQ(Arbeitsbereich->Name.str(), platform::Cp437("Ünterschied"));
}

// Reading as the flame renderers draw -----------------------------------------------------------

// What a flame says about colour, palette, background, camera turn, symmetry, post and final
// transforms, read case by case: each case's xforms as maps in our orientation (y upward), where
// they send the point (1, 2), and their colours as palette entries.
TEST_F(FlameTest, ReaderCasesAsTheFlameRenderersDrawThem) {
  struct Xf {
    double x, y;   // the image of (1, 2)
    int farbe;     // palette entry
    double gewicht;
  };
  struct Fall {
    const char* was;
    std::string xforms, attr;
    std::vector<Xf> erwartet;
  };
  const std::string w = "<xform weight=\"0.5\" color=\"0.3\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\"/>\n";
  const double s3 = std::sqrt(3.0) / 2;
  // (1, 2) is (1, -2) in flame coordinates; a flame turn by t is a turn by -t here.
  const std::vector<Fall> faelle = {
      {"colour coordinates",
       "<xform color=\"0\" linear=\"1\" coefs=\"1 0 0 1 0 0\"/><xform color=\"1\" linear=\"1\" coefs=\"1 0 0 1 0 0\"/>"
       "<xform color=\"0.3\" linear=\"1\" coefs=\"1 0 0 1 0 0\"/><xform color=\"0.7 0.2\" linear=\"1\" coefs=\"1 0 0 1 0 0\"/>"
       "<xform color=\"0.999\" linear=\"1\" coefs=\"1 0 0 1 0 0\"/><xform color=\"2\" linear=\"1\" coefs=\"1 0 0 1 0 0\"/>",
       "", {{1, 2, 0, 1}, {1, 2, 255, 1}, {1, 2, 76, 1}, {1, 2, 179, 1}, {1, 2, 255, 1}, {1, 2, 255, 1}}},
      {"symmetry 3: two turns after the xform", w + "<symmetry kind=\"3\"/>", "",
       {{0.5, 1, 76, 0.5}, {-0.5 + 2 * s3, -s3 - 1, 0, 1}, {-0.5 - 2 * s3, s3 - 1, 255, 1}}},
      {"symmetry -2: the mirror, then the half turn, where it stands", "<symmetry kind=\"-2\"/>" + w, "",
       {{-1, 2, 255, 1}, {-1, -2, 0, 1}, {0.5, 1, 76, 0.5}}},
      {"symmetry 4: turns coloured 0, 1/2, 1", "<symmetry kind=\"4\"/>", "",
       {{2, -1, 0, 1}, {-1, -2, 128, 1}, {-2, 1, 255, 1}}},
      {"symmetry 1 adds nothing", w + "<symmetry kind=\"1\"/>", "", {{0.5, 1, 76, 0.5}}},
      {"post after the affine part",
       "<xform color=\"0\" linear=\"1\" coefs=\"0.5 0 0 0.5 1 0\" post=\"0 1 -1 0 0 0\"/>", "",
       // flame: (1, -2) -> (1.5, -1) -> turned: (1, 1.5); ours (1, -1.5)
       {{1, -1.5, 0, 1}}},
      {"the linear weight scales before the post",
       "<xform color=\"0\" linear=\"2\" coefs=\"1 0 0 1 0 0\" post=\"1 0 0 1 0.5 0\"/>", "", {{2.5, 4, 0, 1}}},
      {"final folded by conjugation",
       w + "<finalxform color=\"1\" linear=\"1\" coefs=\"2 0 0 2 1 0\"/>", "",
       // F W F^-1 with W = x / 2 and F = 2 x + (1, 0): x / 2 + (0.5, 0); the colour the final
       // plots, 0.3 halfway to 1 (its default speed): 0.65
       {{1, 1, 166, 0.5}}},
      {"final with a turn", "<finalxform linear=\"1\" coefs=\"0 1 -1 0 0 0\"/>" + w, "", {{0.5, 1, 38, 0.5}}},
      {"final of speed 0 keeps the colours",
       "<finalxform color=\"1\" color_speed=\"0\" linear=\"1\" coefs=\"0 1 -1 0 0 0\"/>" + w, "", {{0.5, 1, 76, 0.5}}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    const Flame_Datei d = Lesen(Flamme(f.xforms, f.attr));
    ASSERT_EQ(d.Systeme.size(), 1u);
    const Flame_System& sys = d.Systeme[0];
    ASSERT_TRUE(sys.Fehler.empty()) << sys.Fehler;
    ASSERT_EQ(sys.Xforms.size(), f.erwartet.size());
    for (size_t i = 0; i < f.erwartet.size(); ++i) {
      const Flame_Xform& x = sys.Xforms[i];
      EXPECT_NEAR(x.a * 1 + x.b * 2 + x.e, f.erwartet[i].x, 1e-12) << "xform " << i + 1;
      EXPECT_NEAR(x.c * 1 + x.d * 2 + x.f, f.erwartet[i].y, 1e-12) << "xform " << i + 1;
      EXPECT_EQ(Flame_Farbindex(x.farbe), f.erwartet[i].farbe) << "xform " << i + 1;
      EXPECT_EQ(x.gewicht, f.erwartet[i].gewicht) << "xform " << i + 1;
    }
  }

  // A final xform that is not linear-invertible pictures a line or a point: refused (see the
  // refusals); one that turns keeps the attractor's shape, turned: the conjugate's fixed point
  // is F of the fixed point.
  {
    const Flame_Datei d = Lesen(Flamme("<xform linear=\"1\" coefs=\"0.5 0 0 0.5 2 0\"/>"
                                       "<finalxform linear=\"1\" coefs=\"0 1 -1 0 0 0\"/>"));
    const Flame_Xform& x = d.Systeme[0].Xforms[0];
    // W's fixed point (4, 0) in flame terms; F turns it to (0, 4); ours (0, -4).
    EXPECT_NEAR(x.a * 0 + x.b * -4 + x.e, 0, 1e-12);
    EXPECT_NEAR(x.c * 0 + x.d * -4 + x.f, -4, 1e-12);
  }
}

// The flame's look: its palette (as <color> entries or hex), background, tone, estimator,
// supersampling, quality, turn and colour speed; a flame that says nothing gets the flame
// renderers' defaults, and a palette with a gap is not taken.
TEST_F(FlameTest, ReaderKeepsTheFlamesLook) {
  std::string farben, hex;
  for (int i = 0; i < 256; ++i) {
    farben += "<color index=\"" + std::to_string(i) + "\" rgb=\"" + std::to_string(i) + " " + std::to_string(255 - i) +
              " " + std::to_string(i / 2) + "\"/>\n";
    char h[8];
    std::snprintf(h, sizeof h, "%02X%02x%02X", i, 255 - i, i / 2);
    hex += h;
    if (i % 8 == 7) hex += "\n";
  }
  const std::string x = "<xform weight=\"1\" color=\"0.5\" color_speed=\"0.25\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\"/>\n";
  const std::string attr =
      " rotate=\"30\" background=\"0 0.5 1\" gamma=\"3\" brightness=\"8\" vibrancy=\"0.5\" estimator_radius=\"5\""
      " estimator_curve=\"0.6\" supersample=\"3\" quality=\"200\"";
  for (const std::string& pal : {farben, "<palette count=\"256\" format=\"RGB\">\n" + hex + "</palette>\n"}) {
    const Flame_Datei d = Lesen(Flamme(x + pal, attr));
    const Flame_System& s = d.Systeme[0];
    ASSERT_TRUE(s.Fehler.empty()) << s.Fehler;
    ASSERT_TRUE(s.hat_palette);
    EXPECT_EQ(s.Palette[0], (std::array<uint8_t, 3>{0, 255, 0}));
    EXPECT_EQ(s.Palette[200], (std::array<uint8_t, 3>{200, 55, 100}));
    EXPECT_EQ(s.Kamera.drehung, 30);
    const Bild_Einstellungen& e = s.Bild;
    EXPECT_EQ(e.hintergrund, Bild_Hintergrund::Farbe);
    EXPECT_EQ(int(e.hg_r), 0);
    EXPECT_EQ(int(e.hg_g), 128);
    EXPECT_EQ(int(e.hg_b), 255);
    EXPECT_EQ(e.gamma, 3);
    EXPECT_EQ(e.helligkeit, 2);  // brightness 4 is our 1
    EXPECT_EQ(e.vibrancy, 0.5);
    EXPECT_EQ(e.schaetzer, 5);
    EXPECT_EQ(e.kurve, 0.6);
    EXPECT_EQ(e.ueberabtastung, 3);
    EXPECT_EQ(e.mischung, 0.25);
    EXPECT_EQ(e.qualitaet, 200);
    // The import carries palette and settings along.
    Flame_Modell fm;
    std::string m;
    ASSERT_TRUE(Flame_Bilder(s, fm, m)) << m;
    EXPECT_TRUE(fm.hat_palette);
    EXPECT_EQ(fm.Palette, s.Palette);
    EXPECT_EQ(fm.Ansicht.Bild.gamma, 3);
  }
  // Nothing said: the flame renderers' defaults; a palette with a gap is no palette.
  std::string luecke = farben;
  luecke.erase(luecke.find("<color index=\"17\""), luecke.find("<color index=\"18\"") - luecke.find("<color index=\"17\""));
  const Flame_Datei d = Lesen(Flamme(x + luecke));
  const Flame_System& s = d.Systeme[0];
  EXPECT_FALSE(s.hat_palette);
  EXPECT_EQ(s.Bild.hintergrund, Bild_Hintergrund::Farbe);
  EXPECT_EQ(int(s.Bild.hg_r) + s.Bild.hg_g + s.Bild.hg_b, 0);
  EXPECT_EQ(s.Bild.gamma, 4);
  EXPECT_EQ(s.Bild.helligkeit, 1);
  EXPECT_EQ(s.Bild.ueberabtastung, 1);
  EXPECT_EQ(s.Kamera.drehung, 0);
  // Values beyond our ranges are taken at the nearest end.
  const Flame_Datei g = Lesen(Flamme(x, " gamma=\"50\" brightness=\"0\" supersample=\"9\""));
  EXPECT_EQ(g.Systeme[0].Bild.gamma, Bild_Gamma.hi);
  EXPECT_EQ(g.Systeme[0].Bild.helligkeit, Bild_Helligkeit.lo);
  EXPECT_EQ(g.Systeme[0].Bild.ueberabtastung, Bild_Ueberabtastung_Max);
}

// Our export says the look in the flame renderers' terms and comes back with it; the flame is
// named after its system.
TEST_F(FlameTest, ExportCarriesTheLookAndTheSystemsName) {
  MRFS_Ansicht a;
  a.Bild.gamma = 3.5;
  a.Bild.helligkeit = 0.5;
  a.Bild.vibrancy = 0.25;
  a.Bild.hintergrund = Bild_Hintergrund::Farbe;
  a.Bild.hg_r = 255, a.Bild.hg_g = 0, a.Bild.hg_b = 51;
  a.Bild.schaetzer = 4;
  a.Bild.kurve = 0.7;
  a.Bild.ueberabtastung = 3;
  a.Bild.mischung = 0.75;
  a.Bild.qualitaet = 120;
  a.Bild.ton = Bild_Ton::Flam3;
  a.Bild.gamma_schwelle = 0.125;
  a.Bild.lichter = 0.5;
  Flame_Kamera k;
  k.drehung = -12.5;
  std::vector<std::vector<uint8_t>> bilder = {Bild(Farn[0])};
  Flame_Export ex;
  ASSERT_TRUE(Flame_Text_Bauen(bilder, Flame_Systemname(bilder, "datei"), a, k, palette_, ex)) << ex.Meldung;
  for (const char* w : {"name=\"Farn\"", "rotate=\"-12.5\"", "brightness=\"2\"", "gamma=\"3.5\"", "vibrancy=\"0.25\"",
                        "background=\"1 0 0.2\"", "estimator_radius=\"4\"", "estimator_curve=\"0.7\"",
                        "supersample=\"3\"", "color_speed=\"0.75\"", "quality=\"120\"", "gamma_threshold=\"0.125\"",
                        "highlight_power=\"0.5\"", "tone=\"flam3\""})
    EXPECT_NE(ex.Text.find(w), std::string::npos) << w;
  const Flame_Datei d = Lesen(ex.Text);
  const Flame_System& s = d.Systeme[0];
  EXPECT_EQ(s.Name, "Farn");
  EXPECT_EQ(s.Kamera.drehung, -12.5);
  Flame_Modell fm;
  std::string m;
  ASSERT_TRUE(Flame_Bilder(s, fm, m)) << m;
  const Bild_Einstellungen& e = fm.Ansicht.Bild;
  EXPECT_EQ(e.gamma, 3.5);
  EXPECT_EQ(e.helligkeit, 0.5);
  EXPECT_EQ(e.vibrancy, 0.25);
  EXPECT_EQ(e.hintergrund, Bild_Hintergrund::Farbe);
  EXPECT_EQ(int(e.hg_b), 51);
  EXPECT_EQ(e.schaetzer, 4);
  EXPECT_EQ(e.kurve, 0.7);
  EXPECT_EQ(e.ueberabtastung, 3);
  EXPECT_EQ(e.mischung, 0.75);
  EXPECT_EQ(e.qualitaet, 120);
  EXPECT_EQ(e.ton, Bild_Ton::Flam3);
  EXPECT_EQ(e.gamma_schwelle, 0.125);
  EXPECT_EQ(e.lichter, 0.5);
  // Every function's colour comes back as it was, 0 and 255 included.
  Bereichs_Rec* A = Bereich_Bild_Lesen(fm.Bilder[0].data(), uint32_t(fm.Bilder[0].size()));
  ASSERT_TRUE(A);
  for (int j = 1; j <= A->Anzahl_Fkt; ++j) EXPECT_EQ(A->Funktion[j]->Farbe, Farn[0].fkt[j - 1].farbe);
  Bereich_Baum_Freigeben(A);
  // The transparent and the palette background come back as such (the flame says a colour).
  for (Bild_Hintergrund h : {Bild_Hintergrund::Transparent, Bild_Hintergrund::Palette}) {
    a.Bild.hintergrund = h;
    ASSERT_TRUE(Flame_Text_Bauen(bilder, "x", a, k, palette_, ex));
    EXPECT_NE(ex.Text.find("background=\"0 1 0\""), std::string::npos) << "palette entry 0";
    Flame_Modell gm;
    ASSERT_TRUE(Flame_Bilder(Lesen(ex.Text).Systeme[0], gm, m)) << m;
    EXPECT_EQ(gm.Ansicht.Bild.hintergrund, h);
  }
  // In our own tone, on a light ground: the flame renderers get the brightness and a palette
  // darkened by the note's ink that draw it like ours, and the file comes back in our tone at
  // our brightness, in our palette.
  a.Bild.ton = Bild_Ton::Farnwerk;
  a.Bild.hintergrund = Bild_Hintergrund::Farbe;
  a.Bild.hg_r = a.Bild.hg_g = a.Bild.hg_b = 255;
  k.breite = 200, k.hoehe = 150, k.massstab = 120, k.mitte_x = 0.5, k.mitte_y = -0.5;
  ASSERT_TRUE(Flame_Text_Bauen(bilder, "x", a, k, palette_, ex));
  EXPECT_NE(ex.Text.find("tone=\"farnwerk\" brightness=\"0.5\""), std::string::npos);
  const Flame_Datei eigen_datei = Lesen(ex.Text);
  const Flame_System& eigen = eigen_datei.Systeme[0];
  ASSERT_TRUE(eigen.Angaben.Hat_Palette) << "dense ink on white is deeper than the palette";
  EXPECT_LT(eigen.Angaben.Farbfaktor, 1);
  EXPECT_TRUE(eigen.Palette == Flame_Dunkler(palette_, eigen.Angaben.Farbfaktor));
  Flame_Modell em;
  ASSERT_TRUE(Flame_Bilder(eigen, em, m)) << m;
  EXPECT_EQ(em.Ansicht.Bild.ton, Bild_Ton::Farnwerk);
  EXPECT_EQ(em.Ansicht.Bild.helligkeit, 0.5);
  EXPECT_TRUE(em.Palette == palette_);
  // On black light grows brighter in both tones: the palette goes out as it is.
  a.Bild.hg_r = a.Bild.hg_g = a.Bild.hg_b = 0;
  ASSERT_TRUE(Flame_Text_Bauen(bilder, "x", a, k, palette_, ex));
  EXPECT_EQ(ex.Text.find(" ink=\""), std::string::npos);
  EXPECT_TRUE(Lesen(ex.Text).Systeme[0].Palette == palette_);
  a.Bild.hg_r = a.Bild.hg_g = a.Bild.hg_b = 255;
  ASSERT_TRUE(Flame_Text_Bauen(bilder, "x", a, k, palette_, ex));
  // A flame whose palette another program changed keeps that palette.
  std::string anders = ex.Text;
  const size_t c0 = anders.find("<color index=\"0\" rgb=\"");
  ASSERT_NE(c0, std::string::npos);
  anders.replace(c0, anders.find("/>", c0) - c0, "<color index=\"0\" rgb=\"1 2 3\"");
  Flame_Modell am;
  ASSERT_TRUE(Flame_Bilder(Lesen(anders).Systeme[0], am, m)) << m;
  EXPECT_EQ(am.Palette[0][2], 3);
  // A flame of the flame renderers comes in in their tone, highlights clipped, linear below 0.01.
  const Flame_Datei fremd_datei = Lesen("<flame><xform weight=\"1\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\"/></flame>");
  const Flame_System& fremd = fremd_datei.Systeme[0];
  EXPECT_EQ(fremd.Bild.ton, Bild_Ton::Flam3);
  EXPECT_EQ(fremd.Bild.gamma_schwelle, 0.01);
  EXPECT_EQ(fremd.Bild.lichter, -1);
  // Regions of different names go by the file's.
  bilder.push_back(Bild(Zwei[1]));
  EXPECT_EQ(Flame_Systemname(bilder, "datei"), "datei");
}

// A flame's camera (size, centre, scale, zoom, rotate) is the picture frame, and the frame goes
// out as the same camera again, to the last bit: y and the turn change sign, zoom joins the scale.
TEST_F(FlameTest, TheCameraIsThePictureFrameAndBackExactly) {
  const Flame_Datei d = Lesen(
      "<flame name=\"k\" size=\"1600 900\" center=\"0.1 -0.30000000000000004\" scale=\"123.456789\" zoom=\"0.5\" "
      "rotate=\"-33.3\">\n<xform weight=\"1\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\"/>\n</flame>\n");
  ASSERT_EQ(d.Systeme.size(), 1u);
  const Flame_System& s = d.Systeme[0];
  Flame_Modell fm;
  std::string m;
  ASSERT_TRUE(Flame_Bilder(s, fm, m)) << m;
  ASSERT_TRUE(fm.Ausschnitt.gesetzt);
  const Kamera& k = fm.Ausschnitt.kamera;
  EXPECT_EQ(k.breite, 1600);
  EXPECT_EQ(k.hoehe, 900);
  EXPECT_EQ(k.mitte_x, 0.1);
  EXPECT_EQ(k.mitte_y, 0.30000000000000004);
  EXPECT_EQ(k.massstab, 123.456789 * std::exp2(0.5));
  EXPECT_EQ(k.drehung, 33.3);
  EXPECT_EQ(k.streckung, 1);
  // Out as a flame and in again: the same frame, every number.
  Flame_Export ex;
  ASSERT_TRUE(Flame_Text_Bauen(fm.Bilder, "k", fm.Ansicht, Flame_aus_Kamera(k), palette_, ex)) << ex.Meldung;
  const Flame_Datei e = Lesen(ex.Text);
  Flame_Modell gm;
  ASSERT_TRUE(Flame_Bilder(e.Systeme[0], gm, m)) << m;
  ASSERT_TRUE(gm.Ausschnitt.gesetzt);
  const Kamera& j = gm.Ausschnitt.kamera;
  EXPECT_EQ(j.breite, k.breite);
  EXPECT_EQ(j.hoehe, k.hoehe);
  EXPECT_EQ(j.mitte_x, k.mitte_x);
  EXPECT_EQ(j.mitte_y, k.mitte_y);
  EXPECT_EQ(j.massstab, k.massstab);
  EXPECT_EQ(j.drehung, k.drehung);
  // Our own flame of a model without a frame comes back without one (as before the frame).
  ASSERT_TRUE(Flame_Text_Bauen(fm.Bilder, "k", fm.Ansicht, Flame_aus_Kamera(k), palette_, ex, false));
  ASSERT_TRUE(Flame_Bilder(Lesen(ex.Text).Systeme[0], gm, m)) << m;
  EXPECT_FALSE(gm.Ausschnitt.gesetzt);
  // Importing sets the model's frame.
  ASSERT_TRUE(Flame_Importieren(e.Systeme[0], gm, m)) << m;
  EXPECT_TRUE(Modell_Ausschnitt.gesetzt);
  EXPECT_EQ(Modell_Ausschnitt.kamera.drehung, 33.3);
}

// Refusals ---------------------------------------------------------------------------------------

TEST_F(FlameTest, UnsupportedFeaturesRefuseTheFlameWithTheirLine) {
  struct Fall {
    std::string xforms, attr, meldung;
  };
  const std::string ok = "<xform weight=\"1\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\"/>\n";
  std::string viele, sechzehn, bereiche;
  for (int i = 0; i < 226; ++i) viele += ok;
  for (int i = 0; i < 16; ++i) sechzehn += ok;
  // 16 regions of one function each, every one referring to the next.
  for (int i = 0; i < 16; ++i) {
    std::string row;
    for (int j = 0; j < 16; ++j) row += (j ? " " : "") + std::string(j == (i + 1) % 16 ? "1" : "0");
    bereiche += "<xform weight=\"1\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\" chaos=\"" + row + "\"/>\n";
  }
  const std::vector<Fall> faelle = {
      {"<xform weight=\"1\" linear=\"1\" spherical=\"0.3\" coefs=\"1 0 0 1 0 0\"/>\n", "",
       "Zeile 2: Xform 1: Variation \"spherical\" wird nicht unterstützt"},
      {ok + "<xform weight=\"1\" linear3D=\"1\" coefs=\"1 0 0 1 0 0\"/>\n", "",
       "Zeile 3: Xform 2: 3-D-Variation \"linear3D\" wird nicht unterstützt"},
      {ok, " cam_pitch=\"0.4\"", "Zeile 1: 3-D-Kamera (cam_pitch) wird nicht unterstützt"},
      {"<xform weight=\"1\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\" chaos=\"0.5\"/>\n", "",
       "Zeile 2: Xform 1: Xaos-Gewicht 0.5 wird nicht unterstützt (nur 0 oder 1)"},
      {ok + "<xform weight=\"1\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\" opacity=\"0\"/>\n", "",
       "Zeile 3: Xform 2: Deckkraft (opacity) wird nicht unterstützt"},
      {ok + "<finalxform linear=\"1\" coefs=\"1 2 0.5 1 0 0\"/>\n", "", "Zeile 3: Final-Xform ist nicht umkehrbar"},
      {ok + "<finalxform coefs=\"1 0 0 1 0 0\"/>\n", "", "Zeile 3: Final-Xform ist nicht umkehrbar"},
      {ok + "<finalxform linear=\"1\" julia=\"0.5\" coefs=\"1 0 0 1 0 0\"/>\n", "",
       "Zeile 3: Final-Xform: Variation \"julia\" wird nicht unterstützt"},
      {ok + "<finalxform linear=\"1\" coefs=\"1 0 0 1 0 0\"/><finalxform linear=\"1\" coefs=\"1 0 0 1 0 0\"/>\n",
       "", "Zeile 3: mehr als eine Final-Xform"},
      {ok + "<symmetry kind=\"2.5\"/>\n", "", "Zeile 3: Symmetrie braucht eine ganze Zahl als \"kind\""},
      {"<xform weight=\"1\" linear=\"1\" coefs=\"1 0 0 1 0\"/>\n", "",
       "Zeile 2: Xform 1: \"coefs\" braucht sechs Zahlen"},
      {"<xform weight=\"1\" linear=\"1\" coefs=\"1 0 0 1 0 nan\"/>\n", "",
       "Zeile 2: Xform 1: \"coefs\" braucht sechs Zahlen"},
      {"<xform weight=\"1\" linear=\"1\"/>\n", "", "Zeile 2: Xform 1: \"coefs\" fehlt"},
      {"<xform weight=\"-1\" linear=\"1\" coefs=\"1 0 0 1 0 0\"/>\n", "", "Zeile 2: Xform 1: negatives Gewicht"},
      {"", "", "Zeile 1: Flamme ohne Xform"},
      {viele, "", "Mehr als 225 Xforms"},
      {sechzehn, "", "Zeile 1: Mehr als 15 Xforms in einem Bereich"},
      {bereiche, "", "Zeile 1: Mehr als 15 Bereiche"},
      // Rows that overlap without being equal describe no regions.
      {"<xform linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\" chaos=\"1 1 0\"/>\n"
       "<xform linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\" chaos=\"0 1 1\"/>\n"
       "<xform linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\" chaos=\"1 1 0\"/>\n",
       "", "Zeile 3: Xform 2: Xaos-Zeile überschneidet die von Xform 1, die Xforms bilden keine Bereiche"},
  };
  for (const Fall& f : faelle) {
    const Flame_Datei d = Lesen(Flamme(f.xforms, f.attr));
    ASSERT_EQ(d.Systeme.size(), 1u);
    EXPECT_EQ(d.Systeme[0].Fehler, platform::Cp437(f.meldung));
  }
  // What does not change the map is accepted: colour settings, unused variations, text values
  // of other programs, opacity 1.
  const Flame_Datei d = Lesen(Flamme(
      "<xform weight=\"1\" color=\"0.3\" symmetry=\"0.5\" color_speed=\"0.5\" animate=\"1\" swirl=\"0\" "
      "opacity=\"1\" draw_mode=\"NORMAL\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\" post=\"1 0 0 1 0 0\"/>\n"
      "<edit nick=\"x\"><edit><flame name=\"old\"/></edit></edit>\n"));
  EXPECT_TRUE(d.Systeme[0].Fehler.empty()) << d.Systeme[0].Fehler;
  EXPECT_EQ(d.Systeme.size(), 1u) << "a flame inside an edit history is not one of the file's";
}

TEST_F(FlameTest, MalformedAndHostileFilesAreRefusedWithOneLine) {
  struct Fall {
    std::string text, meldung;
  };
  const std::string laughs =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
      " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
      " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
      " <!ENTITY lol9 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n]>\n"
      "<flame name=\"&lol9;\"><xform coefs=\"1 0 0 1 0 0\"/></flame>\n";
  const std::string extern_ =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE flame SYSTEM \"http://example.invalid/x.dtd\">\n<flame/>\n";
  std::string tief;
  for (int i = 0; i < 300; ++i) tief += "<a>";
  std::string flammen = "<flames>";
  for (size_t i = 0; i <= Flame_Max_Flammen; ++i) flammen += "<flame/>";
  flammen += "</flames>";
  const std::vector<Fall> faelle = {
      {"<flame name=\"x\"><xform coefs=\"1 0 0 1 0 0\"/>", "Flame-Datei fehlerhaft (Zeile 1, Spalte 45): Datei endet vorzeitig"},
      {"<flame name=\"x\">\n<xform coefs=\"1 0 0 1 0 0\"/>\n</flam>",
       "Flame-Datei fehlerhaft (Zeile 3, Spalte 3): End-Tag passt nicht zum Start-Tag"},
      {"<flame name=\"x\" name=\"y\"/>", "Flame-Datei fehlerhaft (Zeile 1, Spalte 17): Attribut doppelt"},
      {"\x01\x02 binary", "Flame-Datei fehlerhaft (Zeile 1, Spalte 1): ungültiges Zeichen"},
      {"<flames>\n  <flame name=x/>\n</flames>", "Flame-Datei fehlerhaft (Zeile 2, Spalte 15): ungültiges Zeichen"},
      {"<flame/>\n<flame/>", "Flame-Datei fehlerhaft (Zeile 2, Spalte 1): Text nach dem Ende des Dokuments"},
      {"<flame name=\"&amp\"/>", "Flame-Datei fehlerhaft (Zeile 1, Spalte 18): ungültiges Zeichen"},
      {"<flame name=\"&#1;\"/>", "Flame-Datei fehlerhaft (Zeile 1, Spalte 14): ungültiger Zeichenverweis"},
      {"<?xml version=\"1.0\" encoding=\"EBCDIC-XY\"?><flame/>",
       "Flame-Datei fehlerhaft (Zeile 1, Spalte 31): unbekannte oder falsche Zeichenkodierung"},
      {"", "Flame-Datei ist leer"},
      {" \r\n\t", "Flame-Datei ist leer"},
      {"<flames><other/></flames>", "Flame-Datei enthält keine Flamme"},
      {laughs, "Zeile 2: XML mit DTD wird nicht gelesen"},
      {extern_, "Zeile 2: XML mit DTD wird nicht gelesen"},
      {tief, "Zeile 1: XML zu tief verschachtelt"},
      {flammen, "Mehr als 1000 Flammen in der Datei"},
      {std::string(Flame_Max_Dateigroesse + 1, ' '), "Flame-Datei ist zu groß"},
  };
  for (const Fall& f : faelle) {
    Flame_Datei d;
    d.Systeme.resize(1);  // left as it was on refusal
    std::string m;
    EXPECT_FALSE(Flame_Text_Lesen(f.text, d, m)) << f.meldung;
    EXPECT_EQ(m, platform::Cp437(f.meldung));
    EXPECT_EQ(d.Systeme.size(), 1u);
  }
}

// Every cut of a file of ours gets an answer: the whole flame or one line, never a crash.
TEST_F(FlameTest, EveryCutOfAFileIsAnsweredCleanly) {
  const std::string t = Text(Zwei);
  std::mt19937 gen(3);
  // Only the final line break may go: without it the file is still whole.
  ASSERT_EQ(t.back(), '\n');
  for (size_t n = 0; n < t.size() - 1; n += 1 + gen() % 7) {
    Flame_Datei d;
    std::string m;
    if (Flame_Text_Lesen(t.substr(0, n), d, m)) {
      ADD_FAILURE() << "a cut at " << n << " read as a whole file";
    } else {
      ASSERT_FALSE(m.empty());
      ASSERT_EQ(m.find('\n'), std::string::npos);
    }
  }
  // Bytes changed at random: an answer every time, and a flame that reads imports or says why.
  for (int i = 0; i < 300; ++i) {
    std::string s = t;
    for (int k = 0; k < 3; ++k) s[gen() % s.size()] = "<>\"&=/ 0.5-9e"[gen() % 13];
    Flame_Datei d;
    std::string m;
    if (!Flame_Text_Lesen(s, d, m)) continue;
    for (const Flame_System& sys : d.Systeme) {
      Flame_Modell fm;
      if (!Flame_Bilder(sys, fm, m)) {
        ASSERT_FALSE(m.empty());
      }
    }
  }
}

// A 100 MB attribute is refused unread: no time spent, no memory taken.
TEST_F(FlameTest, AHundredMegabyteAttributeIsRefusedWithoutReadingIt) {
  {
    std::ofstream out(Pfad("gross.flame"), std::ios::binary);
    out << "<flame name=\"";
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) out << block;
    out << "\"/>";
  }
  rusage vorher{}, nachher{};
  getrusage(RUSAGE_SELF, &vorher);
  Flame_Datei d;
  std::string m;
  EXPECT_FALSE(Flame_Datei_Lesen(Pfad("gross.flame"), d, m));
  getrusage(RUSAGE_SELF, &nachher);
  EXPECT_EQ(m, platform::Cp437("Flame-Datei ist zu groß"));
  EXPECT_LT(nachher.ru_maxrss - vorher.ru_maxrss, 32 * 1024) << "kilobytes of peak memory grown";
  EXPECT_FALSE(Flame_Datei_Lesen(Pfad("fehlt.flame"), d, m));
  EXPECT_EQ(m, platform::Cp437("Datei kann nicht gelesen werden"));
}

// Export notes and refusals -----------------------------------------------------------------------

TEST_F(FlameTest, ExportSaysWhatAFlameCannotShow) {
  std::vector<Reg> nl = Zwei;
  nl[1].fkt[1].nl = true;
  // A third region that only draws A's copy: nobody refers to it.
  nl.push_back({'C', {0.3, 0, 0, 0.3, 0.1, 0.1}, {{{0.5, 0, 0, 0.5, 0, 0}, 'A', 1}}});
  std::vector<std::vector<uint8_t>> bilder;
  for (const Reg& r : nl) bilder.push_back(Bild(r));
  Flame_Export ex;
  ASSERT_TRUE(Flame_Text_Bauen(bilder, "n", {}, Flame_Kamera{}, palette_, ex)) << ex.Meldung;
  EXPECT_EQ(ex.Meldung, platform::Cp437("Nichtlinear, als affine Näherung exportiert: B2; auf Bereich C bezieht "
                                        "sich keine Funktion: flam3 rendert diese Flamme nicht"));
  // Our notes bring the mesh back; without them the flame's xform is the mesh's fit: the map
  // its grid was bent from plus the least-squares fit of the bend 0.01 u v over the grid
  // {0, 1/3, 2/3, 1}^2, which is 0.01 ((u + v) / 2 - 1/4).
  std::string ohne = ex.Text;
  ohne.erase(ohne.find("  <farnwerk"));
  ohne += "</flame>\n";
  for (const bool notiert : {true, false}) {
    const Flame_Datei d = Lesen(notiert ? ex.Text : ohne);
    ASSERT_TRUE(d.Systeme[0].Fehler.empty()) << d.Systeme[0].Fehler;
    Flame_Modell fm;
    std::string m;
    ASSERT_TRUE(Flame_Bilder(d.Systeme[0], fm, m)) << m;
    Bereichs_Rec* B = Bereich_Bild_Lesen(fm.Bilder[1].data(), uint32_t(fm.Bilder[1].size()));
    ASSERT_TRUE(B);
    const Funktions_Rec& F = *B->Funktion[2];
    if (notiert) {
      ASSERT_FALSE(F.Linear);
      Bereichs_Rec* alt = Bereich_Bild_Lesen(bilder[1].data(), uint32_t(bilder[1].size()));
      for (int p = 0; p < 16; ++p) {
        EXPECT_EQ(F.NL->Punkt[p].x, alt->Funktion[2]->NL->Punkt[p].x) << p;
        EXPECT_EQ(F.NL->Punkt[p].y, alt->Funktion[2]->NL->Punkt[p].y) << p;
      }
      Bereich_Baum_Freigeben(alt);
    } else {
      // In the work area: the new frame o the new map o its inverse = the old frame o the fit
      // o its inverse (the frames themselves are fitted anew).
      ASSERT_TRUE(F.Linear);
      const Lin_Koeff fit = {0.5 + 0.005, 0.1 + 0.005, 0, 0.5, 0.5 - 0.0025, 0};
      const Lin_Koeff &R = nl[1].rahmen, &S = B->Rahmen.Koeff;
      for (const auto& [u, v] : {std::pair{0.2, 0.3}, {0.9, 0.1}, {0.5, 0.8}}) {
        const auto [x, y] = Anwenden(R, Anwenden(fit, Invers_Anwenden(R, u, v)));
        const auto [x2, y2] = Anwenden(S, Anwenden(*F.Lin, Invers_Anwenden(S, u, v)));
        EXPECT_NEAR(x, x2, 1e-9);
        EXPECT_NEAR(y, y2, 1e-9);
      }
    }
    Bereich_Baum_Freigeben(B);
  }

  // Two plain IFS side by side: the flame's chain stays in one of them.
  const std::vector<Reg> getrennt = {{'A', {1, 0, 0, 1, 0, 0}, {{{0.5, 0, 0, 0.5, 0, 0}, 'A', 1}}},
                                      {'B', {1, 0, 0, 1, 0, 0}, {{{0.5, 0, 0, 0.5, 0, 0}, 'B', 1}}}};
  bilder.clear();
  for (const Reg& r : getrennt) bilder.push_back(Bild(r));
  ASSERT_TRUE(Flame_Text_Bauen(bilder, "n", {}, Flame_Kamera{}, palette_, ex));
  EXPECT_EQ(ex.Meldung, platform::Cp437("Bereich B ist nicht von allen anderen erreichbar: flam3 zeigt nicht alle Bereiche"));
  // Alone, the note about a region nobody refers to starts the line.
  bilder.clear();
  for (const Reg& r : std::vector<Reg>{nl[0], nl[2]}) bilder.push_back(Bild(r));
  bilder[0] = Bild({'A', {0.4, 0, 0, 0.4, 0.05, 0.3}, {{{0.5, 0, 0, 0.5, 0, 0}, 'A', 1}}});
  ASSERT_TRUE(Flame_Text_Bauen(bilder, "n", {}, Flame_Kamera{}, palette_, ex));
  EXPECT_EQ(ex.Meldung, platform::Cp437("Auf Bereich C bezieht sich keine Funktion: flam3 rendert diese Flamme nicht"));

  struct Fall {
    std::vector<Reg> regs;
    std::string meldung;
  };
  const std::vector<Fall> faelle = {
      {{{'A', {1, 0, 0, 1, 0, 0}, {}}}, "Keine Funktion zu exportieren"},
      {{{'A', {1, 0, 0, 1, 0, 0}, {{{0.5, 0, 0, 0.5, 0, 0}, 'B', 1}}}, {'B', {1, 1, 1, 1, 0, 0}, {}}},
       "Rahmen von Bereich B ist entartet"},
  };
  for (const Fall& f : faelle) {
    bilder.clear();
    for (const Reg& r : f.regs) bilder.push_back(Bild(r));
    EXPECT_FALSE(Flame_Text_Bauen(bilder, "n", {}, Flame_Kamera{}, palette_, ex));
    EXPECT_EQ(ex.Meldung, platform::Cp437(f.meldung));
  }
  // Nothing loaded: nothing written; a folder that is missing: the old file stays.
  std::string meldung;
  EXPECT_FALSE(Flame_Exportieren(Pfad("leer.flame"), {}, Flame_Kamera{}, palette_, meldung));
  EXPECT_EQ(meldung, platform::Cp437("Kein IFS geladen"));
  EXPECT_FALSE(fs::exists(Pfad("leer.flame")));
  Laden(Farn);
  EXPECT_FALSE(Flame_Exportieren(Pfad("fehlt/x.flame"), {}, Flame_Kamera{}, palette_, meldung));
  EXPECT_EQ(meldung, platform::Cp437("Nicht exportiert: Verzeichnis fehlt"));
}

// A refused import leaves the model as it was.
TEST_F(FlameTest, RefusedImportLeavesTheModel) {
  Laden(Zwei);
  const std::vector<std::vector<uint8_t>> vorher = Bilder();
  const Flame_Datei d = Lesen(
      "<flames>" + Flamme("<xform linear=\"1\" coefs=\"2 0 0 2 1 1\"/>\n") +
      Flamme("<xform linear=\"1\" julia=\"1\" coefs=\"0.5 0 0 0.5 0 0\"/>\n") + "</flames>");
  for (const Flame_System& s : d.Systeme) {
    Flame_Modell fm;
    std::string m;
    EXPECT_FALSE(Flame_Importieren(s, fm, m));
    EXPECT_FALSE(m.empty());
    EXPECT_EQ(Bilder(), vorher);
  }
  Flame_Modell fm;
  std::string m;
  Flame_Bilder(d.Systeme[0], fm, m);
  EXPECT_EQ(m, platform::Cp437("Flamme hat keinen beschränkten Attraktor"));
}

}  // namespace
}  // namespace farnwerk

namespace farnwerk {
namespace {

// Xforms of different colour speeds: the speed most share is the blend, the others (the turn
// that symmetry adds keeps the colour: speed 0) keep their own per function, go out as each
// xform's color_speed and come back as they were; an .mfs keeps them (after a film of length 0
// when there is no film), and loading another model forgets them.
TEST_F(FlameTest, ColourSpeedsOfSingleXformsAreKept) {
  const Flame_Datei d = Lesen(
      "<flame name=\"t\"><xform weight=\"1\" color=\"0\" color_speed=\"0.5\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\"/>"
      "<xform weight=\"1\" color=\"1\" color_speed=\"0.9\" linear=\"1\" coefs=\"0.5 0 0 0.5 0.5 0\"/>"
      "<xform weight=\"1\" color=\"0.5\" color_speed=\"0.5\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0.5\"/>"
      "<symmetry kind=\"2\"/></flame>");
  Flame_Modell fm;
  std::string m;
  ASSERT_TRUE(Flame_Bilder(d.Systeme[0], fm, m)) << m;
  EXPECT_EQ(fm.Ansicht.Bild.mischung, 0.5);
  Farbtempo_Tabelle soll = Farbtempo_Keine();
  soll[0][2] = 0.9;
  soll[0][4] = 0;
  EXPECT_EQ(fm.Farbtempo, soll);

  Modell_Farbtempo = fm.Farbtempo;
  Flame_Export ex;
  ASSERT_TRUE(Flame_Text_Bauen(fm.Bilder, "t", fm.Ansicht, Flame_Kamera{}, palette_, ex)) << ex.Meldung;
  size_t a = 0;
  std::vector<std::string> tempi;
  while ((a = ex.Text.find("color_speed=\"", a)) != std::string::npos) {
    a += 13;
    tempi.push_back(ex.Text.substr(a, ex.Text.find('"', a) - a));
  }
  EXPECT_EQ(tempi, (std::vector<std::string>{"0.5", "0.9", "0.5", "0"}));
  Flame_Modell zurueck;
  ASSERT_TRUE(Flame_Bilder(Lesen(ex.Text).Systeme[0], zurueck, m)) << m;
  EXPECT_EQ(zurueck.Farbtempo, soll);

  // The .mfs keeps them; a model loaded without them has none.
  ASSERT_TRUE(Modell_Ersetzen(fm.Bilder, m)) << m;
  Modell_Farbtempo = soll;
  MRFS_Name.set("t.mfs");
  const std::string pfad = test::TestOutputDir() + "/tempo.mfs";
  ASSERT_TRUE(MRFS_Speichern(pfad, fm.Ansicht, m)) << m;
  ASSERT_TRUE(Modell_Ersetzen(fm.Bilder, m)) << m;
  EXPECT_FALSE(Farbtempo_Eigene(Modell_Farbtempo)) << "another model, no speeds of the old one";
  MRFS_Ansicht ansicht;
  ASSERT_TRUE(MRFS_Laden(pfad, ansicht, m)) << m;
  EXPECT_EQ(Modell_Farbtempo, soll);
  Modell_Farbtempo = Farbtempo_Keine();
}

}  // namespace
}  // namespace farnwerk
