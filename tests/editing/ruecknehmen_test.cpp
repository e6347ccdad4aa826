// The undo command: every recorded kind's effect on the model, the frame-point store and the
// screen; kinds that do nothing; refused undos when the heap or the store is short; the undo
// services of the overlaid units.
#include "editing/ruecknehmen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/affin.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "harness.h"
#include "model/bereich_speicher.h"
#include "model/heap.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/xms_speicher.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/xms.h"
#include "struktur_fixture.h"

namespace farnwerk {
namespace {

namespace pf = platform;

// A region tree: kinds per function ('L' linear, 'N' nonlinear), values that differ per letter
// and function so a mix-up shows.
Bereichs_Rec* Baum(char letter, const std::string& arten) {
  Bereichs_Rec* B = Bereich_Neu();
  const int k = letter - 'A';
  B->Buchstabe = letter;
  B->Name.set(std::string("reg_") + letter + ".ifs");
  B->Rahmen = Vorgaben.Def_Rahmen;
  B->Rahmen.Koeff.e = 0.05 + 0.03 * k;
  B->Rahmen.Koeff.f = 0.1 + 0.02 * k;
  std::string liste;
  for (size_t i = 1; i <= arten.size(); ++i) liste += (i > 1 ? "," : "") + std::to_string(i);
  for (size_t i = 1; i <= arten.size(); ++i) {
    Funktions_Rec* F = Fkt_Neu();
    F->Nummer = static_cast<uint8_t>(i);
    F->Linear = arten[i - 1] == 'L';
    F->Bereich = letter;
    F->Farbe = static_cast<uint8_t>(100 + i);
    if (F->Linear) {
      F->Lin = Heap_Neu<Lin_Koeff>(Groesse_Lin);
      *F->Lin = {0.2 + 0.1 * i, 0.05, -0.02, 0.3, 0.1 * i, 0.05 * k};
    } else {
      F->NL = Heap_Neu<NL_Koeff>(Groesse_NL);
      for (int p = 0; p < 16; ++p) F->NL->Punkt[p] = {(p % 4) * 0.1 * i, (p / 4) * 0.15};
    }
    F->Liste = Heap_Neu<Fkt_Liste>(Groesse_Liste);
    std::string s = liste;
    s.resize(37, ' ');
    s += std::string("(") + letter + ")";
    std::memcpy(F->Liste->Zeichen, s.data(), 40);
    B->Funktion[i] = F;
    B->Anzahl_Fkt = static_cast<uint8_t>(i);
  }
  return B;
}

std::vector<uint8_t> Bild(const Bereichs_Rec* B) {
  if (B == nullptr) return {};
  std::vector<uint8_t> v(Bild_Puffer);
  v.resize(Bereich_Bild_Schreiben(*B, v.data()));
  return v;
}

// Everything an undo may change, to compare before and after a refused one.
struct Zustand {
  uint8_t anzahl, aktiv, art;
  std::vector<uint8_t> aktive_fkt, arbeit;
  std::vector<uint16_t> handles;
  std::string frei;
  std::vector<std::vector<uint8_t>> geparkt;
  uint32_t heap, heap_bloecke, xms_bloecke;
  std::vector<double> punkte;
  bool operator==(const Zustand&) const = default;
};

std::vector<uint8_t> Geparkt(uint8_t pos) {
  std::vector<uint8_t> v(Bild_Puffer);
  XMS_Kopieren(Bereich_Handle[pos], 0, 0, reinterpret_cast<uintptr_t>(v.data()), Bild_Puffer / 2);
  return v;
}

Zustand Jetzt() {
  Zustand z;
  z.anzahl = Anzahl_Bereiche;
  z.aktiv = Aktiver_Bereich;
  z.art = Rueck_Art;
  z.aktive_fkt.assign(Aktive_Fkt, Aktive_Fkt + 16);
  z.handles.assign(Bereich_Handle, Bereich_Handle + 16);
  z.frei.assign(Freie_Buchstaben + 1, 15);
  z.arbeit = Bild(Arbeitsbereich);
  for (uint8_t i = 1; i <= Anzahl_Bereiche; ++i)
    if (i != Aktiver_Bereich) z.geparkt.push_back(Geparkt(i));
  z.heap = Heap_Belegt();
  z.heap_bloecke = Heap_Bloecke();
  z.xms_bloecke = pf::XmsBlocksInUse();
  for (uint8_t r = 1; r <= 15; ++r) {
    z.punkte.push_back(Rahmen_Eintraege(r));
    z.punkte.push_back(Rahmen_Tab[r].Zeige_Bereich + 2 * Rahmen_Tab[r].Zeige_Fkt +
                       4 * Rahmen_Tab[r].Zeige_Fixpunkt);
    for (uint8_t k = 0; k < 5; ++k) z.punkte.push_back(Bereichspunkt_X(r, k));
    for (uint8_t j = 1; j <= 15; ++j) {
      z.punkte.push_back(Fktpunkt_X(r, j, 2) + 3 * Fktpunkt_Y(r, j, 1));
      z.punkte.push_back(Gitterpunkt_X(r, j, 15) + 3 * Gitterpunkt_Y(r, j, 5));
    }
  }
  return z;
}

class UndoTest : public test::StrukturTest {
 protected:
  void TearDown() override {
    StrukturTest::TearDown();
    pf::CloseGraph();
  }

