// Stroked text: font loading, metrics against drawn pixels, umlauts, justification.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "font_dir.h"
#include "platform/cp437.h"
#include "platform/fonts.h"
#include "platform/graph.h"
#include "platform/headless.h"

namespace fs = std::filesystem;
using namespace farnwerk::platform;

namespace {

using farnwerk::test::FontDir;

// Binary mode keeps CR LF and bytes such as 0xFF as they are. A file that can't be opened gives an
// empty string, not an error, so callers that need the contents must check for that.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces what the file held before. The stream closes on return, so a LoadFonts right after it
// reads the complete text.
void WriteAll(const fs::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary);
  out << s;
}

// Bounds of the drawn pixels, both ends inclusive, so a width is x2 - x1 + 1. They start inverted
// so that the first pixel sets all four. With nothing drawn they stay at INT_MAX and INT_MIN and
// are no use for arithmetic, which is what Empty() tells.
struct Box {
  int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  int count = 0;
  bool Empty() const { return count == 0; }
};

// Scans the whole screen and takes every colour but 0 as ink. The box therefore covers whatever
// was drawn since the last ClearDevice, not just the latest text.
Box Ink() {
  Box b;
  const uint8_t* s = ScreenPixels();
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x)
      if (s[y * ScreenWidth + x] != 0) {
        b.x1 = std::min(b.x1, x);
        b.x2 = std::max(b.x2, x);
        b.y1 = std::min(b.y1, y);
        b.y2 = std::max(b.y2, y);
        ++b.count;
      }
  return b;
}

// A copy, row by row from the top, so it stays valid for comparison after the screen is cleared
// and drawn on again. Pixel (x, y) is at y * ScreenWidth + x.
std::vector<uint8_t> Snapshot() { return {ScreenPixels(), ScreenPixels() + ScreenWidth * ScreenHeight}; }

class TextTest : public ::testing::Test {
 protected:
  // An ASSERT that fails here keeps the test body from running, so no test measures text without
  // fonts. The colour must not be 0, or Ink() would find nothing.
  void SetUp() override {
    ResetGraphics();
    ASSERT_EQ(LoadFonts(FontDir()), grOk) << FontDir();
    SetColor(15);
  }
  void TearDown() override { ResetGraphics(); }

  // Draws text alone on a cleared screen and returns the screen.
  std::vector<uint8_t> Render(int font, int size, const std::string& text, int x = 300, int y = 300) {
    // Justification is not set here: the caller's last SetTextJustify applies and decides what x
    // and y mean. Font, size and direction stay set afterwards, so a TextWidth that follows
    // measures in the same style.
    ClearDevice();
    SetTextStyle(font, HorizDir, size);
    OutTextXY(x, y, text);
    return Snapshot();
  }
};

// --- Metrics against drawn pixels -------------------------------------------------------------

struct ExtentCase {
  // The text is held as UTF-8 and must go through Cp437 before it is drawn or measured. Otherwise
  // an umlaut would count as two characters.
  int font, size, horiz, vert;
  const char* utf8;
};

