// Heap accounting, letters and positions, model start and end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "harness.h"
#include "model/heap.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/xms_speicher.h"
#include "platform/xms.h"

namespace farnwerk {
namespace {

namespace pf = platform;

// Heap -------------------------------------------------------------------------------------------

TEST(Heap, ChargesExactSizesAgainstTheBudget) {
  Heap_Start(1000);
  EXPECT_EQ(MaxAvail(), 1000u);
  auto* p = static_cast<uint8_t*>(Heap_Belegen(276));
  ASSERT_NE(p, nullptr);
  // Callers may count on zeroed memory from Heap_Belegen.
  for (int i = 0; i < 276; ++i) ASSERT_EQ(p[i], 0) << i;
  EXPECT_EQ(Heap_Belegt(), 276u);
  EXPECT_EQ(MaxAvail(), 724u);
  EXPECT_EQ(MemAvail(), 724u);
  EXPECT_EQ(Heap_Belegen(725), nullptr);  // one byte too many: refused, nothing charged
  EXPECT_EQ(Heap_Belegt(), 276u);
  void* q = Heap_Belegen(724);  // exactly what is left
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(MaxAvail(), 0u);
  Heap_Freigeben(p, 276);
  Heap_Freigeben(q, 724);
  EXPECT_EQ(Heap_Belegt(), 0u);
  EXPECT_EQ(Heap_Bloecke(), 0u);
  EXPECT_EQ(MaxAvail(), 1000u);
  // The account is global, so each test that sets a small budget ends by starting the heap afresh;
  // the next test would otherwise run on this one's limit.
  Heap_Start();
}

// A record is charged with its packed size although its native struct is larger.
TEST(Heap, RecordsAreChargedTheirPackedSize) {
  Vorgaben_Grundwerte();
  // Room for exactly one region of 120 bytes and one function of 30, so the second request of
  // either kind must fail.
  Heap_Start(150);
  Bereichs_Rec* b = Bereich_Neu();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Heap_Belegt(), 120u);
  EXPECT_EQ(b->Anzahl_Fkt, 0);
  for (int i = 0; i <= 15; ++i) EXPECT_EQ(b->Funktion[i], nullptr);
  Funktions_Rec* f = Fkt_Neu();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Heap_Belegt(), 150u);
  EXPECT_EQ(Fkt_Neu(), nullptr);  // the budget is spent
  EXPECT_EQ(Bereich_Neu(), nullptr);
  // The whole native struct is usable storage.
  std::memset(static_cast<void*>(f), 0x11, sizeof *f);
  // The fill left patterns in the pointers that are no addresses. They must be null before the
  // release, which follows them to free coefficients and list.
  f->Lin = nullptr;
  f->NL = nullptr;
  f->Liste = nullptr;
  b->Funktion[1] = f;
  // Bereich_Frei finds the function through slot 1 and this count; the empty account afterwards
  // shows that it released both records.
  b->Anzahl_Fkt = 1;
  Bereich_Frei(b);
  EXPECT_EQ(Heap_Belegt(), 0u);
  EXPECT_EQ(Heap_Bloecke(), 0u);
  Heap_Start();
}

TEST(Heap, ReleaseWithTheWrongSizeIsCaught) {
  Heap_Start(1000);
  void* p = Heap_Belegen(30);
  // Debug builds stop at once; others release the block with the size it was given.
  EXPECT_DEBUG_DEATH(Heap_Freigeben(p, 36), "size");
#ifdef NDEBUG
  EXPECT_EQ(Heap_Belegt(), 0u);
  EXPECT_EQ(Heap_Bloecke(), 0u);
#endif
  // Also drops the block that a debug build still has charged at this point.
  Heap_Start();
}

TEST(Heap, StartForgetsTheBlocksOfAnEarlierRun) {
  Heap_Start(500);
  ASSERT_NE(Heap_Belegen(100), nullptr);
  Heap_Start(800);
  EXPECT_EQ(Heap_Belegt(), 0u);
  EXPECT_EQ(Heap_Bloecke(), 0u);
  EXPECT_EQ(MaxAvail(), 800u);
  Heap_Start();
}

// Letters ----------------------------------------------------------------------------------------

void SetzeFrei(const std::string& frei) {
  // Slots count from 1, and a blank marks an unused one. All 15 are written, so nothing remains
  // from the previous case.
  for (int i = 1; i <= 15; ++i) Freie_Buchstaben[i] = i <= static_cast<int>(frei.size()) ? frei[i - 1] : ' ';
}