  // Regions 'A', 'B', ... with the given functions, each parked in its own block with its
  // frame points; then the one at aktiv unpacked as the working region.
  static void Aufbauen(const std::vector<std::string>& arten, uint8_t aktiv) {
    for (size_t k = 0; k < arten.size(); ++k) {
      const uint8_t pos = static_cast<uint8_t>(k + 1);
      Arbeitsbereich = Baum(static_cast<char>('A' + k), arten[k]);
      Bereich_Handle[pos] = XMS_Belegen(Bereich_KB);
      ASSERT_TRUE(Bereich_einfuegen(pos));
      for (uint8_t j = 1; j <= Arbeitsbereich->Anzahl_Fkt; ++j)
        ASSERT_TRUE(Arbeitsbereich->Funktion[j]->Linear ? Lin_einfuegen(pos, j)
                                                        : NL_einfuegen(pos, j));
      Bereich_Punkte_berechnen(*Arbeitsbereich, pos);
      Aktive_Fkt[pos] = Arbeitsbereich->Anzahl_Fkt;
      Anzahl_Bereiche = pos;
      ASSERT_TRUE(Bereich_Auslagern(pos, 0));
    }
    Aktiver_Bereich = aktiv;
    if (aktiv != 0) {
      ASSERT_TRUE(Bereich_Einlagern(aktiv, 0));
    }
  }

  // The model and the frame-point store agree; nothing leaks on the heap or in the store.
  static void Stimmig() {
    EXPECT_EQ(Rahmen_Slots_belegt(), Anzahl_Bereiche);
    EXPECT_EQ(pf::XmsBlocksInUse(), Anzahl_Bereiche + 1u);
    EXPECT_EQ(Pruefbereich, nullptr);
    if (Anzahl_Bereiche == 0) {
      EXPECT_EQ(Aktiver_Bereich, 0);
      EXPECT_EQ(Arbeitsbereich, nullptr);
      EXPECT_EQ(Heap_Belegt(), 0u);
      return;
    }
    ASSERT_NE(Arbeitsbereich, nullptr);
    EXPECT_EQ(Bild(Arbeitsbereich).size() + 0u, Heap_Belegt());  // the tree is all the heap holds
    for (uint8_t i = 1; i <= Anzahl_Bereiche; ++i) {
      const Bereichs_Rec* B = Arbeitsbereich;
      if (i != Aktiver_Bereich) {
        ASSERT_TRUE(Bereich_Kopieren(i)) << "region " << int(i);
        B = Pruefbereich;
      }
      EXPECT_EQ(B->Buchstabe, Get_Bereichsnummer(i)) << "region " << int(i);
      EXPECT_EQ(Rahmen_Eintraege(i), B->Anzahl_Fkt) << "region " << int(i);
      EXPECT_LE(Aktive_Fkt[i], B->Anzahl_Fkt);
      for (uint8_t j = 1; j <= B->Anzahl_Fkt; ++j) {
        EXPECT_EQ(B->Funktion[j]->Nummer, j);
        EXPECT_EQ(Rahmen_Tab[i].Fktrahmen[j] != nullptr, B->Funktion[j]->Linear);
        EXPECT_EQ(Rahmen_Tab[i].NL_Gitter[j] != nullptr, !B->Funktion[j]->Linear);
      }
      if (B == Pruefbereich) Bereich_Baum_Freigeben(Pruefbereich);
    }
  }