TEST_F(TextTest, DrawnPixelsLieWithinTextWidth) {
  const ExtentCase cases[] = {
      {SmallFont, 4, LeftText, BottomText, "-0.30  0.50 -0.13"},
      {SmallFont, 4, LeftText, BottomText, "  nichtlineare Fkt."},
      {SmallFont, 5, CenterText, CenterText, "Verschieben"},
      {SmallFont, 5, CenterText, CenterText, "Rücknehmen"},
      {SmallFont, 5, RightText, TopText, "Größer/"},
      {SmallFont, 7, LeftText, BottomText, "C) noname.ifs"},
      {SmallFont, 40, CenterText, CenterText, "Farnwerk"},
      {SmallFont, 6, LeftText, BottomText, "WMmw|}ß"},
      {SmallFont, 13, RightText, BottomText, "ÄÖÜäöü-"},
      {DefaultFont, 1, LeftText, TopText, "Speichern? (J/N)"},
      {DefaultFont, 2, CenterText, BottomText, "WMmw0123456789"},
      {DefaultFont, 3, RightText, CenterText, "Alles Paletti !!!"},
      {TriplexFont, 5, LeftText, BottomText, "Wagen"},
      {GothicFont, 6, CenterText, TopText, "Hausmann"},
      {SansSerifFont, 4, RightText, BottomText, "Mühle"},
  };
  for (const ExtentCase& c : cases) {
    const std::string text = Cp437(c.utf8);
    ClearDevice();
    SetTextStyle(c.font, HorizDir, c.size);
    SetTextJustify(c.horiz, c.vert);
    const int x = 400, y = 300;
    OutTextXY(x, y, text);
    const int w = TextWidth(text);
    // First column the text may touch. With w = 33 and x = 400, left justification allows columns
    // 400 to 432, centred 384 to 416 (33 / 2 is 16) and right 367 to 399, so right-justified text
    // ends just before x.
    const int x0 = c.horiz == LeftText ? x : c.horiz == CenterText ? x - w / 2 : x - w;
    const Box b = Ink();
    SCOPED_TRACE(std::string(c.utf8) + " font " + std::to_string(c.font) + " size " +
                 std::to_string(c.size));
    // Stops here when nothing was drawn, because the comparisons below would only report the
    // inverted bounds of an empty box.
    ASSERT_FALSE(b.Empty());
    EXPECT_GE(b.x1, x0);
    EXPECT_LT(b.x2, x0 + w);
    // The measure is not generous either: the ink reaches close to both ends.
    const std::string lead = text.substr(0, text.find_first_not_of(' '));
    // Leading blanks have width but no ink, so their width is taken off before the gap is judged.
    // For a text 120 pixels wide the gap may be 10 columns on the left and 12 on the right; for
    // short texts the fixed minimum of 2 or 3 applies.
    EXPECT_LE(b.x1 - x0 - TextWidth(lead), std::max(2, w / 12));
    EXPECT_LE(x0 + w - 1 - b.x2, std::max(3, w / 10));
  }
}

TEST_F(TextTest, InkAtTheRightBoundReachesTheEndOfTheWidth) {
  // The tabular minus nearly fills its cell, so its last pixel is the width's last column.
  for (int size : {4, 5, 7, 20, 40}) {
    SetTextJustify(LeftText, BottomText);
    Render(SmallFont, size, "0-");
    const int w = TextWidth("0-");
    const Box b = Ink();
    // The last column of the width is 300 + w - 1. The integer division gives 0 at sizes 4, 5 and
    // 7, 1 at 20 and 2 at 40, so the ink may stop at most one, two or three columns short of it.
    EXPECT_GE(b.x2, 300 + w - 2 - size * 11 / 160) << "size " << size;  // one font unit of margin
    EXPECT_LT(b.x2, 300 + w) << "size " << size;
  }
}

TEST_F(TextTest, WidthOfAPrefixIsWhereTheNextGlyphStarts) {
  // A line editor draws one character at x + TextWidth(what stands before it); character by
  // character, the string must come out as drawn whole.
  SetTextJustify(LeftText, BottomText);
  const std::string whole = Cp437("Rücknehmen 0.25 Wüste");
  for (int size : {4, 5, 7, 40}) {
    const auto full = Render(SmallFont, size, whole, 10);
    ClearDevice();
    // The first character is placed by the width of an empty string, so that has to be 0. Each
    // position is measured from the start of the text, not summed from single widths, so rounding
    // can't pile up.
    for (size_t k = 0; k < whole.size(); ++k)
      OutTextXY(10 + TextWidth(whole.substr(0, k)), 300, whole.substr(k, 1));
    const auto pieces = Snapshot();
    // Index of the first differing pixel, or the full size when the screens are equal. Remainder
    // and quotient by ScreenWidth turn it into column and row for the message.
    const auto diff = std::mismatch(pieces.begin(), pieces.end(), full.begin()).first - pieces.begin();
    EXPECT_EQ(diff, static_cast<long>(pieces.size()))
        << "size " << size << ": first difference at " << diff % ScreenWidth << "," << diff / ScreenWidth;
  }
}

