// The table click: which cell opens which dialog on both column pages, selection with the
// redraw of frames and rows, the coefficient dialog with its undo entry, the formula list, and
// clicks that hit nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/ruecknehmen.h"
#include "gedit_fixture.h"
#include "overlaid/einheiten.h"
#include "model/verlauf.h"

namespace farnwerk {
namespace {

using test::Skript;

// Dialog positions at 800 x 600 (probability and coefficient share their window).
constexpr int kStart_X = 489, kStart_Y = 280, kOk_X = 469, kOk_Y = 285, kAbbr_X = 329;

class TabelleKlickTest : public test::GeditTest {
 protected:
  // The baseline's middle of row n of the table.
  static int Zeile_Y(int n) { return Tab_Oben + Zeile_Start + (n - 1) * Zeile_Hoehe + 8; }
  // Under the header text of column k of page seite (0 .. 5, on page 1 p(F) is 4 and ->B 5).
  static int Spalte_X(uint8_t seite, int k) {
    const int c = Kopf_X, p = Spalte_Breite, w = Leer_Breite;
    const int af[6] = {c, c + p, c + 2 * p, c + 3 * p, c + 4 * p + w, c + 5 * p + w};
    const int pf[6] = {c, c + p, c + 2 * p + w, c + 3 * p + w, c + 4 * p + 2 * w + 3,
                       c + 5 * p + 3 * w + 3};
    return (seite == 1 ? pf : af)[k] + 2;
  }
  // The button of the click that reaches Tabelle_Klick at (px, py): pressed, then released.
  static Skript Klick_bei(int px, int py, unsigned taste = 1) {
    MouseWeg();
    mx = static_cast<int16_t>(px);
    my = static_cast<int16_t>(py);
    MouseHer();
    Skript s;
    s.Position(px, py).Druecke(taste).Loslasse(taste);
    return s;
  }
  // The screen (cursor off) and a fresh drawing of the model, compared.
  static std::string Wie_frisch() {
    const int16_t x0 = mx, y0 = my;
    MouseWeg();
    const auto jetzt = Schirm();
    Bild_zeichnen(x0, y0);
    MouseWeg();
    const std::string d = Unterschied(jetzt, Schirm());
    MouseHer();
    return d;
  }
};

struct Zellfall {
  uint8_t seite;
  int spalte;     // column under the header, 0 .. 5
  int koeff;      // coefficient that changes, or -1
  bool p;         // the probability dialog
  bool bezug;     // the reference dialog
};

TEST_F(TabelleKlickTest, EachCellOpensItsDialogAndThePanelIsRedrawn) {
  const Zellfall faelle[] = {
      {0, 0, 0, false, false}, {0, 1, 1, false, false}, {0, 2, 2, false, false},
      {0, 3, 3, false, false}, {0, 4, 4, false, false}, {0, 5, 5, false, false},
      {1, 0, 2, false, false}, {1, 1, 3, false, false}, {1, 2, 4, false, false},
      {1, 3, 5, false, false}, {1, 4, -1, true, false}, {1, 5, -1, false, true},
  };
  // Under the header's start, and further right in the same cell (its right half).
  for (const int dx : {0, Spalte_Breite / 2 - 2})
  for (const Zellfall& f : faelle) {
    SCOPED_TRACE("page " + std::to_string(f.seite) + " column " + std::to_string(f.spalte) + " +" +
                 std::to_string(dx));
    Bereich_mit({0.25, 0.25, 0.5}, 3);
    Tab_Seite = f.seite;
    Bild_zeichnen(600, 450);
    const Lin_Koeff vorher = *Fkt(2).Lin;
    Skript s = Klick_bei(Spalte_X(f.seite, f.spalte) + dx, Zeile_Y(2));
    if (f.bezug)
      s.Position(450, 160 + 180 - 40).Klick(150 + 37 + 68 + 25, 160 + 75).Klick(300, 160 + 145);
    else
      s.Position(kStart_X, kStart_Y).Tippe("0.75        ").Klick(kOk_X, kOk_Y);
    s.Setzen();
    Tabelle_Klick();
    EXPECT_TRUE(platform::ScriptFinished());
    EXPECT_EQ(Aktive_Fkt[1], 2);
    for (int k = 0; k < 6; ++k) {
      const real* a = &vorher.a + k;
      const real* b = &Fkt(2).Lin->a + k;
      if (k == f.koeff)
        EXPECT_DOUBLE_EQ(double(*b), 0.75) << "coefficient " << k;
      else
        EXPECT_TRUE(*a == *b) << "coefficient " << k;
    }
    if (f.p) {
      EXPECT_DOUBLE_EQ(P(2), double(real(0.75)));
      EXPECT_NEAR(P(1), 0.25 / 3, 1e-9);
    }
    EXPECT_EQ(Fkt(2).Bereich, f.bezug ? 'B' : 'A');
    // The step's kind: 3 for a coefficient, as for a transform; a property otherwise.
    EXPECT_EQ(Rueck_Art, f.koeff >= 0 ? 3 : Art_Fkt_Eigenschaft);
    EXPECT_EQ(mx, Spalte_X(f.seite, f.spalte) + dx);
    EXPECT_EQ(my, Zeile_Y(2));
    EXPECT_TRUE(Cursor_Sichtbar());
    EXPECT_EQ(Wie_frisch(), "");
    Bereich_Frei(Arbeitsbereich);
    Arbeitsbereich = nullptr;
    Rahmen_freigeben();
    Rahmen_init();
    Rueck_Art = 0;
  }
}

TEST_F(TabelleKlickTest, CoefficientChangeIsUndoneAsATransformedFunction) {
  Bereich_mit({0.5, 0.5});
  Tab_Seite = 0;
  Bild_zeichnen(600, 450);
  const auto bild_vorher = Schirm();
  Skript s = Klick_bei(Spalte_X(0, 0), Zeile_Y(1));
  s.Position(kStart_X, kStart_Y).Tippe("0.4         ").Klick(kOk_X, kOk_Y).Setzen();
  Tabelle_Klick();
  EXPECT_DOUBLE_EQ(double(Fkt(1).Lin->a), double(real(0.4)));
  // The probabilities follow the areas, as after any transform.
  EXPECT_NEAR(P(1), 0.08 / (0.08 + 0.04), 1e-9);
  EXPECT_EQ(Rueck_Art, 3);
  EXPECT_EQ(Wie_frisch(), "");

  Ruecknehmen();
  EXPECT_DOUBLE_EQ(double(Fkt(1).Lin->a), double(real(0.2)));
  EXPECT_NEAR(P(1), 0.5, 1e-9);
  EXPECT_EQ(Rueck_Art, 0);  // nothing done before it
  (void)bild_vorher;
}

TEST_F(TabelleKlickTest, CoefficientDialogWithoutChangeRecordsNothing) {
  struct Fall {
    const char* name;
    std::string text;
    int knopf_x;
  };
  for (const Fall& f : {Fall{"OK with the text as it was", "", kOk_X},
                        Fall{"Abbrechen", "9           ", kAbbr_X},
                        Fall{"OK with no number", ".           ", kOk_X}}) {
    SCOPED_TRACE(f.name);
    Bereich_mit({0.5, 0.5});
    Aktiv(1);
    Bild_zeichnen(static_cast<int16_t>(Spalte_X(0, 3)), static_cast<int16_t>(Zeile_Y(1)));
    const auto vorher = Schirm();
    const Lin_Koeff k = *Fkt(1).Lin;
    Skript s = Klick_bei(Spalte_X(0, 3), Zeile_Y(1));
    s.Position(kStart_X, kStart_Y).Tippe(f.text).Klick(f.knopf_x, kOk_Y).Setzen();
    Tabelle_Klick();
    EXPECT_TRUE(platform::ScriptFinished());
    EXPECT_TRUE(Fkt(1).Lin->d == k.d);
    EXPECT_EQ(Rueck_Art, 0);
    EXPECT_EQ(Unterschied(Schirm(), vorher), "");
    Bereich_Frei(Arbeitsbereich);
    Arbeitsbereich = nullptr;
    Rahmen_freigeben();
    Rahmen_init();
  }
}

TEST_F(TabelleKlickTest, RightButtonOnARowSelectsAndOpensTheColourDialog) {
  Bereich_mit({0.5, 0.5});
  Bild_zeichnen(600, 450);
  Skript s = Klick_bei(Spalte_X(0, 2), Zeile_Y(1), 2);
  s.Position(442, 520).Klick(150 + 20 + 10, 160 + 40 + 10).Klick(300, 525).Setzen();
  Tabelle_Klick();
  EXPECT_TRUE(platform::ScriptFinished());
  EXPECT_EQ(Aktive_Fkt[1], 1);
  EXPECT_EQ(Fkt(1).Farbe, 64);
  EXPECT_EQ(Fkt(2).Farbe, 128);
  EXPECT_EQ(Rueck_Art, Art_Fkt_Eigenschaft);
  EXPECT_EQ(Wie_frisch(), "");
}

TEST_F(TabelleKlickTest, ClicksThatHitNothingChangeNothing) {
  struct Fall {
    const char* name;
    bool liste;
    int px, py;
  };
  const Fall faelle[] = {
      {"table header", false, 60, Tab_Oben + 10},
      {"row below the last function", false, 60, 0},  // py set below
      {"list: left of the first entry", true, 20, Tab_Oben + 35},
      {"list: between two lines", true, 60, Tab_Oben + 52},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Bereich_mit({0.5, 0.5});
    Aktiv(2);
    Fkt_scroll = !f.liste;
    Bild_zeichnen(600, 450);
    const auto vorher = Schirm();
    const int py = f.py == 0 ? Zeile_Y(3) : f.py;
    Klick_bei(f.px, py).Setzen();
    Tabelle_Klick();
    MouseWeg();
    EXPECT_EQ(Aktive_Fkt[1], 2);
    EXPECT_EQ(mx, f.px);
    EXPECT_EQ(my, py);
    Bild_zeichnen(600, 450);
    EXPECT_EQ(Unterschied(Schirm(), vorher), "");
    Bereich_Frei(Arbeitsbereich);
    Arbeitsbereich = nullptr;
    Rahmen_freigeben();
    Rahmen_init();
  }
  // Nothing loaded: the click is ignored.
  Bild_zeichnen(60, static_cast<int16_t>(Zeile_Y(1)));
  const auto leer = Schirm();
  Klick_bei(60, Zeile_Y(1)).Setzen();
  Tabelle_Klick();
  EXPECT_EQ(Unterschied(Schirm(), leer), "");
}

// Entry i of the formula list: its "f" and its letter.
int Eintrag_X(int i) { return ((i - 1) % 3) * 56 + 52; }
int Buchstabe_X(int i) { return ((i - 1) % 3) * 56 + 78; }
int Eintrag_Y(int i) { return Tab_Oben + ((i - 1) / 3) * 30 + 40 - 5; }

TEST_F(TabelleKlickTest, FormulaListSelectsEntriesAndOpensTheReferenceDialogOnTheLetter) {
  Bereich_mit({0.25, 0.25, 0.25, 0.25}, 2);
  Fkt_scroll = false;
  Aktiv(1);
  Bild_zeichnen(600, 450);

  // A click on entry 4's name only selects it.
  Klick_bei(Eintrag_X(4), Eintrag_Y(4)).Setzen();
  Tabelle_Klick();
  EXPECT_EQ(Aktive_Fkt[1], 4);
  EXPECT_EQ(Wie_frisch(), "");

  // On entry 2's letter: selected, and the reference dialog switches it to B.
  Skript s = Klick_bei(Buchstabe_X(2), Eintrag_Y(2));
  s.Position(450, 160 + 180 - 40).Klick(150 + 37 + 68 + 25, 160 + 75).Klick(300, 160 + 145).Setzen();
  Tabelle_Klick();
  EXPECT_TRUE(platform::ScriptFinished());
  EXPECT_EQ(Aktive_Fkt[1], 2);
  EXPECT_EQ(Fkt(2).Bereich, 'B');
  EXPECT_EQ(Wie_frisch(), "");
}

TEST_F(TabelleKlickTest, FormulaListRowUnderTheBottomHeaderWorksAsATableRow) {
  Bereich_mit({0.5, 0.25, 0.25});
  Aktiv(3);
  Fkt_scroll = false;
  Tab_Seite = 1;
  Bild_zeichnen(600, 450);
  const int zeile_y = Tab_Unten - 70 + Zeile_Start + 8;
  Skript s = Klick_bei(Spalte_X(1, 4), zeile_y);
  s.Position(kStart_X, kStart_Y).Tippe("0.5         ").Klick(kOk_X, kOk_Y).Setzen();
  Tabelle_Klick();
  EXPECT_TRUE(platform::ScriptFinished());
  EXPECT_NEAR(P(3), 0.5, 1e-9);
  EXPECT_NEAR(P(1), 1.0 / 3, 1e-9);
  EXPECT_EQ(Wie_frisch(), "");
}

}  // namespace
}  // namespace farnwerk

namespace farnwerk {
namespace {

TEST_F(TabelleKlickTest, CoefficientDialogShowsTheValueOfItsCell) {
  Bereich_mit({0.5, 0.5});
  Tab_Seite = 0;
  Bild_zeichnen(600, 450);
  Fkt(1).Lin->e = -12.5;
  Klick_bei(Spalte_X(0, 4), Zeile_Y(1)).Setzen();
  ASSERT_TRUE(Laeuft_bis_Skriptende(&Tabelle_Klick));
  Png("dialog_Koeffizient");
  EXPECT_NE(Fenster[2].Handle, 0);
  EXPECT_EQ(OLDTEXT, "-12.50000000");  // as many decimals as fit twelve characters
}

}  // namespace
}  // namespace farnwerk
