// Adding and deleting regions: letters and positions, the free list, redirected references,
// refusals that leave heap, store and screen alone, and rebuilding the free letters.
#include "editing/bereich_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editing/fkt_edit.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/xms_speicher.h"
#include "struktur_fixture.h"

namespace farnwerk {
namespace {

// Each test drives the real commands on a live model. A short step string builds the layout, and
// the tests then check letters, positions, heap, store and frame slots together.
class BereichEditTest : public test::StrukturTest {
 protected:
  // '+' adds a region; a letter makes that region the working region and deletes it.
  static void Ablauf(const std::string& schritte) {
    // A failed ASSERT leaves this helper but not the calling test, which goes on to its own checks
    // with the steps run so far.
    for (char c : schritte) {
      if (c == '+') {
        Bereich_Hinzufuegen();
      } else {
        // Deletion acts on the working region, so the switch has to come first. The letter is
        // turned into a position at each step because earlier deletions shift the positions.
        ASSERT_TRUE(Bereich_Wechseln(Bereichsindex(c))) << c;
        ASSERT_EQ(Arbeitsbereich->Buchstabe, c);
        Bereich_Loeschen();
      }
    }
  }
  // Gives each table row a fresh model. The model is closed while its heap still stands; the heap
  // restart then drops fillers, the store reset drops leftover blocks, and Modell_Start comes last
  // because its undo block must survive.
  static void Neu_starten() {
    Modell_Ende();
    Rahmen_freigeben();
    Heap_Start();
    Rahmen_init();
    platform::XmsReset();
    ASSERT_TRUE(Modell_Start());
  }
};

TEST_F(BereichEditTest, LettersPositionsAndTheFreeList) {
  struct Fall {
    const char* schritte;
    const char* buchstaben;
    const char* frei;
    char arbeit;  // letter of the working region, '*' for none
  };
  // A deleted position is taken over by the region after it, or by the one before if it was last:
  // "+++B" leaves C working, "+++C" leaves B. The lowest free letter is reused first, whatever the
  // order of deletion: after "DB" the next '+' gives B and leaves D. The sixteenth '+' is refused.
  const Fall faelle[] = {
      {"+++", "ABC", "", 'C'},
      {"+++B", "AC", "B", 'C'},
      {"+++B+", "ABC", "", 'B'},
      {"+++C", "AB", "C", 'B'},
      {"+++A", "BC", "A", 'B'},
      {"+A", "", "A", '*'},
      {"+A+", "A", "", 'A'},
      {"+++++BD", "ACE", "BD", 'E'},
      {"+++++BD+", "ABCE", "D", 'B'},
      {"+++++BD++", "ABCDE", "", 'D'},
      {"+++++DB+", "ABCE", "D", 'B'},
      {"+++ABC", "", "ABC", '*'},
      {"+++ABC+", "A", "BC", 'A'},
      {"+++++++++++++++", "ABCDEFGHIJKLMNO", "", 'O'},
      {"++++++++++++++++", "ABCDEFGHIJKLMNO", "", 'O'},
      {"+++++++++++++++ABCDEFGHIJKLMN", "O", "ABCDEFGHIJKLMN", 'O'},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.schritte);
    Neu_starten();
    Ablauf(f.schritte);
    EXPECT_EQ(Buchstaben(), f.buchstaben);
    EXPECT_EQ(Freie(), f.frei);
    EXPECT_EQ(Anzahl_Bereiche, std::string(f.buchstaben).size());
    EXPECT_EQ(Arbeitsbereich ? Arbeitsbereich->Buchstabe : '*', f.arbeit);
    if (Arbeitsbereich) {
      // Positions count from 1 and follow letter order, hence the + 1. After "+++B+" the new B is
      // found at index 1 of "ABC" and works at position 2, not at the end.
      EXPECT_EQ(Aktiver_Bereich, std::string(f.buchstaben).find(f.arbeit) + 1);
      EXPECT_EQ(Arbeitsbereich->Name.str(), "noname.ifs");
    }
    // One store block per region and the history's block; one frame slot per region.
    EXPECT_EQ(platform::XmsBlocksInUse(), Anzahl_Bereiche + 1u);
    EXPECT_EQ(Rahmen_Slots_belegt(), Anzahl_Bereiche);
    // Handles move down when a region is deleted, so the slots past the count must be zeroed and
    // not keep a stale handle.
    for (int i = Anzahl_Bereiche + 1; i <= 15; ++i) EXPECT_EQ(Bereich_Handle[i], 0) << i;
  }
}

TEST_F(BereichEditTest, NewRegionStartsFromTheDefaults) {
  Vorgaben.Def_Rahmen.Koeff.e = real(0.25);
  Vorgaben.Def_Rahmen.Winkel = 0.5;
  Bereich_Hinzufuegen();
  ASSERT_NE(Arbeitsbereich, nullptr);
  const Bereichs_Rec& B = *Arbeitsbereich;
  EXPECT_EQ(B.Buchstabe, 'A');
  EXPECT_EQ(B.Kennzeichen, 1);
  EXPECT_EQ(B.Anzahl_Fkt, 0);
  EXPECT_EQ(double(B.Rahmen.Koeff.e), double(real(0.25)));
  EXPECT_EQ(B.Rahmen.Winkel, 0.5);
  EXPECT_EQ(Aktive_Fkt[1], 0);
  EXPECT_TRUE(Rahmen_Tab[1].Zeige_Bereich && Rahmen_Tab[1].Zeige_Fkt && Rahmen_Tab[1].Zeige_Fixpunkt);
  EXPECT_EQ(Rueck_Art, 11);
  EXPECT_EQ(Heap_Belegt(), 120u);
}

TEST_F(BereichEditTest, AddingDrawsTheNewFrameActiveAndTheOldOnePlain) {
  platform::ClearDevice();
  const test::Rect arbeit{Arbeit_Links + 1, Kopf_Hoehe + 1, x - 1, y - Streifen - 1};
  Bereich_Hinzufuegen();
  const int aktiv = test::CountIndex(arbeit, 185);
  EXPECT_GT(aktiv, 0);
  // Move A's frame aside, so the next region's frame does not cover it.
  Arbeitsbereich->Rahmen.Koeff.e = real(0.0);
  Arbeitsbereich->Rahmen.Koeff.f = real(0.0);
  Arbeitsbereich->Rahmen.Koeff.a = real(0.3);
  Arbeitsbereich->Rahmen.Koeff.d = real(0.3);
  Bereichsrahmen_berechnen(*Arbeitsbereich, 1);
  platform::ClearDevice();
  Arbeitsbereich_zeichnen(1, 0, true, true);
  const int a_aktiv = test::CountIndex(arbeit, 185);
  Bereich_Hinzufuegen();
  // The same frame elsewhere: its edges may round a pixel apart.
  EXPECT_NEAR(test::CountIndex(arbeit, 185), aktiv, aktiv / 100);
  EXPECT_GE(test::CountIndex(arbeit, 63), a_aktiv * 9 / 10);
}

// The box of slot r's region frame in frame units.
struct Box {
  double x0, y0, x1, y1;
};
Box Rahmen_Box(uint8_t r) {
  Box b{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (uint8_t k = 0; k < 4; ++k) {
    b.x0 = std::min(b.x0, Bereichspunkt_X(r, k)), b.x1 = std::max(b.x1, Bereichspunkt_X(r, k));
    b.y0 = std::min(b.y0, Bereichspunkt_Y(r, k)), b.y1 = std::max(b.y1, Bereichspunkt_Y(r, k));
  }
  return b;
}
double Schnitt(const Box& a, const Box& b) {
  return std::max(0.0, std::min(a.x1, b.x1) - std::max(a.x0, b.x0)) *
         std::max(0.0, std::min(a.y1, b.y1) - std::max(a.y0, b.y0));
}
double Flaeche(const Box& a) { return (a.x1 - a.x0) * (a.y1 - a.y0); }
// Whether the box lies in the visible part of the work area (scroll and scale included).
bool Sichtbar(const Box& b) {
  return b.x0 >= Scroll_X && b.x1 <= Scroll_X + Arbeit_Breite() && b.y0 >= Scroll_Y &&
         b.y1 <= Scroll_Y + Arbeit_Hoehe();
}

TEST_F(BereichEditTest, NewRegionsGoWhereTheyAreSeenAndCoverTheOthersLeast) {
  struct Fall {
    const char* name;
    double massstab;
    int16_t scroll_x, scroll_y;
    int regionen;       // added one after the other
    double hoechstens;  // the most of a new frame another frame may cover
  };
  const Fall faelle[] = {
      // Half the view wide and high: the second one cannot miss the first, but shows.
      {"scale 1", 1.0, 0, 0, 2, 0.1},
      {"zoomed out", 0.5, 0, 0, 4, 0.0},
      {"zoomed far out", 0.125, 0, 0, 15, 0.0},
      {"scrolled off the default place", 0.5, 600, -300, 3, 0.0},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Neu_starten();
    Massstab = real(f.massstab);
    Scroll_X = f.scroll_x;
    Scroll_Y = f.scroll_y;
    std::vector<Rahmen_Rec> rahmen;
    for (int n = 1; n <= f.regionen; ++n) {
      const Rahmen_Rec erwartet = Freier_Rahmen();
      Geste(Bereich_Hinzufuegen);
      ASSERT_EQ(Anzahl_Bereiche, n);
      const Rahmen_Rec& R = Arbeitsbereich->Rahmen;
      // Only moved: size, shape and angle are the defaults'; where it goes is what was asked.
      EXPECT_EQ(R.Koeff.a, Vorgaben.Def_Rahmen.Koeff.a);
      EXPECT_EQ(R.Koeff.d, Vorgaben.Def_Rahmen.Koeff.d);
      EXPECT_EQ(R.Winkel, Vorgaben.Def_Rahmen.Winkel);
      EXPECT_EQ(R.Koeff.e, erwartet.Koeff.e);
      EXPECT_EQ(R.Koeff.f, erwartet.Koeff.f);
      if (n == 1 && f.scroll_x == 0 && f.scroll_y == 0) {
        EXPECT_EQ(R.Koeff.e, Vorgaben.Def_Rahmen.Koeff.e);  // nothing to avoid: the default place
        EXPECT_EQ(R.Koeff.f, Vorgaben.Def_Rahmen.Koeff.f);
      }
      const Box neu = Rahmen_Box(uint8_t(n));
      EXPECT_TRUE(Sichtbar(neu)) << "region " << n;
      for (int alt = 1; alt < n; ++alt)
        EXPECT_LE(Schnitt(neu, Rahmen_Box(uint8_t(alt))), f.hoechstens * Flaeche(neu)) << n << " over " << alt;
      rahmen.push_back(R);
    }
    // Back and forth again: every region comes back where it was put.
    for (int n = f.regionen; n > 1; --n) Ruecknehmen();
    for (int n = 2; n <= f.regionen; ++n) {
      Wiederholen();
      EXPECT_EQ(Arbeitsbereich->Rahmen.Koeff.e, rahmen[size_t(n - 1)].Koeff.e);
      EXPECT_EQ(Arbeitsbereich->Rahmen.Koeff.f, rahmen[size_t(n - 1)].Koeff.f);
    }
  }
}

TEST_F(BereichEditTest, NewRegionKeepsTheDefaultPlaceWhenNoPlaceShowsItWhole) {
  Bereich_Hinzufuegen();
  // Zoomed in so far that the default frame is wider than the view.
  Massstab = real(4.0);
  Bereichsrahmen_berechnen(*Arbeitsbereich, 1);
  const Rahmen_Rec r = Freier_Rahmen();
  EXPECT_EQ(r.Koeff.e, Vorgaben.Def_Rahmen.Koeff.e);
  EXPECT_EQ(r.Koeff.f, Vorgaben.Def_Rahmen.Koeff.f);
}

TEST_F(BereichEditTest, DeletingRedirectsReferencesToTheOwnRegion) {
  Ablauf("+++");  // A, B, C; C is working
  // C's function 1 refers to B, function 2 to C; A's function refers to B.
  Fkt_Hinzufuegen();
  // A new function refers to its own region, so this one already names C and must come through the
  // deletion unchanged.
  Fkt_Hinzufuegen();
  Arbeitsbereich->Funktion[1]->Bereich = 'B';
  ASSERT_TRUE(Bereich_Wechseln(1));
  Fkt_Hinzufuegen();
  Arbeitsbereich->Funktion[1]->Bereich = 'B';
  // Taken with A loaded as the working region. The same figure after the deletion shows that
  // rewriting A's reference in the store left nothing on the heap.
  const uint32_t heap_a = Heap_Belegt();
  ASSERT_TRUE(Bereich_Wechseln(2));
  Bereich_Loeschen();
  ASSERT_EQ(Buchstaben(), "AC");
  ASSERT_EQ(Arbeitsbereich->Buchstabe, 'C');
  EXPECT_EQ(Arbeitsbereich->Funktion[1]->Bereich, 'C');
  EXPECT_EQ(Arbeitsbereich->Funktion[2]->Bereich, 'C');
  ASSERT_TRUE(Bereich_Wechseln(1));
  // The reference goes to the region that owns the function, not to the new working region C,
  // although A was parked in the store during the deletion.
  EXPECT_EQ(Arbeitsbereich->Funktion[1]->Bereich, 'A');
  EXPECT_EQ(Heap_Belegt(), heap_a);
  EXPECT_EQ(Pruefbereich, nullptr);
}

// A deletion is a step of kind 12; the slot's switches are kept for going back over it.
TEST_F(BereichEditTest, DeletionKeepsWhatUndoNeeds) {
  Ablauf("+++");
  ASSERT_TRUE(Bereich_Wechseln(2));
  Fkt_Hinzufuegen();
  Fkt_Hinzufuegen();
  Aktive_Fkt[2] = 1;
  Rahmen_Tab[2].Zeige_Fixpunkt = false;
  const uint32_t bloecke = platform::XmsBlocksInUse();
  Bereich_Loeschen();
  EXPECT_EQ(Rueck_Art, 12);
  EXPECT_EQ(platform::XmsBlocksInUse(), bloecke - 1);  // its block goes, no copy is kept
  Bereich_Hinzufuegen();
  Rahmen_Tab[2].Zeige_Fixpunkt = true;
  Bereichsflags_zurueck(2);
  EXPECT_FALSE(Rahmen_Tab[2].Zeige_Fixpunkt);
}

TEST_F(BereichEditTest, DeletingTheLastRegionShowsNoRegion) {
  Bereich_Hinzufuegen();
  Fkt_Hinzufuegen();
  Bereich_Loeschen();
  EXPECT_EQ(Anzahl_Bereiche, 0);
  EXPECT_EQ(Aktiver_Bereich, 0);
  EXPECT_EQ(Arbeitsbereich, nullptr);
  EXPECT_EQ(Heap_Belegt(), 0u);
  // The undo block belongs to the model and not to a region, so it remains.
  EXPECT_EQ(platform::XmsBlocksInUse(), 1u);
  const test::Rect arbeit{Arbeit_Links + 1, Kopf_Hoehe + 1, x - 1, y - Streifen - 1};
  EXPECT_EQ(test::CountIndex(arbeit, 185) + test::CountIndex(arbeit, 69) +
                test::CountIndex(arbeit, 63),
            0);
  // The title box names no region.
  platform::ClearDevice();
  Titelkasten();
  Titel_zeigen('*', "Kein IFS    ");
  const auto erwartet = Bildschirm();
  platform::ClearDevice();
  Bereich_Hinzufuegen();
  Bereich_Loeschen();
  const auto ist = Bildschirm();
  bool titel_gleich = true;
  // The comparison stops at the table's top and the panel's right edge, since the expected picture
  // contains nothing but the title box.
  for (int yy = 0; yy < Tab_Oben; ++yy)
    for (int xx = 0; xx < Tafel_Breite; ++xx)
      titel_gleich &= ist[yy * platform::ScreenWidth + xx] == erwartet[yy * platform::ScreenWidth + xx];
  EXPECT_TRUE(titel_gleich);
}

TEST_F(BereichEditTest, RefusalsChangeNothing) {
  struct Fall {
    const char* name;
    const char* vorher;
    bool loeschen;
    void (*knapp)();  // makes room short; nullptr for none
    void (*aufbau)() = nullptr;  // after the steps, before room is made short
  };
  static std::vector<uint16_t> xms_fuell;
  const Fall faelle[] = {
      {"sixteenth region", "+++++++++++++++", false, nullptr},
      {"no store block", "++", false,
       [] {
         for (uint16_t h; (h = platform::XmsAllocate(6)) != 0;) xms_fuell.push_back(h);
       }},
      {"no heap without a region", "", false, [] { Heap_lassen(119); }},
      {"delete with nothing loaded", "", true, nullptr},
      // The next working region holds 15 functions; the deleted one frees only 120 bytes.
      {"next region does not fit", "++", true, [] { Heap_lassen(100); },
       [] {
         for (int i = 0; i < 15; ++i) Fkt_Hinzufuegen();
         ASSERT_TRUE(Bereich_Wechseln(1));
       }},
      // A goes, B (next) fits, but C, which refers to A, cannot be unpacked to redirect that
      // reference: deleting would leave C pointing at a region that is gone.
      {"a region to redirect does not fit", "+++", true, [] { Heap_lassen(100); },
       [] {
         for (int i = 0; i < 15; ++i) Fkt_Hinzufuegen();
         Arbeitsbereich->Funktion[15]->Bereich = 'A';
         ASSERT_TRUE(Bereich_Wechseln(1));
       }},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Neu_starten();
    xms_fuell.clear();
    Ablauf(f.vorher);
    if (f.aufbau) f.aufbau();
    if (Arbeitsbereich) Arbeitsbereich_zeichnen(Aktiver_Bereich, Aktive_Fkt[Aktiver_Bereich], true, true);
    if (f.knapp) f.knapp();
    Rueck_Art = 13;
    const uint32_t heap0 = Heap_Belegt(), bloecke0 = Heap_Bloecke();
    const uint32_t xms0 = platform::XmsBlocksInUse();
    const std::string buchstaben0 = Buchstaben(), frei0 = Freie();
    const uint8_t aktiv0 = Aktiver_Bereich;
    const auto bild0 = Bildschirm();
    if (f.loeschen)
      Bereich_Loeschen();
    else
      Bereich_Hinzufuegen();
    EXPECT_EQ(Heap_Belegt(), heap0);
    EXPECT_EQ(Heap_Bloecke(), bloecke0);
    EXPECT_EQ(platform::XmsBlocksInUse(), xms0);
    EXPECT_EQ(Buchstaben(), buchstaben0);
    EXPECT_EQ(Freie(), frei0);
    EXPECT_EQ(Aktiver_Bereich, aktiv0);
    EXPECT_EQ(Rahmen_Slots_belegt(), Anzahl_Bereiche);
    EXPECT_EQ(Rueck_Art, 13);
    EXPECT_TRUE(Bildschirm() == bild0);
    for (uint16_t h : xms_fuell) platform::XmsFree(h);
  }
}

TEST_F(BereichEditTest, JustEnoughRoomIsEnough) {
  Heap_lassen(120);
  Bereich_Hinzufuegen();
  EXPECT_EQ(Anzahl_Bereiche, 1);
  // Parking A frees its 120 bytes for B's record.
  Bereich_Hinzufuegen();
  EXPECT_EQ(Anzahl_Bereiche, 2);
  ASSERT_NE(Arbeitsbereich, nullptr);
  EXPECT_EQ(Arbeitsbereich->Buchstabe, 'B');
  EXPECT_EQ(MaxAvail(), 0u);
  // Drops the heap filler before the fixture ends the test.
  Neu_starten();
}

TEST_F(BereichEditTest, RebuildingTheFreeLetters) {
  struct Fall {
    const char* schritte;
    const char* frei;
  };
  const Fall faelle[] = {
      {"", ""},
      {"+++", ""},
      {"+++++ABD", "ABD"},
      {"+++++BD", "BD"},
      {"+++++++++++++++ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN"},
      {"+++++++++++++++O", ""},  // letters above the highest loaded one are not listed
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.schritte);
    Neu_starten();
    Ablauf(f.schritte);
    const std::string buchstaben = Buchstaben();
    // As a service that loaded the regions leaves it: the list unknown.
    for (int i = 1; i <= 15; ++i) Freie_Buchstaben[i] = 'Z';
    // The list is derived from the loaded letters alone, as the gaps below the highest one: with C
    // and E loaded it becomes A, B, D.
    Buchstaben_neu();
    EXPECT_EQ(Freie(), f.frei);
    // The unused places must be blanked too; a 'Z' left there would be taken for a free letter.
    for (int i = static_cast<int>(Freie().size()) + 1; i <= 15; ++i) EXPECT_EQ(Freie_Buchstaben[i], ' ');
    EXPECT_EQ(Buchstaben(), buchstaben);
  }
}

}  // namespace
}  // namespace farnwerk