TEST_F(TextTest, TabularCharactersShareOneAdvance) {
  // Every size is tried because scaling rounds differently at each. Equal widths at one size don't
  // prove them at the next.
  for (int size = 1; size <= 40; ++size) {
    SetTextStyle(SmallFont, HorizDir, size);
    const int w = TextWidth("0");
    for (char c : std::string("0123456789 .-"))
      EXPECT_EQ(TextWidth(std::string(1, c)), w) << "size " << size << " char '" << c << "'";
    // Columns of the same characters line up in any order.
    EXPECT_EQ(TextWidth("-0.30 "), TextWidth(" 10.50"));
    // Both rows have 17 characters, with signs, points and blanks in different places.
    EXPECT_EQ(TextWidth("-0.30  0.50 -0.13"), TextWidth("100.2 -12.5  0.00"));
  }
}

TEST_F(TextTest, SmallFontSizesFitTheLayout) {
  SetTextStyle(SmallFont, HorizDir, 4);
  // Six characters of a table column fill the 33-pixel column pitch.
  EXPECT_EQ(TextWidth("-0.30 "), 33);
  // Six equal advances in 33 pixels are 5.5 each, so the sum has to be rounded, not the single
  // character. Rounding each to 5 or 6 first would give 30 or 36 for a column, and the twelve
  // characters here would miss 66.
  EXPECT_EQ(TextWidth("-0.30 -0.30 "), 66);
  const int caps = TextHeight("H");
  EXPECT_GE(caps, 6);
  EXPECT_LE(caps, 7);
  SetTextJustify(LeftText, BottomText);
  Render(SmallFont, 4, "H");
  // For the stroked font TextHeight is the number of rows the capital really inks, both ends
  // counted.
  EXPECT_EQ(Ink().y2 - Ink().y1 + 1, caps);

  // Menu captions at size 5 inside 105 x 40 buttons with a margin.
  for (const char* caption : {"Hinzufügen", "Löschen", "Verschieben", "Verzerren", "Größer/",
                              "Kleiner", "Dehnen/", "Pressen", "Drehen", "Spiegeln",
                              "Rücknehmen", "Bereich", "Funktion"}) {
    SetTextJustify(CenterText, CenterText);
    Render(SmallFont, 5, Cp437(caption));
    const Box b = Ink();
    // Leaves 10 of the button's 105 columns and 14 of its 40 rows free.
    EXPECT_LE(b.x2 - b.x1 + 1, 95) << caption;
    EXPECT_LE(b.y2 - b.y1 + 1, 26) << caption;
    // This is the middle of the ink, which umlaut dots pull up and descenders pull down. That's
    // why it gets 6 rows of slack, where a plain H has to be centred within 1.
    EXPECT_LE(std::abs((b.y1 + b.y2) / 2 - 300), 6) << caption;
  }
  SetTextStyle(SmallFont, HorizDir, 40);
  EXPECT_LT(TextWidth("Farnwerk"), 760);
}

TEST_F(TextTest, VerticalJustificationPlacesBaselineAndCapTop) {
  for (int size : {4, 7, 22}) {
    SetTextJustify(LeftText, BottomText);
    Render(SmallFont, size, "H");
    // H has nothing below the baseline, so its lowest row is the baseline, and it lies on y
    // itself, not one above.
    EXPECT_EQ(Ink().y2, 300) << "bottom, size " << size;
    SetTextJustify(LeftText, TopText);
    Render(SmallFont, size, "H");
    EXPECT_EQ(Ink().y1, 300) << "top, size " << size;
    SetTextJustify(LeftText, CenterText);
    Render(SmallFont, size, "H");
    const Box b = Ink();
    // An even height has no middle row: ink from 297 to 302 gives 599 / 2 = 299, one off though it
    // is centred as well as it can be.
    EXPECT_LE(std::abs((b.y1 + b.y2) / 2 - 300), 1) << "centre, size " << size;
  }
  // Default font: an 8-pixel cell per size; top justification puts the cell's top at y.
  for (int size : {1, 2, 3}) {
    // The sample has a capital, a descender and a full-height bar, so it tests the cell at both
    // ends. TextHeight here means the whole cell, not the ink of the capital as with SmallFont.
    SetTextJustify(LeftText, TopText);
    Render(DefaultFont, size, "Hg|");
    const Box b = Ink();
    EXPECT_GE(b.y1, 300);
    EXPECT_LT(b.y2, 300 + 8 * size);
    EXPECT_EQ(TextHeight("H"), 8 * size);
  }
}