  static std::string Frei() {
    std::string s;
    for (int i = 1; i <= 15 && Freie_Buchstaben[i] != ' '; ++i) s += Freie_Buchstaben[i];
    return s;
  }

  // The title box as drawn now, and as the given title draws it.
  static std::vector<uint8_t> Titelbild() {
    std::vector<uint8_t> v;
    for (int yy = 0; yy < Tab_Oben; ++yy)
      for (int xx = 0; xx <= Tafel_Breite; ++xx) v.push_back(static_cast<uint8_t>(pf::GetPixel(xx, yy)));
    return v;
  }
  static std::vector<uint8_t> Titel_von(char letter, const std::string& name) {
    Titelkasten();
    Titel_zeigen(letter, pf::Cp437(name));
    return Titelbild();
  }
};

// Kinds without an effect ------------------------------------------------------------------------

TEST_F(UndoTest, RightAfterStartNothingHappens) {
  const Zustand vorher = Jetzt();
  Ruecknehmen();
  EXPECT_EQ(Jetzt(), vorher);
  EXPECT_EQ(Rueck_Art, 0);
  EXPECT_EQ(test::CountIndex({0, 0, 799, 599}, 0), 800 * 600);  // nothing drawn
}

TEST_F(UndoTest, UndoneAndUnknownKindsDoNothing) {
  Aufbauen({"LL", "L"}, 1);
  Rueck_Bereich = 2;  // a switch would show
  Rueck_Fkt = 1;
  for (uint8_t art : {0, 5, 10, 14, 100, 101, 102, 103, 104, 111, 112, 113, 255}) {
    Rueck_Art = art;
    const Zustand vorher = Jetzt();
    Ruecknehmen();
    EXPECT_EQ(Jetzt(), vorher) << int(art);
  }
}

// Function kinds ---------------------------------------------------------------------------------

TEST_F(UndoTest, AddedFunctionIsRemovedOnceThenNothing) {
  Aufbauen({"LLL"}, 1);
  Rueck_Art = 1;
  Rueck_Bereich = 1;
  Rueck_Fkt = 3;
  Ruecknehmen();
  EXPECT_EQ(Rueck_Art, 101);
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 2);
  EXPECT_EQ(Arbeitsbereich->Funktion[3], nullptr);
  EXPECT_EQ(Aktive_Fkt[1], 2);
  const double gesamt = Lin_Flaeche(*Arbeitsbereich->Funktion[1]->Lin) +
                        Lin_Flaeche(*Arbeitsbereich->Funktion[2]->Lin);
  for (int i = 1; i <= 2; ++i)
    EXPECT_NEAR(Arbeitsbereich->Funktion[i]->Wahrscheinlichkeit,
                Lin_Flaeche(*Arbeitsbereich->Funktion[i]->Lin) / gesamt, 1e-9);
  Stimmig();
  const Zustand danach = Jetzt();
  Ruecknehmen();
  EXPECT_EQ(Jetzt(), danach);
}

TEST_F(UndoTest, DeletedFunctionComesBackAtItsNumber) {
  for (const bool linear : {true, false}) {
    SCOPED_TRACE(linear ? "linear" : "nonlinear");
    Aufbauen({"LL"}, 1);  // the region after function 2 of three was deleted
    Bereichs_Rec* geloescht = Baum('A', linear ? "LLL" : "LNL");
    const Funktions_Rec& G = *geloescht->Funktion[2];
    Rueck_Fkt_Rec = G;
    Rueck_Fkt_Rec.Winkel = 0.75;
    Rueck_Fkt_Rec.Farbe = 200;
    Rueck_Fkt_Rec.Bereich = 'C';
    if (linear) Rueck_Lin = *G.Lin; else Rueck_NL = *G.NL;
    std::memcpy(Rueck_Liste.Zeichen, "1,3                                  (A)", 40);
    Bereich_Frei(geloescht);
    Rueck_Art = 2;
    Rueck_Bereich = 1;
    Rueck_Fkt = 2;
    const Funktions_Rec* zweite = Arbeitsbereich->Funktion[2];
    Ruecknehmen();
    EXPECT_EQ(Rueck_Art, 102);
    ASSERT_EQ(Arbeitsbereich->Anzahl_Fkt, 3);
    EXPECT_EQ(Aktive_Fkt[1], 2);
    EXPECT_EQ(Arbeitsbereich->Funktion[3], zweite);  // moved up, renumbered
    const Funktions_Rec& F = *Arbeitsbereich->Funktion[2];
    EXPECT_EQ(F.Linear, linear);
    EXPECT_EQ(F.Winkel, 0.75);
    EXPECT_EQ(F.Farbe, 200);
    EXPECT_EQ(F.Bereich, 'C');
    EXPECT_EQ(std::string(F.Liste->Zeichen, 40), std::string(Rueck_Liste.Zeichen, 40));
    if (linear) {
      EXPECT_TRUE(F.Lin->a == Rueck_Lin.a && F.Lin->e == Rueck_Lin.e);
      EXPECT_NE(Fktpunkt_X(1, 2, 2), 0.0);
    } else {
      EXPECT_EQ(F.NL->Punkt[15].x, Rueck_NL.Punkt[15].x);
      EXPECT_NE(Gitterpunkt_X(1, 2, 15), 0.0);
    }
    // Probabilities follow the areas.
    const real p = Flaechenanteil(F);
    EXPECT_TRUE(F.Wahrscheinlichkeit == p);
    Stimmig();
    Ruecknehmen();
    EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 3);
    Modell_Ende();
    Rahmen_init();
    ASSERT_TRUE(Modell_Start());
  }
}

