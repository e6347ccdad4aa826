// Region storage: the packed image, parking and unpacking through the store, refused images,
// heap shortage while unpacking, the scratch copy and the reference check, switching regions.
#include "model/bereich_speicher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bereich_gleich.h"
#include "harness.h"
#include "modell_lauf.h"
#include "model/heap.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/xms_speicher.h"
#include "platform/xms.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::Gleich;

// A tree whose every field depends on the seed and the function number, so a field that is lost,
// swapped or shifted shows. Kinds: 'L' linear, 'N' nonlinear, one letter per function.
Bereichs_Rec* Baum(const std::string& arten, char letter = 'C', int seed = 1) {
  // Null when there is no room for the region record.
  Bereichs_Rec* B = Bereich_Neu();
  if (B == nullptr) return nullptr;
  B->Buchstabe = letter;
  B->Name.set("reg" + std::to_string(seed) + ".ifs");
  B->Kennzeichen = static_cast<uint8_t>(7 + seed);
  B->Rahmen.Koeff = {0.5 + seed, -0.25, 0.125, 0.75, 0.1 * seed, -0.3};
  B->Rahmen.Winkel = 1.25 + seed;
  for (size_t k = 0; k < arten.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    Funktions_Rec* F = Fkt_Neu();
    F->Nummer = static_cast<uint8_t>(i);
    F->Linear = arten[k] == 'L';
    // Stays within 'A'..'O', the letters the image check accepts. Function 1 with seed 1 refers to
    // 'C'; function 14 with seed 1 wraps round to 'A'.
    F->Bereich = static_cast<char>('A' + (i + seed) % 15);
    F->Winkel = -0.5 * i - seed;
    F->Wahrscheinlichkeit = 1.0 / (i + 1);
    // The largest value used here, function 15 with seed 3, is 64 + 165 + 3 = 232 and still fits
    // the byte.
    F->Farbe = static_cast<uint8_t>(64 + i * 11 + seed);
    if (F->Linear) {
      // Only the block that matches the kind is allocated, because Gleich demands that the other
      // pointer be null.
      F->Lin = Heap_Neu<Lin_Koeff>(Groesse_Lin);
      *F->Lin = {0.01 * i, 0.02 * i, -0.03 * i, 0.04 * i, 0.05 * seed, -0.06 * i};
    } else {
      F->NL = Heap_Neu<NL_Koeff>(Groesse_NL);
      F->NL->NL_Kopf[0] = static_cast<uint8_t>(i);
      F->NL->NL_Kopf[1] = static_cast<uint8_t>(0xF0 + seed);
      for (int p = 0; p < 16; ++p) F->NL->Punkt[p] = {p * 0.1 + i, -p * 0.01 - seed};
      // The cast keeps the low byte: a = 17 in function 15 with seed 1 gives 256, stored as 0.
      for (int a = 0; a < 18; ++a) F->NL->NL_Anhang[a] = static_cast<uint8_t>(a * i + seed);
    }
    F->Liste = Heap_Neu<Fkt_Liste>(Groesse_Liste);
    // Each function's list starts one character later than the one before, so lists swapped
    // between functions show. The values stay printable.
    for (int c = 0; c < 40; ++c) F->Liste->Zeichen[c] = static_cast<char>('!' + (c + i) % 90);
    B->Funktion[i] = F;
    // Raised along with the slots, so slots 1 to Anzahl_Fkt are filled at each step and an empty
    // arten adds no function.
    B->Anzahl_Fkt = static_cast<uint8_t>(i);
  }
  return B;
}

std::vector<uint8_t> Bild(const Bereichs_Rec& B) {
  std::vector<uint8_t> v(Bild_Puffer);
  // Cut to the length the writer returns, so comparing two of these vectors also compares the
  // image lengths.
  v.resize(Bereich_Bild_Schreiben(B, v.data()));
  return v;
}

