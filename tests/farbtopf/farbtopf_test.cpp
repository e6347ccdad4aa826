// Farbtopf's pieces: the line editor driven by scripted keys, the editing-loop keys and the
// info line, the bars and their labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "palette/farben_tab.h"
#include "farbtopf/farbtopf.h"
#include "farbtopf/zeilen_edit.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"

namespace farnwerk {
namespace {

namespace pf = farnwerk::platform;
using test::Skript;

// Graphics open on the headless screen with the run directory's fonts, palette cleared.
class FarbtopfTeil : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    test::FrischerLaufTest::SetUp();
    ASSERT_TRUE(test::GraphikStarten());
    Farbtopf_Start();
  }
  void TearDown() override {
    pf::CloseGraph();
    test::FrischerLaufTest::TearDown();
  }
};

// Line editor ---------------------------------------------------------------------------------------

// Key bytes as the keyboard delivers them: an extended key is 0 followed by its scan code.
std::vector<uint8_t> Ext(uint8_t scan) { return {0, scan}; }
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<uint8_t> Txt(const std::string& s) { return {s.begin(), s.end()}; }
std::vector<uint8_t> Rep(const std::vector<uint8_t>& k, int n) {
  std::vector<uint8_t> r;
  for (int i = 0; i < n; ++i) r = r + k;
  return r;
}
const std::vector<uint8_t> kEnter = {pf::kEnter};
const std::vector<uint8_t> kEsc = {pf::kEsc};
const std::vector<uint8_t> kBs = {pf::kBackspace};

struct EditFall {
  const char* name;
  std::string text;
  uint8_t modus;
  std::vector<uint8_t> keys;
  std::string ergebnis;
  int16_t code;
  int beeps;
};

class ZeilenEditTabelle : public FarbtopfTeil, public ::testing::WithParamInterface<EditFall> {};

TEST_P(ZeilenEditTabelle, Ergebnis) {
  const EditFall& f = GetParam();
  Skript s;
  for (uint8_t k : f.keys) s.Taste(static_cast<char>(k));
  s.Setzen();
  std::string text = f.text;
  int16_t code = 99;
  Zeilen_Edit(text, 11, f.modus, 50, 550, code);
  EXPECT_EQ(text, f.ergebnis);
  EXPECT_EQ(code, f.code);
  EXPECT_EQ(pf::BeepCount(), f.beeps);
  EXPECT_TRUE(pf::ScriptFinished());
}

