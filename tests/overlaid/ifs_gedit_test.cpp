// The line editor: keys, modes, the selection, what Code reports, return on a mouse button and
// going on after it, the cursor, and that it draws only inside its cells.
#include "overlaid/ifs_gedit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gedit_fixture.h"
#include "platform/cp437.h"
#include "platform/textscreen.h"

namespace farnwerk {
namespace {

using test::Skript;
namespace pf = platform;

// Drives `Edit` with scripted keys and mouse actions and checks the text it returns, its code, the
// beeps and the pixels it leaves on screen. A script is set before the call and consumed inside
// it, so what `Edit` leaves unread is still there for a following call. `Edit` also keeps its
// cursor and selection from one call to the next, and `Edit_Neue_Zeile` is what makes the next
// call open with its text selected. Pixel counts are taken after `MouseWeg`, because the mouse
// cursor would otherwise be counted too. `Edit_Zahl` is tested separately, without the graphics
// fixture.
class EditTest : public test::GeditTest {};

// `kX` is the left edge of the first cell and `kY` the baseline. The pixel tests take a cell as
// rows `kY - 13` to `kY + 3`, here 287 to 303, which is 17 rows.
constexpr int16_t kX = 300, kY = 300;

// `S` is both the text the line opens with and the value expected in `OLDTEXT` afterwards; `beeps`
// counts the beeps of this one call.
struct Tastenfall {
  const char* name;
  std::string S;
  uint8_t Modus, Laenge;
  Skript skript;
  std::string erwartet;
  int16_t code;
  int beeps;
};

// An empty `text` leaves just the closing key, which is how the rows that press Enter at once are
// built.
Skript Keys(const std::string& text, pf::Keys ende = pf::kEnter) {
  Skript s;
  s.Tippe(text).Taste(ende);
  return s;
}

TEST_F(EditTest, KeysModesAndCodes) {
  using K = pf::Keys;
  auto Folge = [](std::initializer_list<K> tasten, const std::string& text = "") {
    Skript s;
    for (K k : tasten) s.Taste(k);
    s.Tippe(text).Taste(pf::kEnter);
    return s;
  };
  const Tastenfall faelle[] = {
      // What typing over an opened line gave when it overwrote cell by cell.
      {"0.5 over 0.3333333333", "0.3333333333", E_Real, 12, Keys("0.5"), "0.5", E_Enter, 0},
      {"0.5 over -0.036600000", "-0.036600000", E_Real, 12, Keys("0.5"), "0.5", E_Enter, 0},
      {"test1 over Noname.mfs", "Noname.mfs", E_String, 12, Keys("test1"), "test1", E_Enter, 0},
      {"viele.ifs over Noname.ifs", "Noname.ifs", E_String, 12, Keys("viele.ifs"), "viele.ifs",
       E_Enter, 0},
      // The selection.
      {"Enter at once keeps the text", "abc", E_String, 12, Keys(""), "abc", E_Enter, 0},
      {"Right goes to the end and inserts there", "abc", E_String, 12, Folge({K::kRight}, "d"),
       "abcd", E_Enter, 0},
      {"End likewise", "abc", E_String, 12, Folge({K::kEnd}, "de"), "abcde", E_Enter, 0},
      {"Home inserts before the text", "abc", E_String, 12, Folge({K::kHome}, "x"), "xabc",
       E_Enter, 0},
      {"Left goes to the start", "abc", E_String, 12, Folge({K::kLeft, K::kRight}, "x"), "axbc",
       E_Enter, 0},
      {"Backspace clears the selection", "ab", E_String, 12, Folge({K::kBackspace}), "", E_Enter,
       0},
      {"Del clears the selection", "abcd", E_String, 12, Folge({K::kDel}), "", E_Enter, 0},
      {"other extended keys keep the selection", "ab", E_String, 12,
       Folge({K::kUp, K::kPgDn}, "c"), "c", E_Enter, 0},
      // F1 hands the line back for the caller's help, edited as far as it went.
      {"F1 returns for help", "ab", E_String, 12, [] {
         Skript s;
         s.Taste(K::kEnd).Tippe("c").Taste(K::kF1);
         return s;
       }(), "abc", E_Hilfe, 0},
      {"a refused character keeps the selection", "1", E_Real, 12, Keys("a/2"), "2", E_Enter, 2},
      // Inserting after the selection is gone.
      {"Backspace takes the character before the cursor", "abc", E_String, 12,
       Folge({K::kEnd, K::kBackspace}), "ab", E_Enter, 0},
      {"Backspace at the start beeps", "ab", E_String, 12, Folge({K::kHome, K::kBackspace}), "ab",
       E_Enter, 1},
      {"Del takes the character after the cursor", "abcd", E_String, 12,
       Folge({K::kHome, K::kRight, K::kRight, K::kDel}), "abd", E_Enter, 0},
      {"Del at the end beeps", "ab", E_String, 12, Folge({K::kEnd, K::kDel}), "ab", E_Enter, 1},
      {"Left and Right stop at the ends", "ab", E_String, 12,
       Folge({K::kHome, K::kLeft, K::kLeft, K::kEnd, K::kRight}, "c"), "abc", E_Enter, 0},
      {"a full line refuses more", "", E_Integer, 4, Keys("123456"), "1234", E_Enter, 2},
      {"inserting into a full line beeps", "abcd", E_String, 4, Folge({K::kHome}, "x"), "abcd",
       E_Enter, 1},
      {"a longer text is cut to Laenge", "-0.2500000000", E_Real, 12, Keys(""), "-0.250000000",
       E_Enter, 0},
      {"trailing blanks are cut, inner ones stay", "ab", E_String, 12,
       Folge({K::kEnd}, " c   "), "ab c", E_Enter, 0},
      {"Esc keeps the text", "abc", E_String, 12, Keys("zz", pf::kEsc), "abc", E_Esc, 0},
      // Characters of the modes.
      {"a decimal comma is a point", "", E_Real, 12, Keys("0,25"), "0.25", E_Enter, 0},
      {"minus in a number", "0.5", E_Real, 12, Keys("-1.5"), "-1.5", E_Enter, 0},
      {"a dot is no whole number", "", E_Integer, 12, Keys("1.5"), "15", E_Enter, 1},
      {"nor is a comma", "", E_Integer, 12, Keys("1,5"), "15", E_Enter, 1},
      {"file names take minus and underscore", "", E_String, 12, Keys("a-b_c.mfs"), "a-b_c.mfs",
       E_Enter, 0},
      {"no separators in a name", "", E_String, 12, Keys("a/b\\c:"), "abc", E_Enter, 3},
      // The letters beyond ASCII a German name is typed with; other CP437 signs still beep.
      {"umlauts in a name", "", E_String, 12, Keys(pf::Cp437("Grün ÄÖÜäöß")), pf::Cp437("Grün ÄÖÜäöß"),
       E_Enter, 0},
      {"but no other signs", "", E_String, 12, Keys(pf::Cp437("a°b½")), "ab", E_Enter, 2},
      {"nor umlauts in numbers", "", E_Real, 12, Keys(pf::Cp437("1ü")), "1", E_Enter, 1},
  };
  for (const Tastenfall& f : faelle) {
    SCOPED_TRACE(f.name);
    Edit_Neue_Zeile();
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
  // Cursor and scripted mouse start at the same point, so the move by (12, -7) must end at (412,
  // 393).
  mx = 400;
  my = 400;
  Skript s;
  // The script has no Enter and no release: the press alone has to end the call.
  s.Position(400, 400).Tippe("0.7").Bewege(12, -7).Druecke(1).Setzen();
  std::string S = "0.5000000000";
  int16_t Code = 0;
  Edit(S, E_Real, 12, kX, kY, TEXTCOLOR, BACKCOLOR, Code);
  EXPECT_EQ(Code, E_Maus);
  EXPECT_EQ(S, "0.7");
  EXPECT_EQ(mx, 412);
  EXPECT_EQ(my, 393);
  EXPECT_TRUE(Cursor_Sichtbar());
  EXPECT_TRUE(ButtonPressed());  // still down: the caller tests its buttons
}

// A caller that calls again after a click (the probability dialog) goes on editing the same
// line; a click on the line moves the cursor; a new dialog starts with the text selected.
TEST_F(EditTest, AfterAClickTheSameLineGoesOnAndANewLineIsSelected) {
  const int w = Edit_Zellbreite();
  struct Fall {
    const char* name;
    bool neu;       // Edit_Neue_Zeile between the calls
    int klick_x;    // where the first call's click lands (x; on the line's baseline row or not)
    bool auf_zeile;
    const char* zweite;  // typed in the second call
    const char* erwartet;
  };
  // After "0.7" the cursor stands behind the third character, so a 9 gives "0.79". A click at `kX
  // + w` falls on the boundary after the first cell and gives "09.7". A click ten cells along is
  // beyond the text and is held to its end.
  const Fall faelle[] = {
      {"goes on at the cursor", false, 600, false, "9", "0.79"},
      {"a click on the line places the cursor", false, kX + w, true, "9", "09.7"},
      {"a click right of the text goes to its end", false, kX + 10 * w, true, "9", "0.79"},
      {"a new line is selected again", true, 600, false, "9", "9"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Edit_Neue_Zeile();
    mx = 400;
    my = 400;
    // `kY - 5` lies within the line's rows, 450 well below them.
    const int ky = f.auf_zeile ? kY - 5 : 450;
    Skript s;
    // One script serves both calls: the first stops at the click, the second reads `zweite` and
    // Enter.
    s.Position(400, 400).Tippe("0.7").Klick(f.klick_x, ky).Tippe(f.zweite).Taste(pf::kEnter);
    s.Setzen();
    std::string S = "0.5000000000";
    int16_t Code = 0;
    Edit(S, E_Real, 12, kX, kY, TEXTCOLOR, BACKCOLOR, Code);
    ASSERT_EQ(Code, E_Maus);
    // The first call returns while the button is still down. It has to be released first, or the
    // second call would meet the same press.
    Entprellen();
    if (f.neu) Edit_Neue_Zeile();
    Edit(S, E_Real, 12, kX, kY, TEXTCOLOR, BACKCOLOR, Code);
    EXPECT_EQ(Code, E_Enter);
    EXPECT_TRUE(pf::ScriptFinished());
    EXPECT_EQ(S, f.erwartet);
  }
}

// A line longer than its cells scrolls: the cells show the part around the cursor as a line of
// that part alone would, nothing is drawn beyond them, and the whole text comes back.
TEST_F(EditTest, ALongLineScrollsInItsCells) {
  const int w = Edit_Zellbreite();
  const std::string text = "farn_mit_einem_langen_namen_0123456789.flame";  // 44 characters
  const test::Rect zellen{kX, kY - 13, kX + 12 * w - 1, kY + 3};
  const test::Rect dahinter{kX + 12 * w, kY - 13, kX + 50 * w, kY + 3};
  auto Zellen = [&] {
    MouseWeg();
    std::vector<int> p;
    for (int yy = zellen.y1; yy <= zellen.y2; ++yy)
      for (int xx = zellen.x1; xx <= zellen.x2; ++xx) p.push_back(test::PixelIndex(xx, yy));
    MouseHer();
    return p;
  };
  struct Fall {
    const char* name;
    std::function<void(Skript&)> tasten;  // after the text is typed
    std::string gezeigt;                  // a 12-cell line of this text, cursor at its end ...
    bool cursor_am_anfang;                // ... or at its start
    int links = 0;                        // ... and then so many cells left
  };
  const Fall faelle[] = {
      {"typed to the end", [](Skript&) {}, text.substr(text.size() - 11), false},
      {"Home shows the start", [](Skript& s) { s.Taste(pf::kHome); }, text.substr(0, 12), true},
      {"home, end and one left", [](Skript& s) { s.Taste(pf::kHome).Taste(pf::kEnd).Taste(pf::kLeft); },
       text.substr(text.size() - 11), false, 1},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    MouseWeg();
    pf::SetFillStyle(pf::SolidFill, BACKCOLOR);
    pf::Bar(0, 0, 799, 599);
    mx = 700;
    my = 500;
    MouseHer();
    Edit_Neue_Zeile();
    std::string S;
    int16_t Code = 0;
    Skript s;
    s.Position(700, 500).Tippe(text);
    f.tasten(s);
    s.Setzen();
    EXPECT_TRUE(Laeuft_bis_Skriptende([&] { Edit(S, E_String, 64, kX, kY, 63, BACKCOLOR, Code, 12); }));
    const std::vector<int> ist = Zellen();
    EXPECT_EQ(test::CountIndex(dahinter, 63), 0) << "drawn beyond the cells";

    // The same cells from a line of only the part that should show.
    pf::SetFillStyle(pf::SolidFill, BACKCOLOR);
    MouseWeg();
    pf::Bar(0, 0, 799, 599);
    MouseHer();
    Edit_Neue_Zeile();
    std::string T = f.gezeigt;
    Skript t;
    t.Position(700, 500).Taste(f.cursor_am_anfang ? pf::kHome : pf::kEnd);
    for (int k = 0; k < f.links; ++k) t.Taste(pf::kLeft);
    t.Setzen();
    EXPECT_TRUE(Laeuft_bis_Skriptende([&] { Edit(T, E_String, 12, kX, kY, 63, BACKCOLOR, Code); }));
    EXPECT_TRUE(ist == Zellen());
  }
  // Enter gives the whole line back, and it shows its start again.
  Edit_Neue_Zeile();
  std::string S;
  int16_t Code = 0;
  Skript s;
  s.Position(700, 500).Tippe(text).Taste(pf::kEnter).Setzen();
  Edit(S, E_String, 64, kX, kY, 63, BACKCOLOR, Code, 12);
  EXPECT_EQ(S, text);
  EXPECT_GT(test::CountIndex(zellen, 63), 0);
  EXPECT_EQ(test::CountIndex(dahinter, 63), 0);
}

// The opened text is drawn inverted over exactly its cells; once typing starts, a bar stands at
// the cursor.
TEST_F(EditTest, SelectionIsInvertedAndTheCursorIsABar) {
  const int w = Edit_Zellbreite();
  MouseWeg();
  // A plain background, so that pixels of index 63 in the cells come from `Edit`.
  pf::SetFillStyle(pf::SolidFill, BACKCOLOR);
  pf::Bar(0, 0, 799, 599);
  mx = 700;
  my = 500;
  MouseHer();
  std::string S = "abc";
  int16_t Code = 0;
  // With no keys in the script, `Edit` draws the opened line and then runs out of input, which
  // leaves the selection on screen to be counted.
  Skript{}.Position(700, 500).Setzen();
  EXPECT_TRUE(Laeuft_bis_Skriptende([&] { Edit(S, E_String, 12, kX, kY, 63, BACKCOLOR, Code); }));
  MouseWeg();
  Png("edit_auswahl");
  // The three cells of "abc", and the nine empty cells after them up to the length of 12.
  const test::Rect text{kX, kY - 13, kX + 3 * w - 1, kY + 3}, rest{kX + 3 * w, kY - 13,
                                                                  kX + 12 * w - 1, kY + 3};
  const int flaeche = (text.x2 - text.x1 + 1) * (text.y2 - text.y1 + 1);
  EXPECT_GT(test::CountIndex(text, 63), flaeche * 3 / 4);
  EXPECT_GT(test::CountIndex(text, BACKCOLOR), 10);  // the glyphs, in the background colour
  // The inversion ends with the text and does not run on into the empty cells.
  EXPECT_EQ(test::CountIndex(rest, 63), 0);

  MouseHer();
  Skript{}.Position(700, 500).Taste(pf::kEnd).Setzen();
  // The call before was broken off in the middle, so the line is opened afresh; End then drops the
  // selection and puts the cursor in the fourth cell.
  Edit_Neue_Zeile();
  EXPECT_TRUE(Laeuft_bis_Skriptende([&] { Edit(S, E_String, 12, kX, kY, 63, BACKCOLOR, Code); }));
  MouseWeg();
  Png("edit_cursor");
  // The bar: the first column of the fourth cell, all rows but the outermost.
  EXPECT_EQ(test::CountIndex({kX + 3 * w, kY - 12, kX + 3 * w, kY + 2}, 63), 15);
  // The bar covers rows `kY - 12` to `kY + 2`, 15 pixels. The same count over all nine cells shows
  // that nothing else is drawn there.
  EXPECT_EQ(test::CountIndex(rest, 63), 15);
  // With the selection gone, index 63 is left to the glyphs and no longer fills the cells.
  EXPECT_LT(test::CountIndex(text, 63), flaeche / 2);
}

TEST_F(EditTest, DrawsOnlyInsideItsCellsAndRestoresTheSettings) {
  const int w = Edit_Zellbreite();
  // Twelve cells fit the probability dialog's field of 140 pixels.
  EXPECT_GT(w, 4);
  // Together with the lower bound this allows widths of 5 to 11 pixels: 12 * 11 is 132, while 12 *
  // 12 would be 144.
  EXPECT_LE(12 * w, 140);
  MouseWeg();
  // Index 77 marks untouched pixels; the text settings that follow are ones `Edit` has to put
  // back.
  pf::SetFillStyle(pf::SolidFill, 77);
  pf::Bar(0, 0, 799, 599);
  pf::SetTextStyle(pf::DefaultFont, pf::HorizDir, 2);
  pf::SetTextJustify(pf::RightText, pf::TopText);
  pf::SetColor(33);
  mx = 700;
  my = 500;
  MouseHer();
  Skript s;
  // Wide letters and low underscores test the cell edges; eleven characters leave the twelfth cell
  // for the cursor.
  s.Position(700, 500).Tippe("WWWWMMMM.__").Taste(pf::kEnter).Setzen();
  std::string S;
  int16_t Code = 0;
  Edit(S, E_String, 12, kX, kY, 63, BACKCOLOR, Code);
  MouseWeg();
  const test::Rect zellen{kX, kY - 13, kX + 12 * w - 1, kY + 3};
  const int innen = (zellen.x2 - zellen.x1 + 1) * (zellen.y2 - zellen.y1 + 1);
  // Equality means no pixel outside the cells changed. If a cell were 10 wide, 120 * 17 = 2040
  // pixels would be missing from the 480000.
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
  // The fill colour is still the one set before the call, although `Edit` has filled its cells
  // with another.
  EXPECT_EQ(fs.color, 77);
}

}  // namespace
}  // namespace farnwerk