std::vector<uint8_t> Block_lesen(uint16_t handle) {
  std::vector<uint8_t> v(Bild_Puffer);
  // Handle 0 means ordinary memory, with the address given as the offset. The length counts
  // two-byte words, hence the half. The whole block comes back, including what lies behind the
  // image.
  XMS_Kopieren(handle, 0, 0, reinterpret_cast<uintptr_t>(v.data()), Bild_Puffer / 2);
  return v;
}

void Block_schreiben(uint16_t handle, const std::vector<uint8_t>& v) {
  std::vector<uint8_t> w(v);
  // The copy reads Bild_Puffer bytes whatever the image's length, so a shorter image must be
  // padded first or the copy would run past the vector.
  w.resize(Bild_Puffer, 0);
  XMS_Kopieren(0, reinterpret_cast<uintptr_t>(w.data()), handle, 0, Bild_Puffer / 2);
}

// Parks whole regions for the tests. ModellLaufTest gives each test an empty heap and a started
// model, which is why the tests may compare absolute heap figures and leave their last working
// region to TearDown.
class SpeicherTest : public test::ModellLaufTest {
 protected:
  // Regions at positions 1..n, each parked in a block of its own, none working.
  void Geparkt(const std::vector<std::string>& arten) {
    Anzahl_Bereiche = static_cast<uint8_t>(arten.size());
    for (size_t k = 0; k < arten.size(); ++k) {
      const uint8_t pos = static_cast<uint8_t>(k + 1);
      Bereich_Handle[pos] = XMS_Belegen(Bereich_KB);
      // Letter and seed both follow from the position, so a test can rebuild the expected tree:
      // position 2 is Baum(kinds, 'B', 2).
      Arbeitsbereich = Baum(arten[k], Get_Bereichsnummer(pos), pos);
      // Parking releases the tree and leaves Arbeitsbereich null, so the next pass overwrites no
      // live pointer. A failed ASSERT leaves only this helper, not the calling test.
      ASSERT_TRUE(Bereich_Auslagern(pos));
    }
  }
};

// Image ------------------------------------------------------------------------------------------

TEST_F(SpeicherTest, FifteenNonlinearFunctionsParkAndUnpackWithEveryField) {
  const std::string arten(15, 'N');
  Bereich_Handle[1] = XMS_Belegen(Bereich_KB);
  Anzahl_Bereiche = 1;
  Aktiver_Bereich = 1;
  // Mark the block, so the bytes behind the image show whether more was written.
  Block_schreiben(Bereich_Handle[1], std::vector<uint8_t>(Bild_Puffer, 0xA5));
  // A second tree built from the same arguments serves as the reference, since parking releases
  // the working one.
  Bereichs_Rec* vorher = Baum(arten);
  const uint32_t baum_bytes = Heap_Belegt();
  // The largest region: 120 for the region record plus 15 x (30 + 276 + 40) for the functions
  // makes 5310.
  EXPECT_EQ(baum_bytes, 5310u);  // the heap form is as large as the image
  Arbeitsbereich = Baum(arten);
  ASSERT_TRUE(Bereich_Auslagern(1));
  EXPECT_EQ(Arbeitsbereich, nullptr);
  EXPECT_EQ(Heap_Belegt(), baum_bytes);  // only the reference tree is left

  const std::vector<uint8_t> block = Block_lesen(Bereich_Handle[1]);
  const std::vector<uint8_t> bild = Bild(*vorher);
  ASSERT_EQ(bild.size(), Bild_Groesste);
  EXPECT_TRUE(std::equal(bild.begin(), bild.end(), block.begin()));
  // Still the marker byte, so parking wrote the image and nothing of the buffer behind it.
  for (uint32_t i = Bild_Groesste; i < Bild_Puffer; ++i) ASSERT_EQ(block[i], 0xA5) << i;

  ASSERT_TRUE(Bereich_Einlagern(1));
  ASSERT_NE(Arbeitsbereich, nullptr);
  EXPECT_TRUE(Gleich(*vorher, *Arbeitsbereich));
  EXPECT_EQ(Heap_Belegt(), 2 * baum_bytes);
  Bereich_Frei(vorher);
}

