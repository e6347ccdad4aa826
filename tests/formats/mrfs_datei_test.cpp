// The MRFS file: round trips of whole models, refused files that leave the model untouched (every
// cut length and every flipped byte), semantic checks behind a valid checksum, store and heap
// shortage while replacing the model, and failed saves; writing the defaults file.
#include "formats/mrfs_datei.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "bereich_gleich.h"
#include "harness.h"
#include "klein_mfs.h"
#include "model/bereich_speicher.h"
#include "model/bildmodell.h"
#include "model/heap.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/xms_speicher.h"
#include "platform/cp437.h"
#include "platform/xms.h"

namespace farnwerk {
namespace {

namespace fs = std::filesystem;
using test::Gleich;

// A tree whose every field depends on the seed and the function number, so a lost, swapped or
// shifted field shows. arten: one 'L' (linear) or 'N' (nonlinear) per function; every function
// refers to one of the letters in bezug.
Bereichs_Rec* Baum(const std::string& arten, char letter, int seed, const std::string& bezug) {
  // The tree belongs to the caller, who must give it to Bereich_Baum_Freigeben. A tree that is
  // forgotten shows up in TearDown, which expects the heap count to be back at zero.
  Bereichs_Rec* B = Bereich_Neu();
  B->Buchstabe = letter;
  B->Name.set("r" + std::to_string(seed) + ".ifs");
  B->Kennzeichen = static_cast<uint8_t>(3 + seed);
  B->Rahmen.Koeff = {0.5 + seed, -0.25, 0.125 * seed, 0.75, 0.1 * seed, -0.3};
  B->Rahmen.Winkel = 1.25 + seed;
  for (size_t k = 0; k < arten.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    Funktions_Rec* F = Fkt_Neu();
    F->Nummer = static_cast<uint8_t>(i);
    F->Linear = arten[k] == 'L';
    // Picks the reference from the letters in turn. With bezug "ABC" and seed 1, function 1 takes
    // index 2 and refers to C, and function 2 takes index 3 % 3 = 0 and refers to A. An empty
    // bezug would divide by zero as soon as arten holds one function; Modell passes the region
    // letters, so there is at least one.
    F->Bereich = bezug[(i + seed) % bezug.size()];
    F->Winkel = -0.5 * i - seed;
    // Positive for the seeds used here, so a tree from this builder passes the check for negative
    // probabilities. Function 1 of seed 1 gets 0.5, function 2 gets a third; the values need not
    // add up to 1.
    F->Wahrscheinlichkeit = 1.0 / (i + seed);
    // Stays within a byte for the largest tree: function 15 with seed 15 gives 64 + 165 + 15 =
    // 244. A larger step or seed could wrap and make two functions look alike.
    F->Farbe = static_cast<uint8_t>(64 + i * 11 + seed);
    // Exactly one of Lin and NL is filled, as the Linear flag says. This choice also fixes the
    // size of the function in the image, 36 bytes of coefficients against 276 bytes for the mesh,
    // which the offsets in the damage tests count on.
    if (F->Linear) {
      F->Lin = Heap_Neu<Lin_Koeff>(Groesse_Lin);
      *F->Lin = {0.01 * i, 0.02 * seed, -0.03 * i, 0.04 * i, 0.05 * seed, -0.06 * i};
    } else {
      F->NL = Heap_Neu<NL_Koeff>(Groesse_NL);
      F->NL->NL_Kopf[0] = static_cast<uint8_t>(i);
      F->NL->NL_Kopf[1] = static_cast<uint8_t>(0xF0 + seed);
      for (int p = 0; p < 16; ++p) F->NL->Punkt[p] = {p * 0.1 + i, -p * 0.01 - seed};
      // The cast wraps for the last bytes of large trees: a = 17, i = 15, seed = 15 gives 270,
      // stored as 14. Since the saved and the expected tree use the same formula, the wrap does no
      // harm.
      for (int a = 0; a < 18; ++a) F->NL->NL_Anhang[a] = static_cast<uint8_t>(a * i + seed);
    }
    F->Liste = Heap_Neu<Fkt_Liste>(Groesse_Liste);
    // Keeps the list in printable characters, from '!' (33) up to 33 + 89 = 122. The first
    // character of function 1 with seed 1 is 33 + 2 = 35, a '#'.
    for (int c = 0; c < 40; ++c) F->Liste->Zeichen[c] = static_cast<char>('!' + (c + i + seed) % 90);
    B->Funktion[i] = F;
    // Functions are numbered from 1, so the count is simply the last number set. For an empty
    // arten the loop does not run, and the region has no functions.
    B->Anzahl_Fkt = static_cast<uint8_t>(i);
  }
  return B;
}

// Every part of the model state a refused load must leave alone.
struct Zustand {
  uint8_t anzahl, aktiv, rueck;
  // Compared as an address, not by content: a refused load must leave the very same tree in place.
  // Whether its fields are still right is checked separately with Gleich or Vergleichen.
  Bereichs_Rec* arbeit;
  std::vector<uint16_t> handles;
  std::vector<uint8_t> aktive_fkt;
  std::string frei, name;
  uint32_t heap, bloecke;
  // One entry for each of the fifteen positions, used or not, so that two snapshots have the same
  // shape and a changed byte in a parked region makes them unequal.
  std::vector<std::vector<uint8_t>> bloecke_inhalt;

  // Reads the globals without changing them, so a snapshot may be taken at any moment between two
  // steps. Heap and store counts belong to it because a refused load that forgot to release its
  // half-built regions would leave the visible model right and these counts too high.
  static Zustand Jetzt() {
    Zustand z{Anzahl_Bereiche, Aktiver_Bereich, Rueck_Art, Arbeitsbereich, {}, {}, {}, MRFS_Name.str(),
              Heap_Belegt(), platform::XmsBlocksInUse(), {}};
    for (int i = 1; i <= 15; ++i) {
      z.handles.push_back(Bereich_Handle[i]);
      z.aktive_fkt.push_back(Aktive_Fkt[i]);
      z.frei += Freie_Buchstaben[i];
      // Starts as zeros, so a position without a block contributes the same bytes in both
      // snapshots. The copy below counts in units of two bytes, hence half of Bild_Puffer.
      std::vector<uint8_t> b(Bild_Puffer);
      if (Bereich_Handle[i] != 0)
        XMS_Kopieren(Bereich_Handle[i], 0, 0, reinterpret_cast<uintptr_t>(b.data()), Bild_Puffer / 2);
      z.bloecke_inhalt.push_back(b);
    }
    return z;
  }
  // The default comparison goes member by member, and the vectors are compared by their contents,
  // so a new field added to the struct takes part without further work.
  bool operator==(const Zustand&) const = default;
};

// What version 3 writes after the picture settings for a model without a palette: the frame
// with its length, and the palette's length 0.
constexpr size_t kAnhang = 2 + Ausschnitt_Groesse + 2;
// The size of the picture part when there is neither palette nor film: length field, settings and
// the tail above. Tests cut this many bytes to get back to the form without settings, so it holds
// only for files encoded without palette and film.
constexpr size_t kBildteil = 2 + Bild_Einstellungen_Groesse + kAnhang;

// The first call with Z_NULL yields zlib's starting value. The length is passed apart from the
// vector so that the checksum's own four bytes at the end can be left out.
uint32_t Crc(const std::vector<uint8_t>& d, size_t n) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), d.data(), static_cast<uInt>(n)));
}

// Rewrites the checksum after an edit, so the checks behind it are reached.
void Neu_Pruefen(std::vector<uint8_t>& d) {
  // The file ends in four checksum bytes, lowest byte first, and the sum covers what stands before
  // them; 0x11223344 is stored as 44 33 22 11. The vector must hold at least four bytes, or the
  // subtraction wraps round to a huge length.
  const uint32_t c = Crc(d, d.size() - 4);
  for (int k = 0; k < 4; ++k) d[d.size() - 4 + k] = static_cast<uint8_t>(c >> (8 * k));
}

// A damage to a valid file behind a fresh checksum, and a part of the line that must name it.
struct Schadensfall {
  const char* was;
  // May change bytes or the length, but has to leave four bytes at the end for the checksum,
  // because Neu_Pruefen overwrites whatever stands there afterwards.
  std::function<void(std::vector<uint8_t>&)> aendern;
  // Written in UTF-8 and turned into code page 437 before the search, as the messages are. An
  // empty text is found in any message, so such a case asks for the refusal alone.
  const char* meldung;
};

// Each case starts from a new copy of the good file, so damages do not add up. With nullptr for
// the contents the check runs without handing anything back, and the model is not involved.
void Schaeden_Pruefen(const std::vector<uint8_t>& gut, const std::vector<Schadensfall>& faelle) {
  for (const Schadensfall& f : faelle) {
    std::vector<uint8_t> d = gut;
    f.aendern(d);
    Neu_Pruefen(d);
    std::string m;
    EXPECT_FALSE(MRFS_Pruefen(d.data(), d.size(), nullptr, m)) << f.was;
    EXPECT_NE(m.find(platform::Cp437(f.meldung)), std::string::npos) << f.was << ": " << m;
  }
}

