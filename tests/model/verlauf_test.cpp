// The history's keeping: the step and KB limits drop the oldest steps first, a store that runs
// short lets old steps give way so a command still gets its block, and a step that finds no room
// at all empties the history while the change itself stands.
#include "model/verlauf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "model/bereich_speicher.h"
#include "model/bildmodell.h"
#include "model/film.h"
#include "model/heap.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "model/xms_speicher.h"
#include "platform/xms.h"

namespace farnwerk {
namespace {

namespace pf = platform;

// No frame-point store on this floor: every position shows all it can.
const Verlauf_Anzeige kAlle;

class VerlaufTest : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    FrischerLaufTest::SetUp();
    Heap_Start();
    Vorgaben = Vorgaben_Eingebaut();
    ASSERT_TRUE(Modell_Start());
    // Region A, working, with a block of its own.
    Arbeitsbereich = Bereich_Neu();
    Arbeitsbereich->Buchstabe = 'A';
    Arbeitsbereich->Rahmen = Vorgaben.Def_Rahmen;
    Anzahl_Bereiche = 1;
    Aktiver_Bereich = 1;
    Bereich_Handle[1] = XMS_Belegen(Bereich_KB);
    Name(0);
    Verlauf_Leeren(kAlle);
  }
  void TearDown() override {
    Modell_Ende();
    Heap_Start();
    FrischerLaufTest::TearDown();
  }
  // Change number i: the region's name says which.
  static void Name(int i) { Arbeitsbereich->Name.set("n" + std::to_string(i)); }
  static std::string Jetzt() { return Arbeitsbereich->Name.str(); }
  static void Aendern(int i) {
    Name(i);
    ASSERT_TRUE(Verlauf_Schritt(kAlle));
  }
  static bool Zurueck() {
    Verlauf_Umzug u;
    return Verlauf_Zurueck(kAlle, u);
  }
  static bool Vor() {
    Verlauf_Umzug u;
    return Verlauf_Vor(kAlle, u);
  }
  // The names going back as far as the history goes, newest first.
  static std::string Rueckwaerts() {
    std::string s;
    while (Zurueck()) s += Jetzt() + " ";
    return s;
  }
};

TEST_F(VerlaufTest, NoChangeNoStep) {
  EXPECT_FALSE(Verlauf_Schritt(kAlle));
  Aktive_Fkt[1] = 0;  // selecting changes nothing of the model
  EXPECT_FALSE(Verlauf_Schritt(kAlle));
  EXPECT_EQ(Verlauf_Zurueck_Moeglich(), 0u);
  EXPECT_FALSE(Zurueck());
  EXPECT_FALSE(Vor());
}

struct Grenzfall {
  const char* was;
  uint32_t schritte, kb;  // the limits
  const char* zurueck;    // what going back all the way shows after changes 1..5
};

class Grenzen : public VerlaufTest, public ::testing::WithParamInterface<Grenzfall> {};

TEST_P(Grenzen, DropTheOldestFirst) {
  const Grenzfall& g = GetParam();
  Verlauf_Grenzen(g.schritte, g.kb);
  for (int i = 1; i <= 5; ++i) Aendern(i);
  EXPECT_LE(Verlauf_KB(), g.kb);
  EXPECT_EQ(pf::XmsBlocksInUse(), 2u + Verlauf_Bloecke());  // the history's block, A's, the steps
  EXPECT_EQ(Rueckwaerts(), g.zurueck);
  // Forward again to the newest.
  while (Vor()) {
  }
  EXPECT_EQ(Jetzt(), "n5");
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, Grenzen,
    ::testing::Values(Grenzfall{"generous", 1000, 64 * 1024, "n4 n3 n2 n1 n0 "},
                      Grenzfall{"threeSteps", 3, 64 * 1024, "n4 n3 n2 "},
                      Grenzfall{"oneStep", 1, 64 * 1024, "n4 "},
                      // Each step of a bare region fits one KB.
                      Grenzfall{"twoKB", 1000, 2, "n4 n3 "}),
    [](const auto& i) { return std::string(i.param.was); });

