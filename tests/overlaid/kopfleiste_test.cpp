// The top bar's windows: drop-down menus, questions, the name entry, the list, the end service,
// the captions and the rulers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dienste_fixture.h"
#include "overlaid/einheiten.h"
#include "overlaid/kopfleiste.h"
#include "overlaid/lineale.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::Skript;

namespace fs = std::filesystem;

class Kopfleiste : public test::DiensteTest {};

const std::vector<Menue_Eintrag> kEintraege = {{"Eins", true}, {"Zwei", false}, {"Drei", true}};

struct Menue_Fall {
  const char* name;
  int viertel;
  int klick_zeile;   // entry clicked, -1: a click outside the menu, -2: Esc
  int erwartet;
};

class Menue_Klick : public Kopfleiste, public ::testing::WithParamInterface<Menue_Fall> {};

// A chosen entry comes back; a greyed entry, a click elsewhere or Esc choose nothing. In every
// case the window closes over the pixels it saved and the cursor is hidden again.
TEST_P(Menue_Klick, WaehltUndStelltBildschirmWiederHer) {
  const Menue_Fall& f = GetParam();
  const Menue_Lage l = Menue_Lage_Von(f.viertel, 3);
  const std::vector<uint8_t> vorher = Bildschirm();
  Skript s;
  if (f.klick_zeile >= 0) {
    s.Klick(l.x0 + 40, Menue_Zeile_Y(l, f.klick_zeile) + 8);
    if (f.klick_zeile == 1) s.Klick(600, 400);  // the greyed entry ignored, then out
  } else if (f.klick_zeile == -1) {
    s.Klick(600, 400);
  } else {
    s.Taste(pf::kEsc);
  }
  s.Setzen();
  EXPECT_EQ(Menue_Waehlen(f.viertel, kEintraege), f.erwartet);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_FALSE(Cursor_Sichtbar());
  EXPECT_EQ(Bildschirm(), vorher);
  EXPECT_EQ(Fenster[Fenster_Menue].Handle, 0);
}

const Menue_Fall kMenueFaelle[] = {
    {"ErstesDatei", 0, 0, 0}, {"DrittesBild", 1, 2, 2}, {"GrauNichts", 2, 1, -1},
    {"Ausserhalb", 0, -1, -1}, {"Esc", 2, -2, -1},
};
INSTANTIATE_TEST_SUITE_P(Faelle, Menue_Klick, ::testing::ValuesIn(kMenueFaelle),
                         [](const auto& i) { return std::string(i.param.name); });

struct Frage_Fall {
  const char* name;
  int knopf;   // button clicked, -1 Enter, -2 Esc, -3 the key in taste
  int erwartet;
  uint8_t taste = 0;
};
class Frage_Antwort : public Kopfleiste, public ::testing::WithParamInterface<Frage_Fall> {};

TEST_P(Frage_Antwort, KnopfOderTaste) {
  const Frage_Fall& f = GetParam();
  const std::string zeile = pf::Cp437("Änderungen speichern?");
  const std::vector<uint8_t> vorher = Bildschirm();
  Skript s;
  if (f.knopf >= 0) {
    const Knopf_Lage k = Frage_Knopf(zeile, 3, f.knopf);
    s.Klick(k.x0 - 30, k.y0 - 30);  // beside the buttons: nothing happens
    s.Klick((k.x0 + k.x1) / 2, (k.y0 + k.y1) / 2);
  } else if (f.knopf == -3) {
    s.Taste('x');  // no button starts with it: ignored
    s.Taste(f.taste);
  } else {
    s.Taste(f.knopf == -1 ? pf::kEnter : pf::kEsc);
  }
  s.Setzen();
  EXPECT_EQ(Frage(zeile, {"Ja", "Nein", "Abbrechen"}), f.erwartet);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_FALSE(Cursor_Sichtbar());
  EXPECT_EQ(Bildschirm(), vorher);
}

const Frage_Fall kFrageFaelle[] = {
    {"Ja", 0, 0}, {"Nein", 1, 1}, {"Abbrechen", 2, 2}, {"Enter", -1, 0}, {"Esc", -2, 2},
    {"TasteJ", -3, 0, 'j'}, {"TasteN", -3, 1, 'N'}, {"TasteA", -3, 2, 'a'},
};
INSTANTIATE_TEST_SUITE_P(Faelle, Frage_Antwort, ::testing::ValuesIn(kFrageFaelle),
                         [](const auto& i) { return std::string(i.param.name); });