TEST_F(TextTest, DefaultFontAdvancesEightPixelsPerSize) {
  for (int size : {1, 2, 4}) {
    // Codes outside printable ASCII take a full cell like any letter. The 17 characters of the
    // last string come to 17 * 8 * 4 = 544 pixels at size 4.
    SetTextStyle(DefaultFont, HorizDir, size);
    for (const std::string s : {"9", "i", "W", "\x84", "\x01", "\xff", "Alles Paletti !!!"})
      EXPECT_EQ(TextWidth(s), static_cast<int>(s.size()) * 8 * size) << s;
  }
}

// --- CP437 glyphs -----------------------------------------------------------------------------

TEST_F(TextTest, UmlautsAreTheBaseGlyphWithTwoDotsAbove) {
  const std::pair<const char*, char> pairs[] = {{"ä", 'a'}, {"ö", 'o'}, {"ü", 'u'},
                                                {"Ä", 'A'}, {"Ö", 'O'}, {"Ü", 'U'}};
  SetTextJustify(LeftText, TopText);
  for (auto [font, size] : {std::pair{SmallFont, 4}, {SmallFont, 5}, {SmallFont, 40}, {DefaultFont, 1},
                            {DefaultFont, 2}}) {
    for (auto [umlaut, base] : pairs) {
      SCOPED_TRACE(std::string(umlaut) + " font " + std::to_string(font) + " size " +
                   std::to_string(size));
      // The plain letter is rendered first because Ink() below reads the screen, which must then
      // still hold the umlaut.
      const auto plain = Render(font, size, std::string(1, base));
      const auto composed = Render(font, size, Cp437(umlaut));
      const Box box = Ink();
      ASSERT_NE(plain, composed);
      // The dots are the top rows down to the first empty row; below it stands the letter.
      auto rowInk = [&](int y) {
        std::vector<int> cols;
        for (int x = box.x1; x <= box.x2; ++x)
          if (composed[y * ScreenWidth + x] != 0) cols.push_back(x);
        return cols;
      };
      int y = box.y1;
      std::vector<int> dotCols;
      for (; y <= box.y2 && !rowInk(y).empty(); ++y)
        for (int c : rowInk(y)) dotCols.push_back(c);
      // Without a gap the loop runs past the last row, to box.y2 + 1, and this fails. It also
      // guarantees that rows are left below the gap for the letter.
      ASSERT_LT(y, box.y2) << "no empty row between the dots and the letter";
      std::sort(dotCols.begin(), dotCols.end());
      dotCols.erase(std::unique(dotCols.begin(), dotCols.end()), dotCols.end());
      // The columns of all dot rows are merged, and each jump of more than one column starts a new
      // group: 3, 4, 7, 8 gives two. A single wide bar would give one.
      int groups = 1;
      for (size_t k = 1; k < dotCols.size(); ++k)
        if (dotCols[k] > dotCols[k - 1] + 1) ++groups;
      EXPECT_EQ(groups, 2) << "two dots";
      // Below the gap: the base letter itself (the 8-pixel default cell squeezes its capitals
      // to make room for the dots, so there only the letter's presence is checked).
      std::vector<uint8_t> below(composed.size(), 0);
      // The rows keep their place on the screen, so the comparison with the plain letter checks
      // its position as well as its shape. An umlaut must not push its letter down.
      std::copy(composed.begin() + y * ScreenWidth, composed.end(), below.begin() + y * ScreenWidth);
      const bool squeezed = font == DefaultFont && base >= 'A' && base <= 'Z';
      if (squeezed)
        EXPECT_GT(std::count_if(below.begin(), below.end(), [](uint8_t v) { return v != 0; }), 5);
      else
        EXPECT_EQ(below, plain);
    }
  }
}

TEST_F(TextTest, SharpSHasAGlyphOfItsOwn) {
  SetTextJustify(LeftText, BottomText);
  for (int size : {4, 5, 40}) {
    const auto sharp = Render(SmallFont, size, Cp437("ß"));
    EXPECT_FALSE(Ink().Empty());
    // Has to come before the loop, whose Render calls replace the ß on the screen. The ink may be
    // at most one row lower than a capital.
    EXPECT_GT(Ink().y2 - Ink().y1 + 1, TextHeight("H") - 2) << "ß reaches up to the capitals";
    for (const char* other : {"B", "s", "?", "b"}) EXPECT_NE(Render(SmallFont, size, other), sharp) << other;
  }
}