// A block someone needs comes first: the oldest steps give way until it fits.
TEST_F(VerlaufTest, AShortStoreDropsOldStepsForABlockSomeoneNeeds) {
  for (int i = 1; i <= 5; ++i) Aendern(i);
  ASSERT_EQ(Verlauf_Bloecke(), 5u);
  // Fill the store to the last KB, bypassing the history's room-making.
  std::vector<uint16_t> fueller;
  for (uint16_t h; (h = pf::XmsAllocate(1)) != 0;) fueller.push_back(h);
  const uint16_t h = XMS_Belegen(3);  // three steps of 1 KB must go
  EXPECT_NE(h, 0);
  EXPECT_EQ(Verlauf_Bloecke(), 2u);
  EXPECT_EQ(Rueckwaerts(), "n4 n3 ");
  for (uint16_t f : fueller) pf::XmsFree(f);
  XMS_Freigeben(h);
}

// Without room even for the new step, the older ones would lead to a model that never was:
// the history starts afresh from the change, which stands.
TEST_F(VerlaufTest, NoRoomForTheStepEmptiesTheHistoryAndTheChangeStands) {
  Aendern(1);
  Aendern(2);
  std::vector<uint16_t> fueller;
  for (uint16_t h; (h = pf::XmsAllocate(1)) != 0;) fueller.push_back(h);
  Name(3);
  EXPECT_TRUE(Verlauf_Schritt(kAlle));  // the oldest step gave way for it
  EXPECT_EQ(Verlauf_Bloecke(), 2u);
  // Nothing left to give way: the step of the next change cannot be kept.
  Verlauf_Leeren(kAlle);
  for (uint16_t h; (h = pf::XmsAllocate(1)) != 0;) fueller.push_back(h);
  Name(4);
  EXPECT_FALSE(Verlauf_Schritt(kAlle));
  EXPECT_EQ(Verlauf_Bloecke(), 0u);
  EXPECT_EQ(Jetzt(), "n4");
  EXPECT_FALSE(Zurueck());
  for (uint16_t f : fueller) pf::XmsFree(f);
  Aendern(5);
  EXPECT_EQ(Rueckwaerts(), "n4 ");
}

// Dropping for room never takes a step ahead alone: the steps after it start from its state.
// The history packed for a recovery copy comes back whole: the steps done and those ahead, in
// their order; bytes that are not such a history (cut, longer, another mark) are refused and
// leave the history as it was.
TEST_F(VerlaufTest, PackedHistoryComesBackWholeAndBadBytesChangeNothing) {
  for (int i = 1; i <= 3; ++i) Aendern(i);
  ASSERT_TRUE(Zurueck());  // n2, one step ahead
  std::vector<uint8_t> d;
  ASSERT_TRUE(Verlauf_Packen(d));
  Verlauf_Leeren(kAlle);
  ASSERT_EQ(Verlauf_Zurueck_Moeglich(), 0u);

  std::vector<uint8_t> anders = d;
  anders[0] = 'X';
  std::vector<uint8_t> laenger = d;
  laenger.push_back(0);
  const std::vector<std::vector<uint8_t>> schlecht = {
      {}, std::vector<uint8_t>(d.begin(), d.end() - 1), std::vector<uint8_t>(d.begin(), d.begin() + 20),
      anders, laenger};
  for (const auto& b : schlecht) {
    EXPECT_FALSE(Verlauf_Auspacken(b.data(), b.size())) << b.size() << " bytes";
    EXPECT_EQ(Verlauf_Zurueck_Moeglich(), 0u);
    EXPECT_EQ(Verlauf_Vor_Moeglich(), 0u);
  }
  const uint32_t bloecke = pf::XmsBlocksInUse();
  ASSERT_TRUE(Verlauf_Auspacken(d.data(), d.size()));
  EXPECT_EQ(pf::XmsBlocksInUse(), bloecke + 3);
  EXPECT_EQ(Verlauf_Zurueck_Moeglich(), 2u);
  EXPECT_EQ(Verlauf_Vor_Moeglich(), 1u);
  ASSERT_TRUE(Vor());
  EXPECT_EQ(Jetzt(), "n3");
  EXPECT_EQ(Rueckwaerts(), "n2 n1 n0 ");
}