class MrfsTest : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    FrischerLaufTest::SetUp();
    // The heap has to be ready before Modell_Start, which sets up the model and takes a store
    // block for the history. That one block is why counts in the tests are one higher than the
    // number of regions.
    Heap_Start();
    ASSERT_TRUE(Modell_Start());
    MRFS_Name.set("Test.mfs");
    // The directory carries the test's name, so tests running side by side in one working
    // directory do not share files. Removing it first clears what an aborted run may have left.
    dir_ = fs::current_path() / ("mrfs_" + std::string(
        ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The reference trees and the model are released before the counts are read; in the other
    // order the test's own records would be reported as leaks. A test that frees the copies
    // earlier must also clear vorbild_, or they would be freed here a second time.
    for (Bereichs_Rec*& b : vorbild_) Bereich_Baum_Freigeben(b);
    Modell_Ende();
    EXPECT_EQ(Heap_Belegt(), 0u) << "records left on the heap";
    EXPECT_EQ(platform::XmsBlocksInUse(), 0u) << "store blocks left";
    Heap_Start();
    fs::remove_all(dir_);
    FrischerLaufTest::TearDown();
  }

  // Loads regions with the given letters (ascending), kinds and references; the region at
  // position aktiv is the working one, the others are parked. vorbild_ keeps an equal copy.
  void Modell(const std::string& letters, const std::vector<std::string>& arten, uint8_t aktiv) {
    // Expects a freshly started model: it does not release earlier regions, and it adds to
    // vorbild_ instead of replacing it. Tests that call it again first end the model and clear the
    // vector. letters must not be empty, since its last letter is read.
    Anzahl_Bereiche = static_cast<uint8_t>(letters.size());
    int k = 1;
    // Lists the unused letters below the highest one in use. For "ACF" these are B, D and E.
    // Get_Bereichsnummer works out a position's letter with this list, so it has to be filled
    // before the regions are made; the assertion in the loop below confirms that both agree.
    for (char c = 'A'; c < letters.back(); ++c)
      if (letters.find(c) == std::string::npos) Freie_Buchstaben[k++] = c;
    for (size_t i = 0; i < letters.size(); ++i) {
      const uint8_t pos = static_cast<uint8_t>(i + 1);
      ASSERT_EQ(Get_Bereichsnummer(pos), letters[i]);
      Bereich_Handle[pos] = XMS_Belegen(Bereich_KB);
      // Two separate trees from the same arguments: one stays in vorbild_ as the expected value,
      // the other goes into the model. Sharing a single tree would hide changes, because both
      // sides of the comparison would change together.
      vorbild_.push_back(Baum(arten[i], letters[i], pos, letters));
      Arbeitsbereich = Baum(arten[i], letters[i], pos, letters);
      // Makes the second function active where there is one: "LN" gives 2, "L" gives 1 and an
      // empty region 0. A load sets the active function back to the first, and that would not show
      // if it were 1 already.
      Aktive_Fkt[pos] = static_cast<uint8_t>(arten[i].size() > 1 ? 2 : arten[i].size());
      // Parking must also release the working tree, because the next round overwrites
      // Arbeitsbereich without freeing it. If it did not, TearDown would find the records still on
      // the heap.
      ASSERT_TRUE(Bereich_Auslagern(pos));
    }
    Aktiver_Bereich = aktiv;
    // With aktiv 0 the regions all stay parked. Otherwise the chosen one is fetched back, so that
    // it exists both as a tree on the heap and as a block in the store.
    if (aktiv != 0) {
      ASSERT_TRUE(Bereich_Einlagern(aktiv));
    }
  }

  // The region at position i as a tree (the working one, or a copy of a parked one).
  const Bereichs_Rec* Region(uint8_t i) {
    // The result for a parked region is the shared Pruefbereich, which the next copy replaces, so
    // two parked regions cannot be held at once. The caller does not own the pointer, but
    // Pruefbereich has to be freed once the test is done with it. A region that cannot be read
    // gives nullptr.
    if (i == Aktiver_Bereich) return Arbeitsbereich;
    if (!Bereich_Kopieren(i)) return nullptr;
    return Pruefbereich;
  }

  void Vergleichen() {
    // Asserts the count first, because the loop indexes vorbild_ by position. The expected trees
    // must therefore stand in the order of the regions, position 1 at index 0.
    ASSERT_EQ(Anzahl_Bereiche, vorbild_.size());
    for (uint8_t i = 1; i <= Anzahl_Bereiche; ++i) {
      const Bereichs_Rec* B = Region(i);
      ASSERT_NE(B, nullptr) << "position " << int(i);
      EXPECT_TRUE(Gleich(*vorbild_[i - 1], *B)) << "position " << int(i);
    }
    // The copy of the last parked region is still on the heap here; without this it would count as
    // a leak in TearDown and change later snapshots of the heap.
    Bereich_Baum_Freigeben(Pruefbereich);
  }

  std::vector<uint8_t> Kodiert(const MRFS_Ansicht& a = {}) {
    std::vector<uint8_t> d;
    std::string m;
    // Not an ASSERT, since those return without a value and cannot stand in a function with a
    // result. After a failure the caller goes on with whatever the encoder left in the vector.
    EXPECT_TRUE(MRFS_Kodieren(a, d, m)) << m;
    return d;
  }

  std::string Pfad(const std::string& n) const { return (dir_ / n).string(); }
  void Schreiben(const std::string& n, const std::vector<uint8_t>& d) const {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next line opens it.
    std::ofstream(Pfad(n), std::ios::binary).write(reinterpret_cast<const char*>(d.data()),
                                                   static_cast<std::streamsize>(d.size()));
  }

  fs::path dir_;
  std::vector<Bereichs_Rec*> vorbild_;
};

// Spreads the kinds so that neighbouring regions differ: five of fifteen functions are nonlinear,
// starting one place earlier from region to region. Such an image has 120 + 5 * 346 + 10 * 106 =
// 2,910 bytes, while the fifth region with nonlinear functions throughout has 120 + 15 * 346 =
// 5,310.
std::vector<std::string> Arten_15x15() {
  std::vector<std::string> arten;
  for (int i = 0; i < 15; ++i) {
    std::string s;
    for (int j = 0; j < 15; ++j) s += (i + j) % 3 == 0 ? 'N' : 'L';
    arten.push_back(s);
  }
  arten[4] = std::string(15, 'N');  // the largest image
  return arten;
}

// Round trips -----------------------------------------------------------------------------------

TEST_F(MrfsTest, FifteenByFifteenSavedAndLoadedIsIdenticalFieldByField) {
  Modell("ABCDEFGHIJKLMNO", Arten_15x15(), 7);  // the working region in the middle
  const MRFS_Ansicht ansicht{real(2.5), -33, 121};
  std::string m;
  ASSERT_TRUE(MRFS_Speichern(Pfad("gross.mfs"), ansicht, m)) << m;
  EXPECT_LT(fs::file_size(Pfad("gross.mfs")), 80u * 1024u);

  // Replace the model with something else before loading.
  Modell_Ende();
  ASSERT_TRUE(Modell_Start());
  MRFS_Name.set("Anders.mfs");
  // The old copies go before Modell is called, because it appends to the vector. The small model
  // made next gives the load something to replace, with other letters, another name and a pending
  // Rueck_Art.
  for (Bereichs_Rec*& b : vorbild_) Bereich_Baum_Freigeben(b);
  vorbild_.clear();
  Modell("AB", {"L", "NN"}, 2);
  Rueck_Art = 3;
  // From here on vorbild_ describes the file instead of the model in memory. The expected trees
  // are built anew with the seeds Modell used for the first model, 1 for A up to 15 for O.
  for (Bereichs_Rec*& b : vorbild_) Bereich_Baum_Freigeben(b);
  vorbild_.clear();
  for (int i = 0; i < 15; ++i)
    vorbild_.push_back(Baum(Arten_15x15()[i], static_cast<char>('A' + i), i + 1, "ABCDEFGHIJKLMNO"));

  MRFS_Ansicht geladen;
  ASSERT_TRUE(MRFS_Laden(Pfad("gross.mfs"), geladen, m)) << m;
  // The file was saved with region 7 as the working one and the second functions active. Neither
  // is restored: a load begins at region 1 with function 1 and drops the pending undo.
  EXPECT_EQ(Aktiver_Bereich, 1);
  EXPECT_EQ(Rueck_Art, 0);
  EXPECT_EQ(MRFS_Name.str(), "Test.mfs");
  EXPECT_TRUE(geladen.Massstab == real(2.5));
  EXPECT_EQ(geladen.Scroll_X, -33);
  EXPECT_EQ(geladen.Scroll_Y, 121);
  for (int i = 1; i <= 15; ++i) {
    EXPECT_NE(Bereich_Handle[i], 0);
    EXPECT_EQ(Freie_Buchstaben[i], ' ');
    EXPECT_EQ(Aktive_Fkt[i], 1);
  }
  Vergleichen();
  EXPECT_EQ(platform::XmsBlocksInUse(), 16u);  // fifteen regions and the history's block
}