TEST_F(TextTest, EveryByteDrawsSafelyInEveryFont) {
  std::string all;
  // Includes byte 0, which a std::string carries as an ordinary character.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (int font = DefaultFont; font <= GothicFont; ++font)
    for (int size : {1, 4, 40}) {
      ClearDevice();
      SetTextStyle(font, HorizDir, size);
      OutTextXY(0, 300, all);
      // From here any advance of more than 5 pixels would pass INT_MAX if it were simply added to
      // x as an int, so the drawing has to cope with positions at both ends of the range.
      OutTextXY(INT_MAX - 5, INT_MIN + 5, all);
      for (int c = 0; c < 256; ++c)
        EXPECT_GT(TextWidth(std::string(1, static_cast<char>(c))), 0) << "font " << font << " size " << size << " byte " << c;
    }
  // Unknown codes draw as '?'.
  EXPECT_EQ(Render(SmallFont, 5, "\xb0"), Render(SmallFont, 5, "?"));
}

// --- Drawing state ---------------------------------------------------------------------------

TEST_F(TextTest, TextIsSolidAndCopiedWhateverTheLineStateAndKeepsIt) {
  SetTextJustify(LeftText, BottomText);
  const auto reference = Render(SmallFont, 7, "Hallo");
  ClearDevice();
  SetLineStyle(DashedLn, 0, NormWidth);
  SetWriteMode(XORPut);
  OutTextXY(300, 300, "Hallo");
  OutTextXY(300, 300, "Hallo");  // exclusive-or would erase it again
  EXPECT_EQ(Snapshot(), reference);
  LineSettingsType ls;
  GetLineSettings(ls);
  EXPECT_EQ(ls.linestyle, DashedLn);
  // Still exclusive-or for lines: a line drawn twice vanishes.
  ClearDevice();
  Line(10, 10, 50, 10);
  Line(10, 10, 50, 10);
  EXPECT_TRUE(Ink().Empty());
}

TEST_F(TextTest, TextUsesTheViewportAndIsClippedByIt) {
  SetTextJustify(LeftText, BottomText);
  const auto whole = Render(SmallFont, 7, "Verschieben", 110, 130);
  ClearDevice();
  // Coordinates now count from the viewport's corner, so (10, 30) is the (110, 130) of the
  // reference. The far edges belong to the viewport: columns 100 to 140 are 41 columns.
  SetViewPort(100, 100, 140, 200, true);
  OutTextXY(10, 30, "Verschieben");
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
  const auto clipped = Snapshot();
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      const size_t i = static_cast<size_t>(y) * ScreenWidth + x;
      const bool inside = x >= 100 && x <= 140 && y >= 100 && y <= 200;
      ASSERT_EQ(clipped[i], inside ? whole[i] : 0) << x << "," << y;
    }
}

TEST_F(TextTest, OutTextMovesThePositionOnlyWhenLeftJustified) {
  SetTextStyle(SmallFont, HorizDir, 5);
  SetTextJustify(LeftText, BottomText);
  MoveTo(20, 40);
  OutText("f");
  OutText("(A)");
  EXPECT_EQ(GetX(), 20 + TextWidth("f") + TextWidth("(A)"));
  EXPECT_EQ(GetY(), 40);
  // Drawn piecewise at the moving position, it looks as drawn whole.
  const auto pieces = Snapshot();
  ClearDevice();
  // A position that is neither the start nor the end of the text, so any move by OutTextXY would
  // show.
  MoveTo(7, 9);
  OutTextXY(20, 40, "f(A)");
  EXPECT_EQ(Snapshot(), pieces);
  EXPECT_EQ(GetX(), 7);  // OutTextXY leaves the position
  EXPECT_EQ(GetY(), 9);

  SetTextJustify(CenterText, CenterText);
  MoveTo(100, 100);
  OutText("Drehen");
  EXPECT_EQ(GetX(), 100);
  EXPECT_EQ(GetY(), 100);
}