// A position counts the loaded letters and passes over the free ones. With B and D free, position
// 2 is C and position 3 is E; the other way, E is the fifth letter less two free ones before it,
// so 3. In each case free and loaded letters together run from A without a gap.
TEST(Letters, PositionsAndLettersMapBothWays) {
  struct Fall {
    const char* frei;
    const char* belegt;  // the loaded regions' letters in position order
  };
  const Fall faelle[] = {
      {"", "ABCDEFGHIJKLMNO"},
      {"", "A"},
      {"BD", "ACE"},
      {"A", "BC"},
      {"ABC", "DE"},
      {"CO", "ABDEFGHIJKLMN"},
      {"N", "ABCDEFGHIJKLM"},  // the freed letter is the last one given out
      {"BCDEFGHIJKLMNO", "A"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::string("free \"") + f.frei + "\", loaded " + f.belegt);
    SetzeFrei(f.frei);
    const std::string belegt = f.belegt;
    for (size_t i = 1; i <= belegt.size(); ++i) {
      EXPECT_EQ(Get_Bereichsnummer(static_cast<uint8_t>(i)), belegt[i - 1]) << "position " << i;
      EXPECT_EQ(Bereichsindex(belegt[i - 1]), i) << "letter " << belegt[i - 1];
    }
  }
  // The free letters are global state, so the list is left empty for later tests.
  SetzeFrei("");
}

// Model start and end ----------------------------------------------------------------------------

class Modell : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    FrischerLaufTest::SetUp();
    Heap_Start();
    Vorgaben_Grundwerte();
  }
  // Clears the account even when a failed ASSERT left a test early with records still allocated.
  void TearDown() override {
    Heap_Start();
    FrischerLaufTest::TearDown();
  }

  // Leaves traces of an earlier run in every piece of state the start must reset.
  static void Verschmutzen() {
    Anzahl_Bereiche = 4;
    Aktiver_Bereich = 2;
    // No record lies at this address: the start has to overwrite the pointer without following or
    // releasing it. The same holds for the handles of 77 below, which the store never gave out.
    Arbeitsbereich = reinterpret_cast<Bereichs_Rec*>(uintptr_t{0x1234});
    for (int i = 1; i <= 15; ++i) {
      Freie_Buchstaben[i] = 'Z';
      Aktive_Fkt[i] = 9;
      Bereich_Handle[i] = 77;
    }
    Bereich_KB = 99;
    Neu_Linear = 0;
    Rueck_Art = 13;
  }

  // Builds a complete function of three blocks: the record, one kind of coefficients and the list.
  // That charges 30 + 36 + 40 = 106 bytes if linear and 30 + 276 + 40 = 346 if not. The heap needs
  // room for all three.
  static Funktions_Rec* Funktion(uint8_t nummer, bool linear) {
    Funktions_Rec* f = Fkt_Neu();
    f->Nummer = nummer;
    f->Linear = linear;
    if (linear) {
      f->Lin = Heap_Neu<Lin_Koeff>(Groesse_Lin);
    } else {
      f->NL = Heap_Neu<NL_Koeff>(Groesse_NL);
    }
    f->Liste = Heap_Neu<Fkt_Liste>(Groesse_Liste);
    return f;
  }
};

TEST_F(Modell, StartGivesAnEmptyModelWithTheHistorysBlock) {
  Verschmutzen();
  ASSERT_TRUE(Modell_Start());
  EXPECT_EQ(Anzahl_Bereiche, 0);
  EXPECT_EQ(Aktiver_Bereich, 0);
  EXPECT_EQ(Arbeitsbereich, nullptr);
  EXPECT_EQ(Pruefbereich, nullptr);
  for (int i = 1; i <= 15; ++i) {
    EXPECT_EQ(Freie_Buchstaben[i], ' ') << i;
    EXPECT_EQ(Aktive_Fkt[i], 0) << i;
    EXPECT_EQ(Bereich_Handle[i], 0) << i;
  }
  // By the heap's sizes, a region of 15 nonlinear functions takes 120 + 15 * (30 + 276 + 40) =
  // 5310 bytes, more than 5 KB but within 6.
  EXPECT_EQ(Bereich_KB, 6);
  EXPECT_EQ(Neu_Linear, 1);
  EXPECT_EQ(Rueck_Art, 0);
  // The history holds one region block of the store.
  EXPECT_EQ(pf::XmsBlocksInUse(), 1u);
  EXPECT_EQ(pf::XmsUsedKB(), 6u);
  // The start takes its block from the store alone and charges nothing to the heap.
  EXPECT_EQ(Heap_Belegt(), 0u);
  Modell_Ende();
  EXPECT_EQ(pf::XmsBlocksInUse(), 0u);
}