TEST_F(SpeicherTest, ImageLayoutHasZeroPointersAndFixedOffsets) {
  Bereichs_Rec* B = Baum("LN");
  const std::vector<uint8_t> v = Bild(*B);
  // 120 + 106 + 346 = 572 bytes: the region record, then for each function its record,
  // coefficients and list.
  ASSERT_EQ(v.size(), 120u + (30 + 36 + 40) + (30 + 276 + 40));
  EXPECT_EQ(v[0], 'C');
  // The function count sits at offset 59, directly before the 15 pointers of four bytes each that
  // fill 60 to 119.
  EXPECT_EQ(v[59], 2);
  for (int i = 60; i < 120; ++i) EXPECT_EQ(v[i], 0) << "region pointer byte " << i;
  // Function 2 starts at 226, behind the 30 + 36 + 40 bytes of the linear function 1.
  const int f1 = 120, f2 = 120 + 106;
  EXPECT_EQ(v[f1], 1);
  EXPECT_EQ(v[f1 + 1], 1);  // linear
  EXPECT_EQ(v[f2], 2);
  EXPECT_EQ(v[f2 + 1], 0);  // nonlinear
  // Three pointers of four bytes, at 3, 7 and 26. They must be zero whichever kind the function
  // is, so that the image holds no heap address and equal trees give equal bytes.
  for (int p : {3, 4, 5, 6, 7, 8, 9, 10, 26, 27, 28, 29}) {
    EXPECT_EQ(v[f1 + p], 0) << "function 1 pointer byte " << p;
    EXPECT_EQ(v[f2 + p], 0) << "function 2 pointer byte " << p;
  }
  // The list follows the coefficients of each function.
  EXPECT_EQ(std::memcmp(&v[f1 + 30 + 36], B->Funktion[1]->Liste->Zeichen, 40), 0);
  EXPECT_EQ(std::memcmp(&v[f2 + 30 + 276], B->Funktion[2]->Liste->Zeichen, 40), 0);
  Bereich_Frei(B);
}

TEST_F(SpeicherTest, ImageWrittenAndReadBackIsByteIdentical) {
  // No function at all, one of each kind, a mixture, and two full regions of 15.
  const std::vector<std::string> faelle = {"", "L", "N", "LNNL", std::string(15, 'L'),
                                           "NLNLNLNLNLNLNLN"};
  for (const std::string& arten : faelle) {
    SCOPED_TRACE("kinds " + arten);
    Bereichs_Rec* B = Baum(arten, 'O', 3);
    const std::vector<uint8_t> erst = Bild(*B);
    Bereichs_Rec* C = Bereich_Bild_Lesen(erst.data(), static_cast<uint32_t>(erst.size()));
    ASSERT_NE(C, nullptr);
    EXPECT_TRUE(Gleich(*B, *C));
    // Stricter than Gleich, which looks only at the fields it names: here the bytes of both images
    // must agree throughout.
    EXPECT_EQ(Bild(*C), erst);
    // Each record takes as many bytes on the heap as in the image, so the need can be told from
    // the image before anything is allocated.
    EXPECT_EQ(Bereich_Bild_Heapbedarf(erst.data(), static_cast<uint32_t>(erst.size())),
              erst.size());
    Bereich_Frei(B);
    Bereich_Frei(C);
    // Checked inside the loop, so a leak is charged to the kinds that caused it.
    EXPECT_EQ(Heap_Belegt(), 0u);
  }
}

// Refused images ---------------------------------------------------------------------------------

struct Schaden {
  const char* was;
  uint32_t offset;  // byte to change in the image of "LN"
  uint8_t wert;
};