TEST_F(UndoTest, TransformedFunctionIsRestoredInItsRegionAfterAnotherWasSelected) {
  Aufbauen({"LNL", "L"}, 1);
  // A transform of function 2 (nonlinear) in A, then B was selected.
  Funktions_Rec& F = *Arbeitsbereich->Funktion[2];
  Aktive_Fkt[1] = 2;
  Rueck_Fkt_Sichern(F);
  Rueck_Liste = *F.Liste;
  const NL_Koeff alt = *F.NL;
  const double gitter_x = Gitterpunkt_X(1, 2, 15);
  Rueck_Art = 3;
  for (auto& p : F.NL->Punkt) p.x += 0.2;
  F.Winkel = 1.5;
  F.Liste->Zeichen[0] = '9';
  NL_Gitter_berechnen(1, 2, Arbeitsbereich->Rahmen.Koeff, *F.NL);
  Aktive_Fkt[1] = 1;
  ASSERT_TRUE(Bereich_Wechseln(2));

  Ruecknehmen();
  EXPECT_EQ(Rueck_Art, 103);
  EXPECT_EQ(Aktiver_Bereich, 1);
  ASSERT_EQ(Arbeitsbereich->Buchstabe, 'A');
  EXPECT_EQ(Aktive_Fkt[1], 2);
  const Funktions_Rec& G = *Arbeitsbereich->Funktion[2];
  for (int p = 0; p < 16; ++p) EXPECT_EQ(G.NL->Punkt[p].x, alt.Punkt[p].x);
  EXPECT_EQ(G.Winkel, 0.0);
  EXPECT_EQ(G.Liste->Zeichen[0], '1');
  EXPECT_EQ(Gitterpunkt_X(1, 2, 15), gitter_x);
  Stimmig();
  // The title shows A again.
  const std::vector<uint8_t> titel = Titelbild();
  EXPECT_EQ(Titel_von('A', "reg_A.ifs"), titel);
  EXPECT_NE(Titel_von('B', "reg_B.ifs"), titel);
}

TEST_F(UndoTest, FunctionMadeNonlinearBecomesLinearAgain) {
  Aufbauen({"LN"}, 1);
  Funktions_Rec& F = *Arbeitsbereich->Funktion[2];
  F.Wahrscheinlichkeit = 0.25;
  Rueck_Lin = {0.4, 0.1, 0.0, 0.4, 0.3, 0.2};
  Rueck_Bereich = 1;
  Rueck_Fkt = 2;
  Rueck_Setzen(4);
  Ruecknehmen();
  EXPECT_EQ(Rueck_Art, 104);
  EXPECT_TRUE(F.Linear);
  EXPECT_EQ(F.NL, nullptr);
  ASSERT_NE(F.Lin, nullptr);
  EXPECT_TRUE(F.Lin->a == Rueck_Lin.a && F.Lin->f == Rueck_Lin.f);
  EXPECT_TRUE(F.Wahrscheinlichkeit == real(0.25));  // not recomputed
  Stimmig();
}

// Region kinds -----------------------------------------------------------------------------------