// The name entry is the dialogs' edit line in text mode: characters outside it beep, blanks
// are taken out, the line keeps to its length, Enter and "OK" take it, Esc and "Abbrechen" keep
// the old name; the window closes over its pixels with the cursor hidden where it was.
TEST_F(Kopfleiste, NamenEingabe) {
  struct Fall {
    const char* name;
    const char* alt;
    Skript skript;
    bool ok;
    const char* erwartet;
  };
  const int oben = 160 + 125;  // the buttons' middle row; window at (x div 4 + 50, 160), 300 wide
  const int ok_x = 799 / 4 + 50 + 225, abbrechen_x = 799 / 4 + 50 + 75;
  const Fall faelle[] = {
      {"End, Backspace, typed with refused characters", "alt.mfs",
       Skript{}.Taste(pf::kEnd).Taste(pf::kBackspace).Taste(pf::kBackspace).Taste(pf::kBackspace)
           .Tippe("/x y:z").Taste(pf::kEnter),
       true, "alt.xyz"},
      {"Esc keeps the old name", "b", Skript{}.Tippe("abcdefghijklmnop").Taste(pf::kEsc), false, "b"},
      {"the length is capped", "b",
       Skript{}.Taste(pf::kEnd).Tippe("abcdefghijklmnop").Taste(pf::kEnter), true, "babcdefghijk"},
      {"OK takes the line", "alt", Skript{}.Tippe("neu").Klick(ok_x, oben), true, "neu"},
      {"Abbrechen keeps the old", "alt", Skript{}.Tippe("neu").Klick(abbrechen_x, oben), false, "alt"},
      {"a line of blanks is no name", "abc", Skript{}.Tippe("   ").Taste(pf::kEnter), false, "abc"},
  };
  const std::vector<uint8_t> vorher = Bildschirm();
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    mx = 500;
    my = 290;
    Skript s = f.skript;
    s.Setzen();
    std::string name = f.alt;
    EXPECT_EQ(Namen_Eingeben("Name", name, 12), f.ok);
    EXPECT_TRUE(pf::ScriptFinished());
    EXPECT_EQ(name, f.erwartet);
    EXPECT_FALSE(Cursor_Sichtbar());
    EXPECT_EQ(mx, 500);
    EXPECT_EQ(my, 290);
    EXPECT_EQ(Bildschirm(), vorher);
  }
}

// Lines wider than their window, as they were seen: a long message (wrapped onto more lines),
// a list row with a file's error and a long system name (cut at the rows' edge). Nothing is
// drawn beside the window, and closing it leaves the screen as it was.
TEST_F(Kopfleiste, LangeZeilenBleibenImFenster) {
  const std::string lang = pf::Cp437(
      "Kein Bereich ist exportierbar. Nicht exportiert: A (nichtlinear), B (Bezug auf A), "
      "C (nichtlinear), D (Bezug auf C), E (keine Funktion)");
  const std::vector<std::string> zeilen = {
      "fehler (Zahl der Werte ist kein Vielfaches von 7 (a b c d e f p))",
      "Ein_sehr_langer_Systemname_der_nicht_in_die_Liste_passt", "kurz"};
  struct Fall {
    const char* name;
    std::function<void()> zeigen;
    const char* fenster;
  };
  const Fall faelle[] = {
      {"message", [&] { Meldung(lang); }, "frage"},
      {"question", [&] { Frage(lang, {"Ja", "Nein"}); }, "frage"},
      {"list", [&] { Liste_Waehlen("System laden", zeilen); }, "liste"},
      {"list_title", [&] { Liste_Waehlen(lang, zeilen); }, "liste"},
  };
  static std::vector<uint8_t> vorher;
  static std::string befund, bild;
  vorher = Bildschirm();
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    befund = "not seen";
    bild = test::TestOutputDir() + "/lange_zeile_" + f.name + ".png";
    Fenster_Beobachter = [](const char*) {
      befund = test::Nur_Im_Fenster(vorher);
      EXPECT_TRUE(pf::WriteScreenPng(bild));
    };
    Skript{}.Taste(pf::kEsc).Setzen();
    f.zeigen();
    Fenster_Beobachter = nullptr;
    EXPECT_TRUE(pf::ScriptFinished());
    EXPECT_EQ(befund, "");
    EXPECT_EQ(Bildschirm(), vorher);
  }
  // The message shows all of its text: the window grew by the lines it was broken into.
  const Knopf_Lage einzeilig = Frage_Knopf("kurz", 1, 0), lang_k = Frage_Knopf(lang, 1, 0);
  EXPECT_GT(lang_k.y1 - einzeilig.y1, 0);
}

