// The classic IFS format: parsing several systems with comments and any whitespace, refused
// files and refused systems, the frame fitted around an attractor, import as region A, export of
// the plain-IFS regions and the round trip through both.
#include "formats/ifs_datei.h"

#include <gtest/gtest.h>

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
#include "model/modell.h"
#include "formats/mrfs_datei.h"
#include "model/rueck.h"
#include "platform/cp437.h"
#include "platform/xms.h"

namespace farnwerk {
namespace {

namespace fs = std::filesystem;

// Fern, Sierpinski triangle and dragon, a 3-D system (marked) and one of 13-number rows
// (unmarked), with comments, tabs, CR LF and numbers against the braces.
const char* const Klassisch =
    "; several systems\r\n"
    "fern {  ; a fern of my own\r\n"
    "  0 0 0 0.18 0.5 0 0.02\r\n"
    "  0.8392 0.0366 -0.0366 0.8392 0.0804 0.1783 0.80\r\n"
    "\t0.18 -0.2298 0.2145 0.1928 0.41 0.05275 .09\r\n"
    " -0.18 0.2298 0.2145 0.1928 0.59 -0.06325 9e-2 }\r\n"
    "sierpinski{0.5 0 0 0.5 0 0 0.333333\n"
    "0.5 0 0 0.5 0.5 0 0.333333 0.5 0 0 0.5 0.25 0.4330127 +0.333334}\n"
    "\n"
    "dragon\n{\n 0.5 -0.5 0.5 0.5 0 0 0.5\n -0.5 -0.5 0.5 -0.5 1 0 0.5\n}\n"
    "cube (3D) {\n"
    "  .5 0 0 0 .5 0 0 0 .5 0 0 0 .5\n"
    "  .5 0 0 0 .5 0 0 0 .5 .5 0 0 .5\n"
    "}\n"
    "raum {\n"
    "  .5 0 0 0 .5 0 0 0 .5 0 0 0 .5\n"
    "}\n";

// Takes text that must pass as a file. A refused system does not fail here, because its reason is
// kept in its own Fehler and the test looks at it there.
IFS_Datei Lesen(const std::string& text) {
  IFS_Datei d;
  std::string m;
  EXPECT_TRUE(IFS_Text_Lesen(text, d, m)) << m;
  return d;
}

// Coefficients of a file's map, for comparing.
std::vector<double> Werte(const IFS_Abbildung& w) { return {w.a, w.b, w.c, w.d, w.e, w.f, w.p}; }

struct Pt {
  double x, y;
};
// Gives (a x + b y + e, c x + d y + f), so the four linear values go row by row and the shift
// comes last. The second dragon map takes (1, 0) to (-0.5 + 1, 0.5) = (0.5, 0.5).
Pt Anwenden(double a, double b, double c, double d, double e, double f, Pt p) {
  return {a * p.x + b * p.y + e, c * p.x + d * p.y + f};
}
// With both overloads, frames, region functions and file maps can be nested in one expression. The
// coefficients become double in the call, so the arithmetic of the tests adds no rounding to the
// model's number type.
Pt Anwenden(const Lin_Koeff& k, Pt p) { return Anwenden(k.a, k.b, k.c, k.d, k.e, k.f, p); }
Pt Anwenden(const IFS_Abbildung& w, Pt p) { return Anwenden(w.a, w.b, w.c, w.d, w.e, w.f, p); }

// Gives each test an empty model and a directory of its own, and checks afterwards that the model
// gave back all heap and XMS blocks. Tests fill the model through Laden or an import and need not
// clear it themselves.
class IfsTest : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    FrischerLaufTest::SetUp();
    Heap_Start();
    // A fatal failure in SetUp skips the test body, so no test runs on a model that did not start.
    ASSERT_TRUE(Modell_Start());
    // The test's name is part of the path, so tests running side by side in separate processes do
    // not touch each other's files.
    dir_ = fs::current_path() /
           ("ifs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted earlier run may have left, since TearDown did not run then.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Must come before the two checks: a loaded model still holds memory, for example two XMS
    // blocks after an import.
    Modell_Ende();
    EXPECT_EQ(Heap_Belegt(), 0u);
    EXPECT_EQ(platform::XmsBlocksInUse(), 0u);
    Heap_Start();
    fs::remove_all(dir_);
    FrischerLaufTest::TearDown();
  }
  std::string Pfad(const std::string& n) const { return (dir_ / n).string(); }