const EditFall kEditFaelle[] = {
    {"EnterKeeps", "Farben.tab", 0, kEnter, "Farben.tab", 0, 0},
    {"ShortTextPaddedToSix", "ab", 0, kEnter, "ab    ", 0, 0},
    {"EscKeepsOld", "Farben.tab", 0, Txt("xyz") + kEsc, "Farben.tab", -1, 0},
    {"TypeOverFromStart", "Farben.tab", 0, Txt("Neu") + kEnter, "Neuben.tab", 0, 0},
    {"DigitAcceptedSlashBeeps", "Farben.tab", 0, Txt("7/") + kEnter, "7arben.tab", 0, 1},
    {"Position11KeepsReplacing", "", 0, Txt("abcdefghijklm") + kEnter, "abcdefghijm", 0, 0},
    {"EndThenTypeAppends", "Farben.tab", 0, Ext(pf::kEnd) + Txt("x") + kEnter, "Farben.tabx", 0, 0},
    {"RightStopsAt11", "Farben.tab", 0, Rep(Ext(pf::kRight), 15) + Txt("yz") + kEnter,
     "Farben.tabz", 0, 0},
    {"LeftStopsAt1", "Farben.tab", 0, Rep(Ext(pf::kLeft), 3) + Txt("X") + kEnter, "Xarben.tab", 0,
     0},
    {"HomeAfterTyping", "Farben.tab", 0, Txt("ab") + Ext(pf::kHome) + Txt("C") + kEnter,
     "Cbrben.tab", 0, 0},
    {"DelBlanksUnderCursor", "Farben.tab", 0, Rep(Ext(pf::kRight), 3) + Ext(pf::kDel) + kEnter,
     "Far en.tab", 0, 0},
    {"BackspaceAtStartBeeps", "Farben.tab", 0, kBs + kEnter, "Farben.tab", 0, 1},
    {"BackspaceBlanksPrevious", "Farben.tab", 0, Txt("X") + kBs + kEnter, " arben.tab", 0, 0},
    {"BackspaceAllThenType", "Farben.tab", 0,
     Ext(pf::kEnd) + Rep(kBs, 10) + Txt("neu.tab") + kEnter, "neu.tab   ", 0, 0},
    // p lands just behind the last non-blank: the line loses one character.
    {"BackspaceShortensBehindText", "ab", 0,
     Ext(pf::kEnd) + Ext(pf::kRight) + kBs + kEnter, "ab   ", 0, 0},
    {"ExtendedOthersIgnored", "Farben.tab", 0, Ext(pf::kF1) + Ext(pf::kUp) + kEnter, "Farben.tab",
     0, 0},
    {"WholeNumberAccepted", "12", 1, Txt("-5") + kEnter, "-5    ", 0, 0},
    {"WholeNumberLetterBeeps", "12", 1, Txt("a.") + kEnter, "12    ", 0, 2},
    {"WholeNumberNotANumberKeepsText", "12", 1, Ext(pf::kEnd) + Txt("-") + kEnter, "12", 0, 0},
    {"WholeNumberBlanksIgnored", "", 1, Txt("1 2") + kEnter, "1 2   ", 0, 0},
    {"WholeNumberEmptyKeepsText", "7", 1, Txt(" ") + kEnter, "7", 0, 0},
    {"FractionAccepted", "", 2, Txt("-1.25") + kEnter, "-1.25 ", 0, 0},
    {"FractionTwoPointsKeepsText", "", 2, Txt("1.2.3") + kEnter, "", 0, 0},
    {"FractionUnderscoreBeeps", "0.5", 2, Txt("_") + kEnter, "0.5   ", 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Faelle, ZeilenEditTabelle, ::testing::ValuesIn(kEditFaelle),
                         [](const auto& info) { return std::string(info.param.name); });

// What the editor leaves on the screen is the final line and the cursor, nothing of what was
// typed over or erased.
TEST_F(FarbtopfTeil, ZeilenEditLeavesOnlyTheFinalLine) {
  Skript s;
  s.Tippe("XYZ").Taste(pf::kBackspace).Erweitert(pf::kHome).Tippe("Q").Taste(pf::kEnter).Setzen();
  std::string text = "Farben.tab";
  int16_t code = 0;
  Zeilen_Edit(text, 11, 0, 50, 550, code);
  ASSERT_EQ(text, "QY ben.tab");
  const std::vector<uint8_t> nach(pf::ScreenPixels(), pf::ScreenPixels() + 800 * 600);

  // The same line drawn once on a clean screen, with the cursor at position 2.
  pf::ClearDevice();
  pf::SetTextStyle(pf::DefaultFont, pf::HorizDir, 2);
  pf::SetTextJustify(pf::LeftText, pf::BottomText);
  pf::SetColor(15);
  const int w = pf::TextWidth("9");
  for (int p = 1; p <= 10; ++p) {
    if (text[p - 1] != ' ') pf::OutTextXY(50 + w * p, 550, std::string(1, text[p - 1]));
  }
  pf::OutTextXY(50 + w * 2, 553, "_");  // the cursor stands 3 pixels below the line
  int unterschiede = 0;
  for (int i = 0; i < 800 * 600; ++i) unterschiede += nach[i] != pf::ScreenPixels()[i];
  EXPECT_EQ(unterschiede, 0);
  EXPECT_GT(test::CountIndex({50, 520, 50 + 12 * w, 560}, 15), 0);
}

// The cursor under the first character stays clear of it: between the "F" of "Farben.tab" and
// the underscore there is a blank row in the cell, so the name never reads "Earben.tab".
TEST_F(FarbtopfTeil, ZeilenEditCursorStandsClearOfTheGlyph) {
  pf::SetIdlePollLimit(50);
  Skript{}.Setzen();
  std::string text = "Farben.tab";
  int16_t code = 0;
  try {
    Zeilen_Edit(text, 11, 0, 50, 550, code);
  } catch (const pf::ScriptRanOut&) {
  }
  pf::SetTextStyle(pf::DefaultFont, pf::HorizDir, 2);
  const int w = pf::TextWidth("9");
  // Rows of the first cell with ink, from the bottom of the glyph down to the cursor.
  std::vector<bool> tinte;
  for (int yy = 520; yy <= 560; ++yy) tinte.push_back(test::CountIndex({50 + w, yy, 50 + 2 * w - 1, yy}, 15) > 0);
  int letzte_glyphe = -1, erster_strich = -1;
  for (int i = 0; i < static_cast<int>(tinte.size()); ++i)
    if (tinte[i] && letzte_glyphe >= 0 && !tinte[i - 1] && erster_strich < 0) erster_strich = i;
    else if (tinte[i] && erster_strich < 0) letzte_glyphe = i;
  EXPECT_GE(letzte_glyphe, 0) << "no glyph";
  EXPECT_GT(erster_strich, letzte_glyphe + 1) << "the cursor joins the glyph";
}

TEST_F(FarbtopfTeil, ZeilenEditRestoresTextSettings) {
  pf::SetTextStyle(pf::SmallFont, pf::VertDir, 5);
  pf::SetTextJustify(pf::CenterText, pf::TopText);
  Skript s;
  s.Taste(pf::kEnter).Setzen();
  std::string text = "a";
  int16_t code = 0;
  Zeilen_Edit(text, 11, 0, 50, 550, code);
  pf::TextSettingsType ts{};
  pf::GetTextSettings(ts);
  EXPECT_EQ(ts.font, pf::SmallFont);
  EXPECT_EQ(ts.direction, pf::VertDir);
  EXPECT_EQ(ts.charsize, 5);
  EXPECT_EQ(ts.horiz, pf::CenterText);
  EXPECT_EQ(ts.vert, pf::TopText);
}

// Editing-loop keys ---------------------------------------------------------------------------

struct TastenFall {
  const char* name;
  int16_t start_nummer;
  Farb_Eintrag start;
  std::vector<uint8_t> keys;
  int16_t nummer;
  Farb_Eintrag eintrag;  // of the entry `nummer`
};

class FarbtopfTasten : public FarbtopfTeil, public ::testing::WithParamInterface<TastenFall> {};

TEST_P(FarbtopfTasten, Wirkung) {
  const TastenFall& f = GetParam();
  Farbnummer = f.start_nummer;
  Farben_Tab[static_cast<size_t>(f.start_nummer)] = f.start;
  const Farben_Tab_Rec vorher = Farben_Tab;
  for (uint8_t k : f.keys) Farbtopf_Taste(k);
  EXPECT_EQ(Farbnummer, f.nummer);
  const Farb_Eintrag& e = Farben_Tab[static_cast<size_t>(f.nummer)];
  EXPECT_EQ(e, f.eintrag) << e.r << " " << e.g << " " << e.b;
  // No other entry changed.
  for (int i = 0; i < 256; ++i) {
    if (i != f.start_nummer && i != f.nummer) {
      EXPECT_EQ(Farben_Tab[i], vorher[i]) << i;
    }
  }
  const pf::Rgb6 rgb = pf::GetRGBPalette(f.nummer);
  if (!(e == vorher[static_cast<size_t>(f.nummer)])) {
    // The screen follows at once, taking the low six bits as the DAC does.
    EXPECT_EQ(rgb.r, e.r & 63);
    EXPECT_EQ(rgb.g, e.g & 63);
    EXPECT_EQ(rgb.b, e.b & 63);
  }
}

const TastenFall kTastenFaelle[] = {
    {"RedDownUp", 1, {62, 62, 62}, {'r', 'r', 'R'}, 1, {61, 62, 62}},
    {"GreenDownUp", 1, {62, 62, 62}, {'g', 'G', 'G'}, 1, {62, 63, 62}},
    {"BlueDownUp", 1, {62, 62, 62}, {'b', 'b', 'b', 'B'}, 1, {62, 62, 60}},
    {"Red70TimesFrom63", 5, {63, 0, 0}, std::vector<uint8_t>(70, 'r'), 5, {-7, 0, 0}},
    {"AboveSixtyThree", 5, {63, 63, 63}, {'B', 'B'}, 5, {63, 63, 65}},
    {"NextAt255Stays", 255, {63, 0, 1}, {'n', 'N'}, 255, {63, 0, 1}},
    {"PrevAt0Stays", 0, {63, 63, 63}, {'v', 'V'}, 0, {63, 63, 63}},
    {"PrevFrom1ThenRed", 1, {62, 62, 62}, {'v', 'r'}, 0, {62, 63, 63}},
    {"NextThenBlue", 1, {62, 62, 62}, {'n', 'B'}, 2, {61, 61, 62}},
    {"OtherKeysNothing", 1, {62, 62, 62}, {'x', '1', ' ', 13, 27, 0}, 1, {62, 62, 62}},
    // Extended keys arrive as 0 and their scan code, which acts as the key of that code.
    {"HomeActsAsG", 1, {62, 62, 62}, {0, pf::kHome}, 1, {62, 63, 62}},
    {"InsActsAsR", 1, {62, 62, 62}, {0, pf::kIns}, 1, {63, 62, 62}},
    {"F8ActsAsB", 1, {62, 62, 62}, {0, 66}, 1, {62, 62, 63}},
};

INSTANTIATE_TEST_SUITE_P(Faelle, FarbtopfTasten, ::testing::ValuesIn(kTastenFaelle),
                         [](const auto& info) { return std::string(info.param.name); });

// The rightmost column holding colour 25 in the info area, or -1.
int RechtesteInfoSpalte() {
  for (int x = 550; x >= 50; --x) {
    if (test::CountIndex({x, 500, x, 590}, 25) > 0) return x;
  }
  return -1;
}

TEST_F(FarbtopfTeil, InfoLineAfterEveryKey) {
  pf::SetRGBPalette(0, 63, 63, 63);
  // Something drawn in the info area before is cleared.
  pf::SetFillStyle(pf::SolidFill, 99);
  pf::Bar(50, 500, 550, 590);
  Farbnummer = 1;
  EXPECT_EQ(Farbtopf_Infozeile(), "1   62 62 62");
  Farbtopf_Taste('x');
  EXPECT_EQ(test::CountIndex({50, 500, 550, 590}, 99), 0);
  EXPECT_GT(test::CountIndex({60, 540, 160, 550}, 25), 0);
  EXPECT_EQ(test::CountIndex({50, 500, 550, 590}, 25) + test::CountIndex({50, 500, 550, 590}, 0),
            501 * 91);
  // Twelve characters of 8 pixels from x = 60.
  EXPECT_LE(RechtesteInfoSpalte(), 60 + 12 * 8);
  EXPECT_GT(RechtesteInfoSpalte(), 60 + 11 * 8);

  Farbnummer = 255;
  Farben_Tab[255] = {-7, 0, 100};
  EXPECT_EQ(Farbtopf_Infozeile(), "255   -7 0 100");
  Farbtopf_Taste('x');
  EXPECT_GT(RechtesteInfoSpalte(), 60 + 13 * 8);
}

TEST_F(FarbtopfTeil, FileNameWithoutTrailingBlanks) {
  EXPECT_EQ(Farbtopf_Dateiname("Farben.tab"), "Farben.tab");
  EXPECT_EQ(Farbtopf_Dateiname("neu.tab   "), "neu.tab");
  EXPECT_EQ(Farbtopf_Dateiname("a b "), "a b");
  EXPECT_EQ(Farbtopf_Dateiname("      "), "");
}

// Bars ------------------------------------------------------------------------------------------------

TEST_F(FarbtopfTeil, BarsAndLabels) {
  pf::SetColor(17);
  Farbtopf_Balken();
  for (int i = 0; i < 256; ++i) {
    const int c = i % 64, r = i / 64;
    const int x = 11 * c, y = 110 * r;
    SCOPED_TRACE(i);
    EXPECT_EQ(test::CountIndex({x, y, x + 7, y + 90}, i), 8 * 91);
    // The gap to the right of the bar stays background.
    if (c < 63) {
      EXPECT_EQ(test::CountIndex({x + 8, y, x + 10, y + 90}, 0), 3 * 91);
    }
    const int label = test::CountIndex({x, y + 92, x + 7, y + 109}, 17);
    if (i % 10 == 0) {
      EXPECT_GT(label, 0);
    }
    if (i % 10 == 5) {
      EXPECT_EQ(label, 0);
    }
  }
}

}  // namespace
}  // namespace farnwerk
