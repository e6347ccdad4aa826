// The line editor: keys, modes, what Code reports, return on a mouse button, the cursor, and
// that it draws only inside its cells.
#include "overlaid/ifs_gedit.h"

#include <gtest/gtest.h>

#include <string>

#include "gedit_fixture.h"
#include "platform/textscreen.h"

namespace farnwerk {
namespace {

using test::Skript;
namespace pf = platform;

class EditTest : public test::GeditTest {};

constexpr int16_t kX = 300, kY = 300;

struct Tastenfall {
  const char* name;
  std::string S;
  uint8_t Modus, Laenge;
  Skript skript;
  std::string erwartet;
  int16_t code;
  int beeps;
};

Skript Keys(const std::string& text, pf::Keys ende = pf::kEnter) {
  Skript s;
  s.Tippe(text).Taste(ende);
  return s;
}

TEST_F(EditTest, KeysModesAndCodes) {
  const Tastenfall faelle[] = {
      {"typing overwrites from position 1", "abcdef", E_String, 12, Keys("xy"), "xycdef", E_Enter, 0},
      {"at the last position characters replace it", "", E_Integer, 4, Keys("123456"), "1236",
       E_Enter, 0},
      {"Esc keeps the text", "abc", E_String, 12, Keys("zz", pf::kEsc), "abc", E_Esc, 0},
      {"refused characters beep", "1", E_Real, 12, Keys("a/2,"), "2", E_Enter, 3},
      {"a dot is no whole number", "", E_Integer, 12, Keys("1.5"), "15", E_Enter, 1},
      {"trailing blanks are cut", "abcdef", E_String, 12, Keys("x     "), "x", E_Enter, 0},
      {"Backspace at position 1 beeps", "ab", E_String, 12, Skript{}.Taste(pf::kBackspace).Taste(pf::kEnter),
       "ab", E_Enter, 1},
      {"End then Backspace removes the last character", "abc", E_String, 12,
       Skript{}.Taste(pf::kEnd).Taste(pf::kBackspace).Taste(pf::kEnter), "ab", E_Enter, 0},
      {"Right, Right, Del blanks the third", "abcd", E_String, 12,
       Skript{}.Taste(pf::kRight).Taste(pf::kRight).Taste(pf::kDel).Taste(pf::kEnter), "ab d",
       E_Enter, 0},
      {"Left stops at 1, Home goes there", "abcd", E_String, 12,
       Skript{}.Taste(pf::kLeft).Tippe("x").Taste(pf::kRight).Taste(pf::kHome).Tippe("y").Taste(pf::kEnter),
       "ybcd", E_Enter, 0},
      {"Right stops at Laenge", "", E_String, 3,
       Skript{}.Taste(pf::kRight).Taste(pf::kRight).Taste(pf::kRight).Taste(pf::kRight).Tippe("z").Taste(pf::kEnter),
       "  z", E_Enter, 0},
      {"a longer text is cut to Laenge", "-0.2500000000", E_Real, 12, Keys(""), "-0.250000000",
       E_Enter, 0},
      {"other extended keys do nothing", "ab", E_String, 12,
       Skript{}.Taste(pf::kF1).Taste(pf::kUp).Tippe("c").Taste(pf::kEnter), "cb", E_Enter, 0},
  };
  for (const Tastenfall& f : faelle) {
    SCOPED_TRACE(f.name);
    Skript s = f.skript;
    s.Setzen();
    const int beeps = pf::BeepCount();
    std::string S = f.S;
    int16_t Code = 99;
    Edit(S, f.Modus, f.Laenge, kX, kY, TEXTCOLOR, BACKCOLOR, Code);
    EXPECT_TRUE(pf::ScriptFinished());
    EXPECT_EQ(S, f.erwartet);
    EXPECT_EQ(Code, f.code);
    EXPECT_EQ(OLDTEXT, f.S);
    EXPECT_EQ(pf::BeepCount() - beeps, f.beeps);
  }
}

TEST_F(EditTest, ReturnsWhenAButtonGoesDownWithTheEditedTextAndTheCursorFollowing) {
  mx = 400;
  my = 400;
  Skript s;
  s.Position(400, 400).Tippe("0.7").Bewege(12, -7).Druecke(1).Setzen();
  std::string S = "0.5000000000";
  int16_t Code = 0;
  Edit(S, E_Real, 12, kX, kY, TEXTCOLOR, BACKCOLOR, Code);
  EXPECT_EQ(Code, E_Maus);
  EXPECT_EQ(S, "0.7000000000");
  EXPECT_EQ(mx, 412);
  EXPECT_EQ(my, 393);
  EXPECT_TRUE(Cursor_Sichtbar());
  EXPECT_TRUE(ButtonPressed());  // still down: the caller tests its buttons
}

TEST_F(EditTest, DrawsOnlyInsideItsCellsAndRestoresTheSettings) {
  const int w = Edit_Zellbreite();
  // Twelve cells fit the probability dialog's field of 140 pixels.
  EXPECT_GT(w, 4);
  EXPECT_LE(12 * w, 140);
  MouseWeg();
  pf::SetFillStyle(pf::SolidFill, 77);
  pf::Bar(0, 0, 799, 599);
  pf::SetTextStyle(pf::DefaultFont, pf::HorizDir, 2);
  pf::SetTextJustify(pf::RightText, pf::TopText);
  pf::SetColor(33);
  mx = 700;
  my = 500;
  MouseHer();
  Skript s;
  s.Position(700, 500).Tippe("WWWWMMMM.__").Taste(pf::kEnter).Setzen();
  std::string S;
  int16_t Code = 0;
  Edit(S, E_String, 12, kX, kY, 63, BACKCOLOR, Code);
  MouseWeg();
  const test::Rect zellen{kX, kY - 13, kX + 12 * w - 1, kY + 3};
  const int innen = (zellen.x2 - zellen.x1 + 1) * (zellen.y2 - zellen.y1 + 1);
  EXPECT_EQ(test::CountIndex({0, 0, 799, 599}, 77), 800 * 600 - innen);
  EXPECT_GT(test::CountIndex(zellen, 63), 50);
  EXPECT_EQ(test::CountIndex(zellen, 77), 0);
  pf::TextSettingsType ts{};
  pf::GetTextSettings(ts);
  EXPECT_EQ(ts.font, pf::DefaultFont);
  EXPECT_EQ(ts.charsize, 2);
  EXPECT_EQ(ts.horiz, pf::RightText);
  EXPECT_EQ(pf::GetColor(), 33);
  pf::FillSettingsType fs{};
  pf::GetFillSettings(fs);
  EXPECT_EQ(fs.color, 77);
}

TEST(EditZahl, NumbersOfTheModes) {
  struct Fall {
    std::string text;
    uint8_t modus;
    bool zahl;
    double wert;
  };
  const Fall faelle[] = {
      {"0.5", E_Real, true, 0.5},         {" -1.25  ", E_Real, true, -1.25},
      {"+3", E_Real, true, 3},            {"3.", E_Real, true, 3},
      {".25", E_Real, true, 0.25},        {".", E_Real, false, 0},
      {"", E_Real, false, 0},             {"1.2.3", E_Real, false, 0},
      {"1-2", E_Real, false, 0},          {"- 4", E_Real, true, -4},
      {"12", E_Integer, true, 12},        {"1.5", E_Integer, false, 0},
      {"12", E_String, false, 0},
  };
  for (const Fall& f : faelle) {
    double w = 99;
    EXPECT_EQ(Edit_Zahl(f.text, f.modus, w), f.zahl) << "'" << f.text << "'";
    EXPECT_DOUBLE_EQ(w, f.wert) << "'" << f.text << "'";
  }
}

}  // namespace
}  // namespace farnwerk