struct Hinzugefuegt {
  const char* was;
  uint8_t anzahl, neu;    // regions loaded, position of the added one
  uint8_t aktiv_danach;   // the working region afterwards
  const char* frei;       // free letters afterwards
};

class Hinzufuegen : public UndoTest, public ::testing::WithParamInterface<Hinzugefuegt> {};

TEST_P(Hinzufuegen, AddedRegionIsRemoved) {
  const Hinzugefuegt h = GetParam();
  std::vector<std::string> arten(h.anzahl, "LL");
  arten[h.neu - 1] = "";
  Aufbauen(arten, h.neu);
  const char folgend = h.aktiv_danach == 0 ? 0 : Get_Bereichsnummer(h.neu == h.anzahl ? h.neu - 1 : h.neu + 1);
  Rueck_Art = 11;
  Rueck_Bereich = h.neu;
  Ruecknehmen();
  EXPECT_EQ(Rueck_Art, 111);
  EXPECT_EQ(Anzahl_Bereiche, h.anzahl - 1);
  EXPECT_EQ(Aktiver_Bereich, h.aktiv_danach);
  EXPECT_EQ(Frei(), h.frei);
  if (h.aktiv_danach != 0) {
    ASSERT_NE(Arbeitsbereich, nullptr);
    EXPECT_EQ(Arbeitsbereich->Buchstabe, folgend);
    EXPECT_EQ(Titel_von(folgend, std::string("reg_") + folgend + ".ifs"), Titelbild());
  }
  Stimmig();
}

INSTANTIATE_TEST_SUITE_P(Faelle, Hinzufuegen,
                         ::testing::Values(Hinzugefuegt{"last", 3, 3, 2, "C"},
                                           Hinzugefuegt{"middle", 3, 2, 2, "B"},
                                           Hinzugefuegt{"first", 2, 1, 1, "A"}),
                         [](const auto& i) { return std::string(i.param.was); });

// Functions pointed at the added region since it was added (the reference dialog records no
// undo) turn back to their own region, parked ones included; without room nothing changes.
TEST_F(UndoTest, UndoOfAnAddedRegionTurnsReferencesToItBack) {
  Aufbauen({"LL", "", "LNL"}, 1);
  Arbeitsbereich->Funktion[1]->Bereich = 'B';
  ASSERT_TRUE(Bereich_Wechseln(3));
  Arbeitsbereich->Funktion[3]->Bereich = 'B';
  ASSERT_TRUE(Bereich_Wechseln(2));
  Rueck_Art = 11;
  Rueck_Bereich = 2;

  // Room for the working tree only: neither A nor C can be unpacked to redirect them.
  const uint32_t n = MaxAvail() - 100;
  void* ballast = Heap_Belegen(n);
  const Zustand vorher = Jetzt();
  Ruecknehmen();
  EXPECT_EQ(Jetzt(), vorher);
  Heap_Freigeben(ballast, n);

  Ruecknehmen();
  EXPECT_EQ(Rueck_Art, 111);
  ASSERT_EQ(Anzahl_Bereiche, 2);
  std::string bezuege;
  for (uint8_t i = 1; i <= 2; ++i) {
    ASSERT_TRUE(Bereich_Wechseln(i));
    for (uint8_t j = 1; j <= Arbeitsbereich->Anzahl_Fkt; ++j) bezuege += Arbeitsbereich->Funktion[j]->Bereich;
    bezuege += '|';
  }
  EXPECT_EQ(bezuege, "AA|CCC|");
  Stimmig();
}

TEST_F(UndoTest, UndoOfAddingTheOnlyRegionShowsKeinIfs) {
  Aufbauen({""}, 1);
  Rueck_Art = 11;
  Rueck_Bereich = 1;
  Ruecknehmen();
  EXPECT_EQ(Anzahl_Bereiche, 0);
  EXPECT_EQ(Aktiver_Bereich, 0);
  EXPECT_EQ(Arbeitsbereich, nullptr);
  EXPECT_EQ(Bereich_Handle[1], 0);
  EXPECT_EQ(Frei(), "A");
  Stimmig();
  const std::vector<uint8_t> titel = Titelbild();
  EXPECT_EQ(Titel_von('*', "Kein IFS"), titel);
  EXPECT_NE(Titel_von('A', "reg_A.ifs"), titel);
  const Zustand danach = Jetzt();
  Ruecknehmen();
  EXPECT_EQ(Jetzt(), danach);
}

