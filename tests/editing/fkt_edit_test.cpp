// Adding and deleting functions: lists, numbers, active function, probabilities, refusals that
// leave heap, store and screen alone, the table redraw, and the undo entries.
#include "editing/fkt_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "editing/ruecknehmen.h"
#include "geometry/rahmen_zeichnen.h"
#include "struktur_fixture.h"

namespace farnwerk {
namespace {

using test::Listentext;

std::string Liste_als_Text(const Fkt_Liste& L) { return std::string(L.Zeichen, 40); }

Fkt_Liste Aus_Text(const std::string& zahlen, char letter) {
  Fkt_Liste L;
  const std::string t = Listentext(zahlen, letter);
  for (int i = 0; i < 40; ++i) L.Zeichen[i] = t[i];
  return L;
}

const char* const Zwoelf = "1,2,3,4,5,6,7,8,9,10,11,12";
const char* const Fuenfzehn = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15";

// The list operations ----------------------------------------------------------------------------

TEST(FktListe, FreshListsAndAppends) {
  EXPECT_EQ(Liste_als_Text(Liste_neu(1, 'A')), Listentext("1", 'A'));
  EXPECT_EQ(Liste_als_Text(Liste_neu(12, 'C')), Listentext(Zwoelf, 'C'));
  EXPECT_EQ(Liste_als_Text(Liste_neu(15, 'O')), Listentext(Fuenfzehn, 'O'));

  struct Fall {
    const char* vorher;
    uint8_t n;
    const char* nachher;
  };
  const Fall faelle[] = {
      {"1,2", 3, "1,2,3"},
      {"1,2,3,4,5,6,7,8,9", 10, "1,2,3,4,5,6,7,8,9,10"},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,14", 15, Fuenfzehn},
      // Kept through undone additions the list may be full: the tail must survive.
      {Fuenfzehn, 15, Fuenfzehn},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,1", 15, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,1"},
  };
  for (const Fall& f : faelle) {
    Fkt_Liste L = Aus_Text(f.vorher, 'B');
    Liste_anhaengen(L, f.n);
    EXPECT_EQ(Liste_als_Text(L), Listentext(f.nachher, 'B')) << f.vorher << " + " << int(f.n);
  }
}

TEST(FktListe, DeletingANumberAndRenumbering) {
  struct Fall {
    const char* vorher;
    uint8_t s, alt;
    const char* gestrichen;  // after removing s
    const char* nachher;     // after renumbering too
  };
  const Fall faelle[] = {
      {"1,2,3", 2, 3, "1,3", "1,2"},
      {"1,2,3", 1, 3, "2,3", "1,2"},
      {"1,2,3", 3, 3, "1,2", "1,2"},
      {Zwoelf, 5, 12, "1,2,3,4,6,7,8,9,10,11,12", "1,2,3,4,5,6,7,8,9,10,11"},
      {Zwoelf, 10, 12, "1,2,3,4,5,6,7,8,9,11,12", "1,2,3,4,5,6,7,8,9,10,11"},
      {Zwoelf, 12, 12, "1,2,3,4,5,6,7,8,9,10,11", "1,2,3,4,5,6,7,8,9,10,11"},
      {Fuenfzehn, 1, 15, "2,3,4,5,6,7,8,9,10,11,12,13,14,15", "1,2,3,4,5,6,7,8,9,10,11,12,13,14"},
      // A list that lacks the number: no digit of another number is taken for it.
      {"1,3,4,5,6,7,8,9,10,11,12", 2, 12, "1,3,4,5,6,7,8,9,10,11,12", "1,2,3,4,5,6,7,8,9,10,11"},
      {"1,2,3,4,5,6,7,8,9,10,12", 11, 12, "1,2,3,4,5,6,7,8,9,10,12", "1,2,3,4,5,6,7,8,9,10,11"},
      {"2,3", 1, 3, "2,3", "1,2"},
  };
  for (const Fall& f : faelle) {
    Fkt_Liste L = Aus_Text(f.vorher, 'D');
    Liste_streichen(L, f.s);
    EXPECT_EQ(Liste_als_Text(L), Listentext(f.gestrichen, 'D')) << f.vorher << " - " << int(f.s);
    Liste_umnummerieren(L, f.s, f.alt);
    EXPECT_EQ(Liste_als_Text(L), Listentext(f.nachher, 'D')) << f.vorher << " - " << int(f.s);
  }
}

// The commands -----------------------------------------------------------------------------------

class FktEditTest : public test::StrukturTest {
 protected:
  void Mit_Funktionen(int n) {
    Ein_Bereich();
    for (int i = 0; i < n; ++i) Fkt_Hinzufuegen();
    ASSERT_EQ(Arbeitsbereich->Anzahl_Fkt, n);
    Verlauf_Leeren();  // the history starts here
  }
  static uint32_t Eintraege() { return Rahmen_Eintraege(1); }
};

TEST_F(FktEditTest, ThreeAdditionsGiveConsecutiveListsAndEqualShares) {
  Mit_Funktionen(0);
  const uint32_t heap0 = Heap_Belegt();
  for (int i = 0; i < 3; ++i) Fkt_Hinzufuegen();
  const Bereichs_Rec& B = *Arbeitsbereich;
  ASSERT_EQ(B.Anzahl_Fkt, 3);
  EXPECT_EQ(Aktive_Fkt[1], 3);
  EXPECT_EQ(Rahmen_Eintraege(1), 3);
  EXPECT_EQ(Heap_Belegt() - heap0, 3u * 106u);
  for (int i = 1; i <= 3; ++i) {
    const Funktions_Rec& F = *B.Funktion[i];
    EXPECT_EQ(F.Nummer, i);
    EXPECT_TRUE(F.Linear);
    EXPECT_EQ(F.Bereich, 'A');
    EXPECT_EQ(F.Farbe, 128);
    EXPECT_EQ(F.NL, nullptr);
    EXPECT_NEAR(Lin_Flaeche(*F.Lin), 0.09, 1e-9);
    EXPECT_EQ(double(F.Wahrscheinlichkeit), double(real(1.0 / 3.0)));
    EXPECT_EQ(Liste(i), Listentext("1,2,3", 'A'));
  }
  EXPECT_EQ(Rueck_Art, 1);
}

// New functions are placed apart: the first is the defaults themselves, the next ones go to the
// corners, the centre and the edge middles of the unit square, each a place no identical
// function holds, so fifteen additions give fifteen distinct functions inside the square.
TEST_F(FktEditTest, NewFunctionsArePlacedApart) {
  struct Fall {
    const char* name;
    Lin_Koeff vorgabe;
    bool nichtlinear;
  };
  const Fall faelle[] = {
      {"built-in defaults", Vorgaben_Eingebaut().Def_Lin, false},
      {"turned defaults off the origin", Lin_Koeff{0.2, -0.1, 0.1, 0.2, 0.4, 0.05}, false},
      {"nonlinear functions", Vorgaben_Eingebaut().Def_Lin, true},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Vorgaben.Def_Lin = f.vorgabe;
    Neu_Linear = f.nichtlinear ? 0 : 1;
    Mit_Funktionen(15);
    const Bereichs_Rec& B = *Arbeitsbereich;
    std::vector<std::pair<double, double>> ecken;  // image of (0, 0) of each function
    for (int i = 1; i <= 15; ++i) {
      const Funktions_Rec& F = *B.Funktion[i];
      Lin_Koeff K;
      if (f.nichtlinear) {
        // The mesh of a linear map: its corners are the map's images of the square's corners.
        K = {F.NL->Punkt[3].x - F.NL->Punkt[0].x, F.NL->Punkt[12].x - F.NL->Punkt[0].x,
             F.NL->Punkt[3].y - F.NL->Punkt[0].y, F.NL->Punkt[12].y - F.NL->Punkt[0].y,
             F.NL->Punkt[0].x, F.NL->Punkt[0].y};
      } else {
        K = *F.Lin;
      }
      // Same shape as the defaults.
      EXPECT_NEAR(double(K.a), double(f.vorgabe.a), 1e-9) << i;
      EXPECT_NEAR(double(K.b), double(f.vorgabe.b), 1e-9) << i;
      EXPECT_NEAR(double(K.c), double(f.vorgabe.c), 1e-9) << i;
      EXPECT_NEAR(double(K.d), double(f.vorgabe.d), 1e-9) << i;
      if (i == 1) {
        EXPECT_EQ(double(K.e), double(f.vorgabe.e));
        EXPECT_EQ(double(K.f), double(f.vorgabe.f));
      }
      // Inside the unit square.
      const Affin A = Affin_aus(K);
      for (auto [u, v] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        const Rahmen_Punkt p = Abbilden(A, u, v);
        EXPECT_GT(p.x, -1e-9) << i;
        EXPECT_LT(p.x, 1 + 1e-9) << i;
        EXPECT_GT(p.y, -1e-9) << i;
        EXPECT_LT(p.y, 1 + 1e-9) << i;
      }
      for (const auto& [x0, y0] : ecken)
        EXPECT_GT(std::hypot(double(K.e) - x0, double(K.f) - y0), 0.05) << "function " << i;
      ecken.emplace_back(double(K.e), double(K.f));
    }
    if (!f.nichtlinear) {
      // The first four of the built-in defaults: the four corners.
      if (double(f.vorgabe.e) == 0) {
        EXPECT_NEAR(double(B.Funktion[2]->Lin->e), 0.7, 1e-9);
        EXPECT_NEAR(double(B.Funktion[3]->Lin->f), 0.7, 1e-9);
        EXPECT_NEAR(double(B.Funktion[4]->Lin->e) + double(B.Funktion[4]->Lin->f), 1.4, 1e-9);
      }
      // A deleted function's place is the next one taken.
      Aktive_Fkt[1] = 2;
      const Lin_Koeff zweite = *B.Funktion[2]->Lin;
      Fkt_Loeschen();
      Fkt_Hinzufuegen();
      EXPECT_EQ(double(B.Funktion[15]->Lin->e), double(zweite.e));
      EXPECT_EQ(double(B.Funktion[15]->Lin->f), double(zweite.f));
    }
    Neu_Linear = 1;
    Vorgaben = Vorgaben_Eingebaut();
    Modell_Ende();
    Heap_Start();
    Rahmen_init();
    ASSERT_TRUE(Modell_Start());
  }
}

TEST_F(FktEditTest, TenthFunctionAppendsTenToEveryList) {
  Mit_Funktionen(10);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Liste(i), Listentext("1,2,3,4,5,6,7,8,9,10", 'A')) << i;
}