TEST_F(VerlaufTest, StepsAheadGoTogether) {
  for (int i = 1; i <= 3; ++i) Aendern(i);
  while (Zurueck()) {
  }
  ASSERT_EQ(Verlauf_Vor_Moeglich(), 3u);
  std::vector<uint16_t> fueller;
  for (uint16_t h; (h = pf::XmsAllocate(1)) != 0;) fueller.push_back(h);
  EXPECT_NE(XMS_Belegen(1), 0);
  EXPECT_EQ(Verlauf_Vor_Moeglich(), 0u);
  EXPECT_EQ(Jetzt(), "n0");
  EXPECT_FALSE(Vor());
  for (uint16_t f : fueller) pf::XmsFree(f);
}

// A parked region is read from its block only when the block was written since the last step;
// a change made straight in the block (as a file service or a future command may) is a step all
// the same, however the block came to hold it.
// Region B at position 2, parked in its block, named n.
void B_Schreiben(uint16_t handle, const char* n) {
  Bereichs_Rec* B = Bereich_Neu();
  B->Buchstabe = 'B';
  B->Rahmen = Vorgaben.Def_Rahmen;
  B->Name.set(n);
  uint8_t bild[Bild_Puffer] = {};
  const uint32_t laenge = Bereich_Bild_Schreiben(*B, bild);
  Bereich_Baum_Freigeben(B);
  XMS_Kopieren(0, reinterpret_cast<uintptr_t>(bild), handle, 0, (laenge + 1) / 2);
}

struct Parkfall {
  const char* was;
  void (*aendern)(uint16_t& handle);  // what happens to region B's block
  bool schritt;
};

class Geparkt : public VerlaufTest, public ::testing::WithParamInterface<Parkfall> {
 protected:
  static std::string B_Name() {
    uint8_t bild[Bild_Puffer] = {};
    if (Bereich_Bild_Holen(2, bild) == 0) return "?";
    return Bereichs_Rec_Lesen(bild).Name.str();
  }
};

TEST_P(Geparkt, AChangeInTheBlockIsAStep) {
  const Parkfall& f = GetParam();
  Bereich_Handle[2] = XMS_Belegen(Bereich_KB);
  B_Schreiben(Bereich_Handle[2], "b0");
  Anzahl_Bereiche = 2;
  Freie_Buchstaben[2] = ' ';
  Verlauf_Leeren(kAlle);
  // Steps of the working region in between: B's image is taken from what was read before.
  Aendern(1);
  Aendern(2);
  f.aendern(Bereich_Handle[2]);
  EXPECT_EQ(Verlauf_Schritt(kAlle), f.schritt) << f.was;
  if (!f.schritt) return;
  const std::string neu = B_Name();
  ASSERT_TRUE(Zurueck());
  EXPECT_EQ(B_Name(), "b0") << f.was;
  EXPECT_EQ(Jetzt(), "n2");
  ASSERT_TRUE(Vor());
  EXPECT_EQ(B_Name(), neu) << f.was;
  EXPECT_EQ(Rueckwaerts(), "n2 n1 n0 ");
  EXPECT_EQ(B_Name(), "b0");
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, Geparkt,
    ::testing::Values(
        Parkfall{"renamedInItsBlock", [](uint16_t& h) { B_Schreiben(h, "b1"); }, true},
        Parkfall{"theSameBytesWrittenAgain", [](uint16_t& h) { B_Schreiben(h, "b0"); }, false},
        Parkfall{"untouched", [](uint16_t&) {}, false},
        // The store hands the released handle out again, with other bytes in it.
        Parkfall{"aNewBlockUnderTheSameHandle",
                 [](uint16_t& h) {
                   XMS_Freigeben(h);
                   h = XMS_Belegen(Bereich_KB);
                   B_Schreiben(h, "b2");
                 },
                 true},
        // One byte of the region's frame.
        Parkfall{"oneByteOfTheFrame",
                 [](uint16_t& h) {
                   uint16_t wort = 0;
                   XMS_Kopieren(h, 20, 0, reinterpret_cast<uintptr_t>(&wort), 1);
                   wort ^= 0x0100;
                   XMS_Kopieren(0, reinterpret_cast<uintptr_t>(&wort), h, 20, 1);
                 },
                 true}),
    [](const auto& i) { return std::string(i.param.was); });