// The list scrolls by its buttons and keys; a click picks the row under the cursor.
TEST_F(Kopfleiste, ListeBlaettertUndWaehlt) {
  std::vector<std::string> e;
  for (int i = 0; i < 30; ++i) e.push_back("datei" + std::to_string(i) + ".mfs");
  const Liste_Lage l = Liste_Lage_Holen();
  const std::vector<uint8_t> vorher = Bildschirm();
  Skript s;
  s.Klick((l.runter.x0 + l.runter.x1) / 2, (l.runter.y0 + l.runter.y1) / 2);  // first row 1
  s.Erweitert(pf::kPgDn);                                                      // 13
  s.Erweitert(pf::kPgDn);                                                      // 18 = the last page
  s.Klick(l.x0 + 40, l.zeile_y0 + 2 * Menue_Zeilenhoehe + 5);
  s.Setzen();
  EXPECT_EQ(Liste_Waehlen("Laden", e), 20);
  EXPECT_EQ(Bildschirm(), vorher);

  Skript t;
  t.Position(mx, my).Klick((l.abbrechen.x0 + l.abbrechen.x1) / 2, (l.abbrechen.y0 + l.abbrechen.y1) / 2).Setzen();
  EXPECT_EQ(Liste_Waehlen("Laden", e), -1);
  // A click on an empty row of a short list picks nothing.
  Skript u;
  u.Position(mx, my).Klick(l.x0 + 40, l.zeile_y0 + 5 * Menue_Zeilenhoehe + 5).Taste(pf::kEsc).Setzen();
  EXPECT_EQ(Liste_Waehlen("Laden", {"a.mfs", "b.mfs"}), -1);
}