TEST_F(FktEditTest, DeletionRenumbersAndPicksTheNextActive) {
  struct Fall {
    int anzahl, aktiv;
    int aktiv_danach;
    const char* liste;
  };
  const Fall faelle[] = {
      {3, 2, 2, "1,2"},
      {3, 3, 2, "1,2"},
      {3, 1, 1, "1,2"},
      {1, 1, 0, ""},
      {12, 5, 5, "1,2,3,4,5,6,7,8,9,10,11"},
      {15, 15, 14, "1,2,3,4,5,6,7,8,9,10,11,12,13,14"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::to_string(f.aktiv) + " of " + std::to_string(f.anzahl));
    Modell_Ende();
    Rahmen_init();
    ASSERT_TRUE(Modell_Start());
    Mit_Funktionen(f.anzahl);
    Funktions_Rec* naechste = f.aktiv < f.anzahl ? Arbeitsbereich->Funktion[f.aktiv + 1] : nullptr;
    const uint32_t heap0 = Heap_Belegt();
    Aktive_Fkt[1] = static_cast<uint8_t>(f.aktiv);
    Fkt_Loeschen();
    const Bereichs_Rec& B = *Arbeitsbereich;
    ASSERT_EQ(B.Anzahl_Fkt, f.anzahl - 1);
    EXPECT_EQ(Aktive_Fkt[1], f.aktiv_danach);
    EXPECT_EQ(heap0 - Heap_Belegt(), 106u);
    EXPECT_EQ(Rahmen_Eintraege(1), f.anzahl - 1);
    EXPECT_EQ(B.Funktion[f.anzahl], nullptr);
    if (naechste != nullptr) {
      EXPECT_EQ(B.Funktion[f.aktiv], naechste);
    }
    for (int i = 1; i < f.anzahl; ++i) {
      EXPECT_EQ(B.Funktion[i]->Nummer, i);
      EXPECT_EQ(Liste(static_cast<uint8_t>(i)), Listentext(f.liste, 'A'));
      EXPECT_EQ(double(B.Funktion[i]->Wahrscheinlichkeit), double(real(1.0 / (f.anzahl - 1))));
    }
    EXPECT_EQ(Rueck_Art, 2);
  }
}