class Abgelehnt : public SpeicherTest, public ::testing::WithParamInterface<Schaden> {};

TEST_P(Abgelehnt, ImageIsRefusedAndNothingIsBuilt) {
  const Schaden s = GetParam();
  Bereichs_Rec* B = Baum("LN");
  std::vector<uint8_t> v = Bild(*B);
  Bereich_Frei(B);
  // The image was valid up to here, so a refusal can only come from this one byte.
  v[s.offset] = s.wert;
  // The same damage is tried on each way in: the check answers 0, the reader null, and both
  // unpacking and the scratch copy fail through the store.
  EXPECT_EQ(Bereich_Bild_Pruefen(v.data(), static_cast<uint32_t>(v.size())), 0u);
  EXPECT_EQ(Bereich_Bild_Lesen(v.data(), static_cast<uint32_t>(v.size())), nullptr);
  EXPECT_EQ(Heap_Belegt(), 0u);

  // Through the store: the working region stays as it was.
  Bereich_Handle[1] = XMS_Belegen(Bereich_KB);
  Anzahl_Bereiche = 1;
  Block_schreiben(Bereich_Handle[1], v);
  EXPECT_FALSE(Bereich_Einlagern(1));
  EXPECT_EQ(Arbeitsbereich, nullptr);
  EXPECT_FALSE(Bereich_Kopieren(1));
  EXPECT_EQ(Pruefbereich, nullptr);
  EXPECT_EQ(Heap_Belegt(), 0u);
  // Bytes and blocks are both counted, so a partly built tree left behind would show.
  EXPECT_EQ(Heap_Bloecke(), 0u);
}

// In the image of "LN", offset 0 is the region letter and 59 the count. 120 and 226 are the two
// function numbers, 121 and 227 their kinds, and 122 the reference letter of function 1. '@' and
// 'P' are the direct neighbours of the valid range 'A'..'O'. In kindFlipped function 1 becomes
// nonlinear, so the image would need 120 + 2 x 346 = 812 bytes but has 572.
INSTANTIATE_TEST_SUITE_P(
    Bilder, Abgelehnt,
    ::testing::Values(Schaden{"count16", 59, 16}, Schaden{"count255", 59, 255},
                      Schaden{"letterAt", 0, '@'}, Schaden{"letterP", 0, 'P'},
                      Schaden{"letterLower", 0, 'a'}, Schaden{"number0", 120, 0},
                      Schaden{"numberSwapped", 226, 1}, Schaden{"linear2", 121, 2},
                      Schaden{"linearFF", 227, 0xFF}, Schaden{"referenceLetter", 122, 'Z'},
                      // A nonlinear function turned linear no longer matches the length.
                      Schaden{"kindFlipped", 121, 0}),
    [](const ::testing::TestParamInfo<Schaden>& i) { return std::string(i.param.was); });

TEST_F(SpeicherTest, ShortImageIsRefused) {
  Bereichs_Rec* B = Baum("LN");
  const std::vector<uint8_t> v = Bild(*B);
  Bereich_Frei(B);
  // Cuts at the boundaries: nothing, one byte short of the region record, that record alone, one
  // byte short of the first function record, function 1 whole but function 2 absent, and only the
  // last byte lacking.
  for (uint32_t n : {0u, 119u, 120u, 149u, 226u, static_cast<uint32_t>(v.size()) - 1}) {
    EXPECT_EQ(Bereich_Bild_Lesen(v.data(), n), nullptr) << n;
  }
  EXPECT_EQ(Heap_Belegt(), 0u);
}

// Heap and store shortage ------------------------------------------------------------------------