  // Loads regions given as (letter, frame, functions); a function is linear with its own
  // coefficients, or nonlinear when nl is set.
  struct Fkt {
    Lin_Koeff k;
    // Letter of the region the function refers to; a plain IFS region has its own letter here in
    // every function.
    char bezug;
    // When set, Laden links a fixed grid of points instead of k, and k has no effect.
    bool nl = false;
    double p = 0.5;
  };
  struct Reg {
    char letter;
    // Maps the unit square of the region to world coordinates.
    Lin_Koeff rahmen;
    std::vector<Fkt> fkt;
    std::string name = "reg";
  };
  // Builds each region as a record, writes it to its byte image and replaces the model by all
  // images together. The records point into vectors of this function, so the image must be written
  // inside the loop, while they are alive. It returns nothing because ASSERT needs a void
  // function.
  void Laden(const std::vector<Reg>& regs) {
    std::vector<std::vector<uint8_t>> bilder;
    for (const Reg& r : regs) {
      Bereichs_Rec B;
      B.Buchstabe = r.letter;
      B.Name.set(r.name);
      B.Rahmen.Koeff = r.rahmen;
      B.Anzahl_Fkt = static_cast<uint8_t>(r.fkt.size());
      // Sixteen slots because functions count from 1 to 15 and slot 0 stays unused. The vectors
      // keep this size: growing one would move its elements and break the pointers set below.
      std::vector<Funktions_Rec> f(16);
      std::vector<Lin_Koeff> lin(16);
      std::vector<NL_Koeff> nl(16);
      std::vector<Fkt_Liste> li(16);
      for (size_t i = 1; i <= r.fkt.size(); ++i) {
        f[i].Nummer = static_cast<uint8_t>(i);
        f[i].Linear = !r.fkt[i - 1].nl;
        f[i].Bereich = r.fkt[i - 1].bezug;
        f[i].Wahrscheinlichkeit = r.fkt[i - 1].p;
        lin[i] = r.fkt[i - 1].k;
        // Sixteen points on an even 4 x 4 grid over the unit square, row by row: p = 6 gives (2/3,
        // 1/3).
        for (int p = 0; p < 16; ++p) nl[i].Punkt[p] = {(p % 4) / 3.0, (p / 4) / 3.0};
        if (f[i].Linear) f[i].Lin = &lin[i]; else f[i].NL = &nl[i];
        f[i].Liste = &li[i];
        B.Funktion[i] = &f[i];
      }
      // The buffer starts at full size for the writer and is then cut to the length the writer
      // returns.
      std::vector<uint8_t> bild(Bild_Puffer);
      bild.resize(Bereich_Bild_Schreiben(B, bild.data()));
      bilder.push_back(bild);
    }
    std::string m;
    ASSERT_TRUE(Modell_Ersetzen(bilder, m)) << m;
  }