TEST_F(FktEditTest, RefusalsChangeNothing) {
  enum class Lage { KeinBereich, HeapKnapp, Fuenfzehn, LoeschenOhneAktive, LoeschenOhneBereich };
  const Lage lagen[] = {Lage::KeinBereich, Lage::HeapKnapp, Lage::Fuenfzehn,
                        Lage::LoeschenOhneAktive, Lage::LoeschenOhneBereich};
  for (Lage lage : lagen) {
    SCOPED_TRACE(static_cast<int>(lage));
    Modell_Ende();
    Rahmen_init();
    ASSERT_TRUE(Modell_Start());
    platform::ClearDevice();
    void* fuell = nullptr;
    if (lage != Lage::KeinBereich && lage != Lage::LoeschenOhneBereich)
      Mit_Funktionen(lage == Lage::Fuenfzehn ? 15 : 2);
    if (Arbeitsbereich) Arbeitsbereich_zeichnen(1, Aktive_Fkt[1], true, true);
    if (lage == Lage::HeapKnapp) fuell = Heap_lassen(105);
    if (lage == Lage::LoeschenOhneAktive) Aktive_Fkt[1] = 0;
    Rueck_Art = 13;
    const uint32_t heap0 = Heap_Belegt(), bloecke0 = Heap_Bloecke();
    const uint32_t xms0 = platform::XmsBlocksInUse();
    const int n0 = Arbeitsbereich ? Arbeitsbereich->Anzahl_Fkt : -1;
    const uint8_t aktiv0 = Aktive_Fkt[1];
    const auto bild0 = Bildschirm();
    if (lage == Lage::LoeschenOhneAktive || lage == Lage::LoeschenOhneBereich)
      Fkt_Loeschen();
    else
      Fkt_Hinzufuegen();
    EXPECT_EQ(Heap_Belegt(), heap0);
    EXPECT_EQ(Heap_Bloecke(), bloecke0);
    EXPECT_EQ(platform::XmsBlocksInUse(), xms0);
    EXPECT_EQ(Arbeitsbereich ? Arbeitsbereich->Anzahl_Fkt : -1, n0);
    EXPECT_EQ(Aktive_Fkt[1], aktiv0);
    if (n0 >= 0) {
      EXPECT_EQ(Rahmen_Eintraege(1), n0);
    }
    EXPECT_EQ(Rueck_Art, 13);
    EXPECT_TRUE(Bildschirm() == bild0);
    if (fuell != nullptr) {
      Modell_Ende();
      Heap_Start();  // drops the filler with everything else
      Rahmen_init();
      ASSERT_TRUE(Modell_Start());
    }
  }
}