class Geloescht : public UndoTest {
 protected:
  // Regions A, B, C with B working; B deleted as the delete command leaves it: its image in the
  // undo block, its record in Rueck_Kopf, its slot closed with its switches kept.
  void SetUp() override {
    UndoTest::SetUp();
    Aufbauen({"L", "LNL", "N"}, 2);
    Aktive_Fkt[2] = 2;
    Rahmen_Tab[2].Zeige_Fkt = false;
    Rahmen_Tab[2].Zeige_Fixpunkt = false;
    bild_b = Bild(Arbeitsbereich);
    Rueck_Kopf = *Arbeitsbereich;
    for (auto& f : Rueck_Kopf.Funktion) f = nullptr;
    Rueck_Bereich = 2;
    Rueck_Fkt = 2;
    ASSERT_TRUE(Bereich_Auslagern(2, 1));
    XMS_Freigeben(Bereich_Handle[2]);
    Bereich_Handle[2] = Bereich_Handle[3];
    Aktive_Fkt[2] = Aktive_Fkt[3];
    Bereich_Handle[3] = 0;
    Aktive_Fkt[3] = 0;
    Bereich_entfernen(2);
    Anzahl_Bereiche = 2;
    Freie_Buchstaben[1] = 'B';
    ASSERT_TRUE(Bereich_Einlagern(2, 0));  // C is working now
    Rueck_Art = 12;
  }
  std::vector<uint8_t> bild_b;
};

TEST_F(Geloescht, DeletedRegionComesBackWithLetterNameFunctionsAndSwitches) {
  Ruecknehmen();
  EXPECT_EQ(Rueck_Art, 112);
  EXPECT_EQ(Anzahl_Bereiche, 3);
  EXPECT_EQ(Aktiver_Bereich, 2);
  EXPECT_EQ(Aktive_Fkt[2], 2);
  EXPECT_EQ(Aktive_Fkt[3], 1);  // C's, moved up
  EXPECT_EQ(Frei(), "");
  EXPECT_EQ(Bild(Arbeitsbereich), bild_b);  // letter, name, record and every function
  EXPECT_EQ(Arbeitsbereich->Name.str(), "reg_B.ifs");
  EXPECT_TRUE(Rahmen_Tab[2].Zeige_Bereich);
  EXPECT_FALSE(Rahmen_Tab[2].Zeige_Fkt);
  EXPECT_FALSE(Rahmen_Tab[2].Zeige_Fixpunkt);
  EXPECT_NE(Gitterpunkt_X(2, 2, 15), 0.0);
  EXPECT_NE(Bereich_Handle[2], 0);
  Stimmig();
  EXPECT_EQ(Titel_von('B', "reg_B.ifs"), Titelbild());
  const Zustand danach = Jetzt();
  Ruecknehmen();
  EXPECT_EQ(Jetzt(), danach);
}

TEST_F(Geloescht, StoreShortChangesNothingAndKeepsTheRecord) {
  std::vector<uint16_t> fueller;
  for (uint16_t h; (h = XMS_Belegen(Bereich_KB)) != 0;) fueller.push_back(h);
  const Zustand vorher = Jetzt();
  Ruecknehmen();
  EXPECT_EQ(Jetzt(), vorher);
  EXPECT_EQ(Rueck_Art, 12);
  XMS_Freigeben(fueller.back());  // room for one block: now it works
  fueller.pop_back();
  Ruecknehmen();
  EXPECT_EQ(Rueck_Art, 112);
  EXPECT_EQ(Bild(Arbeitsbereich), bild_b);
  for (uint16_t h : fueller) XMS_Freigeben(h);
}

TEST_F(Geloescht, HeapShortChangesNothingAndKeepsTheRecord) {
  // Parking C gives its records back, so leave one byte less than B needs beyond them.
  const uint32_t frei = static_cast<uint32_t>(bild_b.size()) - 1 - Heap_Belegt();
  const uint32_t n = MaxAvail() - frei;
  void* ballast = Heap_Belegen(n);
  const Zustand vorher = Jetzt();
  Ruecknehmen();
  EXPECT_EQ(Jetzt(), vorher);
  EXPECT_EQ(Rueck_Art, 12);
  Heap_Freigeben(ballast, n);
  Ruecknehmen();
  EXPECT_EQ(Rueck_Art, 112);
  Stimmig();
}