TEST_F(Modell, StartFailsWithoutRoomForTheHistorysBlock) {
  // The history needs one block of 6 KB, so 5 KB is the largest whole size that fails. Without a
  // driver the capacity does not matter.
  struct Fall {
    const char* name;
    uint32_t kapazitaetKB;
    bool treiber;
  };
  const Fall faelle[] = {
      {"store of capacity 0", 0, true},
      {"store of 5 KB", 5, true},
      {"no driver", pf::XmsDefaultCapacityKB, false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    pf::XmsReset(f.kapazitaetKB, f.treiber);
    EXPECT_FALSE(Modell_Start());
    // A failed start leaves no block behind, so no Modell_Ende is called for it.
    EXPECT_EQ(pf::XmsBlocksInUse(), 0u);
  }
  pf::XmsReset(6);
  EXPECT_TRUE(Modell_Start());  // exactly enough
  Modell_Ende();
}

TEST_F(Modell, EndReleasesEveryRecordAndBlock) {
  // Measured before the start, so that the comparison at the end covers start and end together.
  const uint32_t heapFrei = MemAvail();
  ASSERT_TRUE(Modell_Start());
  // Three regions: the second is the working one, of two linear functions and a nonlinear one.
  for (int i = 1; i <= 3; ++i) Bereich_Handle[i] = XMS_Belegen(Bereich_KB);
  Anzahl_Bereiche = 3;
  Aktiver_Bereich = 2;
  Arbeitsbereich = Bereich_Neu();
  // With no letters free, position 2 is the letter B, so letter and active position agree.
  Arbeitsbereich->Buchstabe = 'B';
  Arbeitsbereich->Anzahl_Fkt = 3;
  Arbeitsbereich->Funktion[1] = Funktion(1, true);
  Arbeitsbereich->Funktion[2] = Funktion(2, false);
  Arbeitsbereich->Funktion[3] = Funktion(3, true);
  // One region, three functions with their lists, and the coefficients of each: 120 + 210 + 348 =
  // 678 bytes.
  EXPECT_EQ(Heap_Belegt(), 120u + 3 * (30 + 40) + 36 + 276 + 36);
  EXPECT_EQ(pf::XmsBlocksInUse(), 4u);

  Modell_Ende();
  EXPECT_EQ(Heap_Belegt(), 0u);
  EXPECT_EQ(Heap_Bloecke(), 0u);
  EXPECT_EQ(MemAvail(), heapFrei);
  EXPECT_EQ(pf::XmsBlocksInUse(), 0u);
  EXPECT_EQ(pf::XmsUsedKB(), 0u);
  EXPECT_EQ(Arbeitsbereich, nullptr);
  EXPECT_EQ(Anzahl_Bereiche, 0);
}

// There is no working region here and the region count is 0, so the end must cope with a null
// Arbeitsbereich and still give back the history's block.
TEST_F(Modell, EndWithNoRegionReleasesTheUndoBlock) {
  ASSERT_TRUE(Modell_Start());
  Modell_Ende();
  EXPECT_EQ(pf::XmsBlocksInUse(), 0u);
  EXPECT_EQ(Heap_Bloecke(), 0u);
}

// Needs only the heap, not a started model. An account back at 0 after Fkt_Frei shows that the
// coefficients were released at the size of their own kind, 36 or 276, along with record and list.
TEST_F(Modell, FunctionIsReleasedWithItsCoefficientsAndList) {
  for (bool linear : {true, false}) {
    SCOPED_TRACE(linear ? "linear" : "nonlinear");
    Funktions_Rec* f = Funktion(1, linear);
    EXPECT_EQ(Heap_Belegt(), 30u + 40u + (linear ? 36u : 276u));
    Fkt_Frei(f);
    EXPECT_EQ(Heap_Belegt(), 0u);
    EXPECT_EQ(Heap_Bloecke(), 0u);
  }
}

}  // namespace
}  // namespace farnwerk