TEST_F(FktEditTest, ExactlyEnoughHeapIsEnough) {
  Mit_Funktionen(1);
  Heap_lassen(106);
  Fkt_Hinzufuegen();
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 2);
  EXPECT_EQ(MaxAvail(), 0u);
  Modell_Ende();
  Heap_Start();
  Rahmen_init();
  ASSERT_TRUE(Modell_Start());
}

// While new functions are nonlinear, the addition itself gives the function the default map's
// mesh and a mesh entry in the frame-point store; undo takes it away with all its records.
TEST_F(FktEditTest, NonlinearAdditionHasItsMeshAtOnce) {
  Mit_Funktionen(1);
  const uint32_t heap0 = Heap_Belegt(), bloecke0 = Heap_Bloecke();
  Neu_Linear = 0;
  Fkt_Hinzufuegen();
  Neu_Linear = 1;
  ASSERT_EQ(Arbeitsbereich->Anzahl_Fkt, 2);
  const Funktions_Rec& F = *Arbeitsbereich->Funktion[2];
  EXPECT_FALSE(F.Linear);
  EXPECT_EQ(F.Lin, nullptr);
  ASSERT_NE(F.NL, nullptr);
  EXPECT_EQ(Heap_Belegt(), heap0 + uint32_t{Groesse_Fkt} + Groesse_NL + Groesse_Liste);
  // Built-in defaults a = d = 0.3, placed in the bottom-right corner as the second function:
  // point 4 * row + column is (0.7 + 0.1 * column, 0.1 * row).
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(F.NL->Punkt[4 * i + j].x, 0.7 + 0.1 * j, 1e-9) << i << "," << j;
      EXPECT_NEAR(F.NL->Punkt[4 * i + j].y, 0.1 * i, 1e-9) << i << "," << j;
    }
  EXPECT_TRUE(Rahmen_Tab[1].NL_Gitter[2]);
  EXPECT_FALSE(Rahmen_Tab[1].Fktrahmen[2]);
  EXPECT_EQ(Rahmen_Eintraege(1), 2);
  // The mesh has the linear function's area, so the two share equally.
  EXPECT_NEAR(double(F.Wahrscheinlichkeit), 0.5, 1e-6);
  EXPECT_EQ(Rueck_Art, 1);

  Ruecknehmen();
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 1);
  EXPECT_EQ(Heap_Belegt(), heap0);
  EXPECT_EQ(Heap_Bloecke(), bloecke0);
  EXPECT_EQ(Rahmen_Eintraege(1), 1);
}