TEST_F(SpeicherTest, HeapShortWhileUnpackingReleasesEverythingAndKeepsTheImage) {
  Geparkt({"LNL"});
  // 120 + 212 + 346 = 678 bytes for the whole tree.
  const uint32_t bedarf = 120 + 2 * (30 + 36 + 40) + (30 + 276 + 40);
  const std::vector<uint8_t> block = Block_lesen(Bereich_Handle[1]);
  // Tries each amount of free heap from 0 to 677 bytes, so the shortage is met at whichever block
  // of the tree no longer fits.
  for (uint32_t frei = 0; frei < bedarf; ++frei) {
    // The ballast takes all but frei bytes of the largest free block. That is enough to control
    // the shortage because parking has left the heap empty.
    const uint32_t n = MaxAvail() - frei;
    void* ballast = n == 0 ? nullptr : Heap_Belegen(n);
    const uint32_t belegt = Heap_Belegt();
    const uint32_t bloecke = Heap_Bloecke();
    ASSERT_FALSE(Bereich_Einlagern(1)) << frei;
    ASSERT_EQ(Arbeitsbereich, nullptr) << frei;
    ASSERT_FALSE(Bereich_Kopieren(1)) << frei;
    ASSERT_EQ(Pruefbereich, nullptr) << frei;
    ASSERT_EQ(Heap_Belegt(), belegt) << frei;
    ASSERT_EQ(Heap_Bloecke(), bloecke) << frei;
    Heap_Freigeben(ballast, n);
  }
  EXPECT_EQ(Block_lesen(Bereich_Handle[1]), block);
  // With exactly enough room the region comes back whole.
  const uint32_t n = MaxAvail() - bedarf;
  void* ballast = Heap_Belegen(n);
  ASSERT_TRUE(Bereich_Einlagern(1));
  // Nothing is left over, so 678 is exactly what unpacking needs.
  EXPECT_EQ(MaxAvail(), 0u);
  Heap_Freigeben(ballast, n);
  // Built with the letter and seed that Geparkt used for position 1.
  Bereichs_Rec* erwartet = Baum("LNL", 'A', 1);
  EXPECT_TRUE(Gleich(*erwartet, *Arbeitsbereich));
  Bereich_Frei(erwartet);
}

TEST_F(SpeicherTest, ParkingWithoutAWritableBlockKeepsTheRegion) {
  Anzahl_Bereiche = 1;
  Aktiver_Bereich = 1;
  Arbeitsbereich = Baum("LN");
  Bereichs_Rec* const vorher = Arbeitsbereich;
  const uint32_t belegt = Heap_Belegt();
  Bereich_Handle[1] = 0;  // no block
  EXPECT_FALSE(Bereich_Auslagern(1));
  // The same pointer, not merely an equal tree: the region must not have been released before the
  // write was known to have worked.
  EXPECT_EQ(Arbeitsbereich, vorher);
  // Freeing the block at once leaves a handle that was valid but no longer names a block, a
  // different case from 0.
  const uint16_t alt = XMS_Belegen(Bereich_KB);
  XMS_Freigeben(alt);
  Bereich_Handle[1] = alt;  // a block that is gone
  EXPECT_FALSE(Bereich_Auslagern(1));
  EXPECT_EQ(Arbeitsbereich, vorher);
  EXPECT_EQ(Heap_Belegt(), belegt);
  EXPECT_FALSE(Bereich_Einlagern(1));  // nothing to read there either
  // A failed unpack must not release or replace the working region either.
  EXPECT_EQ(Arbeitsbereich, vorher);
}

TEST_F(SpeicherTest, ParkingAtPositionZeroDoesNothing) {
  Arbeitsbereich = Baum("L");
  Bereichs_Rec* const vorher = Arbeitsbereich;
  // Position 0 answers success, yet the tree is neither written nor released.
  EXPECT_TRUE(Bereich_Auslagern(0));
  EXPECT_EQ(Arbeitsbereich, vorher);
}

// Scratch copy and reference check ---------------------------------------------------------------

