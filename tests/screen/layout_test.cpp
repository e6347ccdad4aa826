/*
 * Checks the screen layout computed from the largest pixel coordinates, its rounding helper, and
 * the reset of the view state. The layout functions and Ansicht_Start leave their results in
 * shared globals, so a test calls one of them first and then reads those globals. Nothing resets
 * them between tests, so each test sets up the state it depends on.
 */
#include "screen/layout.h"

#include "screen/ansicht.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <utility>
#include <vector>

namespace farnwerk {
namespace {

struct LayoutCase {
  // Largest coordinates, not sizes: an 800 x 600 screen is 799, 599.
  int16_t maxX, maxY;
  // Kopf_Hoehe .. Kopf_Zweidrittel in declaration order of the table of values.
  std::vector<int> expected;
};

// The vectors are compared position by position, so this order and the expected lists must change
// together.
std::vector<int> Values() {
  return {Kopf_Hoehe, Tafel_Breite, Streifen,    Arbeit_Links,  Tab_Oben,     Tab_Unten,
          Menue_Oben, Knopf_Breite, Knopf_Hoehe, Knopf_Rand,    Titel_X,      Titel_Y,
          Zeile_X,    Zeile_Start,  Zeile_Hoehe, Kopf_X,        Kopf_Y,       Spalte_Breite,
          Breite_55_80, Kopf_Zweidrittel};
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, AllValuesMatchTheScreenSize) {
  const LayoutCase& c = GetParam();
  Layout_Berechnen_Fuer(c.maxX, c.maxY);
  EXPECT_EQ(x, c.maxX);
  EXPECT_EQ(y, c.maxY);
  EXPECT_EQ(Values(), c.expected);
  EXPECT_EQ(Menue_Oben, Tab_Unten + Streifen);
  // The work area is square on 4:3 screens.
  EXPECT_EQ(x - Arbeit_Links, y - Kopf_Hoehe - Streifen);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutTable,
    ::testing::Values(
        LayoutCase{799, 599, {30, 230, 20, 250, 70, 329, 349, 105, 40, 7,
                              25, 56, 10, 30, 15, 23, 18, 33, 549, 20}},
        LayoutCase{639, 479, {24, 184, 16, 200, 56, 263, 279, 84, 32, 6,
                              20, 45, 8, 24, 12, 18, 14, 26, 439, 16}}));

TEST(Layout, WorkAreaSizeOf1024x768) {
  // 767 / 20 = 38.35 gives a header of 38 and 1023 / 40 = 25.575 a strip of 26, leaving 767 - 38 -
  // 26 = 703.
  Layout_Berechnen_Fuer(1023, 767);
  EXPECT_EQ(x - Arbeit_Links, 703);
  EXPECT_EQ(y - Kopf_Hoehe - Streifen, 703);
  EXPECT_EQ(Zeile_Hoehe, 19);
}

TEST(Layout, FromTheGraphicsScreen) {
  // Leaves the values of another size behind, so the results below can only come from the second
  // call.
  Layout_Berechnen_Fuer(639, 479);
  Layout_Berechnen();
  EXPECT_EQ(x, 799);
  EXPECT_EQ(y, 599);
  EXPECT_EQ(Arbeit_Links, 250);
  EXPECT_EQ(Kopf_Zweidrittel, 20);
}

// Quotients that fall exactly on .5 go to the even neighbour: 100 / 40 = 2.5, 70 / 20 = 3.5.
TEST(Layout, TiesRoundToEven) {
  Layout_Berechnen_Fuer(100, 70);
  EXPECT_EQ(Streifen, 2);
  EXPECT_EQ(Kopf_Hoehe, 4);
}

// The rounding itself, under every rounding mode the floating-point unit may be left in.
TEST(Layout, RoundingIsHalfToEvenInEveryRoundingMode) {
  const std::pair<double, int16_t> faelle[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {2.4999, 2}, {2.5001, 3},
                                               {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {7.0, 7}};
  for (const int modus : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(modus);
    for (const auto& [v, soll] : faelle) EXPECT_EQ(Layout_Runden(v), soll) << v << " in mode " << modus;
  }
  // The mode outlives the test and would otherwise affect later floating-point work in this
  // thread.
  std::fesetround(FE_TONEAREST);
}

TEST(Ansicht, StartGivesTheInitialViewState) {
  // Each variable starts with a value other than the one expected, so an assignment left out of
  // Ansicht_Start fails the test.
  Fkt_Modus = true;
  Tab_Seite = 1;
  Scroll_X = 33;
  Scroll_Y = -11;
  Massstab = 2.5;
  Fkt_scroll = false;
  Rahmen_Neu = true;
  Programm_Ende = true;
  Leerlauf_Aktiv = false;
  Ansicht_Start();
  EXPECT_FALSE(Fkt_Modus);
  EXPECT_EQ(Tab_Seite, 0);
  EXPECT_EQ(Scroll_X, 0);
  EXPECT_EQ(Scroll_Y, 0);
  EXPECT_EQ(double(Massstab), 1.0);
  EXPECT_TRUE(Fkt_scroll);
  EXPECT_FALSE(Rahmen_Neu);
  EXPECT_FALSE(Programm_Ende);
  EXPECT_TRUE(Leerlauf_Aktiv);
}

}  // namespace
}  // namespace farnwerk
