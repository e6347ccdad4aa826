// Undo and redo over the history: every structure command is one step that goes back to the model
// before it and forward to the model after it, with the frame-point store and the screen of a
// fresh redraw; further presses go further; refusals when the heap or the store is short; the
// undo services of the overlaid units.
#include "editing/ruecknehmen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editing/bereich_edit.h"
#include "editing/fkt_edit.h"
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
#include "model/verlauf.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/xms.h"
#include "screen/ansicht.h"
#include "screen/layout.h"
#include "struktur_fixture.h"

namespace farnwerk {
namespace {

namespace pf = platform;

// Everything going back or forward must put back: the model without its block numbers (a region
// that comes back gets a new block), the heap, the frame points and switches.
struct Zustand {
  uint8_t anzahl, aktiv;
  std::vector<uint8_t> aktive_fkt;
  std::string frei;
  std::vector<std::vector<uint8_t>> bilder;  // by position
  uint32_t heap, heap_bloecke, region_bloecke;
  std::vector<double> punkte;
  bool operator==(const Zustand&) const = default;
};

Zustand Jetzt() {
  Zustand z;
  z.anzahl = Anzahl_Bereiche;
  z.aktiv = Aktiver_Bereich;
  z.aktive_fkt.assign(Aktive_Fkt, Aktive_Fkt + 16);
  z.frei.assign(Freie_Buchstaben + 1, 15);
  std::vector<uint8_t> b(Bild_Puffer);
  for (uint8_t i = 1; i <= Anzahl_Bereiche; ++i) {
    const uint32_t n = Bereich_Bild_Holen(i, b.data());
    z.bilder.emplace_back(b.begin(), b.begin() + n);
  }
  z.heap = Heap_Belegt();
  z.heap_bloecke = Heap_Bloecke();
  z.region_bloecke = pf::XmsBlocksInUse() - 1 - Verlauf_Bloecke();  // less the history's block
  for (uint8_t r = 1; r <= 15; ++r) {
    z.punkte.push_back(Rahmen_Eintraege(r));
    z.punkte.push_back(Schalter_gepackt(r));
    for (uint8_t k = 0; k < 5; ++k) z.punkte.push_back(Bereichspunkt_X(r, k) + 3 * Bereichspunkt_Y(r, k));
    for (uint8_t j = 1; j <= 15; ++j) {
      z.punkte.push_back(Fktpunkt_X(r, j, 2) + 3 * Fktpunkt_Y(r, j, 1));
      z.punkte.push_back(Gitterpunkt_X(r, j, 15) + 3 * Gitterpunkt_Y(r, j, 5));
    }
  }
  return z;
}

std::vector<uint8_t> Schirm() {
  const uint8_t* s = pf::ScreenPixels();
  return std::vector<uint8_t>(s, s + pf::ScreenWidth * pf::ScreenHeight);
}

// The work area and the panel drawn afresh from the model.
std::vector<uint8_t> Frisch() {
  const std::vector<uint8_t> alt = Schirm();
  Arbeitsfeld_Neu_Zeichnen();
  Tafel_Neu_Zeichnen();
  const std::vector<uint8_t> frisch = Schirm();
  std::memcpy(pf::ScreenPixelsMutable(), alt.data(), alt.size());
  return frisch;
}

class UndoTest : public test::StrukturTest {
 protected:
  void TearDown() override {
    StrukturTest::TearDown();
    pf::CloseGraph();
  }

  // Regions added by the command, each with its functions added by the command; the model so
  // built is where the history starts, drawn afresh.
  static void Aufbauen(const std::vector<int>& fkts) {
    for (int n : fkts) {
      Bereich_Hinzufuegen();
      for (int j = 0; j < n; ++j) Fkt_Hinzufuegen();
    }
    Start();
  }
  static void Start() {
    Verlauf_Leeren();
    Arbeitsfeld_Neu_Zeichnen();
    Tafel_Neu_Zeichnen();
  }
  static void Waehlen(uint8_t r) {
    ASSERT_TRUE(Bereich_Wechseln(r));
    Verlauf_Schritt();  // a selection is a gesture of its own and records nothing
  }