TEST_F(TextTest, VerticalTextRunsUpwardsOverItsWidth) {
  SetTextJustify(LeftText, BottomText);
  ClearDevice();
  SetTextStyle(SmallFont, VertDir, 5);
  OutTextXY(300, 400, "Bereich");
  const int w = TextWidth("Bereich");
  const Box b = Ink();
  ASSERT_FALSE(b.Empty());
  // Text of width w takes the rows from 400 - w + 1 up to 400: with w = 40, 361 to 400. TextWidth
  // still measures along the writing direction.
  EXPECT_GT(b.y1, 400 - w);
  EXPECT_LE(b.y2, 400);
  EXPECT_LT(b.x2 - b.x1, b.y2 - b.y1);
}

TEST_F(TextTest, SettingsAreKeptAndResetByUnload) {
  TextSettingsType ts;
  // Fonts are already loaded at this point, so loading must leave the text settings at their
  // defaults.
  GetTextSettings(ts);
  EXPECT_EQ(ts.font, DefaultFont);
  EXPECT_EQ(ts.charsize, 1);
  EXPECT_EQ(ts.horiz, LeftText);
  EXPECT_EQ(ts.vert, TopText);
  SetTextStyle(SmallFont, HorizDir, 7);
  SetTextJustify(CenterText, BottomText);
  GetTextSettings(ts);
  EXPECT_EQ(ts.font, SmallFont);
  EXPECT_EQ(ts.charsize, 7);
  EXPECT_EQ(ts.horiz, CenterText);
  EXPECT_EQ(ts.vert, BottomText);
  UnloadFonts();
  GetTextSettings(ts);
  EXPECT_EQ(ts.font, DefaultFont);
  EXPECT_EQ(ts.charsize, 1);
  // Without fonts nothing is drawn.
  SetTextStyle(SmallFont, HorizDir, 7);
  ClearDevice();
  OutTextXY(100, 100, "Hallo");
  EXPECT_TRUE(Ink().Empty());
}

// --- Font files -------------------------------------------------------------------------------

class FontFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGraphics();
    dir = fs::temp_directory_path() /
          ("farnwerk-fonts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Fonts left by an aborted run would make the tests for missing files pass or fail wrongly.
    // The test's name in the path keeps the tests of this fixture apart even when the seed is the
    // same.
    fs::remove_all(dir);
    fs::create_directories(dir);
    rowmans = ReadAll(fs::path(FontDir()) / "rowmans.jhf");
    ASSERT_FALSE(rowmans.empty());
  }
  void TearDown() override {
    ResetGraphics();
    fs::remove_all(dir);
  }
  fs::path dir;
  std::string rowmans;
};

TEST_F(FontFilesTest, AMissingNeededFontIsFileNotFound) {
  EXPECT_EQ(LoadFonts(dir.string()), grFileNotFound);
  EXPECT_EQ(LoadFonts((dir / "nonexistent").string()), grFileNotFound);
  fs::copy_file(fs::path(FontDir()) / "rowmant.jhf", dir / "rowmant.jhf");
  fs::copy_file(fs::path(FontDir()) / "gothiceng.jhf", dir / "gothiceng.jhf");
  EXPECT_EQ(LoadFonts(dir.string()), grFileNotFound);
  EXPECT_EQ(FontFace(SmallFont), nullptr);
  // The simplex face alone is enough; the other fonts then draw with it.
  WriteAll(dir / "rowmans.jhf", rowmans);
  // The triplex file stays in place, so that font keeps its own face while the gothic one falls
  // back to the very same object as the simplex.
  fs::remove(dir / "gothiceng.jhf");
  EXPECT_EQ(LoadFonts(dir.string()), grOk);
  EXPECT_EQ(FontFace(GothicFont), FontFace(SmallFont));
  EXPECT_NE(FontFace(TriplexFont), FontFace(SmallFont));
}