// The hand-written file: each field lands where the layout puts it, and the encoder gives the
// same bytes back, padding included.
TEST_F(MrfsTest, HandWrittenFileLoadsToKnownValuesAndIsWrittenBackByteForByte) {
  const std::vector<uint8_t> datei(std::begin(test::Klein_MFS), std::end(test::Klein_MFS));
  Schreiben("klein.mfs", datei);
  MRFS_Ansicht a;
  std::string m;
  ASSERT_TRUE(MRFS_Laden(Pfad("klein.mfs"), a, m)) << m;
  EXPECT_EQ(MRFS_Name.str(), "Klein.mfs");
  EXPECT_EQ(double(a.Massstab), 1.5);
  EXPECT_EQ(a.Scroll_X, 300);
  EXPECT_EQ(a.Scroll_Y, -7);
  EXPECT_EQ(a.Bild.mischung, 0.25);
  EXPECT_EQ(a.Bild.gamma, 3.5);
  EXPECT_EQ(a.Bild.helligkeit, 1.75);
  EXPECT_EQ(a.Bild.vibrancy, 0.5);
  EXPECT_EQ(a.Bild.hintergrund, Bild_Hintergrund::Farbe);
  EXPECT_EQ((std::vector<int>{a.Bild.hg_r, a.Bild.hg_g, a.Bild.hg_b}), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(a.Bild.schaetzer, 7.5);
  EXPECT_EQ(a.Bild.kurve, 0.625);
  EXPECT_EQ(a.Bild.ueberabtastung, 3);
  EXPECT_EQ(a.Bild.mischraum, Bild_Mischraum::RGB);
  EXPECT_EQ(a.Bild.qualitaet, 200);
  EXPECT_EQ(a.Bild.ton, Bild_Ton::Flam3);
  EXPECT_EQ(a.Bild.gamma_schwelle, 0.0625);
  EXPECT_EQ(a.Bild.lichter, 0.75);
  EXPECT_TRUE(Modell_Ausschnitt.gesetzt);
  EXPECT_EQ(Modell_Ausschnitt.kamera.breite, 1600);
  EXPECT_EQ(Modell_Ausschnitt.kamera.hoehe, 900);
  EXPECT_EQ(Modell_Ausschnitt.kamera.mitte_x, 0.25);
  EXPECT_EQ(Modell_Ausschnitt.kamera.mitte_y, -0.5);
  EXPECT_EQ(Modell_Ausschnitt.kamera.massstab, 123.5);
  EXPECT_EQ(Modell_Ausschnitt.kamera.drehung, 30);
  EXPECT_FALSE(Modell_Hat_Palette);
  ASSERT_EQ(Anzahl_Bereiche, 2);
  // A and B follow each other without a gap, so no letter below the highest one is free, and the
  // fifteen places hold blanks.
  EXPECT_EQ(std::string(Freie_Buchstaben + 1, 15), std::string(15, ' '));

  // The expected coefficients are sums of a few powers of two, which the file's number format and
  // double both hold exactly. That is why plain equality is enough here; a value such as 0.1 would
  // need care.
  auto Koeff = [](const Lin_Koeff& k) {
    return std::vector<double>{double(k.a), double(k.b), double(k.c), double(k.d), double(k.e), double(k.f)};
  };
  // Reads exactly 40 characters, as the list has a fixed width and is not to be taken as ending in
  // a null. The expected text is padded to match: "1,2", then 34 blanks, then "(A)" makes 3 + 34 +
  // 3 = 40.
  auto Liste = [](const Funktions_Rec& f) { return std::string(f.Liste->Zeichen, 40); };
  const std::string blanks(37, ' ');
  {
    // Region 1 is the working region after a load, so this refers to Arbeitsbereich itself. Region
    // 2 below is parked and comes through Pruefbereich, which is why that block ends by freeing
    // it.
    const Bereichs_Rec& A = *Region(1);
    EXPECT_EQ(A.Buchstabe, 'A');
    EXPECT_EQ(A.Name.str(), "Farn");
    EXPECT_EQ(A.Kennzeichen, 1);
    EXPECT_EQ(Koeff(A.Rahmen.Koeff), (std::vector<double>{0.5, -0.25, 0.125, 0.75, 0.25, 0.5}));
    EXPECT_EQ(A.Rahmen.Winkel, 0.0);
    ASSERT_EQ(A.Anzahl_Fkt, 2);
    const Funktions_Rec& f1 = *A.Funktion[1];
    const Funktions_Rec& f2 = *A.Funktion[2];
    EXPECT_TRUE(f1.Linear && f2.Linear);
    EXPECT_EQ(std::string() + f1.Bereich + f2.Bereich, "BA");
    EXPECT_EQ(f1.Winkel, 0.25);
    EXPECT_EQ(f2.Winkel, -1.0);
    EXPECT_EQ(double(f1.Wahrscheinlichkeit), 0.75);
    EXPECT_EQ(double(f2.Wahrscheinlichkeit), 0.25);
    EXPECT_EQ(f1.Farbe, 100);
    EXPECT_EQ(f2.Farbe, 7);
    EXPECT_EQ(Koeff(*f1.Lin), (std::vector<double>{0.5, -0.25, 0.25, 0.5, 0.125, -0.5}));
    EXPECT_EQ(Koeff(*f2.Lin), (std::vector<double>{0.25, 0, 0, 0.25, 0.5, 0.75}));
    EXPECT_EQ(Liste(f1), "1,2" + blanks.substr(3) + "(A)");
    EXPECT_EQ(Liste(f2), Liste(f1));
  }
  {
    const Bereichs_Rec& B = *Region(2);
    EXPECT_EQ(B.Buchstabe, 'B');
    EXPECT_EQ(B.Name.str(), "Ast");
    EXPECT_EQ(B.Kennzeichen, 2);
    EXPECT_EQ(Koeff(B.Rahmen.Koeff), (std::vector<double>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(B.Rahmen.Winkel, 0.5);
    ASSERT_EQ(B.Anzahl_Fkt, 1);
    const Funktions_Rec& f = *B.Funktion[1];
    EXPECT_FALSE(f.Linear);
    EXPECT_EQ(f.Bereich, 'A');
    EXPECT_EQ(double(f.Wahrscheinlichkeit), 1.0);
    EXPECT_EQ(f.Farbe, 200);
    for (int q = 0; q < 16; ++q) {
      // The mesh is a regular grid of four by four points at a distance of 0.25, except for one.
      // Point 6 would lie at (0.5, 0.25) and is moved by 0.125 both ways, so a reader that
      // rebuilds the grid instead of reading the points is found out.
      const NL_Punkt soll = q == 6 ? NL_Punkt{0.625, 0.375} : NL_Punkt{0.25 * (q % 4), 0.25 * (q / 4)};
      EXPECT_EQ(f.NL->Punkt[q].x, soll.x) << q;
      EXPECT_EQ(f.NL->Punkt[q].y, soll.y) << q;
    }
    EXPECT_EQ(Liste(f), "1" + blanks.substr(1) + "(B)");
    Bereich_Baum_Freigeben(Pruefbereich);
  }

  // The view and the picture settings travel in a, while regions, frame and name are taken from
  // the globals the load has just set. Equal bytes therefore show that the load kept everything
  // the file says.
  EXPECT_EQ(Kodiert(a), datei);
  ASSERT_TRUE(MRFS_Speichern(Pfad("zurueck.mfs"), a, m)) << m;
  std::vector<uint8_t> zurueck;
  ASSERT_EQ(Datei_Einlesen(Pfad("zurueck.mfs"), 1 << 20, zurueck), Einlesen::Ok);
  EXPECT_EQ(zurueck, datei);
}

// The hand-written film: its keyframe's fields and turns land where the layout puts them, and
// the encoder gives the same bytes back.
TEST_F(MrfsTest, HandWrittenFilmLoadsToKnownValuesAndIsWrittenBackByteForByte) {
  // The film stands between the picture part and the checksum, so the old checksum is taken off
  // first. The new one is a fixed constant and not worked out with Crc, which keeps this file
  // independent of the test's own helper.
  std::vector<uint8_t> datei(std::begin(test::Klein_MFS), std::end(test::Klein_MFS) - MRFS_Pruefsumme);
  datei.insert(datei.end(), std::begin(test::Klein_Film), std::end(test::Klein_Film));
  for (int k = 0; k < 4; ++k) datei.push_back(static_cast<uint8_t>(test::Klein_Film_CRC >> (8 * k)));
  Schreiben("film.mfs", datei);
  MRFS_Ansicht a;
  std::string m;
  ASSERT_TRUE(MRFS_Laden(Pfad("film.mfs"), a, m)) << m;
  const Film& f = Modell_Film;
  EXPECT_TRUE(f.schleife);
  EXPECT_EQ(f.schleife_dauer, 2.0);
  EXPECT_EQ(f.fps, 25.0);
  ASSERT_EQ(f.bilder.size(), 1u);
  const Schluesselbild& k = f.bilder[0];
  EXPECT_EQ(k.zeit, 0.5);
  EXPECT_EQ(k.bild.mischung, 0.75);
  EXPECT_EQ(k.bild.gamma, 2.5);
  EXPECT_EQ(k.bild.helligkeit, 1.25);
  EXPECT_EQ(k.bild.schaetzer, 3.0);
  EXPECT_EQ(k.bild.ueberabtastung, 2);
  EXPECT_EQ(k.bild.qualitaet, 40);
  EXPECT_EQ(k.ausschnitt.kamera.breite, 640);
  EXPECT_EQ(k.ausschnitt.kamera.hoehe, 360);
  EXPECT_EQ(k.ausschnitt.kamera.mitte_x, 0.375);
  EXPECT_EQ(k.ausschnitt.kamera.mitte_y, 0.625);
  EXPECT_EQ(k.ausschnitt.kamera.massstab, 80);
  EXPECT_EQ(k.ausschnitt.kamera.drehung, -45);
  ASSERT_EQ(k.bilder.size(), 1u);
  // 120 bytes are the head of an image alone, a region without functions. Its letter C does not
  // occur among the loaded regions A and B: a keyframe brings its own images and does not point
  // into the model.
  ASSERT_EQ(k.bilder[0].size(), 120u);
  EXPECT_EQ(k.bilder[0][0], 'C');
  EXPECT_EQ(k.umdrehungen.kamera, -2);
  EXPECT_EQ(k.umdrehungen.karten, (std::vector<Film_Umdrehung>{{0, 0, 3}}));
  EXPECT_EQ(Kodiert(a), datei);
}

// What the loader would refuse is never written: the encoder checks its own bytes.
TEST_F(MrfsTest, ModelTheLoaderWouldRefuseIsNotSaved) {
  struct Fall {
    const char* was;
    std::function<void(MRFS_Ansicht&)> verderben;
    const char* grund;
  };
  const Fall faelle[] = {
      {"reference to a missing region", [](MRFS_Ansicht&) { Arbeitsbereich->Funktion[1]->Bereich = 'C'; },
       "Bereich A verweist auf fehlenden Bereich C"},
      {"negative probability", [](MRFS_Ansicht&) { Arbeitsbereich->Funktion[1]->Wahrscheinlichkeit = -0.5; },
       "negative Wahrscheinlichkeit in Bereich A"},
      {"view scale 0", [](MRFS_Ansicht& a) { a.Massstab = 0.0; }, "Maßstab ist ungültig"},
  };
  for (const Fall& f : faelle) {
    // Region A is the working one, so the damage done through Arbeitsbereich is in the tree the
    // encoder reads. Each case needs a new model, since the damage stays in memory after the
    // refused save.
    Modell("AB", {"LL", "L"}, 1);
    MRFS_Ansicht a;
    f.verderben(a);
    Schreiben("alt.mfs", {1, 2, 3});
    std::string m;
    EXPECT_FALSE(MRFS_Speichern(Pfad("alt.mfs"), a, m)) << f.was;
    // The reason behind the prefix is the loader's own line, word for word, because the encoder
    // runs the same check over its bytes. Changing a message there changes this one too.
    EXPECT_EQ(m, platform::Cp437("Modell ist fehlerhaft: MRFS-Datei: ") + platform::Cp437(f.grund)) << f.was;
    EXPECT_EQ(fs::file_size(Pfad("alt.mfs")), 3u) << f.was;
    Modell_Ende();
    ASSERT_TRUE(Modell_Start());
    for (Bereichs_Rec*& b : vorbild_) Bereich_Baum_Freigeben(b);
    vorbild_.clear();
  }
}

TEST_F(MrfsTest, GappedLettersAndEmptyRegionsComeBackWithTheirFreeLetters) {
  // Covers three edge cases at once: a region without functions, gaps between the letters, and a
  // last region that is the working one. The highest letter is F, so the free ones are B, D and E.
  Modell("ACF", {"", "LN", "N"}, 3);
  const std::vector<uint8_t> d = Kodiert();
  Modell_Ende();
  ASSERT_TRUE(Modell_Start());
  MRFS_Inhalt inhalt;
  std::string m;
  ASSERT_TRUE(MRFS_Pruefen(d.data(), d.size(), &inhalt, m)) << m;
  // Does in two steps what a load from disk does: the check fills inhalt without touching the
  // model, and the replacement takes the images from there.
  ASSERT_TRUE(Modell_Ersetzen(inhalt.Bilder, m)) << m;
  EXPECT_EQ(std::string(Freie_Buchstaben + 1, 15), "BDE" + std::string(12, ' '));
  EXPECT_EQ(Get_Bereichsnummer(3), 'F');
  EXPECT_EQ(Aktive_Fkt[1], 0);  // no function to be active
  Vergleichen();
}

TEST_F(MrfsTest, EmptyModelRoundTrips) {
  const std::vector<uint8_t> d = Kodiert();
  EXPECT_EQ(d.size(), MRFS_Kopf + kBildteil + MRFS_Pruefsumme);
  // Regions are loaded before the empty file is applied, so the test also shows that replacing by
  // nothing releases the two old blocks and the working tree.
  Modell("AB", {"L", "L"}, 1);
  MRFS_Inhalt inhalt;
  std::string m;
  ASSERT_TRUE(MRFS_Pruefen(d.data(), d.size(), &inhalt, m)) << m;
  ASSERT_TRUE(Modell_Ersetzen(inhalt.Bilder, m)) << m;
  EXPECT_EQ(Anzahl_Bereiche, 0);
  EXPECT_EQ(Aktiver_Bereich, 0);
  EXPECT_EQ(Arbeitsbereich, nullptr);
  EXPECT_EQ(platform::XmsBlocksInUse(), 1u);  // the history's block alone
  for (Bereichs_Rec*& b : vorbild_) Bereich_Baum_Freigeben(b);
  vorbild_.clear();
}

// A non-finite angle in memory would make a file the loader refuses: it is written as 0.
TEST_F(MrfsTest, NonFiniteAnglesAreSavedAsZero) {
  Modell("A", {"LN"}, 1);
  Arbeitsbereich->Rahmen.Winkel = std::numeric_limits<double>::quiet_NaN();
  Arbeitsbereich->Funktion[1]->Winkel = std::numeric_limits<double>::infinity();
  // This value is not read back. The successful check below is the proof for it, as a mesh point
  // that is not finite is refused.
  Arbeitsbereich->Funktion[2]->NL->Punkt[5].y = std::numeric_limits<double>::quiet_NaN();
  const std::vector<uint8_t> d = Kodiert();
  MRFS_Inhalt inhalt;
  std::string m;
  ASSERT_TRUE(MRFS_Pruefen(d.data(), d.size(), &inhalt, m)) << m;
  const Bereichs_Rec k = Bereichs_Rec_Lesen(inhalt.Bilder[0].data());
  EXPECT_EQ(k.Rahmen.Winkel, 0.0);
  EXPECT_EQ(Funktions_Rec_Lesen(inhalt.Bilder[0].data() + Bild_Kopf).Winkel, 0.0);
}

// Refused files ---------------------------------------------------------------------------------

// Every cut and every flipped byte of the largest file fails the check. The check alone runs per
// variant; the full loads below show that a refusal leaves the model alone.
TEST_F(MrfsTest, EveryCutAndEveryFlippedByteIsRefused) {
  std::vector<std::string> arten(15, std::string(15, 'N'));
  // One mixed region keeps linear functions in the test. The size follows from 14 images of 5,310
  // bytes and one of 2,910, each with two bytes of length: 14 * 5,312 + 2,912 = 77,280, before
  // head and picture part.
  arten[3] = Arten_15x15()[3];
  Modell("ABCDEFGHIJKLMNO", arten, 1);
  std::vector<uint8_t> d = Kodiert();
  ASSERT_GT(d.size(), 77000u);
  std::string m;
  ASSERT_TRUE(MRFS_Pruefen(d.data(), d.size(), nullptr, m));
  for (size_t n = 0; n < d.size(); ++n)
    ASSERT_FALSE(MRFS_Pruefen(d.data(), n, nullptr, m)) << "cut at " << n;
  for (size_t i = 0; i < d.size(); ++i) {
    // Flipping with the same mask twice restores the byte, so one buffer serves the whole loop
    // without a copy per variant. CRC-32 detects any change confined to one byte, so a flip cannot
    // slip past it.
    d[i] ^= 0xFF;
    ASSERT_FALSE(MRFS_Pruefen(d.data(), d.size(), nullptr, m)) << "flipped byte " << i;
    d[i] ^= 0xFF;
  }
  // One byte more is refused as well.
  d.push_back(0);
  EXPECT_FALSE(MRFS_Pruefen(d.data(), d.size(), nullptr, m));
}

TEST_F(MrfsTest, RefusedLoadsLeaveTheModelUntouched) {
  Modell("ABCDEFGHIJKLMNO", Arten_15x15(), 1);
  // The large file is encoded first and then damaged, while the model in memory is a small,
  // different one. A load that took over even a part of the file would show against it.
  const std::vector<uint8_t> gut = Kodiert();
  Modell_Ende();
  ASSERT_TRUE(Modell_Start());
  for (Bereichs_Rec*& b : vorbild_) Bereich_Baum_Freigeben(b);
  vorbild_.clear();
  Modell("BD", {"LLN", "N"}, 2);
  Rueck_Art = 13;
  const Zustand vorher = Zustand::Jetzt();

  struct Fall {
    const char* was;
    std::vector<uint8_t> d;
  };
  std::vector<Fall> faelle;
  // Chosen around the borders of the layout: nothing at all, less than a whole checksum, the end
  // of the head, the middle, and one byte short of complete.
  for (size_t n : {size_t(0), size_t(3), size_t(29), size_t(33), gut.size() / 2, gut.size() - 1})
    faelle.push_back({"cut", std::vector<uint8_t>(gut.begin(), gut.begin() + static_cast<long>(n))});
  for (size_t i : {size_t(0), size_t(5), size_t(29), size_t(31), size_t(200), gut.size() / 2,
                   gut.size() - 1}) {
    std::vector<uint8_t> v = gut;
    v[i] ^= 0x5A;
    faelle.push_back({"flip", v});
  }
  for (const Fall& f : faelle) {
    Schreiben("kaputt.mfs", f.d);
    // The view is preset with values that differ from those in the file. The scale must still be
    // 3.0 afterwards, so a refusal must not write into the caller's view either.
    MRFS_Ansicht ansicht{real(3.0), 7, 8};
    std::string m;
    EXPECT_FALSE(MRFS_Laden(Pfad("kaputt.mfs"), ansicht, m)) << f.was;
    EXPECT_FALSE(m.empty());
    EXPECT_EQ(m.find('\n'), std::string::npos);
    EXPECT_TRUE(ansicht.Massstab == real(3.0));
    ASSERT_TRUE(Zustand::Jetzt() == vorher) << f.was << " of " << f.d.size() << " bytes: " << m;
  }
  std::string m;
  MRFS_Ansicht ansicht;
  EXPECT_FALSE(MRFS_Laden(Pfad("fehlt.mfs"), ansicht, m));
  EXPECT_EQ(m, platform::Cp437("Datei kann nicht gelesen werden"));
  EXPECT_FALSE(MRFS_Laden(dir_.string(), ansicht, m));  // a directory
  EXPECT_EQ(m, platform::Cp437("Datei kann nicht gelesen werden"));
  Schreiben("riesig.mfs", {});
  // Stretches the file to one byte above the limit without writing the contents. The message about
  // the size shows that it is refused for this and not for its missing signature.
  fs::resize_file(Pfad("riesig.mfs"), MRFS_Max_Datei + 1);
  EXPECT_FALSE(MRFS_Laden(Pfad("riesig.mfs"), ansicht, m));
  EXPECT_EQ(m, platform::Cp437("MRFS-Datei ist zu groß"));
  EXPECT_TRUE(Zustand::Jetzt() == vorher);
  Vergleichen();
}

// Damage behind a valid checksum: each is caught by its own check and named.
TEST_F(MrfsTest, ChecksBehindTheChecksumNameTheFault) {
  Modell("ABC", {"LN", "L", "N"}, 1);
  const std::vector<uint8_t> gut = Kodiert();
  // Each image follows a length field of two bytes. A has a linear and a nonlinear function, 120 +
  // 106 + 346 = 572 bytes, so the second image starts 574 bytes after the first; B has 226 bytes,
  // so the third starts 228 after that. Changing the kinds passed to Modell above moves these
  // offsets.
  const size_t b1 = MRFS_Kopf + 2;                       // first image
  const size_t b2 = b1 + 120 + (30 + 36 + 40) + (30 + 276 + 40) + 2;  // second image
  const size_t b3 = b2 + 120 + (30 + 36 + 40) + 2;       // third image
  // Copies the bytes instead of writing through a double pointer, since the offsets in the file
  // are not aligned.
  auto doppel = [](std::vector<uint8_t>& d, size_t off, double v) {
    std::memcpy(&d[off], &v, 8);
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using Fall = Schadensfall;
  // Offsets used below: in an image the letter is at 0, the name's length at 1, the frame's angle
  // at 51, the function count at 59 and the first function at 120. Within a function the linear
  // flag is at 1, the reference at 2 and the angle at 11. The mesh points start at 30 + 2, 16
  // bytes each, so 16 * 7 + 8 is the y of point 7.
  const std::vector<Fall> faelle = {
      {"magic", [](auto& d) { d[0] = 'X'; }, "Keine MRFS-Datei"},
      {"version", [](auto& d) { d[4] = 4; }, "MRFS-Version 4 wird nicht unterstützt"},
      {"count 16", [](auto& d) { d[29] = 16; }, "zu viele Bereiche"},
      {"count 2", [](auto& d) { d[29] = 2; }, "falsche Länge"},
      {"image length", [=](auto& d) { d[b1 - 2] += 2; }, ""},
      {"tiny image", [=](auto& d) { d[b1 - 2] = 10; d[b1 - 1] = 0; }, "falsche Größe"},
      {"name length", [](auto& d) { d[6] = 13; }, "Name ist ungültig"},
      {"empty name", [](auto& d) { d[6] = 0; }, "Name ist ungültig"},
      {"name with a path", [](auto& d) { d[7] = '/'; }, "Name ist ungültig"},
      {"name of dots", [](auto& d) { d[6] = 2; d[7] = d[8] = '.'; }, "Name ist ungültig"},
      {"scale zero", [](auto& d) { std::memset(&d[19], 0, 6); }, "Maßstab"},
      {"scale negative", [](auto& d) { d[24] |= 0x80; }, "Maßstab"},
      {"letter twice", [=](auto& d) { d[b2] = 'A'; }, "Buchstabe A doppelt"},
      {"letters unordered", [=](auto& d) { d[b1] = 'D'; }, "Buchstabe"},
      {"letter beyond O", [=](auto& d) { d[b3] = 'P'; }, "Bereich 3 ist fehlerhaft"},
      {"reference", [=](auto& d) { d[b2 + 120 + 2] = 'K'; }, "verweist auf fehlenden Bereich K"},
      {"function count", [=](auto& d) { d[b2 + 59] = 2; }, "Bereich 2 ist fehlerhaft"},
      {"linear flag", [=](auto& d) { d[b2 + 120 + 1] = 2; }, "Bereich 2 ist fehlerhaft"},
      {"region name", [=](auto& d) { d[b3 + 1] = 13; }, "Name von Bereich C"},
      {"frame angle", [=](auto& d) { doppel(d, b1 + 51, nan); }, "ungültige Zahl in Bereich A"},
      {"function angle", [=](auto& d) { doppel(d, b2 + 120 + 11, -std::numeric_limits<double>::infinity()); },
       "ungültige Zahl in Bereich B"},
      {"mesh point", [=](auto& d) { doppel(d, b3 + 120 + 30 + 2 + 16 * 7 + 8, nan); },
       "ungültige Zahl in Bereich C"},
      // The probability's sign bit: the top bit of its sixth byte (record offset 19 + 5).
      {"negative probability", [=](auto& d) { d[b2 + 120 + 24] |= 0x80; },
       "negative Wahrscheinlichkeit in Bereich B"},
  };
  Schaeden_Pruefen(gut, faelle);
  // Without the new checksum the damage is found there first.
  std::vector<uint8_t> d = gut;
  d[b2] = 'A';
  std::string m;
  EXPECT_FALSE(MRFS_Pruefen(d.data(), d.size(), nullptr, m));
  EXPECT_EQ(m, platform::Cp437("MRFS-Datei ist beschädigt (Prüfsumme falsch)"));
}

// Replacing the model under shortage ------------------------------------------------------------

TEST_F(MrfsTest, StoreShortageKeepsTheOldModel) {
  // Room for the history's block, three regions and two more blocks: three new ones cannot be had.
  Modell_Ende();
  // The store is made small while no model holds blocks in it. Of its six blocks the history and
  // the old regions take four; the load gets two of its three, fails, and has to give both back,
  // which the block count in the snapshot verifies.
  platform::XmsReset(6 * 6);
  ASSERT_TRUE(Modell_Start());
  Modell("ABC", {"L", "N", "LL"}, 2);
  const std::vector<uint8_t> d = Kodiert();
  const Zustand vorher = Zustand::Jetzt();
  Schreiben("a.mfs", d);
  MRFS_Ansicht ansicht;
  std::string m;
  EXPECT_FALSE(MRFS_Laden(Pfad("a.mfs"), ansicht, m));
  EXPECT_EQ(m, platform::Cp437("Nicht genug Erweiterungsspeicher"));
  EXPECT_TRUE(Zustand::Jetzt() == vorher);
  Vergleichen();
}

TEST_F(MrfsTest, HeapShortageKeepsTheOldModelOrMakesRoomFromIt) {
  // The file's first region is the largest tree (5,310 bytes).
  Modell("AB", {std::string(15, 'N'), "L"}, 1);
  const std::vector<uint8_t> gross = Kodiert();
  Modell_Ende();
  for (Bereichs_Rec*& b : vorbild_) Bereich_Baum_Freigeben(b);
  vorbild_.clear();

  struct Fall {
    uint32_t budget;
    bool geladen;
  };
  // The old working tree and its reference copy hold 226 bytes each: with 5,600 the new tree
  // fits only once the old one is gone.
  for (const Fall f : {Fall{5000, false}, Fall{5600, true}}) {
    // Sets the heap up again with the budget of this case; the model and the copies must be gone
    // by then. At 5,600 bytes, 5,600 - 452 = 5,148 are free, too few for 5,310, but without the
    // old tree it is 5,374. At 5,000 even that leaves only 4,774, so the load must fail and the
    // old tree must still be there.
    Heap_Start(f.budget);
    ASSERT_TRUE(Modell_Start());
    Modell("C", {"L"}, 1);
    const Zustand vorher = Zustand::Jetzt();
    MRFS_Inhalt inhalt;
    std::string m;
    ASSERT_TRUE(MRFS_Pruefen(gross.data(), gross.size(), &inhalt, m));
    EXPECT_EQ(Modell_Ersetzen(inhalt.Bilder, m), f.geladen) << f.budget;
    if (f.geladen) {
      EXPECT_EQ(Anzahl_Bereiche, 2);
      // The new working tree plus the reference copy of the old region, which is still held by the
      // test. The second region of the file stays in the store as an image and costs no heap.
      EXPECT_EQ(Heap_Belegt(), 5310u + 226u);
      for (Bereichs_Rec*& b : vorbild_) Bereich_Baum_Freigeben(b);
      vorbild_.clear();
    } else {
      EXPECT_EQ(m, platform::Cp437("Nicht genug Speicher für die Bereiche"));
      EXPECT_TRUE(Zustand::Jetzt() == vorher);
      ASSERT_NE(Arbeitsbereich, nullptr);
      EXPECT_TRUE(Gleich(*vorbild_[0], *Arbeitsbereich));
      // Freed inside the loop, before the next round calls Heap_Start, so that no record outlives
      // the heap it was taken from.
      for (Bereichs_Rec*& b : vorbild_) Bereich_Baum_Freigeben(b);
      vorbild_.clear();
    }
    Modell_Ende();
    EXPECT_EQ(platform::XmsBlocksInUse(), 0u);
  }
  Heap_Start();
  // TearDown ends the model once more, so a started one is put back here, with the usual heap
  // instead of the small budget.
  ASSERT_TRUE(Modell_Start());
}

// Saving ----------------------------------------------------------------------------------------

TEST_F(MrfsTest, FailedSaveLeavesTheOldFileAndNamesTheCause) {
  Modell("A", {"L"}, 1);
  std::string m;
  MRFS_Ansicht ansicht;
  EXPECT_FALSE(MRFS_Speichern(Pfad("fehlt/x.mfs"), ansicht, m));
  EXPECT_EQ(m, platform::Cp437("Nicht gespeichert: Verzeichnis fehlt"));
  EXPECT_FALSE(fs::exists(Pfad("fehlt")));

  // A target that cannot be replaced keeps what it holds, and no temporary file stays behind.
  fs::create_directories(Pfad("ziel.mfs"));
  Schreiben("ziel.mfs/inhalt", {1, 2, 3});
  EXPECT_FALSE(MRFS_Speichern(Pfad("ziel.mfs"), ansicht, m));
  EXPECT_NE(m.find(platform::Cp437("dort steht ein Verzeichnis")), std::string::npos) << m;
  EXPECT_EQ(fs::file_size(Pfad("ziel.mfs/inhalt")), 3u);

  // The disk runs out halfway (a file-size limit stands in for it; it holds for root too).
  Schreiben("voll.mfs", {7, 7, 7});
  {
    rlimit alt{};
    getrlimit(RLIMIT_FSIZE, &alt);
    // By default the signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error the save can report. Just the soft limit is lowered, as a lowered
    // hard limit could not be raised again without privileges.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit eng = alt;
    // Far below the size of the file, whose single region image alone takes 226 bytes, so the
    // write breaks off partway.
    eng.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &eng);
    EXPECT_FALSE(MRFS_Speichern(Pfad("voll.mfs"), ansicht, m));
    setrlimit(RLIMIT_FSIZE, &alt);
    std::signal(SIGXFSZ, handler);
  }
  EXPECT_EQ(m, platform::Cp437("Nicht gespeichert: Datei wird zu groß (alte Datei unverändert)"));
  EXPECT_EQ(fs::file_size(Pfad("voll.mfs")), 3u);
  // With this file gone, the directory should hold no regular file, so one found by the loop is a
  // leftover temporary. The directory ziel.mfs does not count.
  fs::remove(Pfad("voll.mfs"));
  int dateien = 0;
  for (const auto& e : fs::directory_iterator(dir_)) dateien += e.is_regular_file();
  EXPECT_EQ(dateien, 0);

  // A save over an older file replaces it whole.
  Schreiben("alt.mfs", std::vector<uint8_t>(100000, 0xEE));
  ASSERT_TRUE(MRFS_Speichern(Pfad("alt.mfs"), ansicht, m)) << m;
  // The old file is much longer than the new one. Equal sizes show that none of its 100,000 bytes
  // remain behind the new contents.
  EXPECT_EQ(fs::file_size(Pfad("alt.mfs")), Kodiert().size());
}

// The stored name becomes MRFS_Name, which the save joins to its directory: it names a file only.
TEST_F(MrfsTest, NamesWithAPathAreNeitherSavedNorLoaded) {
  for (const char* name : {"../x.mfs", "ifs/a.mfs", "a\\b.mfs", "..", "", "a b.mfs", "c:x.mfs"}) {
    EXPECT_FALSE(MRFS_Name_Gueltig(name)) << name;
    // Puts the name straight into the global, as a bad file would if it got through. The save must
    // then refuse it by itself and not rely on the loader.
    MRFS_Name.set(name);
    std::vector<uint8_t> d;
    std::string m;
    EXPECT_FALSE(MRFS_Kodieren(MRFS_Ansicht{}, d, m)) << name;
    EXPECT_EQ(m, platform::Cp437("Ungültiger Dateiname: ") + name);
  }
  // Names that must pass: mixed and capital letters, digits, a hyphen, no extension, and a letter
  // beyond ASCII, which is a single byte in code page 437.
  for (const std::string& name : {std::string("Noname.mfs"), std::string("Farn-2.MFS"),
                                 std::string("ABCDEFGH.mfs"), platform::Cp437("Bäume")})
    EXPECT_TRUE(MRFS_Name_Gueltig(name)) << name;
}

TEST_F(MrfsTest, ParkedRegionThatCannotBeReadIsNotSaved) {
  Modell("AB", {"L", "L"}, 1);
  std::vector<uint8_t> muell(Bild_Puffer, 0xFF);  // no letter, count 255
  // Handle 0 stands for main memory, with the address in place of the offset; this is the copy
  // from Zustand::Jetzt the other way round. Region B is parked, so its block is what the encoder
  // must read.
  XMS_Kopieren(0, reinterpret_cast<uintptr_t>(muell.data()), Bereich_Handle[2], 0, Bild_Puffer / 2);
  std::string m;
  EXPECT_FALSE(MRFS_Speichern(Pfad("b.mfs"), MRFS_Ansicht{}, m));
  EXPECT_EQ(m, platform::Cp437("Bereich B kann nicht gelesen werden"));
  EXPECT_FALSE(fs::exists(Pfad("b.mfs")));
  // Takes the damaged region out of the test's own books: its expected tree, the count, the block
  // and the handle. The handle is set to 0 after the release, so that ending the model does not
  // release the same block again.
  Bereich_Baum_Freigeben(vorbild_[1]);
  vorbild_.pop_back();
  Anzahl_Bereiche = 1;  // the damaged block is released at the end all the same
  XMS_Freigeben(Bereich_Handle[2]);
  Bereich_Handle[2] = 0;
}

// Picture settings ------------------------------------------------------------------------------

TEST_F(MrfsTest, PictureSettingsRoundTripAndVersionOneFilesGetTheDefaults) {
  Modell("AB", {"LN", "L"}, 1);
  MRFS_Ansicht a{real(2.0), 5, -6};
  a.Bild.mischung = 0.25;
  a.Bild.gamma = 3.5;
  a.Bild.helligkeit = 1.75;
  a.Bild.vibrancy = 0;
  a.Bild.hintergrund = Bild_Hintergrund::Farbe;
  a.Bild.hg_r = 1;
  a.Bild.hg_g = 2;
  a.Bild.hg_b = 3;
  a.Bild.schaetzer = 7.5;
  a.Bild.kurve = 0.6;
  a.Bild.ueberabtastung = 3;
  a.Bild.mischraum = Bild_Mischraum::RGB;
  const std::vector<uint8_t> d = Kodiert(a);
  MRFS_Inhalt inhalt;
  std::string m;
  ASSERT_TRUE(MRFS_Pruefen(d.data(), d.size(), &inhalt, m)) << m;
  const Bild_Einstellungen& b = inhalt.Ansicht.Bild;
  EXPECT_EQ(b.mischung, 0.25);
  EXPECT_EQ(b.gamma, 3.5);
  EXPECT_EQ(b.helligkeit, 1.75);
  EXPECT_EQ(b.vibrancy, 0);
  EXPECT_EQ(b.hintergrund, Bild_Hintergrund::Farbe);
  // Checks three channels in one number: 1 + 10 * 2 + 100 * 3 = 321. Swapped channels would give
  // another sum.
  EXPECT_EQ(b.hg_r + 10 * b.hg_g + 100 * b.hg_b, 321);
  EXPECT_EQ(b.schaetzer, 7.5);
  EXPECT_EQ(b.kurve, 0.6);
  EXPECT_EQ(b.ueberabtastung, 3);
  EXPECT_EQ(b.mischraum, Bild_Mischraum::RGB);

  // The same file as version 3 wrote it before the tone: read in our own tone, the rest kept.
  {
    // The file is written with the other tone on purpose. If the bytes of the tone were still
    // read, Flam3 would come back; Farnwerk can only come from the rule for the shorter block.
    Bild_Einstellungen ihr_ton = a.Bild;
    ihr_ton.ton = Bild_Ton::Flam3;
    MRFS_Ansicht c = a;
    c.Bild = ihr_ton;
    std::vector<uint8_t> v3 = Kodiert(c);
    // Points just behind the settings block. The fields added later stand at its end, so cutting
    // there leaves the older, shorter block. Its length field lies in front of the cut and does
    // not move, which is why the old position still holds when it is corrected.
    const size_t ende = v3.size() - MRFS_Pruefsumme - kAnhang;
    v3.erase(v3.begin() + static_cast<long>(ende - (Bild_Einstellungen_Groesse - Bild_Einstellungen_Groesse_Ohne_Ton)),
             v3.begin() + static_cast<long>(ende));
    v3[ende - Bild_Einstellungen_Groesse - 2] = Bild_Einstellungen_Groesse_Ohne_Ton;
    Neu_Pruefen(v3);
    MRFS_Inhalt drei;
    ASSERT_TRUE(MRFS_Pruefen(v3.data(), v3.size(), &drei, m)) << m;
    EXPECT_EQ(drei.Ansicht.Bild.ton, Bild_Ton::Farnwerk);
    EXPECT_EQ(drei.Ansicht.Bild.mischraum, Bild_Mischraum::RGB);
    EXPECT_EQ(drei.Ansicht.Bild.gamma, 3.5);
  }

  // The same file as version 2 wrote it: the settings without their blend space, which was RGB.
  a.Bild.mischraum = Bild_Mischraum::Palette;
  // Encoded with the palette blend space, while the check below expects RGB. The result must
  // therefore come from the rule for version 2 and not from a byte left in the file.
  std::vector<uint8_t> v2 = Kodiert(a);
  v2[4] = 2;
  // The tail goes first, so that the settings block ends directly at the checksum and the next
  // line can count its surplus bytes back from there. After both cuts the length field lies one
  // old block and two bytes before the checksum.
  v2.erase(v2.end() - MRFS_Pruefsumme - kAnhang, v2.end() - MRFS_Pruefsumme);
  v2.erase(v2.end() - MRFS_Pruefsumme - (Bild_Einstellungen_Groesse - Bild_Einstellungen_Groesse_Alt), v2.end() - MRFS_Pruefsumme);
  v2[v2.size() - MRFS_Pruefsumme - Bild_Einstellungen_Groesse_Alt - 2] = Bild_Einstellungen_Groesse_Alt;
  Neu_Pruefen(v2);
  MRFS_Inhalt zwei;
  ASSERT_TRUE(MRFS_Pruefen(v2.data(), v2.size(), &zwei, m)) << m;
  EXPECT_EQ(zwei.Ansicht.Bild.mischraum, Bild_Mischraum::RGB);
  EXPECT_EQ(zwei.Ansicht.Bild.ueberabtastung, 3);
  EXPECT_EQ(zwei.Ansicht.Bild.mischung, 0.25);
  // A version 2 file with the newer form, or a version 3 one with the older, is not one we wrote.
  std::vector<uint8_t> falsch = v2;
  // The version number and the length of the settings block must agree. Here each of the two is
  // wrong once for the other, behind a valid checksum, so the checksum is not what refuses them.
  falsch[4] = 3;
  Neu_Pruefen(falsch);
  EXPECT_FALSE(MRFS_Pruefen(falsch.data(), falsch.size(), nullptr, m));
  falsch = Kodiert(a);
  falsch[4] = 2;
  Neu_Pruefen(falsch);
  EXPECT_FALSE(MRFS_Pruefen(falsch.data(), falsch.size(), nullptr, m));

  // The same file as version 1 wrote it: no settings block.
  std::vector<uint8_t> v1(d.begin(), d.end() - kBildteil - MRFS_Pruefsumme);
  v1[4] = 1;
  v1.resize(v1.size() + 4);
  Neu_Pruefen(v1);
  MRFS_Inhalt alt;
  ASSERT_TRUE(MRFS_Pruefen(v1.data(), v1.size(), &alt, m)) << m;
  EXPECT_EQ(alt.Bilder, inhalt.Bilder);
  EXPECT_EQ(double(alt.Ansicht.Massstab), 2.0);
  EXPECT_EQ(alt.Ansicht.Bild.mischung, Bild_Einstellungen{}.mischung);
  EXPECT_EQ(alt.Ansicht.Bild.ueberabtastung, Bild_Einstellungen{}.ueberabtastung);
  ASSERT_TRUE(Modell_Ersetzen(alt.Bilder, m)) << m;
  EXPECT_EQ(Anzahl_Bereiche, 2);
}

TEST_F(MrfsTest, DamagedPictureSettingsAreRefused) {
  Modell("A", {"L"}, 1);
  const std::vector<uint8_t> gut = Kodiert();
  // Counted back from the end of the file, so it does not depend on the regions in front. That
  // works because this model has neither palette nor film.
  const size_t s = gut.size() - MRFS_Pruefsumme - kAnhang - Bild_Einstellungen_Groesse;  // the settings
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using Fall = Schadensfall;
  // Positions in the block used here: blend at 0, gamma at 8, background kind at 32, supersampling
  // at 52, blend space at 53 and quality at 54. Supersampling is tried at 0 and 5, just outside
  // the accepted range. The last case removes the block with its length field, which version 3
  // does not allow.
  const std::vector<Fall> faelle = {
      {"blend above 1", [=](auto& d) { const double v = 1.5; std::memcpy(&d[s], &v, 8); }, "Bildeinstellungen"},
      {"gamma NaN", [=](auto& d) { std::memcpy(&d[s + 8], &nan, 8); }, "Bildeinstellungen"},
      {"background kind", [=](auto& d) { d[s + 32] = 3; }, "Bildeinstellungen"},
      {"supersampling 0", [=](auto& d) { d[s + 52] = 0; }, "Bildeinstellungen"},
      {"supersampling 5", [=](auto& d) { d[s + 52] = 5; }, "Bildeinstellungen"},
      {"blend space 2", [=](auto& d) { d[s + 53] = 2; }, "Bildeinstellungen"},
      {"quality 0", [=](auto& d) { const double v = 0; std::memcpy(&d[s + 54], &v, 8); }, "Bildeinstellungen"},
      {"quality NaN", [=](auto& d) { std::memcpy(&d[s + 54], &nan, 8); }, "Bildeinstellungen"},
      {"block length", [=](auto& d) { d[s - 2] += 1; }, "falsche Länge"},
      {"block missing", [=](auto& d) { d.erase(d.begin() + static_cast<long>(s) - 2, d.end() - 4); }, "falsche Länge"},
  };
  Schaeden_Pruefen(gut, faelle);
}


}  // namespace
}  // namespace farnwerk

namespace farnwerk {
namespace {

// Version 3 keeps the picture frame and the model's palette; a damaged one is refused with its
// line, and a file of an older version has neither (its pictures show what the work area shows).
TEST_F(MrfsTest, PictureFrameAndPaletteRoundTripAndOlderFilesHaveNone) {
  Modell("A", {"L"}, 1);
  const std::vector<uint8_t> ohne = Kodiert();
  Modell_Ausschnitt = {true, {0.25, -0.5, 123.5, 1, 30, 1600, 900}};
  Modell_Hat_Palette = true;
  // The channels run in different ways: entry 90 is (90, 165, 30). Swapped channels, a shift by
  // one entry or a cut table would thus be noticed.
  for (int i = 0; i < 256; ++i) Modell_Palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 3)};
  const std::vector<uint8_t> d = Kodiert();
  // The palette's length field is there in both files, with 0 in the one without a palette, so the
  // difference is the table alone.
  EXPECT_EQ(d.size(), ohne.size() + Palette_Groesse);
  const Bildausschnitt rahmen = Modell_Ausschnitt;
  const Farbtabelle_RGB palette = Modell_Palette;
  // Clears frame and palette in memory after the copies for the comparison were taken, so that
  // what is found after the load can only come from the file.
  Bildmodell_Start();
  const std::string pfad = Pfad("rahmen.mfs");
  {
    std::ofstream f(pfad, std::ios::binary);
    f.write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
  }
  MRFS_Ansicht a;
  std::string m;
  ASSERT_TRUE(MRFS_Laden(pfad, a, m)) << m;
  EXPECT_TRUE(Modell_Ausschnitt.gesetzt);
  const Kamera& k = Modell_Ausschnitt.kamera;
  EXPECT_EQ(k.mitte_x, rahmen.kamera.mitte_x);
  EXPECT_EQ(k.mitte_y, rahmen.kamera.mitte_y);
  EXPECT_EQ(k.massstab, rahmen.kamera.massstab);
  EXPECT_EQ(k.drehung, rahmen.kamera.drehung);
  EXPECT_EQ(k.breite, 1600);
  EXPECT_EQ(k.hoehe, 900);
  EXPECT_TRUE(Modell_Hat_Palette);
  EXPECT_EQ(Modell_Palette, palette);

  // The frame lies after the settings: width, height, centre, scale, turn.
  const size_t r = d.size() - MRFS_Pruefsumme - 2 - Palette_Groesse - Ausschnitt_Groesse;
  const double nan = std::numeric_limits<double>::quiet_NaN(), null = 0;
  using Fall = Schadensfall;
  // Byte r + 8 is the highest of the height's four, so 0x7f there means more than two thousand
  // million lines. The last two cases take out whole parts right up to the checksum, so the file
  // ends too early for version 3.
  Schaeden_Pruefen(d, {
      Fall{"frame flag 2", [&](auto& v) { v[r] = 2; }, "Bildausschnitt ist ungültig"},
      Fall{"width 0", [&](auto& v) { std::fill(v.begin() + long(r) + 1, v.begin() + long(r) + 5, 0); },
           "Bildausschnitt ist ungültig"},
      Fall{"height beyond the largest", [&](auto& v) { v[r + 8] = 0x7f; }, "Bildausschnitt ist ungültig"},
      Fall{"centre NaN", [&](auto& v) { std::memcpy(v.data() + r + 9, &nan, 8); }, "Bildausschnitt ist ungültig"},
      Fall{"scale 0", [&](auto& v) { std::memcpy(v.data() + r + 25, &null, 8); }, "Bildausschnitt ist ungültig"},
      Fall{"palette length 5", [&](auto& v) { v[r + Ausschnitt_Groesse] = 5; }, "falsche Länge"},
      Fall{"no palette length", [&](auto& v) { v.erase(v.end() - 4 - long(Palette_Groesse) - 2, v.end() - 4); },
           "falsche Länge"},
      Fall{"no frame", [&](auto& v) { v.erase(v.end() - 4 - long(Palette_Groesse + 2 + Ausschnitt_Groesse + 2), v.end() - 4); },
           "falsche Länge"},
  });

  // Version 2: the same file without frame and palette (and without the blend space).
  std::vector<uint8_t> v2 = d;
  v2[4] = 2;
  // kAnhang already counts both length fields, so adding the palette's size removes frame and
  // palette completely.
  v2.erase(v2.end() - MRFS_Pruefsumme - kAnhang - long(Palette_Groesse), v2.end() - MRFS_Pruefsumme);
  v2.erase(v2.end() - MRFS_Pruefsumme - (Bild_Einstellungen_Groesse - Bild_Einstellungen_Groesse_Alt), v2.end() - MRFS_Pruefsumme);
  v2[v2.size() - MRFS_Pruefsumme - Bild_Einstellungen_Groesse_Alt - 2] = Bild_Einstellungen_Groesse_Alt;
  Neu_Pruefen(v2);
  {
    std::ofstream f(pfad, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(v2.data()), static_cast<std::streamsize>(v2.size()));
  }
  // The frame and the palette of the previous load are still in memory here. The two checks below
  // show that an older file clears them and does not just leave them as they were.
  ASSERT_TRUE(MRFS_Laden(pfad, a, m)) << m;
  EXPECT_FALSE(Modell_Ausschnitt.gesetzt);
  EXPECT_FALSE(Modell_Hat_Palette);
}

}  // namespace
}  // namespace farnwerk

