// Keys and wheel in the main loop: arrows move the target by screen pixels (ten with Shift),
// + and - scale it by 1 %, , and . turn it by 1 degree, on the active function or the working
// region's frame; each press is one step of the history and a held key's repeats join it; the
// wheel zooms about the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/hauptschleife.h"
#include "editing/ruecknehmen.h"
#include "geometry/affin.h"
#include "model/modell.h"
#include "model/verlauf.h"
#include "overlaid/anzeige.h"
#include "tests/overlaid/dienste_fixture.h"
#include "transforms/tasten.h"
#include "transforms/ziehen.h"

namespace farnwerk {
namespace {

namespace pf = platform;

class TastenTest : public test::DiensteTest {
 protected:
  void SetUp() override {
    DiensteTest::SetUp();
    Bereich_Mit_Fkt(2);
    // A frame turned by 30 degrees and shrunk, so a pixel is no round step of the coefficients.
    const double w = M_PI / 6;
    Arbeitsbereich->Rahmen.Koeff = {0.6 * std::cos(w), -0.6 * std::sin(w), 0.6 * std::sin(w), 0.6 * std::cos(w), 0.4, 0.1};
    Arbeitsbereich->Rahmen.Winkel = w;
    Aktive_Fkt[Aktiver_Bereich] = 1;
    Punkte_Neu_Aufbauen();
    Verlauf_Leeren();
    Hauptschleife_Start();
    Ziele.Leerlauf_Dienst = nullptr;
    mx = 500;
    my = 300;
  }
  // The target's first two corners, in frame units: Q0, Q1 or P0, P1.
  std::pair<Rahmen_Punkt, Rahmen_Punkt> Ecken() const {
    const uint8_t r = Aktiver_Bereich;
    if (Fkt_Modus) return {Fktecke(r, 1, 0), Fktecke(r, 1, 1)};
    return {Bereichsecke(r, 0), Bereichsecke(r, 1)};
  }
  // The loop over a script of keys, until the script runs out; then the next gesture's step.
  void Lauf(test::Skript& s) {
    s.Setzen();
    MouseHer();
    EXPECT_THROW(Hauptschleife(), pf::ScriptRanOut);
    MouseWeg();
    Verlauf_Schritt();
  }
};

// What a key step may change: the frame, and every function's coefficients, turn and probability.
std::vector<double> Zustand() {
  std::vector<double> z;
  const Lin_Koeff& R = Arbeitsbereich->Rahmen.Koeff;
  for (const real& v : {R.a, R.b, R.c, R.d, R.e, R.f}) z.push_back(double(v));
  z.push_back(Arbeitsbereich->Rahmen.Winkel);
  for (int j = 1; j <= Arbeitsbereich->Anzahl_Fkt; ++j) {
    const Funktions_Rec& F = *Arbeitsbereich->Funktion[j];
    const Lin_Koeff& L = *F.Lin;
    for (const real& v : {L.a, L.b, L.c, L.d, L.e, L.f}) z.push_back(double(v));
    z.push_back(F.Winkel);
    z.push_back(double(F.Wahrscheinlichkeit));
  }
  return z;
}

double Laenge(const Rahmen_Punkt& a, const Rahmen_Punkt& b) { return std::hypot(b.x - a.x, b.y - a.y); }
double Winkel(const Rahmen_Punkt& a, const Rahmen_Punkt& b) { return std::atan2(b.y - a.y, b.x - a.x); }

struct Fall {
  const char* name;
  std::function<void(test::Skript&)> tasten;
  double dx, dy;        // Q0 / P0 moves by this (frame units = screen pixels, y upward)
  double faktor;        // |Q0 Q1| is multiplied by this
  double grad;          // Q0 -> Q1 turns by this, counter-clockwise
  double massstab = 1;  // the view's scale
};

TEST_F(TastenTest, MoveScaleAndTurnByTheStatedAmountsOneStepAPress) {
  const double k = Tasten_Faktor;
  const Fall faelle[] = {
      {"right", [](test::Skript& s) { s.Erweitert(pf::kRight); }, 1, 0, 1, 0},
      {"left", [](test::Skript& s) { s.Erweitert(pf::kLeft); }, -1, 0, 1, 0},
      {"up", [](test::Skript& s) { s.Erweitert(pf::kUp); }, 0, 1, 1, 0},
      {"down", [](test::Skript& s) { s.Erweitert(pf::kDown); }, 0, -1, 1, 0},
      {"shift right", [](test::Skript& s) { s.Erweitert(pf::kRight, true); }, 10, 0, 1, 0},
      {"shift up", [](test::Skript& s) { s.Erweitert(pf::kUp, true); }, 0, 10, 1, 0},
      {"right at scale 4", [](test::Skript& s) { s.Erweitert(pf::kRight); }, 1, 0, 1, 0, 4},
      {"plus", [](test::Skript& s) { s.Taste('+'); }, 0, 0, k, 0},
      {"minus", [](test::Skript& s) { s.Taste('-'); }, 0, 0, 1 / k, 0},
      {"comma", [](test::Skript& s) { s.Taste(','); }, 0, 0, 1, 1},
      {"full stop", [](test::Skript& s) { s.Taste('.'); }, 0, 0, 1, -1},
  };
  for (bool fkt : {true, false}) {
    for (const Fall& f : faelle) {
      SCOPED_TRACE(std::string(fkt ? "function " : "region ") + f.name);
      TearDown();
      SetUp();
      Fkt_Modus = fkt;
      if (f.massstab != 1) {
        Massstab = f.massstab;
        Punkte_Neu_Aufbauen();
        Verlauf_Leeren();
      }
      const std::vector<double> vorher = Zustand();
      const auto [a0, a1] = Ecken();
      const size_t schritte = Verlauf_Zurueck_Moeglich();
      test::Skript s;
      f.tasten(s);
      Lauf(s);
      const auto [b0, b1] = Ecken();
      EXPECT_NEAR(b0.x - a0.x, f.dx, 1e-6);
      EXPECT_NEAR(b0.y - a0.y, f.dy, 1e-6);
      EXPECT_NEAR(Laenge(b0, b1) / Laenge(a0, a1), f.faktor, 1e-9);
      EXPECT_NEAR((Winkel(b0, b1) - Winkel(a0, a1)) * 180 / M_PI, f.grad, 1e-6);
      // One step; undone, the model is as before.
      EXPECT_EQ(Verlauf_Zurueck_Moeglich(), schritte + 1);
      Ruecknehmen();
      EXPECT_EQ(Zustand(), vorher);
    }
  }
}

TEST_F(TastenTest, EachPressIsAStepAndAHeldKeyOne) {
  Fkt_Modus = true;
  const Rahmen_Punkt a = Ecken().first;
  const size_t schritte = Verlauf_Zurueck_Moeglich();
  test::Skript s;
  // Two presses, then one held with three repeats, then a press of another key.
  s.Erweitert(pf::kRight).Erweitert(pf::kRight);
  s.Erweitert(pf::kRight).Erweitert(pf::kRight, false, true).Erweitert(pf::kRight, false, true).Erweitert(pf::kRight, false, true);
  s.Taste('+').Wiederholt('+');
  Lauf(s);
  EXPECT_NEAR(Ecken().first.x - a.x, 6, 1e-6);
  EXPECT_EQ(Verlauf_Zurueck_Moeglich(), schritte + 4);
  // Undone step by step: the scale (with its repeat), the held key's four pixels, then one press.
  Ruecknehmen();
  EXPECT_NEAR(Ecken().first.x - a.x, 6, 1e-6);
  Ruecknehmen();
  EXPECT_NEAR(Ecken().first.x - a.x, 2, 1e-6);
  Ruecknehmen();
  EXPECT_NEAR(Ecken().first.x - a.x, 1, 1e-6);
}

TEST_F(TastenTest, WheelZoomsAboutThePointerWithinTheZoomsRange) {
  const size_t schritte = Verlauf_Zurueck_Moeglich();
  // The pointer over the work area, away from its centre.
  const int16_t px = 330, py = 420;
  auto unter_zeiger = [&] { return std::pair{X_Einheit(px + Scroll_X), Y_Einheit(py - Scroll_Y)}; };
  const auto vorher = unter_zeiger();
  test::Skript s;
  s.Position(mx, my).BewegeZu(px, py).Rad(1);
  Lauf(s);
  EXPECT_EQ(double(Massstab), 2.0);
  const auto nachher = unter_zeiger();
  // The same point under the pointer, up to the whole pixels of the pan.
  EXPECT_NEAR(nachher.first, vorher.first, 1.0 / (549 * 2));
  EXPECT_NEAR(nachher.second, vorher.second, 1.0 / (549 * 2));
  EXPECT_EQ(Verlauf_Zurueck_Moeglich(), schritte) << "the view is no step";
  // Out again by two notches, then no further than the zoom's smallest scale.
  test::Skript t;
  t.Position(px, py).Rad(-2);
  Lauf(t);
  EXPECT_EQ(double(Massstab), 0.5);
  test::Skript u;
  u.Position(px, py).Rad(-40);
  Lauf(u);
  EXPECT_EQ(double(Massstab), Massstab_Min);
  // Over the panel the wheel does nothing.
  test::Skript v;
  v.Position(px, py).BewegeZu(100, 300).Rad(3);
  Lauf(v);
  EXPECT_EQ(double(Massstab), Massstab_Min);
}

}  // namespace
}  // namespace farnwerk