TEST_F(FontFilesTest, AMalformedFontCountsAsMissing) {
  // Most cases replace just the first record and keep the rest intact. A record is a
  // five-character number, a three-character count and that many character pairs. The first pair
  // holds the bounds, so "12345  1JZ" is a valid glyph without strokes.
  const std::string firstLine = rowmans.substr(0, rowmans.find('\n') + 1);
  const std::string rest = rowmans.substr(firstLine.size());
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut in the middle", rowmans.substr(0, rowmans.size() / 2)},
      {"last record cut short", rowmans.substr(0, rowmans.size() - 10)},
      {"count larger than the data", "12345 99JZ\n" + rest},
      {"count not a number", "12345 x1JZ\n" + rest},
      {"zero count", "12345  0\n" + rest},
      {"control character in data", "12345  2JZ\x01R\n" + rest},
      {"junk after a record", "12345  1JZ junk\n" + rest},
      {"binary", std::string(5000, '\xff')},
      {"no H to measure", [&] {
         std::string s = rowmans;
         // 'H' is record 41 (from ' '): make it an empty glyph
         size_t p = 0;
         // Skips 72 - 32 = 40 line ends and so lands on the 41st record. This relies on the file
         // having one record per line. The file stays well formed; it is refused because the
         // capital height can't be taken from an empty H.
         for (int i = 0; i < 'H' - 32; ++i) p = s.find('\n', p) + 1;
         const size_t e = s.find('\n', p);
         return s.substr(0, p) + "12345  1JZ" + s.substr(e);
       }()},
  };
  for (const auto& c : cases) {
    WriteAll(dir / "rowmans.jhf", c.text);
    EXPECT_EQ(LoadFonts(dir.string()), grFileNotFound) << c.what;
    EXPECT_EQ(FontFace(SmallFont), nullptr) << c.what;
  }
  WriteAll(dir / "rowmans.jhf", rowmans);
  EXPECT_EQ(LoadFonts(dir.string()), grOk);
}

TEST_F(FontFilesTest, DamagedFilesNeverCrashTheReaderOrTheDrawing) {
  // Overwrite, drop or insert bytes at pseudo-random places; whatever parses must also draw.
  uint32_t seed = 12345;
  // The comma operator advances the seed first, then returns it without its low 8 bits, which
  // repeat after few steps in a generator of this kind. The fixed start value makes every run
  // damage the same places.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  // Line ends, blanks, digits and coordinate letters that mean something in the format, mixed with
  // bytes that don't belong in it. The pieces are joined at run time because "\xff09" in one
  // literal would be read as a single, longer hex escape.
  const std::string bytes = std::string("\n\r R\x01\xff") + "09 " + "JZ";
  int parsed = 0;
  for (int round = 0; round < 400; ++round) {
    std::string s = rowmans;
    for (int k = 0, n = 1 + next() % 4; k < n; ++k) {
      // The size can't reach 0 here: four changes remove at most 12 bytes.
      const size_t at = next() % s.size();
      const char b = bytes[next() % bytes.size()];
      switch (next() % 3) {
        case 0: s[at] = b; break;
        case 1: s.erase(at, 1 + next() % 3); break;
        default: s.insert(at, 1, b); break;
      }
    }
    HersheyFace face;
    if (!ParseJhf(s, face)) continue;
    ++parsed;
    WriteAll(dir / "rowmans.jhf", s);
    // Whatever ParseJhf accepts LoadFonts must load too, so neither may apply a check the other
    // lacks.
    ASSERT_EQ(LoadFonts(dir.string()), grOk);
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    for (int size : {1, 4, 40}) {
      SetTextStyle(SmallFont, HorizDir, size);
      OutTextXY(0, 300, all);
      SetTextStyle(DefaultFont, HorizDir, size);
      OutTextXY(0, 300, all);
    }
  }
  EXPECT_GT(parsed, 0);  // some damage (a changed coordinate) still reads as a face
}