// A step whose region image after it is not the model's (its block holds other bytes, as from
// another history) is not applied: going back refuses and leaves the model and the history.
TEST_F(VerlaufTest, AStepThatDoesNotStartFromTheModelIsNotApplied) {
  Aendern(1);
  Aendern(2);
  // Step 2's block holds A's image named n1 before and n2 after; the after image gets n9.
  const uint8_t nach[] = {'A', 2, 'n', '2'};
  int gefunden = 0;
  for (uint32_t h = 1; h <= 0xFFFF; ++h) {
    const uint32_t kb = pf::XmsBlockSizeKB(static_cast<uint16_t>(h));
    if (kb == 0 || h == Bereich_Handle[1]) continue;
    std::vector<uint8_t> d(kb * 1024);
    XMS_Kopieren(static_cast<uint16_t>(h), 0, 0, reinterpret_cast<uintptr_t>(d.data()),
                 static_cast<uint32_t>(d.size() / 2));
    auto it = std::search(d.begin(), d.end(), std::begin(nach), std::end(nach));
    if (it == d.end()) continue;
    it[3] = '9';
    XMS_Kopieren(0, reinterpret_cast<uintptr_t>(d.data()), static_cast<uint16_t>(h), 0,
                 static_cast<uint32_t>(d.size() / 2));
    ++gefunden;
  }
  ASSERT_EQ(gefunden, 1);
  const uint32_t heap = Heap_Belegt();
  EXPECT_FALSE(Zurueck());
  EXPECT_EQ(Jetzt(), "n2");
  EXPECT_EQ(Verlauf_Zurueck_Moeglich(), 2u);
  EXPECT_EQ(Heap_Belegt(), heap);
}

// A history that was not started has not offered its steps to the store: recording one is a
// programming error, not a silent step nobody can take room from.
using VerlaufDeathTest = VerlaufTest;
TEST_F(VerlaufDeathTest, AStepWithoutTheStartIsAProgrammingError) {
  Verlauf_Ende();
  Verlauf_Schritt(kAlle);  // takes the state to compare with
  Name(1);
  EXPECT_DEATH(Verlauf_Schritt(kAlle), "Programmfehler: Verlauf_Schritt ohne Verlauf_Start");
}

// The end releases every step's block.
TEST_F(VerlaufTest, TheEndReleasesEveryStep) {
  for (int i = 1; i <= 4; ++i) Aendern(i);
  Modell_Ende();
  EXPECT_EQ(pf::XmsBlocksInUse(), 0u);
  ASSERT_TRUE(Modell_Start());
  EXPECT_EQ(Verlauf_Zurueck_Moeglich(), 0u);
}

}  // namespace
}  // namespace farnwerk

