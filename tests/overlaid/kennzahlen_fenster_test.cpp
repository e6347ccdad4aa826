// The Kennzahlen window, the region graph, balanced probabilities and the step-by-step picture in
// the editor: they follow the model, repair what was drawn over them, leave the work area as it
// was when they go, and a balancing is one step of the history.
#include "overlaid/kennzahlen_fenster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dienste_fixture.h"
#include "editing/ruecknehmen.h"
#include "model/bereich_speicher.h"
#include "overlaid/dialoge.h"
#include "platform/graph.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::CountIndex;
using test::Rect;
using test::Skript;

class Kennzahlen : public test::DiensteTest {
 protected:
  // The working region's function j gets the map (a, 0, 0, a, e, f).
  static void Setze(uint8_t j, double a, double e, double f) {
    *Arbeitsbereich->Funktion[j]->Lin = {a, 0, 0, a, e, f};
  }
  static Rect Fensterrechteck() {
    const Kenn_Rechteck l = Kennzahlen_Lage();
    return {l.x0, l.y0, l.x1, l.y1};
  }
  static std::vector<uint8_t> Ausschnitt(const Rect& r) {
    std::vector<uint8_t> v;
    for (int yy = r.y1; yy <= r.y2; ++yy)
      for (int xx = r.x1; xx <= r.x2; ++xx) v.push_back(static_cast<uint8_t>(test::PixelIndex(xx, yy)));
    return v;
  }
  static Rect Arbeitsrechteck() { return {Arbeit_Links, Kopf_Hoehe, x, y - Streifen}; }
  // The three maps of the triangle in the working region.
  static void Dreieck() {
    Bereich_Mit_Fkt(3);
    Setze(1, 0.5, 0, 0);
    Setze(2, 0.5, 0.5, 0);
    Setze(3, 0.5, 0.25, 0.5);
  }
};

TEST_F(Kennzahlen, FensterFolgtDemModellUndGehtOhneSpur) {
  Dreieck();
  Arbeitsfeld_Neu_Zeichnen();
  const std::vector<uint8_t> ohne = Ausschnitt(Arbeitsrechteck());
  Kennzahlen_Schalten();
  ASSERT_TRUE(Kennzahlen_Offen());
  const Rect r = Fensterrechteck();
  EXPECT_GT(CountIndex(r, F_Fenster), 1000);
  const std::vector<uint8_t> dreieck = Ausschnitt(r);

  // A change of the model shows after the gesture; the same model again, the same window.
  Setze(3, 0.25, 0.25, 0.5);
  Analyse_Nachfuehren();
  const std::vector<uint8_t> geaendert = Ausschnitt(r);
  EXPECT_NE(geaendert, dreieck);
  Setze(3, 0.5, 0.25, 0.5);
  Analyse_Nachfuehren();
  EXPECT_EQ(Ausschnitt(r), dreieck);

  // Drawn over (a full redraw of the work area): put right after the gesture.
  Arbeitsfeld_Neu_Zeichnen();
  EXPECT_NE(Ausschnitt(r), dreieck);
  Analyse_Nachfuehren();
  EXPECT_EQ(Ausschnitt(r), dreieck);

  // "Schließen": the work area as it was without the window.
  const Kenn_Rechteck k = Kennzahlen_Schliessen_Knopf();
  mx = (k.x0 + k.x1) / 2;
  my = (k.y0 + k.y1) / 2;
  ASSERT_TRUE(In_Kennzahlen());
  MouseHer();
  Kennzahlen_Klick();
  MouseWeg();
  EXPECT_FALSE(Kennzahlen_Offen());
  EXPECT_EQ(Ausschnitt(Arbeitsrechteck()), ohne);
}

TEST_F(Kennzahlen, NichtKontrahierendeFunktionIstMarkiert) {
  // Function 2 stretches by 1.2 and is chosen rarely: on average the system still contracts, so
  // the only warning colour in the window is its row.
  Bereich_Mit_Fkt(2);
  Setze(1, 0.5, 0, 0);
  Setze(2, 0.5, 0.5, 0);
  Arbeitsbereich->Funktion[1]->Wahrscheinlichkeit = 0.9;
  Arbeitsbereich->Funktion[2]->Wahrscheinlichkeit = 0.1;
  Kennzahlen_Schalten();
  const int warnung = CountIndex(Fensterrechteck(), 69);
  EXPECT_EQ(warnung, 0);
  *Arbeitsbereich->Funktion[2]->Lin = {1.2, 0, 0, 0.3, 0, 0};
  Analyse_Nachfuehren();
  EXPECT_GT(CountIndex(Fensterrechteck(), 69), 20);
}

TEST_F(Kennzahlen, BereichsgraphZeigtKnotenUndGehtOhneSpur) {
  Dreieck();
  Bereich_Mit_Fkt(2);  // region B, its own IFS
  Arbeitsfeld_Neu_Zeichnen();
  const std::vector<uint8_t> ohne = Ausschnitt(Arbeitsrechteck());
  Bereichsgraph_Schalten();
  ASSERT_TRUE(Bereichsgraph_An());
  // A node at the middle of each frame, filled with the node colour around its letter.
  for (uint8_t p = 1; p <= 2; ++p) {
    Rahmen_Punkt c{0, 0};
    for (int i = 0; i < 4; ++i) c.x += Rahmen_Tab[p].Bereichsrahmen[i].x / 4, c.y += Rahmen_Tab[p].Bereichsrahmen[i].y / 4;
    const int cx = Arbeit_Links + Pixel_X(c.x), cy = Kopf_Hoehe + Pixel_Y(c.y);
    EXPECT_GT(CountIndex({cx - 8, cy - 8, cx + 8, cy + 8}, 2), 40) << int(p);
    EXPECT_GT(CountIndex({cx - 8, cy - 8, cx + 8, cy + 8}, 63), 5) << int(p);  // the letter
  }
  // Two regions that do not reach each other: two parts, each in a colour of its own (its
  // node ring, its loops, its frame's letter).
  EXPECT_GT(CountIndex(Arbeitsrechteck(), 208), 30);
  EXPECT_GT(CountIndex(Arbeitsrechteck(), 136), 30);
  // Drawn over: back after the gesture.
  const std::vector<uint8_t> mit = Ausschnitt(Arbeitsrechteck());
  Arbeitsfeld_Neu_Zeichnen();
  Analyse_Nachfuehren();
  EXPECT_EQ(Ausschnitt(Arbeitsrechteck()), mit);
  Bereichsgraph_Schalten();
  EXPECT_EQ(Ausschnitt(Arbeitsrechteck()), ohne);
}