TEST_F(FontFilesTest, WrappedRecordsReadAsTheirOneLineForm) {
  // Rewrap every record at 72 columns with CR LF line ends, as older copies of the files are.
  std::string wrapped;
  std::istringstream in(rowmans);
  std::string line;
  while (std::getline(in, line)) {
    // A record of 150 characters becomes pieces of 72, 72 and 6. The cut can fall inside a
    // coordinate pair, and the reader must still join it.
    for (size_t p = 0; p < line.size(); p += 72) wrapped += line.substr(p, 72) + "\r\n";
  }
  ASSERT_NE(wrapped.size(), rowmans.size());
  WriteAll(dir / "rowmans.jhf", wrapped);
  HersheyFace a, b;
  ASSERT_TRUE(ParseJhf(rowmans, a));
  ASSERT_TRUE(ParseJhf(wrapped, b));
  for (int c = 32; c < 128; ++c) {
    const HersheyGlyph &ga = a.Glyph(c), &gb = b.Glyph(c);
    ASSERT_EQ(ga.left, gb.left) << c;
    ASSERT_EQ(ga.right, gb.right) << c;
    // The counts are asserted before the loops, which index both faces by the sizes of the first.
    ASSERT_EQ(ga.strokes.size(), gb.strokes.size()) << c;
    for (size_t s = 0; s < ga.strokes.size(); ++s) {
      ASSERT_EQ(ga.strokes[s].size(), gb.strokes[s].size());
      for (size_t k = 0; k < ga.strokes[s].size(); ++k) {
        EXPECT_EQ(ga.strokes[s][k].x, gb.strokes[s][k].x);
        EXPECT_EQ(ga.strokes[s][k].y, gb.strokes[s][k].y);
      }
    }
  }
  EXPECT_EQ(LoadFonts(dir.string()), grOk);
  // Spot-check the decoding: '!' is a bar with a dot, bounds M..W.
  const HersheyGlyph& bang = a.Glyph('!');
  // Coordinates are stored as letters relative to 'R': 'M' is 77 - 82 = -5 and 'W' is 87 - 82 = 5,
  // so the glyph is 10 units wide.
  EXPECT_EQ(bang.left, 'M' - 'R');
  EXPECT_EQ(bang.right, 'W' - 'R');
  EXPECT_EQ(bang.strokes.size(), 2u);
  EXPECT_EQ(a.baseline, 9);
  // Negative because y grows downwards. From -12 to the baseline at 9 a capital is 21 units high.
  EXPECT_EQ(a.capTop, -12);
}

// --- A picture to look at ----------------------------------------------------------------

TEST_F(TextTest, SampleSheet) {
  // Only the writing of the PNG is checked; the layout is there to be judged by eye.
  ClearDevice();
  SetTextJustify(LeftText, BottomText);
  int y = 30;
  for (int size : {4, 5, 7}) {
    SetTextStyle(SmallFont, HorizDir, size);
    for (const char* s : {"Verschieben Rücknehmen Hinzufügen Größer/", "-0.300 0.125", "ÄÖÜäöüß"}) {
      OutTextXY(10, y, Cp437(s));
      // The second pass, one column to the right, thickens the strokes.
      OutTextXY(11, y, Cp437(s));
      y += 4 * size;
    }
  }
  // A table as the panel draws it, with its header positions.
  SetTextStyle(SmallFont, HorizDir, 5);
  const int w = [] {
    SetTextStyle(SmallFont, HorizDir, 4);
    return TextWidth(" ");
  }();
  // Measuring the blank left size 4 set, and the headings need 5 again.
  SetTextStyle(SmallFont, HorizDir, 5);
  const char* heads[] = {"a", "b", "c", "d", "e", "f"};
  const int extra[] = {0, 0, 0, 0, 1, 1};
  // Headings follow the 33-pixel pitch of the table's six-character columns. The last two move
  // right by one blank of the table's size, so "e" stands at 23 + 132 + w.
  for (int i = 0; i < 6; ++i) OutTextXY(23 + 33 * i + extra[i] * w, y + 10, heads[i]);
  SetTextStyle(SmallFont, HorizDir, 4);
  for (const char* row : {" 0.50  0.00  0.00  0.50  0.00 -0.30", "-0.30 10.50 100.2 -12.5  -0.00  0.13",
                          " 0.85  0.04 -0.04  0.85  0.00  1.60"}) {
    y += 15;
    OutTextXY(10, y + 10, row);
    OutTextXY(11, y + 10, row);
  }
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(LeftText, TopText);
  OutTextXY(10, y + 30, Cp437("0 10 20 30 Speichern? (J/N) Alles Paletti !!! äöüß"));
  SetTextStyle(DefaultFont, HorizDir, 2);
  OutTextXY(10, y + 45, "Farben.tab_");
  SetTextStyle(SmallFont, HorizDir, 40);
  SetTextJustify(CenterText, CenterText);
  OutTextXY(400, 520, "Farnwerk");
  OutTextXY(401, 520, "Farnwerk");
  SetTextStyle(SmallFont, HorizDir, 13);
  OutTextXY(640, 400, Cp437("Größer ÄÖÜ"));
  EXPECT_TRUE(WriteScreenPng("text_samples.png"));
}

}  // namespace