  // The model and the frame-point store agree; nothing leaks on the heap or in the store.
  static void Stimmig() {
    EXPECT_EQ(Rahmen_Slots_belegt(), Anzahl_Bereiche);
    EXPECT_EQ(pf::XmsBlocksInUse(), Anzahl_Bereiche + 1u + Verlauf_Bloecke());
    EXPECT_EQ(Pruefbereich, nullptr);
    if (Anzahl_Bereiche == 0) {
      EXPECT_EQ(Aktiver_Bereich, 0);
      EXPECT_EQ(Arbeitsbereich, nullptr);
      EXPECT_EQ(Heap_Belegt(), 0u);
      return;
    }
    ASSERT_NE(Arbeitsbereich, nullptr);
    for (uint8_t i = 1; i <= Anzahl_Bereiche; ++i) {
      const Bereichs_Rec* B = Arbeitsbereich;
      if (i != Aktiver_Bereich) {
        ASSERT_TRUE(Bereich_Kopieren(i)) << "region " << int(i);
        B = Pruefbereich;
      }
      EXPECT_EQ(B->Buchstabe, Get_Bereichsnummer(i)) << "region " << int(i);
      EXPECT_EQ(Rahmen_Eintraege(i), B->Anzahl_Fkt) << "region " << int(i);
      EXPECT_LE(Aktive_Fkt[i], B->Anzahl_Fkt);
      if (B == Pruefbereich) Bereich_Baum_Freigeben(Pruefbereich);
    }
  }
};

// Nothing to go to ---------------------------------------------------------------------------------

TEST_F(UndoTest, RightAfterStartNeitherDirectionDoesAnything) {
  const Zustand vorher = Jetzt();
  Ruecknehmen();
  Wiederholen();
  EXPECT_EQ(Jetzt(), vorher);
  EXPECT_EQ(Rueck_Art, 0);
  EXPECT_EQ(test::CountIndex({0, 0, 799, 599}, 0), 800 * 600);  // nothing drawn
}

// One command, one step ---------------------------------------------------------------------------

struct Befehlsfall {
  const char* was;
  std::vector<int> bereiche;          // functions of regions A, B, ...
  std::function<void()> vorbereiten;  // before the history starts (may be empty)
  std::function<void()> befehl;
  uint8_t art;                        // the step's kind
};

class EinBefehl : public UndoTest, public ::testing::WithParamInterface<Befehlsfall> {};

TEST_P(EinBefehl, GoesBackToTheModelBeforeAndForwardToTheModelAfter) {
  const Befehlsfall& f = GetParam();
  Aufbauen(f.bereiche);
  if (f.vorbereiten) f.vorbereiten();
  Start();
  const Zustand vorher = Jetzt();
  const std::vector<uint8_t> bild_vorher = Schirm();
  Geste(f.befehl);
  const Zustand nachher = Jetzt();
  ASSERT_NE(nachher, vorher);
  ASSERT_EQ(Verlauf_Zurueck_Moeglich(), 1u);
  EXPECT_EQ(Verlauf_Art(0), f.art);
  const std::vector<uint8_t> bild_nachher = Frisch();

  for (int mal = 0; mal < 2; ++mal) {
    SCOPED_TRACE(mal);
    Ruecknehmen();
    EXPECT_EQ(Jetzt(), vorher);
    EXPECT_TRUE(Schirm() == bild_vorher) << "the screen differs from the one before the command";
    EXPECT_EQ(Rueck_Art, 0);
    Stimmig();
    Wiederholen();
    EXPECT_EQ(Jetzt(), nachher);
    EXPECT_TRUE(Schirm() == bild_nachher) << "the screen differs from a fresh redraw";
    EXPECT_EQ(Rueck_Art, f.art);
    Stimmig();
  }
}

void Arbeit(uint8_t r, uint8_t f = 0) {
  ASSERT_TRUE(Bereich_Wechseln(r));
  if (f != 0) Aktive_Fkt[r] = f;
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, EinBefehl,
    ::testing::Values(
        Befehlsfall{"firstRegion", {}, {}, Bereich_Hinzufuegen, 11},
        Befehlsfall{"regionIntoAFreeLetter", {2, 1, 1}, [] { Arbeit(2); Bereich_Loeschen(); },
                    Bereich_Hinzufuegen, 11},
        Befehlsfall{"middleRegion", {2, 3, 1}, [] { Arbeit(2, 2); }, Bereich_Loeschen, 12},
        Befehlsfall{"lastRegion", {1, 2}, {}, Bereich_Loeschen, 12},
        Befehlsfall{"onlyRegion", {3}, {}, Bereich_Loeschen, 12},
        // A function of A refers to C: deleting C changes A too, in one step.
        Befehlsfall{"regionOthersReferTo", {2, 1, 2},
                    [] {
                      Arbeit(1);
                      Arbeitsbereich->Funktion[1]->Bereich = 'C';
                      Arbeit(3);
                    },
                    Bereich_Loeschen, 12},
        Befehlsfall{"function", {1, 2}, {}, Fkt_Hinzufuegen, 1},
        Befehlsfall{"middleFunction", {3, 1}, [] { Arbeit(1, 2); }, Fkt_Loeschen, 2},
        Befehlsfall{"nonlinearFunction", {2},
                    [] {
                      Neu_Linear = 0;
                      Fkt_Hinzufuegen();
                      Neu_Linear = 1;
                      Arbeit(1, 2);
                    },
                    Fkt_Loeschen, 2}),
    [](const auto& i) { return std::string(i.param.was); });

// Further back and forward again ----------------------------------------------------------------------

// A second "Rücknehmen" goes a step further back instead of re-applying what the first took back.
TEST_F(UndoTest, EachPressGoesOneStepFurtherAndRedoComesBack) {
  Start();
  const std::vector<uint8_t> leer = Schirm();
  const Zustand z0 = Jetzt();
  std::vector<Zustand> zustaende;
  for (int i = 0; i < 3; ++i) {
    Geste(Bereich_Hinzufuegen);
    zustaende.push_back(Jetzt());
  }
  for (int i = 2; i >= 1; --i) {
    Ruecknehmen();
    EXPECT_EQ(Jetzt(), zustaende[i - 1]) << i;
  }
  Ruecknehmen();
  EXPECT_EQ(Jetzt(), z0);
  EXPECT_TRUE(Schirm() == leer) << "no region: the start screen";
  Ruecknehmen();  // nothing further back
  EXPECT_EQ(Jetzt(), z0);
  for (int i = 0; i < 3; ++i) {
    Wiederholen();
    EXPECT_EQ(Jetzt(), zustaende[i]) << i;
  }
  Wiederholen();  // nothing further ahead
  EXPECT_EQ(Jetzt(), zustaende[2]);
  EXPECT_EQ(Verlauf_Zurueck_Moeglich(), 3u);
  EXPECT_EQ(Verlauf_Vor_Moeglich(), 0u);
}

TEST_F(UndoTest, ANewChangeDropsTheStepsAhead) {
  Aufbauen({1});
  Geste(Fkt_Hinzufuegen);
  Geste(Fkt_Hinzufuegen);
  Ruecknehmen();
  Ruecknehmen();
  ASSERT_EQ(Verlauf_Vor_Moeglich(), 2u);
  const uint32_t bloecke = pf::XmsBlocksInUse();
  Geste(Bereich_Hinzufuegen);
  EXPECT_EQ(Verlauf_Vor_Moeglich(), 0u);
  EXPECT_EQ(pf::XmsBlocksInUse(), bloecke - 2 + 1 + 1);  // two steps gone, one step and B's block
  const Zustand danach = Jetzt();
  Wiederholen();
  EXPECT_EQ(Jetzt(), danach);
  Ruecknehmen();
  EXPECT_EQ(Anzahl_Bereiche, 1);
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 1);
}

// The step goes back in the region it was made in, whatever was selected since.
TEST_F(UndoTest, TransformedFunctionComesBackInItsRegionAfterAnotherWasSelected) {
  Aufbauen({3, 1});
  Waehlen(1);
  Aktive_Fkt[1] = 2;
  Verlauf_Schritt();
  const Zustand vorher = Jetzt();
  const std::vector<uint8_t> bild_vorher = Frisch();
  Geste([] {
    Funktions_Rec& F = *Arbeitsbereich->Funktion[2];
    F.Lin->e = real(0.4);
    F.Winkel = 1.5;
    Fktrahmen_berechnen(1, 2, Arbeitsbereich->Rahmen.Koeff, *F.Lin);
    Wahrscheinlichkeiten_berechnen();
    Rueck_Art = 3;
  });
  Waehlen(2);
  Aktive_Fkt[2] = 0;
  Ruecknehmen();
  EXPECT_EQ(Aktiver_Bereich, 1);
  ASSERT_EQ(Arbeitsbereich->Buchstabe, 'A');
  EXPECT_EQ(Aktive_Fkt[1], 2);
  EXPECT_EQ(Arbeitsbereich->Funktion[2]->Winkel, 0.0);
  EXPECT_EQ(Jetzt().bilder, vorher.bilder);
  EXPECT_TRUE(Schirm() == bild_vorher) << "title, table and frames of A as before";
  Stimmig();
}

TEST_F(UndoTest, DeletedRegionComesBackWithItsSwitchesEachTime) {
  Aufbauen({1, 3, 1});
  Waehlen(2);
  Rahmen_Tab[2].Zeige_Fkt = false;
  Rahmen_Tab[2].Zeige_Fixpunkt = false;
  Geste(Bereich_Loeschen);
  for (int mal = 0; mal < 2; ++mal) {
    Ruecknehmen();
    ASSERT_EQ(Anzahl_Bereiche, 3);
    EXPECT_EQ(Aktiver_Bereich, 2);
    EXPECT_EQ(Arbeitsbereich->Buchstabe, 'B');
    EXPECT_TRUE(Rahmen_Tab[2].Zeige_Bereich);
    EXPECT_FALSE(Rahmen_Tab[2].Zeige_Fkt);
    EXPECT_FALSE(Rahmen_Tab[2].Zeige_Fixpunkt);
    EXPECT_TRUE(Rahmen_Tab[3].Zeige_Fkt);  // C keeps its own
    Stimmig();
    Wiederholen();
    EXPECT_EQ(Anzahl_Bereiche, 2);
    Stimmig();
  }
}

// Every reference of every loaded region, "|" after each region.
std::string Bezuege() {
  std::string s;
  std::vector<uint8_t> b(Bild_Puffer);
  for (uint8_t i = 1; i <= Anzahl_Bereiche; ++i) {
    Bereich_Bild_Holen(i, b.data());
    const Bereichs_Rec B = Bereichs_Rec_Lesen(b.data());
    uint32_t off = Bild_Kopf;
    for (int j = 1; j <= B.Anzahl_Fkt; ++j) {
      const Funktions_Rec F = Funktions_Rec_Lesen(b.data() + off);
      s += F.Bereich;
      off += Groesse_Fkt + (F.Linear ? Groesse_Lin : Groesse_NL) + Groesse_Liste;
    }
    s += '|';
  }
  return s;
}

// A reference pointed at a region added later goes back before the region does, so no step
// leaves a function naming a region that is not loaded.
TEST_F(UndoTest, ReferencesToAnAddedRegionGoBackFirst) {
  Aufbauen({2, 1});
  Geste(Bereich_Hinzufuegen);  // C
  Geste([] {
    ASSERT_TRUE(Bereich_Wechseln(1));
    Arbeitsbereich->Funktion[2]->Bereich = 'C';  // as the reference dialog sets it
    Rueck_Setzen(Art_Fkt_Eigenschaft);
  });
  EXPECT_EQ(Bezuege(), "AC|B||");
  Ruecknehmen();
  EXPECT_EQ(Bezuege(), "AA|B||");
  Ruecknehmen();
  EXPECT_EQ(Bezuege(), "AA|B|");
  Stimmig();
  Wiederholen();
  Wiederholen();
  EXPECT_EQ(Bezuege(), "AC|B||");
  EXPECT_EQ(Aktiver_Bereich, 1);
  Stimmig();
}

// Going back and forward redraws only what changed when the screen still holds the last redraw;
// every press, one after the other with nothing drawn between, must leave the screen of a fresh
// redraw, wherever the changed frames lie against the others and the work area's edge.
struct Teilfall {
  const char* name;
  std::vector<int> fkts;                 // functions of each region, added in order
  std::function<void()> anordnen;        // the layout before the history starts
  std::vector<std::function<void()>> gesten;
};

// The working region's active function set to K, its frame recomputed, as a drag leaves it.
void Fkt_Setzen(const Lin_Koeff& K) {
  Funktions_Rec& F = *Arbeitsbereich->Funktion[Aktive_Fkt[Aktiver_Bereich]];
  *F.Lin = K;
  Fktrahmen_berechnen(Aktiver_Bereich, F.Nummer, Arbeitsbereich->Rahmen.Koeff, *F.Lin);
  Rueck_Art = 3;
}

void Fkt_Schieben(double de, double df) {
  Lin_Koeff K = *Arbeitsbereich->Funktion[Aktive_Fkt[Aktiver_Bereich]]->Lin;
  K.e = real(double(K.e) + de);
  K.f = real(double(K.f) + df);
  Fkt_Setzen(K);
}

void Rahmen_Setzen(uint8_t r, const Lin_Koeff& R) {
  ASSERT_TRUE(Bereich_Wechseln(r));
  Arbeitsbereich->Rahmen.Koeff = R;
  Bereich_Punkte_berechnen(*Arbeitsbereich, Aktiver_Bereich);
}

// The first corner of the active function's frame in screen pixels.
int64_t Ecke_X() { return int64_t(Pixel_X(Fktpunkt_X(Aktiver_Bereich, Aktive_Fkt[Aktiver_Bereich], 0))) + Arbeit_Links; }

// Two regions whose frames cross each other in the middle of the work area.
void Ueberlappend() {
  Rahmen_Setzen(1, {0.5, 0, 0, 0.5, 0.1, 0.1});
  Rahmen_Setzen(2, {0.5, 0.1, -0.1, 0.5, 0.3, 0.2});
}

class Teilweise : public UndoTest, public ::testing::WithParamInterface<Teilfall> {};

TEST_P(Teilweise, EveryPressInARowGivesTheScreenOfAFreshRedraw) {
  const Teilfall& f = GetParam();
  for (int n : f.fkts) {
    Bereich_Hinzufuegen();
    for (int j = 0; j < n; ++j) Fkt_Hinzufuegen();
  }
  if (f.anordnen) f.anordnen();
  Start();
  std::vector<std::vector<uint8_t>> bilder{Frisch()};
  for (const auto& g : f.gesten) {
    Geste(g);
    Arbeitsfeld_Neu_Zeichnen();
    Tafel_Neu_Zeichnen();
    bilder.push_back(Frisch());
  }
  ASSERT_EQ(Verlauf_Zurueck_Moeglich(), f.gesten.size());
  const size_t n = f.gesten.size();
  auto Pruefen = [&](size_t i, const char* wohin) {
    // Frisch() puts the screen back, so the next press finds it as the last one left it.
    EXPECT_TRUE(Schirm() == bilder[i]) << wohin << " to step " << i;
    EXPECT_TRUE(Schirm() == Frisch()) << wohin << " to step " << i;
  };
  for (size_t i = n; i-- > 0;) {
    Ruecknehmen();
    Pruefen(i, "back");
  }
  for (size_t i = 1; i <= n; ++i) {
    Wiederholen();
    Pruefen(i, "forward");
  }
  Ruecknehmen();
  Pruefen(n - 1, "back again");
  Wiederholen();
  Pruefen(n, "forward again");
  // Presses straight after each other, nothing drawn between (held Ctrl+Z): the kept copies are
  // trusted without comparing them, and each screen must still be the recorded fresh redraw.
  for (size_t i = n; i-- > 0;) {
    Ruecknehmen();
    EXPECT_TRUE(Schirm() == bilder[i]) << "back in a row to step " << i;
  }
  for (size_t i = 1; i <= n; ++i) {
    Wiederholen();
    EXPECT_TRUE(Schirm() == bilder[i]) << "forward in a row to step " << i;
  }
  // Something drawn over the work area and over the panel between two presses, each under a
  // limit of its own: the next press finds it and repairs both.
  pf::SetFillStyle(pf::SolidFill, 99);
  pf::LimitDrawing(Arbeit_Links + 40, Kopf_Hoehe + 30, Arbeit_Links + 90, Kopf_Hoehe + 60);
  pf::Bar(0, 0, x, y);
  pf::LimitDrawing(5, Tab_Oben + 20, 40, Tab_Oben + 45);
  pf::Bar(0, 0, x, y);
  pf::UnlimitDrawing();
  Ruecknehmen();
  EXPECT_TRUE(Schirm() == bilder[n - 1]) << "back after drawing over both";
}

INSTANTIATE_TEST_SUITE_P(
    Stellen, Teilweise,
    ::testing::Values(
        Teilfall{"FunctionMovedOverTheFramesOfAnotherRegion", {3, 3}, Ueberlappend,
                 {[] { Fkt_Schieben(0.05, 0.03); }, [] { Fkt_Schieben(-0.2, -0.1); }, [] { Fkt_Schieben(0.01, 0); }}},
        Teilfall{"WorkingRegionChangesBetweenSteps", {2, 2}, Ueberlappend,
                 {[] { Fkt_Schieben(0.05, 0.03); },
                  [] {
                    ASSERT_TRUE(Bereich_Wechseln(1));
                    Fkt_Schieben(-0.04, 0.02);
                  },
                  [] { Fkt_Schieben(0.1, 0.1); }}},
        Teilfall{"RegionFrameMovesWithAllItsFunctions", {3, 2}, Ueberlappend,
                 {[] {
                    Arbeitsbereich->Rahmen.Koeff.e = real(double(Arbeitsbereich->Rahmen.Koeff.e) + 0.05);
                    Bereich_Punkte_berechnen(*Arbeitsbereich, Aktiver_Bereich);
                  },
                  [] { Fkt_Schieben(0.02, 0.02); }}},
        Teilfall{"FunctionMovedOverAndWhollyBeyondTheEdge", {2, 2}, Ueberlappend,
                 {[] {
                    // Over the right edge, then far beyond it.
                    double de = 0.05;
                    while (Ecke_X() < x - 5 && de < 1e6) Fkt_Schieben(de, 0), de *= 1.5;
                  },
                  [] { Fkt_Schieben(1e4, 1e4); }, [] { Fkt_Schieben(-2e4, -1e4); }}},
        Teilfall{"FixedPointMarkGoesAndComes", {2, 2}, Ueberlappend,
                 {[] { Fkt_Setzen({1, 0, 0, 1, 0.05, 0.02}); },  // a shift: no fixed point
                  [] { Fkt_Setzen({0.4, 0.1, -0.1, 0.4, 0.3, 0.1}); }, [] { Fkt_Setzen({0.4, 0.1, -0.1, 0.4, 0.32, 0.1}); }}},
        Teilfall{"ActiveFunctionChangesWithAddedFunctions", {2, 2}, Ueberlappend,
                 {[] { Fkt_Hinzufuegen(); }, [] { Fkt_Schieben(0.03, 0.03); }, [] { Fkt_Hinzufuegen(); },
                  [] { Fkt_Loeschen(); }}},
        Teilfall{"HiddenFunctionsAndFixedPoints", {2, 2},
                 [] {
                   Ueberlappend();
                   Schalter_setzen(1, 0b101);  // region 1: no function frames
                   Schalter_setzen(2, 0b011);  // region 2: no fixed points
                 },
                 {[] { Fkt_Schieben(0.05, 0.03); },
                  [] {
                    ASSERT_TRUE(Bereich_Wechseln(1));
                    Fkt_Schieben(0.05, 0.03);
                  }}},
        Teilfall{"AddedAndDeletedRegion", {2, 2}, Ueberlappend,
                 {[] { Bereich_Hinzufuegen(); }, [] { Fkt_Hinzufuegen(); }, [] { Bereich_Loeschen(); }}},
        // The table: rows whose text or colour changes are redrawn alone, the rest stays.
        Teilfall{"ProbabilitiesOnTheSecondTablePage", {2, 4},
                 [] {
                   Ueberlappend();
                   Tab_Seite = 1;
                 },
                 {[] {
                    Arbeitsbereich->Funktion[2]->Wahrscheinlichkeit = 0.7;
                    Rueck_Art = 5;
                  },
                  [] { Fkt_Schieben(0.31, -0.2); },
                  [] {
                    Arbeitsbereich->Funktion[1]->Bereich = 'A';  // the reference column
                    Arbeitsbereich->Funktion[4]->Wahrscheinlichkeit = 0.05;
                    Rueck_Art = 5;
                  }}},
        // Another function is picked before each move: rows change their colour alone.
        Teilfall{"ActiveRowChangesColourOnly", {1, 4}, nullptr,
                 {[] {
                    Aktive_Fkt[Aktiver_Bereich] = 1;
                    Fkt_Schieben(0.02, 0.01);
                  },
                  [] {
                    Aktive_Fkt[Aktiver_Bereich] = 3;
                    Fkt_Schieben(0.03, 0);
                  },
                  [] {
                    Aktive_Fkt[Aktiver_Bereich] = 1;
                    Fkt_Schieben(0, 0.04);
                  }}},
        Teilfall{"NegativeAndWideCoefficients", {1, 3}, nullptr,
                 {[] { Fkt_Setzen({-0.99, 0.5, -0.5, -0.99, -0.88, 0.77}); },
                  [] { Fkt_Setzen({12.5, -33.3, 0.01, 0.001, 99.99, -99.99}); },
                  [] { Fkt_Setzen({0.3, 0, 0, 0.3, 0.2, 0.2}); }}},
        Teilfall{"RegionRenamedTitleChanges", {2, 2}, Ueberlappend,
                 {[] {
                    Arbeitsbereich->Name.set("Farn");
                    Rueck_Art = Art_Bereich_Eigenschaft;
                  },
                  [] { Fkt_Schieben(0.02, 0.01); },
                  [] {
                    Arbeitsbereich->Name.set("Wedel und mehr");
                    Rueck_Art = Art_Bereich_Eigenschaft;
                  }}},
        Teilfall{"FormulaListShown", {2, 3},
                 [] {
                   Ueberlappend();
                   Fkt_scroll = false;
                 },
                 {[] { Fkt_Schieben(0.05, 0.03); }, [] { Fkt_Hinzufuegen(); },
                  [] {
                    Arbeitsbereich->Funktion[1]->Bereich = 'A';
                    Rueck_Art = 5;
                  }}}),
    [](const ::testing::TestParamInfo<Teilfall>& i) { return std::string(i.param.name); });

// A frame lying on the work area's border: the redraw after undo draws the border whole again.
TEST_F(UndoTest, UndoOfARegionOnTheBorderRepairsTheBorder) {
  Aufbauen({1});
  Geste([] {
    Arbeitsbereich->Rahmen.Koeff.f = real(0.5);  // top edge at v = 1: the border's own row
    Bereich_Punkte_berechnen(*Arbeitsbereich, 1);
    Arbeitsbereich_zeichnen(1, Aktive_Fkt[1], true, true);
  });
  ASSERT_EQ(pf::GetPixel(400, Kopf_Hoehe), 185);  // the frame covers the border there
  Ruecknehmen();
  for (int xx = Arbeit_Links; xx <= x; ++xx) ASSERT_EQ(pf::GetPixel(xx, Kopf_Hoehe), 63) << "x " << xx;
}

// Refusals ----------------------------------------------------------------------------------------

TEST_F(UndoTest, StoreShortChangesNothingAndWorksOnceThereIsRoom) {
  Aufbauen({1, 2});
  Geste(Bereich_Loeschen);
  std::vector<uint16_t> fueller;
  for (uint16_t h; (h = pf::XmsAllocate(Bereich_KB)) != 0;) fueller.push_back(h);
  const Zustand vorher = Jetzt();
  const std::vector<uint8_t> bild = Schirm();
  Ruecknehmen();  // B needs a block again; the step itself may not give way
  EXPECT_EQ(Jetzt(), vorher);
  EXPECT_TRUE(Schirm() == bild);
  EXPECT_EQ(Verlauf_Zurueck_Moeglich(), 1u);
  pf::XmsFree(fueller.back());
  fueller.pop_back();
  Ruecknehmen();
  EXPECT_EQ(Anzahl_Bereiche, 2);
  for (uint16_t h : fueller) pf::XmsFree(h);
  Stimmig();
}

TEST_F(UndoTest, HeapShortChangesNothingAndWorksOnceThereIsRoom) {
  Aufbauen({3});
  Geste(Fkt_Loeschen);
  // Going back needs the function's 30 + 36 + 40 bytes: leave one byte less.
  const uint32_t n = MaxAvail() - 105;
  void* ballast = Heap_Belegen(n);
  const Zustand vorher = Jetzt();
  Ruecknehmen();
  EXPECT_EQ(Jetzt(), vorher);
  Heap_Freigeben(ballast, n);
  Ruecknehmen();
  EXPECT_EQ(Arbeitsbereich->Anzahl_Fkt, 3);
  Stimmig();
}

}  // namespace
}  // namespace farnwerk