// The end service asks once. Saved: "Farnwerk beenden?", "Nein" stays, "Ja" ends. Unsaved: one
// question with three answers: "Speichern" saves and ends (a new model asks for its name, and
// leaving that dialog stays), "Verwerfen" ends without saving, "Abbrechen" (or Esc) stays. The
// cursor stays shown.
TEST_F(Kopfleiste, EndeFragtEinmalMitDreiAntworten) {
  const std::string frage = pf::Cp437("Farnwerk beenden?");
  const std::string sichern = pf::Cp437(Ende_Frage_Text);
  auto knopf = [&](const std::string& z, int n, int k, Skript& s) {
    const Knopf_Lage b = Frage_Knopf(z, n, k);
    s.Klick((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
  };
  struct Fall {
    const char* name;
    bool geaendert;
    std::function<void(Skript&)> antwort;
    bool ende;
    bool gespeichert;  // ifs/Noname.mfs written
  };
  const Fall faelle[] = {
      {"saved, Nein", false, [&](Skript& s) { knopf(frage, 2, 1, s); }, false, false},
      {"saved, Ja", false, [&](Skript& s) { knopf(frage, 2, 0, s); }, true, false},
      {"unsaved, Abbrechen", true, [&](Skript& s) { knopf(sichern, 3, 2, s); }, false, false},
      {"unsaved, Esc", true, [&](Skript& s) { s.Taste(pf::kEsc); }, false, false},
      {"unsaved, Verwerfen", true, [&](Skript& s) { knopf(sichern, 3, 1, s); }, true, false},
      {"unsaved, v", true, [&](Skript& s) { s.Taste('v'); }, true, false},
      // Enter saves: the new model's name is offered, Enter takes it, the message is closed.
      {"unsaved, Speichern", true,
       [&](Skript& s) { knopf(sichern, 3, 0, s); s.Taste(pf::kEnter).Taste(pf::kEnter); }, true, true},
      {"unsaved, Speichern, the name left", true,
       [&](Skript& s) { s.Taste(pf::kEnter).Taste(pf::kEsc); }, false, false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    TearDown();
    SetUp();
    if (f.geaendert) Bereich_Mit_Fkt(1);
    MRFS_Name.set("Noname.mfs");
    MouseHer();
    bool ende = false;
    Skript s;
    s.Position(mx, my);
    f.antwort(s);
    s.Setzen();
    Kopf_Menue_4(ende);
    EXPECT_EQ(ende, f.ende);
    EXPECT_TRUE(pf::ScriptFinished());
    EXPECT_TRUE(Cursor_Sichtbar());
    // One question only: the one asked is the last line shown, or the save's message after it.
    if (!f.gespeichert) EXPECT_EQ(Letzte_Zeile(), f.geaendert ? sichern : frage);
    EXPECT_EQ(fs::exists("ifs/Noname.mfs"), f.gespeichert);
    fs::remove("ifs/Noname.mfs");
  }
}

// Captions: each quarter's caption lies inside its own quarter of the top bar.
TEST_F(Kopfleiste, VierTitelInIhrenVierteln) {
  pf::SetFillStyle(pf::SolidFill, 20);
  pf::Bar(1, 1, x - 1, Kopf_Hoehe - 1);
  Kopfleiste_Zeichnen();
  for (int q = 0; q < 4; ++q) {
    const int x0 = q * (x / 4) + 2, x1 = (q + 1) * (x / 4) - 3;
    EXPECT_GT(test::CountIndex({x0, 2, x1, Kopf_Hoehe - 2}, 63), 20) << Kopf_Titel[q];
  }
}

// Ruler steps: 1, 2 or 5 times a power of ten, at least 50 pixels apart.
TEST(Lineal, Schritte) {
  struct Fall {
    double pixel_je_einheit, schritt;
  };
  const Fall faelle[] = {{549, 0.1}, {1098, 0.05}, {549 * 4, 0.05}, {549.0 / 4, 0.5},
                         {549.0 / 64, 10}, {500, 0.1}, {499, 0.2}};
  for (const Fall& f : faelle)
    EXPECT_NEAR(Lineal_Schritt(f.pixel_je_einheit), f.schritt, 1e-12) << f.pixel_je_einheit;
  EXPECT_EQ(Lineal_Schritt(0), 1.0);
  EXPECT_STREQ(Lineal_Text(0.30000000000000004, 0.1), "0.3");
  EXPECT_STREQ(Lineal_Text(-1e-17, 0.1), "0.0");
  EXPECT_STREQ(Lineal_Text(10, 5), "10");
}

// The rulers follow the pan: the zero tick sits where unit coordinate 0 is drawn, and nothing
// outside the two strips' ruler parts (arrow fields included) is touched.
TEST_F(Kopfleiste, LinealeFolgenDemSchwenkenUndBleibenInDenStreifen) {
  for (int16_t sx : {int16_t(0), int16_t(-33), int16_t(55)}) {
    Scroll_X = sx;
    Scroll_Y = static_cast<int16_t>(-sx);
    const std::vector<uint8_t> vorher = Bildschirm();
    Zeige_Scroll_X();
    Zeige_Scroll_Y();
    const std::vector<uint8_t> nachher = Bildschirm();
    for (int yy = 0; yy < 600; ++yy)
      for (int xx = 0; xx < 800; ++xx) {
        const bool unten = xx > Arbeit_Links && xx < x - Streifen && yy > y - Streifen && yy < y;
        const bool links = xx > Tafel_Breite && xx < Arbeit_Links && yy > Kopf_Hoehe + Streifen &&
                           yy < y - Streifen;
        if (!unten && !links) {
          ASSERT_EQ(nachher[yy * 800 + xx], vorher[yy * 800 + xx]) << xx << "," << yy;
        }
      }
    const int px0 = Arbeit_Links - sx;
    if (px0 > Arbeit_Links && px0 < x - Streifen) {
      EXPECT_EQ(test::PixelIndex(px0, y - Streifen + 1), 63) << sx;
    }
    const int py0 = y - Streifen + Scroll_Y;
    if (py0 > Kopf_Hoehe + Streifen && py0 < y - Streifen) {
      EXPECT_EQ(test::PixelIndex(Arbeit_Links - 1, py0), 63) << sx;
    }
  }
}

// No label is cut at a ruler's ends: wherever the pan and the scale put the ticks, a label that
// does not fit after its tick stands before it, or is left out; so the first and the last pixel
// of each strip's label rows stay clear ("1.0" never shows as "1.", nor "1.5" as "1.!").
TEST_F(Kopfleiste, LinealbeschriftungWirdNieAbgeschnitten) {
  const int x0 = Arbeit_Links + 1, x1 = x - Streifen - 1;          // bottom strip, label rows
  const int ly0 = y - Streifen + 9, ly1 = y - 1;  // below the ticks
  const int vx0 = Tafel_Breite + 1, vx1 = Arbeit_Links - 9;         // left strip, label columns
  const int vy0 = Kopf_Hoehe + Streifen + 1, vy1 = y - Streifen - 1;
  for (double m : {1.0, 0.5, 2.0, 0.25}) {
    Massstab = m;
    for (int s = -60; s <= 60; s += 3) {
      SCOPED_TRACE(std::to_string(m) + " " + std::to_string(s));
      Scroll_X = static_cast<int16_t>(s);
      Scroll_Y = static_cast<int16_t>(-s);
      Zeige_Scroll_X();
      Zeige_Scroll_Y();
      int tinte = 0;
      for (int yy = ly0; yy <= ly1; ++yy) {
        EXPECT_NE(test::PixelIndex(x0, yy), 63) << "cut at the left end, row " << yy;
        EXPECT_NE(test::PixelIndex(x1, yy), 63) << "cut at the right end, row " << yy;
      }
      for (int xx = vx0; xx <= vx1; ++xx) {
        EXPECT_NE(test::PixelIndex(xx, vy0), 63) << "cut at the top, column " << xx;
        EXPECT_NE(test::PixelIndex(xx, vy1), 63) << "cut at the bottom, column " << xx;
      }
      tinte = test::CountIndex({x0, ly0, x1, ly1}, 63);
      EXPECT_GT(tinte, 0) << "no labels at all";
    }
  }
  Massstab = 1.0;
  Scroll_X = Scroll_Y = 0;
}

}  // namespace
}  // namespace farnwerk