TEST_F(Kennzahlen, AusgleichenIstEinSchritt) {
  Bereich_Mit_Fkt(2);
  Setze(1, 0.5, 0, 0);
  Setze(2, 0.25, 0.6, 0);
  Verlauf_Schritt();
  ASSERT_TRUE(Wahrscheinlichkeiten_Ausgleichen_Befehl());
  EXPECT_TRUE(Verlauf_Schritt());
  const double x = (std::sqrt(5.0) - 1) / 2;  // 2^-s for 2^-s + 4^-s = 1
  EXPECT_NEAR(double(Arbeitsbereich->Funktion[1]->Wahrscheinlichkeit), x, 1e-9);
  EXPECT_NEAR(double(Arbeitsbereich->Funktion[2]->Wahrscheinlichkeit), x * x, 1e-9);
  // Nothing to change: no step.
  EXPECT_FALSE(Wahrscheinlichkeiten_Ausgleichen_Befehl());
  EXPECT_FALSE(Verlauf_Schritt());
  // One step back brings the former probabilities back.
  Ruecknehmen();
  MouseWeg();
  EXPECT_NE(double(Arbeitsbereich->Funktion[1]->Wahrscheinlichkeit), x);
}

TEST_F(Kennzahlen, AusgleichenLaesstGesperrteFunktionen) {
  // Ratios 1/2, 1/2, 1/4; function 1 locked in the probability dialog keeps its 0.5, the others
  // share the rest as r^s: 2^-s : 4^-s with 2^-s = sqrt(2) - 1.
  Bereich_Mit_Fkt(3);
  Setze(1, 0.5, 0, 0);
  Setze(2, 0.5, 0.5, 0);
  Setze(3, 0.25, 0.5, 0.5);
  for (uint8_t j = 1; j <= 3; ++j) Arbeitsbereich->Funktion[j]->Wahrscheinlichkeit = j == 1 ? 0.5 : 0.25;
  Sperre[1] = true;
  ASSERT_TRUE(Wahrscheinlichkeiten_Ausgleichen_Befehl());
  Sperre[1] = false;
  const double h = std::sqrt(2.0) - 1;
  EXPECT_NEAR(double(Arbeitsbereich->Funktion[1]->Wahrscheinlichkeit), 0.5, 1e-9);
  EXPECT_NEAR(double(Arbeitsbereich->Funktion[2]->Wahrscheinlichkeit), 0.5 / (1 + h), 1e-9);
  EXPECT_NEAR(double(Arbeitsbereich->Funktion[3]->Wahrscheinlichkeit), 0.5 * h / (1 + h), 1e-9);
}

TEST_F(Kennzahlen, AusgleichenSchreibtAuchGeparkteBereiche) {
  // Region A: two maps of 1/2 and one of 1/4, parked while B is the working region.
  Bereich_Mit_Fkt(3);
  Setze(1, 0.5, 0, 0);
  Setze(2, 0.5, 0.5, 0);
  Setze(3, 0.25, 0.5, 0.5);
  Bereich_Mit_Fkt(1);
  Setze(1, 0.5, 0, 0);
  ASSERT_EQ(Aktiver_Bereich, 2);
  ASSERT_TRUE(Wahrscheinlichkeiten_Ausgleichen_Befehl());
  EXPECT_EQ(Aktiver_Bereich, 2);
  ASSERT_TRUE(Bereich_Kopieren(1));
  // 2 * 2^-s + 4^-s = 1: 2^-s = sqrt(2) - 1.
  const double h = std::sqrt(2.0) - 1;
  EXPECT_NEAR(double(Pruefbereich->Funktion[1]->Wahrscheinlichkeit), h, 1e-9);
  EXPECT_NEAR(double(Pruefbereich->Funktion[3]->Wahrscheinlichkeit), h * h, 1e-9);
  Bereich_Baum_Freigeben(Pruefbereich);
}

TEST_F(Kennzahlen, SchrittweiseSchreitetBisEscUndRaeumtAuf) {
  Dreieck();
  Arbeitsfeld_Neu_Zeichnen();
  const std::vector<uint8_t> vorher = test::DiensteTest::Bildschirm();
  Skript s;
  s.Taste(' ').Taste(' ').Taste(' ').Taste(pf::kEsc).Setzen();
  EXPECT_EQ(Schrittweise(), 3);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_FALSE(pf::PictureLayerOn());
  EXPECT_EQ(test::DiensteTest::Bildschirm(), vorher);
  // A right click ends too.
  Skript r;
  r.Taste(' ').Rechtsklick(400, 300).Setzen();
  EXPECT_EQ(Schrittweise(), 1);
}

}  // namespace
}  // namespace farnwerk