namespace farnwerk {
namespace {

// The picture frame and the model's palette are part of every step: a frame moved is a step of
// its own kind, a palette taken on is undone with the change that brought it, and going back and
// forward puts both back exactly (a palette takes its room in the step only while there is one).
// Keyframes set, retimed and deleted are steps; a step that leaves the film alone does not carry it.
TEST_F(VerlaufTest, KeyframesGoBackAndForthAndOtherStepsLeaveThemOut) {
  auto schluessel = [](double zeit) {
    Schluesselbild k;
    k.zeit = zeit;
    uint8_t bild[Bild_Puffer];
    k.bilder = {std::vector<uint8_t>(bild, bild + Bereich_Bild_Holen(1, bild))};
    k.ausschnitt = {true, {0.5, 0.5, 300, 1, 0, 640, 360}};
    return k;
  };
  std::string m;
  ASSERT_TRUE(Film_Setzen(Modell_Film, schluessel(0), m)) << m;
  ASSERT_TRUE(Verlauf_Schritt(kAlle));
  EXPECT_EQ(Verlauf_Art(Verlauf_Zurueck_Moeglich() - 1), Art_Film);
  for (int i = 1; i <= 8; ++i) ASSERT_TRUE(Film_Setzen(Modell_Film, schluessel(i), m)) << m;
  ASSERT_TRUE(Verlauf_Schritt(kAlle));
  const uint32_t kb = Verlauf_KB();
  Aendern(1);
  EXPECT_LT(Verlauf_KB() - kb, 2u) << "a step of the region alone holds no film";
  ASSERT_TRUE(Film_Zeit_Aendern(Modell_Film, 0, 20, m));
  ASSERT_TRUE(Verlauf_Schritt(kAlle));
  Film_Loeschen(Modell_Film, 3);
  ASSERT_TRUE(Verlauf_Schritt(kAlle));
  const Film zuletzt = Modell_Film;
  ASSERT_TRUE(Zurueck());
  EXPECT_EQ(Modell_Film.bilder.size(), 9u);
  ASSERT_TRUE(Zurueck());
  EXPECT_EQ(Modell_Film.bilder.front().zeit, 0);
  ASSERT_TRUE(Zurueck());  // the name: the film stays
  EXPECT_EQ(Jetzt(), "n0");
  EXPECT_EQ(Modell_Film.bilder.size(), 9u);
  ASSERT_TRUE(Zurueck() && Zurueck());
  EXPECT_TRUE(Modell_Film.bilder.empty());
  ASSERT_TRUE(Vor() && Vor() && Vor() && Vor() && Vor());
  EXPECT_TRUE(Modell_Film == zuletzt);
  EXPECT_EQ(Jetzt(), "n1");
  // The history kept with a recovery copy carries the film too.
  std::vector<uint8_t> d;
  ASSERT_TRUE(Verlauf_Packen(d));
  ASSERT_TRUE(Verlauf_Auspacken(d.data(), d.size()));
  ASSERT_TRUE(Zurueck());
  EXPECT_EQ(Modell_Film.bilder.size(), 9u);
}

TEST_F(VerlaufTest, PictureFrameAndPaletteGoBackAndForth) {
  Modell_Ausschnitt = {true, {0.25, -0.5, 123.5, 1, 30, 1600, 900}};
  ASSERT_TRUE(Verlauf_Schritt(kAlle));
  EXPECT_EQ(Verlauf_Art(Verlauf_Zurueck_Moeglich() - 1), Art_Bildausschnitt);
  Modell_Ausschnitt.kamera.drehung = -45;
  ASSERT_TRUE(Verlauf_Schritt(kAlle));
  const uint32_t kb_ohne = Verlauf_KB();
  Name(7);
  Modell_Hat_Palette = true;
  for (int i = 0; i < 256; ++i) Modell_Palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 3)};
  ASSERT_TRUE(Verlauf_Schritt(kAlle));
  EXPECT_GT(Verlauf_KB() - kb_ohne, 1u) << "the step holds the palette";
  ASSERT_TRUE(Zurueck());
  EXPECT_EQ(Jetzt(), "n0");
  EXPECT_FALSE(Modell_Hat_Palette);
  EXPECT_EQ(Modell_Ausschnitt.kamera.drehung, -45);
  ASSERT_TRUE(Zurueck());
  EXPECT_EQ(Modell_Ausschnitt.kamera.drehung, 30);
  EXPECT_EQ(Modell_Ausschnitt.kamera.massstab, 123.5);
  EXPECT_EQ(Modell_Ausschnitt.kamera.breite, 1600);
  ASSERT_TRUE(Zurueck());
  EXPECT_FALSE(Modell_Ausschnitt.gesetzt);
  ASSERT_TRUE(Vor() && Vor() && Vor());
  EXPECT_EQ(Jetzt(), "n7");
  ASSERT_TRUE(Modell_Hat_Palette);
  EXPECT_EQ(Modell_Palette[200], (std::array<uint8_t, 3>{200, 55, 66}));
  EXPECT_EQ(Modell_Ausschnitt.kamera.mitte_y, -0.5);
  EXPECT_EQ(Modell_Ausschnitt.kamera.drehung, -45);
}

}  // namespace
}  // namespace farnwerk