TEST_F(UndoTest, DeletedOnlyRegionComesBackIntoAnEmptyModel) {
  Aufbauen({"NL"}, 1);
  const std::vector<uint8_t> bild = Bild(Arbeitsbereich);
  Rueck_Kopf = *Arbeitsbereich;
  for (auto& f : Rueck_Kopf.Funktion) f = nullptr;
  Rueck_Bereich = 1;
  Rueck_Fkt = 1;
  ASSERT_TRUE(Bereich_Auslagern(1, 1));
  XMS_Freigeben(Bereich_Handle[1]);
  Bereich_Handle[1] = 0;
  Aktive_Fkt[1] = 0;
  Bereich_entfernen(1);
  Anzahl_Bereiche = 0;
  Aktiver_Bereich = 0;
  Freie_Buchstaben[1] = 'A';
  Rueck_Art = 12;
  Ruecknehmen();
  EXPECT_EQ(Rueck_Art, 112);
  EXPECT_EQ(Anzahl_Bereiche, 1);
  EXPECT_EQ(Aktiver_Bereich, 1);
  EXPECT_EQ(Aktive_Fkt[1], 1);
  EXPECT_EQ(Bild(Arbeitsbereich), bild);
  EXPECT_EQ(Frei(), "");
  Stimmig();
}

TEST_F(UndoTest, RegionTransformAlternates) {
  Aufbauen({"LN", "L"}, 1);
  Rueck_Kopf = *Arbeitsbereich;
  for (auto& f : Rueck_Kopf.Funktion) f = nullptr;
  const Lin_Koeff vorher = Arbeitsbereich->Rahmen.Koeff;
  const double x_vorher = Bereichspunkt_X(1, 2), fx_vorher = Fktpunkt_X(1, 1, 2);
  // The transform: the frame is moved and its points recomputed.
  Arbeitsbereich->Rahmen.Koeff.e = Arbeitsbereich->Rahmen.Koeff.e + 0.2;
  Arbeitsbereich->Rahmen.Winkel = 0.5;
  Bereich_Punkte_berechnen(*Arbeitsbereich, 1);
  const Lin_Koeff nachher = Arbeitsbereich->Rahmen.Koeff;
  const double x_nachher = Bereichspunkt_X(1, 2), fx_nachher = Fktpunkt_X(1, 1, 2);
  ASSERT_NE(x_vorher, x_nachher);
  Rueck_Art = 13;
  Rueck_Bereich = 1;
  ASSERT_TRUE(Bereich_Wechseln(2));  // undo brings the region back first
  for (int mal = 1; mal <= 3; ++mal) {
    SCOPED_TRACE(mal);
    Ruecknehmen();
    const bool zurueck = mal % 2 == 1;
    EXPECT_EQ(Rueck_Art, 13);
    EXPECT_EQ(Aktiver_Bereich, 1);
    EXPECT_TRUE(Arbeitsbereich->Rahmen.Koeff.e == (zurueck ? vorher.e : nachher.e));
    EXPECT_EQ(Arbeitsbereich->Rahmen.Winkel, zurueck ? 0.0 : 0.5);
    EXPECT_EQ(Bereichspunkt_X(1, 2), zurueck ? x_vorher : x_nachher);
    EXPECT_EQ(Fktpunkt_X(1, 1, 2), zurueck ? fx_vorher : fx_nachher);
    EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 2);
    EXPECT_EQ(Rueck_Kopf.Funktion[1], nullptr);
    Stimmig();
  }
}

// A frame lying on the work area's border is erased with colour 0 when undo moves it; the border
// line must come back with the redraw.
TEST_F(UndoTest, UndoOfARegionOnTheBorderRepairsTheBorder) {
  Aufbauen({"L"}, 1);
  Arbeitsbereich->Rahmen.Koeff.f = 0.5;  // top edge at v = 1: the border's own row
  Bereich_Punkte_berechnen(*Arbeitsbereich, 1);
  Rueck_Kopf = *Arbeitsbereich;
  for (auto& f : Rueck_Kopf.Funktion) f = nullptr;
  Rueck_Kopf.Rahmen.Koeff.f = 0.1;
  Rueck_Art = 13;
  Rueck_Bereich = 1;
  Arbeitsrand_zeichnen();
  Arbeitsbereich_zeichnen(1, Aktive_Fkt[1], true, true);
  ASSERT_EQ(pf::GetPixel(400, Kopf_Hoehe), 185);  // the frame covers the border there

  Ruecknehmen();
  for (int xx = Arbeit_Links; xx <= x; ++xx) ASSERT_EQ(pf::GetPixel(xx, Kopf_Hoehe), 63) << "x " << xx;
  Stimmig();
}