TEST_F(SpeicherTest, CopyLeavesTheWorkingRegionAlone) {
  Geparkt({"L", "NN"});
  Aktiver_Bereich = 1;
  ASSERT_TRUE(Bereich_Einlagern(1));
  Bereichs_Rec* const arbeit = Arbeitsbereich;
  // The copy goes to Pruefbereich, so two trees are on the heap at once while Arbeitsbereich keeps
  // its pointer.
  ASSERT_TRUE(Bereich_Kopieren(2));
  EXPECT_EQ(Arbeitsbereich, arbeit);
  Bereichs_Rec* erwartet = Baum("NN", 'B', 2);
  EXPECT_TRUE(Gleich(*erwartet, *Pruefbereich));
  // A second copy replaces the first without leaking it.
  const uint32_t belegt = Heap_Belegt();
  ASSERT_TRUE(Bereich_Kopieren(2));
  // Both copies have the same size, so an unchanged total means the first was released.
  EXPECT_EQ(Heap_Belegt(), belegt);
  Bereich_Frei(erwartet);
}

struct Bezug {
  const char* was;
  uint8_t regionen;   // loaded regions (parked, with a working copy of position 1)
  // The position whose own references do not count; the test also makes it the active region.
  uint8_t ausser;
  char buchstabe;
  char bezug_von_2;   // the reference letter of region 2's function (0: region 2 has none)
  // The expected answer of Buchstabe_frei.
  bool frei;
};

class Bezugspruefung : public SpeicherTest, public ::testing::WithParamInterface<Bezug> {};

TEST_P(Bezugspruefung, AnswersAndReleasesTheScratchCopy) {
  const Bezug b = GetParam();
  Anzahl_Bereiche = b.regionen;
  for (uint8_t pos = 1; pos <= b.regionen; ++pos) {
    Bereich_Handle[pos] = XMS_Belegen(Bereich_KB);
    // With no reference letter for region 2, it is built without functions, so the search also
    // meets an empty region.
    Arbeitsbereich = Baum(pos == 2 && b.bezug_von_2 == 0 ? "" : "LL", Get_Bereichsnummer(pos), pos);
    // Replaces the letters Baum chose: every function first refers to its own region, so a
    // reference to another one exists only where the next line sets it.
    for (int i = 1; i <= Arbeitsbereich->Anzahl_Fkt; ++i)
      Arbeitsbereich->Funktion[i]->Bereich = Arbeitsbereich->Buchstabe;
    // Set in the second function, so a search that stops after the first would miss it.
    if (pos == 2 && b.bezug_von_2 != 0) Arbeitsbereich->Funktion[2]->Bereich = b.bezug_von_2;
    ASSERT_TRUE(Bereich_Auslagern(pos));
  }
  if (b.regionen > 0) {
    Aktiver_Bereich = b.ausser;
    ASSERT_TRUE(Bereich_Einlagern(b.ausser));
  }
  const uint32_t belegt = Heap_Belegt();
  const uint32_t bloecke = Heap_Bloecke();
  EXPECT_EQ(Buchstabe_frei(b.ausser, b.buchstabe), b.frei);
  // The scratch copy must be gone whether the answer is yes or no.
  EXPECT_EQ(Pruefbereich, nullptr);
  EXPECT_EQ(Heap_Belegt(), belegt);
  EXPECT_EQ(Heap_Bloecke(), bloecke);
}

// With no region loaded the answer is false although nothing refers to the letter. In
// referredOnlyByItself region 2 is the excluded one, so its own 'B' does not count. In
// referredByTheLastRegion the 'C' comes from region 3's reference to itself, which counts because
// position 1 is excluded; the search must therefore reach the last position.
INSTANTIATE_TEST_SUITE_P(
    Faelle, Bezugspruefung,
    ::testing::Values(Bezug{"noRegion", 0, 0, 'A', 0, false},
                      Bezug{"oneRegion", 1, 1, 'A', 0, true},
                      Bezug{"referredFromAnother", 3, 1, 'A', 'A', false},
                      Bezug{"referredOnlyByItself", 3, 2, 'B', 'B', true},
                      Bezug{"notReferred", 3, 1, 'A', 'C', true},
                      Bezug{"regionWithoutFunctions", 2, 1, 'A', 0, true},
                      Bezug{"referredByTheLastRegion", 3, 1, 'C', 'B', false}),
    [](const ::testing::TestParamInfo<Bezug>& i) { return std::string(i.param.was); });