// A mesh needs its 276 bytes instead of the linear record's 36: one byte short is a clean refusal.
TEST_F(FktEditTest, NonlinearAdditionNeedsRoomForTheMesh) {
  struct Fall {
    uint32_t frei;
    bool angenommen;
  };
  const uint32_t noetig = uint32_t{Groesse_Fkt} + Groesse_NL + Groesse_Liste;
  for (const Fall f : {Fall{noetig - 1, false}, Fall{noetig, true}}) {
    SCOPED_TRACE(f.frei);
    Modell_Ende();
    Heap_Start();
    Rahmen_init();
    ASSERT_TRUE(Modell_Start());
    Mit_Funktionen(1);
    Heap_lassen(f.frei);
    const uint32_t heap0 = Heap_Belegt();
    Rueck_Art = 13;
    Neu_Linear = 0;
    Fkt_Hinzufuegen();
    Neu_Linear = 1;
    EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, f.angenommen ? 2 : 1);
    EXPECT_EQ(Rahmen_Eintraege(1), f.angenommen ? 2 : 1);
    EXPECT_EQ(Heap_Belegt(), f.angenommen ? heap0 + f.frei : heap0);
    EXPECT_EQ(Rueck_Art, f.angenommen ? 1 : 13);
  }
  Modell_Ende();
  Heap_Start();
  Rahmen_init();
  ASSERT_TRUE(Modell_Start());
}

TEST_F(FktEditTest, NewFunctionIsDrawnActiveAndTheOldOneUnmarked) {
  Mit_Funktionen(1);
  platform::ClearDevice();
  Arbeitsbereich_zeichnen(1, 1, true, true);
  const test::Rect arbeit{Arbeit_Links + 1, Kopf_Hoehe + 1, x - 1, y - Streifen - 1};
  EXPECT_GT(test::CountIndex(arbeit, 69), 0);
  // Move function 1 aside so the two frames do not overlap.
  Arbeitsbereich->Funktion[1]->Lin->e = real(0.5);
  Fktrahmen_berechnen(1, 1, Arbeitsbereich->Rahmen.Koeff, *Arbeitsbereich->Funktion[1]->Lin);
  platform::ClearDevice();
  Arbeitsbereich_zeichnen(1, 1, true, true);
  const int aktiv_vorher = test::CountIndex(arbeit, 69);
  Fkt_Hinzufuegen();
  // The new function takes the active colour, the old one gives it up: about the same count.
  const int aktiv_nachher = test::CountIndex(arbeit, 69);
  EXPECT_NEAR(aktiv_nachher, aktiv_vorher, aktiv_vorher / 10);
  platform::ClearDevice();
  Arbeitsbereich_zeichnen(1, 2, true, true);
  EXPECT_EQ(test::CountIndex(arbeit, 69), aktiv_nachher);
}

TEST_F(FktEditTest, AdditionRedrawsTheWholeTableOnlyOnThePageWithProbabilities) {
  for (uint8_t seite : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(int(seite));
    Modell_Ende();
    Rahmen_init();
    ASSERT_TRUE(Modell_Start());
    Mit_Funktionen(2);
    Tab_Seite = seite;
    // A marker inside the table box below the rows: only a full table redraw clears it.
    const int mx0 = Tafel_Breite / 2, my0 = Tab_Unten - 5;
    platform::PutPixel(mx0, my0, 7);
    Fkt_Hinzufuegen();
    EXPECT_EQ(test::PixelIndex(mx0, my0) == 7, seite == 0);
  }
}

}  // namespace
}  // namespace farnwerk