// Refused undos ----------------------------------------------------------------------------------

struct Knapp {
  const char* was;
  uint8_t art;
  std::vector<std::string> arten;
  uint8_t aktiv;       // working region when undo is pressed
  uint8_t bereich, fkt;
  uint32_t frei;       // heap bytes left
  uint8_t art_danach;  // once the heap has room again
};

class Heapknapp : public UndoTest, public ::testing::WithParamInterface<Knapp> {};

TEST_P(Heapknapp, ChangesNothingAndWorksOnceThereIsRoom) {
  const Knapp k = GetParam();
  Aufbauen(k.arten, k.aktiv);
  Rueck_Art = k.art;
  Rueck_Bereich = k.bereich;
  Rueck_Fkt = k.fkt;
  Rueck_Fkt_Rec.Linear = true;
  Rueck_Kopf = *Arbeitsbereich;
  for (auto& f : Rueck_Kopf.Funktion) f = nullptr;
  Rueck_Kopf.Buchstabe = Get_Bereichsnummer(k.bereich);
  const uint32_t n = MaxAvail() - k.frei;
  void* ballast = Heap_Belegen(n);
  const Zustand vorher = Jetzt();
  Ruecknehmen();
  EXPECT_EQ(Jetzt(), vorher);
  Heap_Freigeben(ballast, n);
  Ruecknehmen();
  EXPECT_EQ(Rueck_Art, k.art_danach);
  if (k.art != 11) {
    EXPECT_EQ(Aktiver_Bereich, k.bereich);
  }
  Stimmig();
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, Heapknapp,
    ::testing::Values(
        // Re-inserting a function needs 30 + 36 + 40 bytes.
        Knapp{"reinsertFunction", 2, {"LL"}, 1, 1, 3, 105, 102},
        Knapp{"reinsertFunctionNoRecord", 2, {"LL"}, 1, 1, 1, 29, 102},
        Knapp{"linearAgain", 4, {"LN"}, 1, 1, 2, 35, 104},
        // Switching to the recorded region first: it is larger than what parking A gives back.
        Knapp{"switchForFunctionUndo", 1, {"L", "LNN"}, 1, 2, 3, 100, 101},
        Knapp{"switchForRegionTransform", 13, {"L", "NNN"}, 1, 2, 0, 0, 13},
        // Removing the added region: the region that follows does not fit.
        Knapp{"regionAfterTheAddedOne", 11, {"", "NNNN"}, 1, 1, 0, 500, 111}),
    [](const auto& i) { return std::string(i.param.was); });

// Services ---------------------------------------------------------------------------------------

TEST_F(UndoTest, ServicesSaveTheActiveFunctionWithoutItsPointers) {
  Aufbauen({"LN", "L"}, 1);
  Aktive_Fkt[1] = 2;
  std::memcpy(Rueck_Liste.Zeichen, "unchanged list                         ", 40);
  const Funktions_Rec& F = *Arbeitsbereich->Funktion[2];
  Rueck_Fkt_Sichern(F);
  EXPECT_EQ(Rueck_Bereich, 1);
  EXPECT_EQ(Rueck_Fkt, 2);
  EXPECT_EQ(Rueck_Fkt_Rec.Farbe, F.Farbe);
  EXPECT_FALSE(Rueck_Fkt_Rec.Linear);
  EXPECT_EQ(Rueck_Fkt_Rec.NL, nullptr);
  EXPECT_EQ(Rueck_Fkt_Rec.Liste, nullptr);
  EXPECT_EQ(Rueck_NL.Punkt[13].x, F.NL->Punkt[13].x);
  EXPECT_EQ(std::string(Rueck_Liste.Zeichen, 14), "unchanged list");

  Aktive_Fkt[1] = 1;
  const Lin_Koeff K{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  Rueck_Lin_Sichern(K);
  EXPECT_EQ(Rueck_Fkt, 1);
  EXPECT_TRUE(Rueck_Lin.f == K.f);
  Rueck_Setzen(3);
  EXPECT_EQ(Rueck_Art, 3);
}

}  // namespace
}  // namespace farnwerk
