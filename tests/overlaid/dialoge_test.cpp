// The property dialogs: windows over saved pixels, the cursor handed back, no undo entry; the
// probability arithmetic with locks, the reference switches, the colour grid and the name.
#include "overlaid/dialoge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gedit_fixture.h"
#include "editing/ruecknehmen.h"
#include "model/bereich_speicher.h"
#include "model/verlauf.h"
#include "model/xms_speicher.h"
#include "platform/cp437.h"

namespace farnwerk {
namespace {

using test::Skript;

// Window geometry at 800 x 600.
constexpr int kPw = 249;  // probability, coefficient: winx = x div 4 + 50
// Probability dialog: start cursor, buttons.
constexpr int kP_Start_X = kPw + 240, kP_Start_Y = 280;
constexpr int kP_Ok_X = kPw + 220, kP_Ok_Y = 285;
constexpr int kP_Abbr_X = kPw + 80, kP_Abbr_Y = 285;
constexpr int kP_S_X = kPw + 255, kP_S_Y = 230;
// Lock dialog.
constexpr int kS_Start_X = 299 + 200, kS_Start_Y = 375;
constexpr int kS_Ok_X = 499, kS_Ok_Y = 380;
int Schalter_X(int i) { return 299 + 12 + 24 * (i - 1) + 10; }
constexpr int kS_Oben_Y = 310, kS_Unten_Y = 330;

class DialogTest : public test::GeditTest {
 protected:
  // Skript from the probability dialog's start: type text, then OK.
  static Skript Wahrscheinlichkeit_setzen(const std::string& text) {
    Skript s;
    s.Position(kP_Start_X, kP_Start_Y).Tippe(text).Klick(kP_Ok_X, kP_Ok_Y);
    return s;
  }
  // The lock dialog from the probability dialog: S, the given switches up (+) or down (-), OK.
  static Skript& Sperren_Klicks(Skript& s, const std::vector<int>& schalter) {
    s.Klick(kP_S_X, kP_S_Y).Position(kS_Start_X, kS_Start_Y);
    for (int i : schalter) s.Klick(Schalter_X(std::abs(i)), i > 0 ? kS_Oben_Y : kS_Unten_Y);
    s.Klick(kS_Ok_X, kS_Ok_Y).Position(kP_S_X, kP_S_Y);
    return s;
  }
};

// 1. Every dialog: nothing without region or function; over saved pixels; cursor and undo -------

struct Dialogfall {
  const char* name;
  void (*dialog)();
  bool braucht_Fkt;
  int start_x, start_y;  // where the dialog puts the cursor
  int ende_x, ende_y;    // a button that leaves without change
  int winx, winy, B, H;
};

const Dialogfall kDialoge[] = {
    {"Bezugsbereich", &Bezugsbereich_aendern, true, 450, 160 + 180 - 40, 300, 160 + 180 - 35, 150,
     160, 400, 180},
    {"Wahrscheinlichkeit", &Wahrscheinlichkeit_aendern, true, kP_Start_X, kP_Start_Y, kP_Abbr_X,
     kP_Abbr_Y, kPw, 160, 300, 160},
    {"Funktionsfarbe", &Funktionsfarbe, true, 150 + 292, 160 + 360, 300, 160 + 365, 150, 160, 440,
     400},
    {"MRFS_Name", &MRFS_Name_aendern, false, 390, 280, 230, 285, 150, 160, 300, 160},
};

TEST_F(DialogTest, NothingHappensWithoutRegionOrActiveFunction) {
  for (const Dialogfall& f : kDialoge) {
    for (int fall = 0; fall < 2; ++fall) {
      if (fall == 1) {
        if (!f.braucht_Fkt) continue;
        Bereich_mit({0.5, 0.5});
        Aktiv(0);
      }
      Bild_zeichnen();
      const auto vorher = Schirm();
      const int16_t x0 = mx, y0 = my;
      Skript{}.Setzen();  // any poll of input would run the script out
      f.dialog();
      EXPECT_EQ(Unterschied(Schirm(), vorher), "") << f.name << " case " << fall;
      EXPECT_EQ(mx, x0);
      EXPECT_EQ(my, y0);
      EXPECT_TRUE(Cursor_Sichtbar());
      if (Arbeitsbereich != nullptr) {
        Bereich_Frei(Arbeitsbereich);
        Arbeitsbereich = nullptr;
        Rahmen_freigeben();
        Rahmen_init();
      }
      Anzahl_Bereiche = 0;
      Aktiver_Bereich = 0;
    }
  }
}

TEST_F(DialogTest, EveryDialogOpensOverSavedPixelsAndHandsTheCursorBack) {
  for (const Dialogfall& f : kDialoge) {
    SCOPED_TRACE(f.name);
    Bereich_mit({0.25, 0.25, 0.5});
    Bild_zeichnen(120, 200);
    const auto vorher = Schirm();
    const auto rueck = Rueckbytes();
    const uint32_t heap = MaxAvail();

    // Shown: the script runs out inside the dialog's loop.
    Skript{}.Setzen();
    ASSERT_TRUE(Laeuft_bis_Skriptende(f.dialog));
    EXPECT_NE(Fenster[2].Handle, 0);
    EXPECT_EQ(test::PixelIndex(f.winx + 10, f.winy + 40), F_Fenster);
    EXPECT_EQ(test::PixelIndex(f.winx + f.B - 2, f.winy + f.H / 2), 63);  // the frame's shadow
    EXPECT_EQ(mx, f.start_x);
    EXPECT_EQ(my, f.start_y);
    Png(std::string("dialog_") + f.name);
    Close_Text_Win(2, static_cast<uint16_t>(f.winx), static_cast<uint16_t>(f.winy));

    // Run through and left with the button that changes nothing.
    Bild_zeichnen(120, 200);
    Skript s;
    s.Position(f.start_x, f.start_y).Klick(f.ende_x, f.ende_y).Setzen();
    f.dialog();
    EXPECT_TRUE(platform::ScriptFinished());
    EXPECT_EQ(Unterschied(Schirm(), vorher), "");
    EXPECT_EQ(mx, 120);
    EXPECT_EQ(my, 200);
    EXPECT_TRUE(Cursor_Sichtbar());
    EXPECT_EQ(Fenster[2].Handle, 0);
    EXPECT_EQ(MaxAvail(), heap);
    EXPECT_EQ(Rueckbytes(), rueck);
    EXPECT_DOUBLE_EQ(P(3), 0.5);

    Bereich_Frei(Arbeitsbereich);
    Arbeitsbereich = nullptr;
    Rahmen_freigeben();
    Rahmen_init();
  }
}

TEST_F(DialogTest, AWindowWithoutRoomForItsBackgroundLeavesTheScreenAlone) {
  Bereich_mit({0.5, 0.5});
  Bild_zeichnen(120, 200);
  const auto vorher = Schirm();
  // Too little heap for one stripe of any dialog's background.
  const uint32_t n = MaxAvail() - 100;
  void* fueller = Heap_Belegen_Platz(n, 1);
  for (const Dialogfall& f : kDialoge) {
    SCOPED_TRACE(f.name);
    Skript{}.Setzen();
    f.dialog();
    EXPECT_EQ(Unterschied(Schirm(), vorher), "");
    EXPECT_EQ(mx, 120);
    EXPECT_TRUE(Cursor_Sichtbar());
  }
  Heap_Freigeben(fueller, n);
}

// Enter ends every dialog taking what was chosen or typed, Esc ends it leaving the function as
// it was; either way the window closes and the cursor goes back.
TEST_F(DialogTest, EnterTakesAndEscDropsInEveryDialog) {
  const double d = 1.0 / 3;
  struct Fall {
    const char* name;
    void (*dialog)();
    std::function<void(Skript&)> eingabe;  // from the dialog's own start
    std::function<void()> pruefen;
    bool unveraendert;  // the screen is as before
  };
  auto Koeff_b = [] { Koeffizient_aendern(1); };
  const Fall faelle[] = {
      {"reference, Enter", &Bezugsbereich_aendern,
       [](Skript& s) { s.Position(450, 300).Klick(280, 235).Taste(platform::kEnter); },
       [] { EXPECT_EQ(Fkt(1).Bereich, 'B'); }, false},
      {"reference, Esc after a switch", &Bezugsbereich_aendern,
       [](Skript& s) { s.Position(450, 300).Klick(280, 235).Taste(platform::kEsc); },
       [] { EXPECT_EQ(Fkt(1).Bereich, 'A'); }, true},
      {"probability, Enter", &Wahrscheinlichkeit_aendern,
       [](Skript& s) { s.Position(kP_Start_X, kP_Start_Y).Tippe("0.5").Taste(platform::kEnter); },
       [] {
         EXPECT_NEAR(P(1), 0.5, 1e-9);
         EXPECT_NEAR(P(2), 0.25, 1e-9);
       },
       false},
      {"probability, Esc", &Wahrscheinlichkeit_aendern,
       [](Skript& s) { s.Position(kP_Start_X, kP_Start_Y).Tippe("0.5").Taste(platform::kEsc); },
       [d] { EXPECT_EQ(P(1), double(real(d))); }, true},
      {"locks, Enter keeps the switch", &Wahrscheinlichkeit_aendern,
       [](Skript& s) {
         s.Position(kP_Start_X, kP_Start_Y).Klick(kP_S_X, kP_S_Y).Position(kS_Start_X, kS_Start_Y);
         s.Klick(Schalter_X(2), kS_Oben_Y).Taste(platform::kEnter).Taste(platform::kEsc);
       },
       [] { EXPECT_TRUE(Sperre[2]); }, true},
      {"locks, Esc drops the switch", &Wahrscheinlichkeit_aendern,
       [](Skript& s) {
         s.Position(kP_Start_X, kP_Start_Y).Klick(kP_S_X, kP_S_Y).Position(kS_Start_X, kS_Start_Y);
         s.Klick(Schalter_X(2), kS_Oben_Y).Taste(platform::kEsc).Taste(platform::kEsc);
       },
       [] { EXPECT_FALSE(Sperre[2]); }, true},
      {"colour, Enter", &Funktionsfarbe,
       [](Skript& s) { s.Position(442, 520).Klick(295, 210).Taste(platform::kEnter); },
       [] { EXPECT_EQ(Fkt(1).Farbe, 69); }, false},
      {"colour, Esc after a square", &Funktionsfarbe,
       [](Skript& s) { s.Position(442, 520).Klick(295, 210).Taste(platform::kEsc); },
       [] { EXPECT_EQ(Fkt(1).Farbe, 128); }, true},
      {"name, Enter", &MRFS_Name_aendern,
       [](Skript& s) { s.Position(390, 280).Tippe("Farn").Taste(platform::kEnter); },
       [] { EXPECT_EQ(Arbeitsbereich->Name.str(), "Farn"); }, false},
      {"name, Esc", &MRFS_Name_aendern,
       [](Skript& s) { s.Position(390, 280).Tippe("Farn").Taste(platform::kEsc); },
       [] { EXPECT_EQ(Arbeitsbereich->Name.str(), "noname.ifs"); }, true},
      {"coefficient, Enter", Koeff_b,
       [](Skript& s) { s.Position(kP_Start_X, kP_Start_Y).Tippe("-0,125").Taste(platform::kEnter); },
       [] { EXPECT_EQ(double(Fkt(1).Lin->b), -0.125); }, false},
      {"coefficient, Esc", Koeff_b,
       [](Skript& s) { s.Position(kP_Start_X, kP_Start_Y).Tippe("0.5").Taste(platform::kEsc); },
       [] { EXPECT_EQ(double(Fkt(1).Lin->b), 0.0); }, true},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Bereich_mit({d, d, d}, 2);
    Aktiv(1);
    Fkt(1).Farbe = 128;
    Bild_zeichnen(120, 200);
    const auto vorher = Schirm();
    Skript s;
    f.eingabe(s);
    s.Setzen();
    f.dialog();
    EXPECT_TRUE(platform::ScriptFinished());
    f.pruefen();
    if (f.unveraendert) {
      EXPECT_EQ(Unterschied(Schirm(), vorher), "");
    }
    EXPECT_EQ(mx, 120);
    EXPECT_EQ(my, 200);
    EXPECT_TRUE(Cursor_Sichtbar());
    EXPECT_EQ(Fenster[2].Handle, 0);
    EXPECT_EQ(Fenster[3].Handle, 0);
    Bereich_Frei(Arbeitsbereich);
    Arbeitsbereich = nullptr;
    Rahmen_freigeben();
    Rahmen_init();
  }
}

// 2. Probability ------------------------------------------------------------------------------

struct pFall {
  const char* name;
  std::vector<double> p;
  uint8_t aktiv;
  std::vector<int> sperren;  // switches clicked in the lock dialog (+ up, - down); none: no visit
  std::string text;
  std::vector<double> erwartet;
};

// F1 in an edit line asks for the dialog's own help topic and the editing goes on after it.
TEST_F(DialogTest, F1InAnEditLineShowsItsTopicAndEditingGoesOn) {
  const double d = 1.0 / 3;
  struct Fall {
    const char* name;
    void (*dialog)();
    uint8_t thema;
  };
  const Fall faelle[] = {
      {"probability", &Wahrscheinlichkeit_aendern, Hilfe_Wahrscheinlichkeit},
      {"coefficient", [] { Koeffizient_aendern(4); }, Hilfe_Koeffizienten},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Bereich_mit({d, d, d});
    Aktiv(1);
    Bild_zeichnen(100, 150);
    Fenster_Start();
    Skript s;
    s.Position(kP_Start_X, kP_Start_Y).Taste(platform::kF1).Tippe("0.5").Taste(platform::kEnter).Setzen();
    f.dialog();
    EXPECT_TRUE(platform::ScriptFinished());
    EXPECT_EQ(Hilfe_Gefragt(), std::vector<uint8_t>{f.thema});
    EXPECT_NEAR(f.thema == Hilfe_Wahrscheinlichkeit ? P(1) : double(Fkt(1).Lin->e), 0.5, 1e-9);
  }
}

TEST_F(DialogTest, ProbabilityTableOfCases) {
  const double d = 1.0 / 3;
  const pFall faelle[] = {
      {"others scaled", {d, d, d}, 1, {}, "0.5         ", {0.5, 0.25, 0.25}},
      {"one locked", {d, d, d}, 1, {2}, "0.5         ", {0.5, d, 1 - 0.5 - d}},
      {"locked then unlocked", {d, d, d}, 1, {2, -2}, "0.5         ", {0.5, 0.25, 0.25}},
      {"not a number gives 0", {0.5, 0.25, 0.25}, 1, {}, ".           ", {0, 0.5, 0.5}},
      {"empty text gives 0", {0.5, 0.25, 0.25}, 3, {}, "            ", {2.0 / 3, 1.0 / 3, 0}},
      {"exactly 1 leaves the others 0", {d, d, d}, 1, {}, "1           ", {1, 0, 0}},
      {"exactly what the locks leave", {0.5, 0.25, 0.25}, 1, {2}, "0.75        ", {0.75, 0.25, 0}},
      {"single function", {1}, 1, {}, "0.7         ", {0.7}},
      // The rest to scale is 0: the unlocked functions share what is left equally.
      {"rest from zero shared", {1, 0, 0}, 1, {}, "0.6         ", {0.6, 0.2, 0.2}},
      {"all others locked", {0.5, 0.5, 0}, 1, {2}, "0.3         ", {0.3, 0.5, 0.2}},
      {"a lock of a missing function changes nothing", {d, d, d}, 1, {5}, "0.5         ",
       {0.5, 0.25, 0.25}},
  };
  for (const pFall& f : faelle) {
    SCOPED_TRACE(f.name);
    Bereich_mit(f.p);
    Aktiv(f.aktiv);
    Fkt_scroll = true;
    Tab_Seite = 1;
    Bild_zeichnen(100, 150);
    Skript s;
    s.Position(kP_Start_X, kP_Start_Y);
    if (!f.sperren.empty()) Sperren_Klicks(s, f.sperren);
    s.Tippe(f.text).Klick(kP_Ok_X, kP_Ok_Y).Setzen();
    Wahrscheinlichkeit_aendern();
    EXPECT_TRUE(platform::ScriptFinished());
    for (size_t i = 0; i < f.erwartet.size(); ++i)
      EXPECT_NEAR(P(static_cast<uint8_t>(i + 1)), f.erwartet[i], 1e-9) << "function " << i + 1;
    // Back where it was, whether or not the lock dialog was visited.
    EXPECT_EQ(mx, 100);
    EXPECT_EQ(my, 150);
    EXPECT_TRUE(Cursor_Sichtbar());
    EXPECT_EQ(Fenster[2].Handle, 0);
    EXPECT_EQ(Fenster[3].Handle, 0);
    // The p(F) cells show the new values: the screen is a fresh drawing of the model, up to
    // the right end of the cells the dialog redraws (x div 4 - 1; the table click redraws the rest).
    MouseWeg();
    auto nachher = Schirm();
    Bild_zeichnen(100, 150);
    MouseWeg();
    auto frisch = Schirm();
    for (int py = 0; py < 600; ++py)
      for (int px = 199; px <= 230; ++px) nachher[py * 800 + px] = frisch[py * 800 + px] = 0;
    EXPECT_EQ(Unterschied(nachher, frisch), "");
    Bereich_Frei(Arbeitsbereich);
    Arbeitsbereich = nullptr;
    Rahmen_freigeben();
    Rahmen_init();
  }
}

// A value below 0, above 1 or above what the locked functions leave is refused with one line
// under the edit box naming the values taken; nothing changes and the dialog stays open.
TEST_F(DialogTest, ProbabilityOutsideWhatIsLeftIsRefusedWithOneLine) {
  struct Fall {
    const char* name;
    std::vector<double> p;
    std::vector<int> sperren;
    std::string text;
  };
  const double d = 1.0 / 3;
  const Fall faelle[] = {
      {"above 1", {d, d, d}, {}, "1.5         "},
      {"negative", {d, d, d}, {}, "-0.2        "},
      {"above what the locks leave", {0.25, 0.5, 0.25}, {2}, "0.6         "},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Bereich_mit(f.p);
    Aktiv(1);
    Bild_zeichnen(100, 150);
    const test::Rect zeile{kPw + 10, 160 + 80, kPw + 225, 160 + 104};
    Skript s;
    s.Position(kP_Start_X, kP_Start_Y);
    if (!f.sperren.empty()) Sperren_Klicks(s, f.sperren);
    s.Tippe(f.text).Klick(kP_Ok_X, kP_Ok_Y).Setzen();
    ASSERT_TRUE(Laeuft_bis_Skriptende(&Wahrscheinlichkeit_aendern));
    EXPECT_NE(Fenster[2].Handle, 0) << "the dialog stays open";
    EXPECT_GT(test::CountIndex(zeile, F_Text), 40) << "the line under the edit box";
    for (size_t i = 0; i < f.p.size(); ++i)
      EXPECT_EQ(P(static_cast<uint8_t>(i + 1)), double(real(f.p[i]))) << "function " << i + 1;
    Png(std::string("dialog_p_verweigert_") + (f.sperren.empty() ? "1" : "gesperrt"));
    Close_Text_Win(2, static_cast<uint16_t>(kPw), 160);
    Bereich_Frei(Arbeitsbereich);
    Arbeitsbereich = nullptr;
    Rahmen_freigeben();
    Rahmen_init();
  }
}

TEST_F(DialogTest, CancelKeepsProbabilitiesAndTheLocksAreGoneAtTheNextOpening) {
  const double d = 1.0 / 3;
  Bereich_mit({d, d, d});
  Aktiv(1);
  Bild_zeichnen(100, 150);
  const auto vorher = Schirm();
  const auto rueck = Rueckbytes();
  Skript s;
  s.Position(kP_Start_X, kP_Start_Y);
  Sperren_Klicks(s, {2, 3});
  s.Tippe("0.9         ").Klick(kP_Abbr_X, kP_Abbr_Y).Setzen();
  Wahrscheinlichkeit_aendern();
  EXPECT_TRUE(Sperre[2] && Sperre[3]);
  for (uint8_t j = 1; j <= 3; ++j) EXPECT_EQ(P(j), double(real(d)));
  EXPECT_EQ(Unterschied(Schirm(), vorher), "");
  EXPECT_EQ(Rueckbytes(), rueck);

  Wahrscheinlichkeit_setzen("0.5         ").Setzen();
  Wahrscheinlichkeit_aendern();
  EXPECT_NEAR(P(2), 0.25, 1e-9);
  EXPECT_NEAR(P(3), 0.25, 1e-9);
  EXPECT_FALSE(Sperre[2] || Sperre[3]);
  EXPECT_TRUE(Sperre[1]);
  EXPECT_EQ(Rueckbytes(), rueck);
}

TEST_F(DialogTest, LockSwitchesFollowTheClicksAndMissingFunctionsStayDim) {
  Bereich_mit({0.5, 0.5});
  Aktiv(1);
  Bild_zeichnen(100, 150);
  Skript s;
  s.Position(kP_Start_X, kP_Start_Y).Klick(kP_S_X, kP_S_Y).Position(kS_Start_X, kS_Start_Y);
  s.Klick(Schalter_X(2), kS_Oben_Y).Klick(Schalter_X(4), kS_Oben_Y);
  // A click on a switch's border line hits nothing.
  s.Klick(299 + 12, kS_Oben_Y).Setzen();
  ASSERT_TRUE(Laeuft_bis_Skriptende(&Wahrscheinlichkeit_aendern));
  Png("dialog_Sperren");
  EXPECT_FALSE(Sperre[1]);
  EXPECT_TRUE(Sperre[2]);
  EXPECT_FALSE(Sperre[4]);
  EXPECT_NE(Fenster[3].Handle, 0);
  // Lever of switch 2 up (locked colour 70), of switch 1 down, switch 4 without function dim.
  const int y0 = 300;
  EXPECT_GT(test::CountIndex({Schalter_X(2) - 5, y0 + 5, Schalter_X(2) + 5, y0 + 18}, 70), 50);
  EXPECT_EQ(test::CountIndex({Schalter_X(1) - 5, y0 + 5, Schalter_X(1) + 5, y0 + 18}, 70), 0);
  EXPECT_EQ(test::CountIndex({Schalter_X(4) - 5, y0 + 5, Schalter_X(4) + 5, y0 + 35}, 70), 0);
}

// 3. Reference region -------------------------------------------------------------------------

TEST_F(DialogTest, ReferenceDialogHeightAndSwitchRows) {
  struct Fall {
    uint8_t bereiche;
    int H;
  };
  for (const Fall& f : {Fall{1, 180}, Fall{5, 180}, Fall{6, 230}, Fall{11, 280}, Fall{15, 280}}) {
    SCOPED_TRACE(int(f.bereiche));
    Bereich_mit({1}, f.bereiche);
    Bild_zeichnen(100, 150);
    Skript{}.Setzen();
    ASSERT_TRUE(Laeuft_bis_Skriptende(&Bezugsbereich_aendern));
    if (f.bereiche == 11) Png("dialog_Bezugsbereich_11");
    // Bottom shadow of the window at 160 + H - 2, window colour just above the shadow.
    EXPECT_EQ(test::PixelIndex(300, 160 + f.H - 2), 63);
    EXPECT_EQ(test::PixelIndex(160, 160 + f.H - 6), F_Fenster);
    EXPECT_EQ(my, 160 + f.H - 40);
    // The last switch stands in row (n - 1) div 5, column (n - 1) mod 5; the next cell is empty.
    const int k = (f.bereiche - 1) % 5, r = (f.bereiche - 1) / 5;
    const int sx = 150 + 37 + 68 * k, sy = 160 + 60 + 50 * r;
    EXPECT_EQ(test::PixelIndex(sx + 1, sy + 1), F_Text);
    if (k < 4) {
      EXPECT_EQ(test::PixelIndex(sx + 68 + 1, sy + 1), F_Fenster);
    }
    Close_Text_Win(2, 150, 160);
    Bereich_Frei(Arbeitsbereich);
    Arbeitsbereich = nullptr;
    Rahmen_freigeben();
    Rahmen_init();
  }
}

TEST_F(DialogTest, ReferenceSwitchTakesEffectAtOnceAndTheLastClickStays) {
  Bereich_mit({0.5, 0.5}, 7);
  Aktiv(2);
  Bild_zeichnen(100, 150);
  const auto rueck = Rueckbytes();
  auto mitte = [](int i) {
    return std::pair<int, int>{150 + 37 + 68 * ((i - 1) % 5) + 25, 160 + 60 + 50 * ((i - 1) / 5) + 15};
  };
  const int H = 230;
  Skript s;
  s.Position(450, 160 + H - 40);
  s.Klick(mitte(7).first, mitte(7).second);
  s.Klick(150 + 37, mitte(3).second);  // on switch 3's left border line: nothing
  s.Klick(mitte(3).first, mitte(3).second);
  s.Klick(300, 160 + H - 35).Setzen();
  Bezugsbereich_aendern();
  EXPECT_TRUE(platform::ScriptFinished());
  EXPECT_EQ(Fkt(2).Bereich, 'C');
  EXPECT_EQ(Fkt(1).Bereich, 'A');
  EXPECT_EQ(Rueckbytes(), rueck);
  EXPECT_EQ(mx, 100);
  EXPECT_EQ(my, 150);
}

// 4. Colour -----------------------------------------------------------------------------------

TEST_F(DialogTest, ColourGridCornersAndTheSelectionFrame) {
  struct Fall {
    uint8_t farbe;
    int zeile, spalte;
  };
  for (const Fall& f : {Fall{64, 0, 0}, Fall{79, 0, 15}, Fall{255, 11, 15}, Fall{128, 4, 0}}) {
    SCOPED_TRACE(int(f.farbe));
    Bereich_mit({1});
    Fkt(1).Farbe = f.farbe;
    Bild_zeichnen(100, 150);
    Skript{}.Setzen();
    ASSERT_TRUE(Laeuft_bis_Skriptende(&Funktionsfarbe));
    const int qx = 150 + 20 + 25 * f.spalte, qy = 160 + 40 + 25 * f.zeile;
    EXPECT_EQ(test::PixelIndex(qx + 10, qy + 10), f.farbe);
    // The 3-pixel frame around that square, in the text colour, and none around its neighbour.
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(test::PixelIndex(qx - t, qy + 10), F_Text) << t;
    EXPECT_EQ(test::PixelIndex(qx + 10, qy + 20 + 2), F_Text);
    EXPECT_EQ(test::PixelIndex(qx + 10, qy - 4), F_Fenster);  // the gap above is left free
    EXPECT_EQ(test::PixelIndex(qx + 10, qy - 5), f.zeile == 0 ? F_Fenster : f.farbe - 16);
    Close_Text_Win(2, 150, 160);
    Bereich_Frei(Arbeitsbereich);
    Arbeitsbereich = nullptr;
    Rahmen_freigeben();
    Rahmen_init();
  }
}

TEST_F(DialogTest, ColourClicksSelectIncludingGapsAndBeendenTakesTheLast) {
  Bereich_mit({1});
  Fkt(1).Farbe = 128;
  Bild_zeichnen(100, 150);
  const auto rueck = Rueckbytes();
  Skript s;
  s.Position(442, 520);
  s.Klick(150 + 20 + 25 * 3 + 10, 160 + 40 + 25 * 2 + 10);  // row 2, column 3: colour 99
  s.Klick(150 + 20 + 25 * 5 + 22, 160 + 40 + 25 * 7 + 23);  // a gap: the square up-left, row 7 col 5
  s.Klick(150 + 20, 160 + 100);                              // on the grid's left edge: nothing
  s.Klick(300, 525).Setzen();
  Funktionsfarbe();
  EXPECT_TRUE(platform::ScriptFinished());
  EXPECT_EQ(Fkt(1).Farbe, 64 + 7 * 16 + 5);
  EXPECT_EQ(Rueckbytes(), rueck);
  EXPECT_EQ(mx, 100);
}

TEST_F(DialogTest, ColourBelowTheGridDrawsNoFrameOutsideTheWindowAndStays) {
  Bereich_mit({1});
  Fkt(1).Farbe = 5;
  Bild_zeichnen(100, 150);
  const auto vorher = Schirm();
  Skript s;
  s.Position(442, 520).Klick(300, 525).Setzen();
  Funktionsfarbe();
  EXPECT_EQ(Fkt(1).Farbe, 5);
  EXPECT_EQ(Unterschied(Schirm(), vorher), "");
}

// 5. Name -------------------------------------------------------------------------------------

TEST_F(DialogTest, NameIsEditedAndShownInTheTitle) {
  Bereich_mit({1});
  Bild_zeichnen(100, 150);
  Skript s;
  // The old name opens selected: typing replaces it.
  s.Position(390, 280).Tippe("Farn_2.ifs").Klick(370, 285).Setzen();
  MRFS_Name_aendern();
  EXPECT_EQ(Arbeitsbereich->Name.str(), "Farn_2.ifs");
  // The title box shows the new name exactly as a fresh title does.
  MouseWeg();
  const auto nachher = Schirm();
  Titelkasten();
  Titel_zeigen('A', "Farn_2.ifs");
  EXPECT_EQ(Unterschied(nachher, Schirm()), "");

  MouseHer();
  Skript t;
  t.Position(390, 280).Tippe("xyz").Klick(230, 285).Setzen();
  MRFS_Name_aendern();
  EXPECT_EQ(Arbeitsbereich->Name.str(), "Farn_2.ifs");
}

// 6. History ----------------------------------------------------------------------------------

// Every dialog change is one step of the history (the main loop closes a step around the click
// that opened it); leaving without a change is none. Back gives the model before, forward after.
TEST_F(DialogTest, EachDialogChangeIsOneStepAndALeaveWithoutChangeNone) {
  const double d = 1.0 / 3;
  struct Fall {
    const char* name;
    void (*dialog)();
    std::function<void(Skript&)> eingabe;
    bool schritt;
  };
  auto Koeff_b = [] { Koeffizient_aendern(1); };
  const Fall faelle[] = {
      {"reference", &Bezugsbereich_aendern,
       [](Skript& s) { s.Position(450, 300).Klick(280, 235).Taste(platform::kEnter); }, true},
      {"reference, Esc", &Bezugsbereich_aendern,
       [](Skript& s) { s.Position(450, 300).Klick(280, 235).Taste(platform::kEsc); }, false},
      {"probability", &Wahrscheinlichkeit_aendern,
       [](Skript& s) { s = Wahrscheinlichkeit_setzen("0.5"); }, true},
      {"probability with a lock", &Wahrscheinlichkeit_aendern,
       [](Skript& s) {
         s.Position(kP_Start_X, kP_Start_Y);
         Sperren_Klicks(s, {2});
         s.Tippe("0.5").Klick(kP_Ok_X, kP_Ok_Y);
       },
       true},
      {"probability, cancel", &Wahrscheinlichkeit_aendern,
       [](Skript& s) { s.Position(kP_Start_X, kP_Start_Y).Tippe("0.5").Klick(kP_Abbr_X, kP_Abbr_Y); },
       false},
      {"colour", &Funktionsfarbe,
       [](Skript& s) { s.Position(442, 520).Klick(295, 210).Taste(platform::kEnter); }, true},
      {"name", &MRFS_Name_aendern,
       [](Skript& s) { s.Position(390, 280).Tippe("Farn").Taste(platform::kEnter); }, true},
      {"coefficient", Koeff_b,
       [](Skript& s) { s.Position(kP_Start_X, kP_Start_Y).Tippe("-0,125").Taste(platform::kEnter); },
       true},
      {"coefficient, Esc", Koeff_b,
       [](Skript& s) { s.Position(kP_Start_X, kP_Start_Y).Tippe("0.5").Taste(platform::kEsc); }, false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Bereich_mit({d, d, d}, 2);
    // Region B parked in a block of its own, so the history sees the whole model.
    Bereichs_Rec B;
    B.Buchstabe = 'B';
    B.Name.set("b.ifs");
    B.Rahmen = Vorgaben.Def_Rahmen;
    std::vector<uint8_t> bild(Bild_Puffer);
    const uint32_t n = Bereich_Bild_Schreiben(B, bild.data());
    Bereich_Handle[2] = XMS_Belegen(Bereich_KB);
    XMS_Kopieren(0, reinterpret_cast<uintptr_t>(bild.data()), Bereich_Handle[2], 0, n / 2);
    Aktiv(1);
    Fkt(1).Farbe = 128;
    Bild_zeichnen(120, 200);
    Verlauf_Leeren();
    std::vector<uint8_t> vorher(Bild_Puffer), nachher(Bild_Puffer);
    vorher.resize(Bereich_Bild_Schreiben(*Arbeitsbereich, vorher.data()));
    Skript s;
    f.eingabe(s);
    s.Setzen();
    Verlauf_Schritt();
    f.dialog();
    Verlauf_Schritt();
    EXPECT_TRUE(platform::ScriptFinished());
    EXPECT_EQ(Verlauf_Zurueck_Moeglich(), f.schritt ? 1u : 0u);
    nachher.resize(Bereich_Bild_Schreiben(*Arbeitsbereich, nachher.data()));
    EXPECT_EQ(nachher != vorher, f.schritt);
    if (f.schritt) {
      Ruecknehmen();
      std::vector<uint8_t> jetzt(Bild_Puffer);
      jetzt.resize(Bereich_Bild_Schreiben(*Arbeitsbereich, jetzt.data()));
      EXPECT_EQ(jetzt, vorher);
      Wiederholen();
      jetzt.resize(Bild_Puffer);
      jetzt.resize(Bereich_Bild_Schreiben(*Arbeitsbereich, jetzt.data()));
      EXPECT_EQ(jetzt, nachher);
    }
    MouseWeg();
    Bereich_Frei(Arbeitsbereich);
    Arbeitsbereich = nullptr;
    XMS_Freigeben(Bereich_Handle[2]);
    Bereich_Handle[2] = 0;
    Verlauf_Leeren();
    Rahmen_freigeben();
    Rahmen_init();
  }
}

}  // namespace
}  // namespace farnwerk