  fs::path dir_;
};

// Parsing ---------------------------------------------------------------------------------------

TEST_F(IfsTest, SeveralSystemsWithCommentsAndAnyWhitespace) {
  const IFS_Datei d = Lesen(Klassisch);
  ASSERT_EQ(d.Systeme.size(), 5u);
  const std::vector<std::string> namen = {"fern", "sierpinski", "dragon", "cube", "raum"};
  // The two 3-D systems stay in the list under their names but hold no maps, so the systems after
  // a refused one keep their positions.
  const std::vector<size_t> karten = {4, 3, 2, 0, 0};
  for (size_t i = 0; i < namen.size(); ++i) {
    EXPECT_EQ(d.Systeme[i].Name, namen[i]);
    EXPECT_EQ(d.Systeme[i].Abb.size(), karten[i]) << namen[i];
    EXPECT_EQ(d.Systeme[i].Fehler.empty(), i < 3) << namen[i] << ": " << d.Systeme[i].Fehler;
  }
  EXPECT_EQ(d.Systeme[3].Fehler, platform::Cp437("3-D-System wird nicht unterstützt"));
  EXPECT_EQ(d.Systeme[4].Fehler, platform::Cp437("3-D-System wird nicht unterstützt"));
  EXPECT_EQ(d.Systeme[2].Zeile, 10);
  // The row that starts with a tab and ends in ".09". The values are compared exactly, so the
  // parser must give the same doubles as the C++ literals.
  EXPECT_EQ(Werte(d.Systeme[0].Abb[2]),
            (std::vector<double>{0.18, -0.2298, 0.2145, 0.1928, 0.41, 0.05275, 0.09}));
  EXPECT_EQ(Werte(d.Systeme[0].Abb[3])[6], 0.09);
  // This map begins in the middle of a line, and its last number has a plus sign and touches the
  // closing brace.
  EXPECT_EQ(Werte(d.Systeme[1].Abb[2]),
            (std::vector<double>{0.5, 0, 0, 0.5, 0.25, 0.4330127, 0.333334}));
}

TEST_F(IfsTest, StructuralFaultsRefuseTheWholeFileWithTheirLine) {
  struct Fall {
    std::string text, meldung;
  };
  const std::vector<Fall> faelle = {
      {"a { 1 0 0 1 0 0 1\n", "Zeile 2: \"}\" fehlt in \"a\""},
      {"a { 1 0 0 1 0 0 1 }\nb { 0 0 0 0 0 0 1\nc { }", "Zeile 3: \"}\" fehlt in \"b\""},
      {"a { }\n}\n", "Zeile 2: \"}\" ohne \"{\""},
      {"\n{ 1 0 0 1 0 0 1 }", "Zeile 2: Name vor \"{\" fehlt"},
      {"a b { 1 0 0 1 0 0 1 }", "Zeile 1: \"{\" nach \"a\" erwartet"},
      {"a { 1 0 0 1 0 0 1 }\n0.5\n", "Zeile 3: \"{\" nach \"0.5\" erwartet"},
      {"", "IFS-Datei enthält kein System"},
      {"; nothing but a comment\n\n", "IFS-Datei enthält kein System"},
      {std::string(IFS_Max_Dateigroesse + 1, ' '), "IFS-Datei ist zu groß"},
  };
  for (const Fall& f : faelle) {
    IFS_Datei d;
    d.Systeme.resize(1);  // left as it was on refusal
    std::string m;
    EXPECT_FALSE(IFS_Text_Lesen(f.text, d, m)) << f.meldung;
    // Messages are in code page 437 while the literals here are not, so the expected text is
    // converted before comparing; this matters for the umlauts.
    EXPECT_EQ(m, platform::Cp437(f.meldung));
    EXPECT_EQ(d.Systeme.size(), 1u);
  }
}

TEST_F(IfsTest, FaultsInsideABlockRefuseOnlyThatSystem) {
  struct Fall {
    std::string inhalt, meldung;
  };
  // One map more than the 15 allowed. The probabilities add up to 16 * 0.0625 = 1, so the count is
  // all there is to refuse.
  std::string sechzehn;
  for (int i = 0; i < 16; ++i) sechzehn += "0.1 0 0 0.1 0 0 0.0625\n";
  const std::vector<Fall> faelle = {
      {"0.5 0 0 0.5 0 0 1.2.3", "Zeile 3: ungültige Zahl \"1.2.3\""},
      {"0.5 0 0 0.5 0 0 x", "Zeile 3: ungültige Zahl \"x\""},
      {"0.5 0 0 0.5 nan 0 1", "Zeile 3: ungültige Zahl \"nan\""},
      {"0.5 0 0 0.5 inf 0 1", "Zeile 3: ungültige Zahl \"inf\""},
      {"0.5 0 0 0.5 1e999 0 1", "Zeile 3: ungültige Zahl \"1e999\""},
      {"0.5 0 0 0.5 0 0", "Zahl der Werte ist kein Vielfaches von 7 (a b c d e f p)"},
      {"", "System enthält keine Abbildung"},
      {sechzehn, "Mehr als 15 Abbildungen"},
      {"0.5 0 0 0.5 0 0 -0.1", "Negative Wahrscheinlichkeit"},
  };
  for (const Fall& f : faelle) {
    const IFS_Datei d = Lesen("gut { 0.5 0 0 0.5 0 0 1 }\nschlecht {\n" + f.inhalt + "\n}\nauch { 0.5 0 0 0.5 0.5 0 1 }");
    ASSERT_EQ(d.Systeme.size(), 3u);
    EXPECT_TRUE(d.Systeme[0].Fehler.empty());
    EXPECT_TRUE(d.Systeme[2].Fehler.empty());
    EXPECT_EQ(d.Systeme[1].Fehler, platform::Cp437(f.meldung));
    // Maps read before the refusal are dropped as well, as with the first fifteen of the sixteen
    // rows.
    EXPECT_TRUE(d.Systeme[1].Abb.empty());
    std::string m;
    // The import answers with the reason found while parsing and loads nothing; the model is still
    // empty from SetUp.
    EXPECT_FALSE(IFS_Importieren(d.Systeme[1], m));
    EXPECT_EQ(m, d.Systeme[1].Fehler);
    EXPECT_EQ(Anzahl_Bereiche, 0);
  }
}

// Every cut of a file and random bytes get an answer: a list whose refused systems say why, or
// one line for the file.
TEST_F(IfsTest, CutsAndNoiseAreAnsweredCleanly) {
  const std::string text = Klassisch;
  // The fixed seed repeats the inputs on every run, so a failure can be reproduced.
  std::mt19937 gen(7);
  std::vector<std::string> eingaben;
  // Every prefix, from the empty text to the whole file, so a cut falls inside each number,
  // comment, name and block once.
  for (size_t n = 0; n <= text.size(); ++n) eingaben.push_back(text.substr(0, n));
  for (int i = 0; i < 200; ++i) {
    std::string s(1 + gen() % 300, ' ');
    // The literal has 16 characters, and % 17 also reaches its terminating zero. On average one
    // character in eight is shifted by a random amount, which brings in bytes outside the grammar.
    for (char& c : s) c = static_cast<char>("{}; \n0.5-e+x(3D)"[gen() % 17] + (gen() % 8 == 0 ? gen() % 256 : 0));
    eingaben.push_back(s);
  }
  for (const std::string& e : eingaben) {
    IFS_Datei d;
    std::string m;
    if (IFS_Text_Lesen(e, d, m)) {
      ASSERT_FALSE(d.Systeme.empty());
      // A system has either maps or a reason, not both and not neither. Callers may therefore test
      // Fehler alone before they use Abb.
      for (const IFS_System& sys : d.Systeme)
        ASSERT_TRUE(sys.Fehler.empty() == !sys.Abb.empty()) << sys.Name;
    } else {
      ASSERT_FALSE(m.empty());
      ASSERT_EQ(m.find('\n'), std::string::npos);
    }
  }
}

// Large inputs end quickly with an answer.
TEST_F(IfsTest, LargeInputsAreAnsweredQuickly) {
  std::string viele;
  while (viele.size() < IFS_Max_Dateigroesse - 100) viele += "0.1 ";
  // The 100 bytes left free above hold the name and the braces, so the text stays within the size
  // limit and reaches the parser.
  const IFS_Datei d = Lesen("lang {" + viele + "}");
  EXPECT_EQ(d.Systeme[0].Fehler, platform::Cp437("Mehr als 15 Abbildungen"));
  std::string systeme;
  while (systeme.size() < IFS_Max_Dateigroesse - 100) systeme += "s{}";
  // Each "s{}" is refused for having no map, yet all are listed. With three bytes per system,
  // 300000 of them need about 900 kB of text.
  EXPECT_GT(Lesen(systeme).Systeme.size(), 300000u);
  // Exactly the largest size allowed, so the refusal comes from the structure: the first brace has
  // no name before it.
  std::string klammern(IFS_Max_Dateigroesse, '{');
  IFS_Datei leer;
  std::string m;
  EXPECT_FALSE(IFS_Text_Lesen(klammern, leer, m));

  // The file reader refuses what is too large before parsing it.
  std::ofstream(Pfad("gross.ifs")) << std::string(IFS_Max_Dateigroesse + 1, ' ');
  EXPECT_FALSE(IFS_Datei_Lesen(Pfad("gross.ifs"), leer, m));
  EXPECT_EQ(m, platform::Cp437("IFS-Datei ist zu groß"));
  EXPECT_FALSE(IFS_Datei_Lesen(Pfad("fehlt.ifs"), leer, m));
  EXPECT_EQ(m, platform::Cp437("Datei kann nicht gelesen werden"));
}

// Frame and import ------------------------------------------------------------------------------

TEST_F(IfsTest, FrameIsASquareAroundTheAttractorWithItsMargin) {
  const IFS_Datei d = Lesen(Klassisch);
  Lin_Koeff r;
  std::string m;
  ASSERT_TRUE(IFS_Rahmen_Einpassen(d.Systeme[1], r, m)) << m;  // the triangle
  EXPECT_EQ(double(r.b), 0.0);
  EXPECT_EQ(double(r.c), 0.0);
  EXPECT_EQ(double(r.a), double(r.d));  // aspect kept
  // Box [0, 1] x [0, 0.866]: side 1 with 5 % on each side, centred.
  EXPECT_NEAR(r.a, 1.1, 2e-3);
  // The frame takes (0, 0) to its lower corner (e, f) and has side a, so its centre is e + a / 2.
  // Here e is about 0.5 - 0.55 = -0.05 and f about 0.433 - 0.55 = -0.117.
  EXPECT_NEAR(r.e, 0.5 - r.a / 2, 1e-3);
  EXPECT_NEAR(r.f, 0.4330127 - r.a / 2, 1e-3);
  // The same system gives the same frame every time.
  Lin_Koeff s;
  // Fitting must not depend on changing random numbers or on an earlier call, so these values are
  // compared exactly.
  ASSERT_TRUE(IFS_Rahmen_Einpassen(d.Systeme[1], s, m));
  EXPECT_TRUE(r.a == s.a && r.e == s.e && r.f == s.f);

  // A tall attractor: the frame is as wide as it is high and centred on the segment.
  const IFS_Datei hoch = Lesen("stab { 0 0 0 0.5 0.3 0 0.5  0 0 0 0.5 0.3 2 0.5 }");
  // The maps send y to 0.5 y and to 0.5 y + 2, with fixed points 0 and 4, and x to 0.3. The
  // attractor is the segment from (0.3, 0) to (0.3, 4), which gives side 4 * 1.1 = 4.4 and centre
  // (0.3, 2).
  ASSERT_TRUE(IFS_Rahmen_Einpassen(hoch.Systeme[0], r, m));
  EXPECT_NEAR(r.a, 4.4, 1e-2);
  EXPECT_NEAR(r.e + r.a / 2, 0.3, 1e-9);
  EXPECT_NEAR(r.f + r.d / 2, 2.0, 1e-2);

  // A single point still gets a frame; an expanding system has none.
  const IFS_Datei punkt = Lesen("punkt { 0 0 0 0 0.2 0.3 1 }");
  // The map sends everything to (0.2, 0.3), so the box has no extent. The side must still be
  // positive, or the frame could not be inverted to get the region's functions.
  ASSERT_TRUE(IFS_Rahmen_Einpassen(punkt.Systeme[0], r, m));
  EXPECT_GT(double(r.a), 0.0);
  EXPECT_NEAR(r.e + r.a / 2, 0.2, 1e-9);
  // The map doubles every distance, so points run away from its fixed point without bound.
  const IFS_Datei weg = Lesen("weg { 2 0 0 2 1 0 1 }");
  EXPECT_FALSE(IFS_Rahmen_Einpassen(weg.Systeme[0], r, m));
  EXPECT_EQ(m, platform::Cp437("System hat keinen beschränkten Attraktor"));
}

TEST_F(IfsTest, ImportReplacesTheModelByRegionA) {
  // The old model has what an import must clear away: several regions, references between them, a
  // nonlinear function and a region without functions.
  Laden({{'A', {0.5, 0, 0, 0.5, 0.1, 0.1}, {{{0.3, 0, 0, 0.3, 0, 0}, 'B'}}},
         {'B', {0.5, 0, 0, 0.5, 0.1, 0.1}, {{{0.3, 0, 0, 0.3, 0, 0}, 'A', true}}},
         {'D', {0.5, 0, 0, 0.5, 0.1, 0.1}, {}}});
  // Any value other than 0 would do; it lets the check below see that the import resets it.
  Rueck_Art = 11;
  IFS_Datei d = Lesen(Klassisch);
  d.Systeme[0].Name = "EinLangerFarnname";
  std::string m;
  ASSERT_TRUE(IFS_Importieren(d.Systeme[0], m)) << m;
  EXPECT_EQ(Anzahl_Bereiche, 1);
  EXPECT_EQ(Aktiver_Bereich, 1);
  EXPECT_EQ(Rueck_Art, 0);
  EXPECT_EQ(Aktive_Fkt[1], 1);
  EXPECT_EQ(std::string(Freie_Buchstaben + 1, 15), std::string(15, ' '));
  EXPECT_EQ(platform::XmsBlocksInUse(), 2u);  // region A and the history's block
  const Bereichs_Rec& A = *Arbeitsbereich;
  EXPECT_EQ(A.Buchstabe, 'A');
  // The region's name holds the first 12 of the 17 characters.
  EXPECT_EQ(A.Name.str(), "EinLangerFar");
  EXPECT_EQ(A.Kennzeichen, 1);
  ASSERT_EQ(A.Anzahl_Fkt, 4);
  const Lin_Koeff& R = A.Rahmen.Koeff;
  // Functions count from 1 in the region, but maps count from 0 in the parsed system.
  for (int i = 1; i <= 4; ++i) {
    const Funktions_Rec& F = *A.Funktion[i];
    const IFS_Abbildung& w = d.Systeme[0].Abb[i - 1];
    EXPECT_EQ(F.Nummer, i);
    EXPECT_TRUE(F.Linear);
    EXPECT_EQ(F.Bereich, 'A');
    // The tolerance leaves room for rounding to the model's real, which holds 1/3 as about
    // 0.3333333333335.
    EXPECT_NEAR(F.Wahrscheinlichkeit, w.p, 1e-11);
    // The text fills exactly 40 characters: 7 for the numbers, 30 blanks and 3 for the letter in
    // brackets.
    EXPECT_EQ(std::string(F.Liste->Zeichen, 40), "1,2,3,4" + std::string(30, ' ') + "(A)");
    // R o F = w o R at the corners and the centre of the unit square.
    for (Pt p : {Pt{0, 0}, Pt{1, 0}, Pt{1, 1}, Pt{0, 1}, Pt{0.5, 0.5}}) {
      // The function is the map seen in frame coordinates, R^-1 o w o R. Comparing R o F with w o
      // R needs no inverse. Affine maps that agree at three points not on one line are equal
      // everywhere, so the five points are enough.
      const Pt links = Anwenden(R, Anwenden(*F.Lin, p));
      const Pt rechts = Anwenden(w, Anwenden(R, p));
      EXPECT_NEAR(links.x, rechts.x, 1e-9) << i;
      EXPECT_NEAR(links.y, rechts.y, 1e-9) << i;
    }
  }
  // The attractor in frame coordinates lies in the unit square, inside the margin.
  std::mt19937 gen(5);
  Pt p{0.5, 0.5};
  for (int s = 0; s < 5000; ++s) {
    // The maps are drawn evenly instead of by their probabilities; that changes how densely the
    // attractor is visited, not where it lies.
    const int i = 1 + static_cast<int>(gen() % 4);
    p = Anwenden(*A.Funktion[i]->Lin, p);
    // The start point need not lie on the attractor. The weakest contraction is about 0.84, and
    // 0.84^30 is about 0.005, so after 30 steps the distance left is well below the margin of 0.05
    // / 1.1, about 0.045.
    if (s < 30) continue;
    ASSERT_GT(p.x, 0.0);
    ASSERT_LT(p.x, 1.0);
    ASSERT_GT(p.y, 0.0);
    ASSERT_LT(p.y, 1.0);
  }
}

TEST_F(IfsTest, RefusedImportLeavesTheModel) {
  Laden({{'A', {0.5, 0, 0, 0.5, 0.1, 0.1}, {{{0.3, 0, 0, 0.3, 0, 0}, 'A'}}}});
  // The address is kept, not a copy: a refused import must leave the very same record in place,
  // not build an equal one.
  const Bereichs_Rec* vorher = Arbeitsbereich;
  const uint32_t heap = Heap_Belegt();
  const IFS_Datei d = Lesen(std::string(Klassisch) + "weg { 1.5 0 0 1.5 1 1 1 }");
  // System 3 was already refused by the parser. System 5, the one appended here, parses well and
  // is refused because no frame fits around it.
  for (size_t i : {size_t(3), size_t(5)}) {
    std::string m;
    EXPECT_FALSE(IFS_Importieren(d.Systeme[i], m)) << d.Systeme[i].Name;
    EXPECT_FALSE(m.empty());
    EXPECT_EQ(Arbeitsbereich, vorher);
    EXPECT_EQ(Heap_Belegt(), heap);
    EXPECT_EQ(platform::XmsBlocksInUse(), 2u);
  }
}

// Export ----------------------------------------------------------------------------------------

// Import, export, import: the coefficients come back to 1e-6, in the file and in the region.
TEST_F(IfsTest, ExportThenImportGivesTheSameCoefficients) {
  const IFS_Datei d = Lesen(Klassisch);
  // The first three systems are the ones with maps.
  for (size_t s = 0; s < 3; ++s) {
    const IFS_System& sys = d.Systeme[s];
    std::string m;
    ASSERT_TRUE(IFS_Importieren(sys, m)) << m;
    // Copies of the values, because the second import replaces the records they come from.
    std::vector<Lin_Koeff> erste;
    for (int i = 1; i <= Arbeitsbereich->Anzahl_Fkt; ++i) erste.push_back(*Arbeitsbereich->Funktion[i]->Lin);

    ASSERT_TRUE(IFS_Exportieren(Pfad("aus.ifs"), m)) << m;
    // A successful export uses the message to name the regions it left out, so an empty one means
    // that nothing was skipped.
    EXPECT_TRUE(m.empty()) << m;
    IFS_Datei zurueck;
    ASSERT_TRUE(IFS_Datei_Lesen(Pfad("aus.ifs"), zurueck, m)) << m;
    ASSERT_EQ(zurueck.Systeme.size(), 1u);
    const IFS_System& z = zurueck.Systeme[0];
    EXPECT_EQ(z.Name, sys.Name);
    ASSERT_EQ(z.Abb.size(), sys.Abb.size());
    for (size_t i = 0; i < sys.Abb.size(); ++i) {
      const std::vector<double> a = Werte(sys.Abb[i]), b = Werte(z.Abb[i]);
      for (int k = 0; k < 7; ++k) EXPECT_NEAR(a[k], b[k], 1e-6) << sys.Name << " map " << i << " value " << k;
    }

    // Imports the exported text, so the frame is fitted again, to the written coefficients. A
    // frame that differed noticeably would show in the shifts of the functions.
    ASSERT_TRUE(IFS_Importieren(z, m)) << m;
    for (int i = 1; i <= Arbeitsbereich->Anzahl_Fkt; ++i) {
      const Lin_Koeff &a = erste[i - 1], &b = *Arbeitsbereich->Funktion[i]->Lin;
      for (auto [x, y] : {std::pair{a.a, b.a}, {a.b, b.b}, {a.c, b.c}, {a.d, b.d}, {a.e, b.e}, {a.f, b.f}})
        EXPECT_NEAR(x, y, 1e-6) << sys.Name << " function " << i;
    }
  }
}

// Each value is written as the shortest decimal that reads back to the real the model stores;
// a value that is rounding noise beside the terms it comes from (the map's linear part, for the
// shift also the shift) is written 0.
TEST(IfsZahlen, ShortestDecimalOfTheStoredRealAndNoNoise) {
  struct Fall {
    IFS_Abbildung w;
    const char* zeile;
  };
  const double drittel = 1.0 / 3;
  // In the first case -1.99e-12 is noise beside 0.5 and becomes 0, while 3e-7 in the fourth stays,
  // as the map's other values are about as small. What counts as noise is thus relative, not a
  // fixed limit.
  const Fall faelle[] = {
      {{0.5, 1.49880108324e-15, -1.99e-12, 0.5, 0.25, 0, 1}, "  0.5 0 0 0.5 0.25 0 1"},
      {{0.3, 0, 0, 0.3, 0.7 + 1e-13, -2e-13, 0.5}, "  0.3 0 0 0.3 0.7 0 0.5"},
      {{double(real(drittel)), 0, 0, -0.25, 0, 0, double(real(drittel))},
       "  0.3333333333335 0 0 -0.25 0 0 0.3333333333335"},
      // Small values stand for themselves when the map is small too.
      {{1e-6, 0, 0, 2e-6, 3e-7, 0, 1}, "  1e-06 0 0 2e-06 3e-07 0 1"},
      {{-0.04, 0.85, -0.85, 0.04, 0, 1.6, 0.85}, "  -0.04 0.85 -0.85 0.04 0 1.6 0.85"},
  };
  for (const Fall& f : faelle) {
    const std::string t = IFS_System_Text("x", {f.w});
    // The first line is the system's head, so the map's row lies between the first and the second
    // CR LF.
    const size_t a = t.find("\r\n") + 2, b = t.find("\r\n", a);
    const std::string zeile = t.substr(a, b - a);
    EXPECT_EQ(zeile, f.zeile);
    // Each written value reads back to the real of the value given.
    std::istringstream in(zeile);
    const double werte[7] = {f.w.a, f.w.b, f.w.c, f.w.d, f.w.e, f.w.f, f.w.p};
    for (double v : werte) {
      double gelesen = 0;
      ASSERT_TRUE(in >> gelesen);
      // A written 0 may stand for noise and is not compared. For the rest both sides are rounded
      // to real first, since 0.7 + 1e-13 and the written 0.7 differ as doubles.
      if (gelesen != 0) EXPECT_EQ(double(real(gelesen)), double(real(v))) << zeile;
    }
  }
}

TEST_F(IfsTest, ExportWritesPlainRegionsInWorldCoordinatesAndNamesTheOthers) {
  // A turned and sheared frame: the export must undo it exactly.
  const Lin_Koeff rahmen{0.4, -0.2, 0.15, 0.35, 0.3, 0.2};
  const Lin_Koeff f1{0.5, 0.1, -0.1, 0.4, 0.2, 0.3}, f2{0.3, 0, 0, 0.6, 0.5, 0};
  // Each region from B to E has one reason to be left out; the frame of E has determinant 1 * 4 -
  // 2 * 2 = 0 and cannot be inverted. F is exportable but has no name.
  Laden({{'A', rahmen, {{f1, 'A', false, 0.25}, {f2, 'A', false, 0.75}}, "Mein IFS{1}"},
         {'B', rahmen, {{f1, 'B'}, {f2, 'B', true}}},
         {'C', rahmen, {{f1, 'A'}}},
         {'D', rahmen, {}},
         {'E', {1, 2, 2, 4, 0, 0}, {{f1, 'E'}}},
         {'F', {0.5, 0, 0, 0.5, 0, 0}, {{f2, 'F'}}, ""}});
  std::string m;
  ASSERT_TRUE(IFS_Exportieren(Pfad("alle.ifs"), m)) << m;
  // The export still succeeds, with the skipped regions and their reasons in the message.
  EXPECT_EQ(m, platform::Cp437("Nicht exportiert: B (nichtlinear), C (Bezug auf A), "
                               "D (keine Funktion), E (Rahmen entartet)"));
  IFS_Datei d;
  ASSERT_TRUE(IFS_Datei_Lesen(Pfad("alle.ifs"), d, m)) << m;
  ASSERT_EQ(d.Systeme.size(), 2u);
  // Blanks and braces would end the name or open a block when the file is read, so each is written
  // as an underscore. A region without a name is called after its letter.
  EXPECT_EQ(d.Systeme[0].Name, "Mein_IFS_1_");
  EXPECT_EQ(d.Systeme[1].Name, "Bereich_F");
  ASSERT_EQ(d.Systeme[0].Abb.size(), 2u);
  EXPECT_NEAR(d.Systeme[0].Abb[0].p, 0.25, 1e-9);
  EXPECT_NEAR(d.Systeme[0].Abb[1].p, 0.75, 1e-9);
  // w o R = R o F at the corners of the unit square.
  for (int i = 0; i < 2; ++i) {
    const Lin_Koeff& F = i == 0 ? f1 : f2;
    for (Pt p : {Pt{0, 0}, Pt{1, 0}, Pt{1, 1}, Pt{0, 1}}) {
      // The written map is R o F o R^-1, the reverse of what the import does. This frame is turned
      // and sheared, so a mistake in its off-diagonal values would show here, unlike with the
      // square frames of the import.
      const Pt links = Anwenden(d.Systeme[0].Abb[i], Anwenden(rahmen, p));
      const Pt rechts = Anwenden(rahmen, Anwenden(F, p));
      EXPECT_NEAR(links.x, rechts.x, 1e-9);
      EXPECT_NEAR(links.y, rechts.y, 1e-9);
    }
  }
}

// Whatever the export writes, the import takes: a region whose maps the import would refuse
// (expanding, so no attractor to fit a frame around) is left out with the import's reason.
TEST_F(IfsTest, EverySystemTheExportWritesImports) {
  const Lin_Koeff rahmen{0.5, 0, 0, 0.5, 0.1, 0.1};
  const Lin_Koeff klein{0.5, 0, 0, 0.5, 0, 0}, rechts{0.5, 0, 0, 0.5, 0.5, 0};
  // The second map of B and the map of C expand, so these two are left out. D, whose probabilities
  // are all 0, and E, whose frame is tiny but can be inverted, are written and must import.
  Laden({{'A', rahmen, {{klein, 'A'}, {rechts, 'A'}}},
         {'B', rahmen, {{klein, 'B'}, {{2, 0, 0, 2, 1, 0}, 'B'}}},
         {'C', rahmen, {{{-4e21, 0, 0, 0.5, 0, 0}, 'C'}}},
         {'D', rahmen, {{klein, 'D', false, 0}, {rechts, 'D', false, 0}}},
         {'E', {1e-30, 0, 0, 1e-30, 0, 0}, {{klein, 'E'}, {rechts, 'E'}}}});
  std::string m;
  ASSERT_TRUE(IFS_Exportieren(Pfad("alle.ifs"), m)) << m;
  const std::string unbeschraenkt = platform::Cp437("System hat keinen beschränkten Attraktor");
  EXPECT_EQ(m, platform::Cp437("Nicht exportiert: B (") + unbeschraenkt + "), C (" + unbeschraenkt + ")");
  IFS_Datei d;
  ASSERT_TRUE(IFS_Datei_Lesen(Pfad("alle.ifs"), d, m)) << m;
  ASSERT_EQ(d.Systeme.size(), 3u);
  for (const IFS_System& sys : d.Systeme) {
    std::vector<uint8_t> bild;
    // Builds the region's image from the system that was read, which includes fitting a frame
    // around its attractor.
    EXPECT_TRUE(IFS_Bereich_Bild(sys, bild, m)) << sys.Name << ": " << m;
  }
}

TEST_F(IfsTest, ExportWithNothingToWriteOrNowhereToWriteKeepsTheOldFile) {
  std::string m;
  // The model is still empty after SetUp, which has a message of its own, apart from that for
  // regions that cannot be exported.
  EXPECT_FALSE(IFS_Exportieren(Pfad("a.ifs"), m));
  EXPECT_EQ(m, platform::Cp437("Kein IFS geladen"));

  std::ofstream(Pfad("a.ifs")) << "alt";
  Laden({{'A', {0.5, 0, 0, 0.5, 0, 0}, {{{0.3, 0, 0, 0.3, 0, 0}, 'A', true}}}});
  EXPECT_FALSE(IFS_Exportieren(Pfad("a.ifs"), m));
  EXPECT_EQ(m, platform::Cp437("Kein Bereich ist exportierbar. Nicht exportiert: A (nichtlinear)"));
  // The three bytes of "alt" are still there, so the file is not opened for writing before it is
  // known that something can be written.
  EXPECT_EQ(fs::file_size(Pfad("a.ifs")), 3u);

  Laden({{'A', {0.5, 0, 0, 0.5, 0, 0}, {{{0.3, 0, 0, 0.3, 0, 0}, 'A'}}}});
  EXPECT_FALSE(IFS_Exportieren(Pfad("fehlt/a.ifs"), m));
  EXPECT_EQ(m, platform::Cp437("Nicht exportiert: Verzeichnis fehlt"));
}

// The shipped examples: every system is usable, imports, and lies near the unit square.
TEST_F(IfsTest, ShippedExamplesAllImport) {
  // Found from the path of this source file, because the tests' working directory can be
  // elsewhere.
  const fs::path datei = fs::path(__FILE__).parent_path() / ".." / ".." / "data" / "ifs" / "beispiele.ifs";
  IFS_Datei d;
  std::string m;
  ASSERT_TRUE(IFS_Datei_Lesen(datei.string(), d, m)) << m;
  EXPECT_GE(d.Systeme.size(), 4u);
  for (const IFS_System& s : d.Systeme) {
    EXPECT_TRUE(s.Fehler.empty()) << s.Name << ": " << s.Fehler;
    double summe = 0;
    for (const IFS_Abbildung& w : s.Abb) summe += w.p;
    EXPECT_NEAR(summe, 1.0, 1e-6) << s.Name;
    // Fatal on failure, because the lines below read the region the import has just made.
    ASSERT_TRUE(IFS_Importieren(s, m)) << s.Name << ": " << m;
    const Lin_Koeff& R = Arbeitsbereich->Rahmen.Koeff;
    // The centre of the frame; the short form holds because a fitted frame has b = c = 0.
    const double mx = R.e + R.a / 2, my = R.f + R.d / 2;
    EXPECT_TRUE(mx > 0 && mx < 1 && my > 0 && my < 1) << s.Name << " centred at " << mx << ", " << my;
    EXPECT_LT(double(R.a), 2.0) << s.Name;
  }
}

}  // namespace
}  // namespace farnwerk