TEST_F(SpeicherTest, ReferenceCheckWithTheHeapShortSaysReferencedAndKeepsTheHeap) {
  Geparkt({"L", "L"});
  Aktiver_Bereich = 1;
  ASSERT_TRUE(Bereich_Einlagern(1));
  // The region record alone takes 120 bytes, so the scratch copy fails at its first block.
  const uint32_t n = MaxAvail() - 100;  // not enough for a region record
  void* ballast = Heap_Belegen(n);
  const uint32_t belegt = Heap_Belegt();
  // No region refers to 'Z', so the false comes from the failed copy alone: a region that cannot
  // be read is taken as referring to the letter. The same question with the ballast gone answers
  // true.
  EXPECT_FALSE(Buchstabe_frei(1, 'Z'));
  EXPECT_EQ(Heap_Belegt(), belegt);
  EXPECT_EQ(Pruefbereich, nullptr);
  Heap_Freigeben(ballast, n);
  EXPECT_TRUE(Buchstabe_frei(1, 'Z'));
}

// Switching --------------------------------------------------------------------------------------

TEST_F(SpeicherTest, SwitchingParksTheOldAndUnpacksTheNew) {
  Geparkt({"L", "NLN", "L"});
  Aktiver_Bereich = 1;
  ASSERT_TRUE(Bereich_Einlagern(1));
  Arbeitsbereich->Name.set("changed");  // kept only if parking writes it back
  ASSERT_TRUE(Bereich_Wechseln(2));
  EXPECT_EQ(Aktiver_Bereich, 2);
  EXPECT_EQ(Arbeitsbereich->Buchstabe, 'B');
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 3);
  ASSERT_TRUE(Bereich_Wechseln(1));
  EXPECT_EQ(Arbeitsbereich->Name.str(), "changed");
  // Region 1 alone, 226 bytes with its one linear function; the tree of region 2 was released when
  // it was parked.
  EXPECT_EQ(Heap_Belegt(), 120u + 30 + 36 + 40);
}

TEST_F(SpeicherTest, SwitchingWithTheHeapShortKeepsTheOldRegion) {
  Geparkt({"L", std::string(15, 'N')});
  Aktiver_Bereich = 1;
  ASSERT_TRUE(Bereich_Einlagern(1));
  Arbeitsbereich->Name.set("kept");
  // Leaves 1000 bytes. Even with the 226 of the old region released, the 5310 of the new one do
  // not fit.
  const uint32_t n = MaxAvail() - 1000;
  void* ballast = Heap_Belegen(n);
  const uint32_t belegt = Heap_Belegt();
  EXPECT_FALSE(Bereich_Wechseln(2));
  EXPECT_EQ(Aktiver_Bereich, 1);
  ASSERT_NE(Arbeitsbereich, nullptr);
  EXPECT_EQ(Arbeitsbereich->Buchstabe, 'A');
  // The changed name is in the working region after the failure, so the edit was not lost to an
  // older parked image.
  EXPECT_EQ(Arbeitsbereich->Name.str(), "kept");
  EXPECT_EQ(Heap_Belegt(), belegt);
  Heap_Freigeben(ballast, n);
  // With the ballast gone the same switch works, so the failed attempt left the parked image of
  // region 2 whole.
  EXPECT_TRUE(Bereich_Wechseln(2));
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 15);
}

}  // namespace
}  // namespace farnwerk