namespace farnwerk {
namespace {

// The functions' own colour speeds go back and forth with the step that changed them, also
// through the packed history; a deleted function takes its speed with it and the later ones
// move down; the stored form comes back exactly and refuses what is out of range.
TEST_F(VerlaufTest, ColourSpeedsGoBackAndForthAndFollowTheirFunctions) {
  Name(1);
  Modell_Farbtempo['A' - 'A'][2] = 0;
  Modell_Farbtempo['C' - 'A'][15] = 0.25;
  ASSERT_TRUE(Verlauf_Schritt(kAlle));
  Name(2);
  Modell_Farbtempo['A' - 'A'][3] = 1;
  ASSERT_TRUE(Verlauf_Schritt(kAlle));
  std::vector<uint8_t> gepackt;
  ASSERT_TRUE(Verlauf_Packen(gepackt));
  ASSERT_TRUE(Verlauf_Auspacken(gepackt.data(), gepackt.size()));
  ASSERT_TRUE(Zurueck());
  EXPECT_EQ(Jetzt(), "n1");
  EXPECT_EQ(Modell_Farbtempo[0][2], 0);
  EXPECT_EQ(Modell_Farbtempo[0][3], -1);
  EXPECT_EQ(Modell_Farbtempo[2][15], 0.25);
  ASSERT_TRUE(Zurueck());
  EXPECT_FALSE(Farbtempo_Eigene(Modell_Farbtempo));
  ASSERT_TRUE(Vor() && Vor());
  EXPECT_EQ(Modell_Farbtempo[0][3], 1);

  // Function 2 of A deleted: 3's speed is 2's now; C's stay; a deleted region's go.
  Farbtempo_Fkt_Geloescht('A', 2);
  EXPECT_EQ(Modell_Farbtempo[0][2], 1);
  EXPECT_EQ(Modell_Farbtempo[0][3], -1);
  EXPECT_EQ(Modell_Farbtempo[2][15], 0.25);
  Farbtempo_Bereich_Geloescht('C');
  EXPECT_EQ(Modell_Farbtempo[2][15], -1);

  Farbtempo_Tabelle t = Farbtempo_Keine();
  t[0][1] = 0.5, t[14][15] = 0, t[7][8] = 1;
  std::vector<uint8_t> d;
  Farbtempo_Kodieren(t, d);
  ASSERT_EQ(d.size(), 1u + 3 * 10);
  Farbtempo_Tabelle zurueck = Farbtempo_Keine();
  ASSERT_TRUE(Farbtempo_Dekodieren(d.data(), d.size(), zurueck));
  EXPECT_EQ(zurueck, t);
  struct Fall {
    size_t stelle;
    uint8_t wert;
  };
  for (const Fall f : {Fall{1, 'P'}, Fall{2, 0}, Fall{2, 16}, Fall{10, 0x40}}) {  // letter, number, a speed beyond 1
    std::vector<uint8_t> falsch = d;
    falsch[f.stelle] = f.wert;
    Farbtempo_Tabelle x = t;
    EXPECT_FALSE(Farbtempo_Dekodieren(falsch.data(), falsch.size(), x)) << f.stelle;
    EXPECT_EQ(x, t);
  }
  EXPECT_FALSE(Farbtempo_Dekodieren(d.data(), d.size() - 1, zurueck)) << "short";
}

}  // namespace
}  // namespace farnwerk