namespace farnwerk {
namespace {

// A film saved with the model comes back keyframe for keyframe; a model without one is the file
// it always was; a film that does not hold together is refused by name.
TEST_F(MrfsTest, KeyframesRoundTripAndDamagedOnesAreRefused) {
  Modell("AB", {"LN", "L"}, 1);
  const std::vector<uint8_t> ohne = Kodiert();
  std::vector<std::vector<uint8_t>> bilder;
  std::string m;
  // Both keyframes get the images of the present regions, so they fit the model and are accepted
  // by Film_Setzen. They differ in time, centre, turn and gamma: 0 degrees and gamma 2 at time 0,
  // 12.5 degrees and 3.25 at time 1.25.
  ASSERT_TRUE(Modell_Bilder(bilder, m)) << m;
  for (double t : {0.0, 1.25}) {
    Schluesselbild k;
    k.zeit = t;
    k.bilder = bilder;
    k.ausschnitt = {true, {0.5 + t, 0.5, 200, 1, 10 * t, 640, 360}};
    k.bild.gamma = 2 + t;
    ASSERT_TRUE(Film_Setzen(Modell_Film, k, m)) << m;
  }
  Modell_Film.schleife = true;
  const Film film = Modell_Film;
  const std::vector<uint8_t> d = Kodiert();
  // The film is added behind the picture part and leaves what stands in front unchanged. Just the
  // checksum differs, so the last four bytes of the shorter file are left out of the comparison.
  EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + long(ohne.size()) - 4),
            std::vector<uint8_t>(ohne.begin(), ohne.end() - 4));
  // Empties the film in memory, so that the one compared after the load comes from the file.
  Film_Start();
  Schreiben("film.mfs", d);
  MRFS_Ansicht a;
  ASSERT_TRUE(MRFS_Laden(Pfad("film.mfs"), a, m)) << m;
  EXPECT_TRUE(Modell_Film == film);
  // Another file loaded has no film.
  Schreiben("ohne.mfs", ohne);
  ASSERT_TRUE(MRFS_Laden(Pfad("ohne.mfs"), a, m)) << m;
  EXPECT_TRUE(Modell_Film.bilder.empty());

  // The film starts where the file without one has its checksum: four bytes of length, then the
  // keyframe count at f + 4 and the flags at f + 6. The values 5 and 3 set bit 4 or bit 2 beside
  // bit 1. The last case lowers the length by the six bytes it removes, so the outer length still
  // agrees and the film's own reading has to notice the gap.
  const size_t f = ohne.size() - MRFS_Pruefsumme;  // the film's length
  using Fall = Schadensfall;
  Schaeden_Pruefen(d, {
      Fall{"film length one short", [&](auto& v) { v[f] -= 1; }, "falsche Länge"},
      Fall{"keyframe count 3", [&](auto& v) { v[f + 4] = 3; }, "Schlüsselbilder sind ungültig"},
      Fall{"unknown flag 4", [&](auto& v) { v[f + 6] = 5; }, "Schlüsselbilder sind ungültig"},
      Fall{"turns said, none follow", [&](auto& v) { v[f + 6] = 3; }, "Schlüsselbilder sind ungültig"},
      Fall{"film cut", [&](auto& v) { v.erase(v.end() - 10, v.end() - 4); v[f] -= 6; }, "Schlüsselbilder sind ungültig"},
  });
}

}  // namespace
}  // namespace farnwerk
