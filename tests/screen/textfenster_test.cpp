// Text windows: stripe geometry, exact restoring, the failure paths; the help viewer's file
// search and the shipped help file.
#include "screen/textfenster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "screen/layout.h"
#include "model/heap.h"
#include "mouse/mymouse.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/xms.h"
#include "tests/harness/harness.h"

namespace farnwerk {
namespace {

namespace pf = platform;
namespace fs = std::filesystem;
using test::CountIndex;
using test::PixelIndex;

uint8_t Muster(int px, int py) { return static_cast<uint8_t>(1 + (px * 7 + py * 13) % 61 + (px % 3) * 64); }

std::vector<uint8_t> Bildschirm() {
  return std::vector<uint8_t>(pf::ScreenPixels(), pf::ScreenPixels() + pf::ScreenWidth * pf::ScreenHeight);
}

void Muster_Malen() {
  uint8_t* px = pf::ScreenPixelsMutable();
  for (int py = 0; py < pf::ScreenHeight; ++py)
    for (int qx = 0; qx < pf::ScreenWidth; ++qx) px[py * pf::ScreenWidth + qx] = Muster(qx, py);
}

// Counts the pixels that differ from the pattern, and names the first one.
::testing::AssertionResult IstMuster() {
  const uint8_t* px = pf::ScreenPixels();
  size_t diff = 0;
  int fx = -1, fy = -1;
  for (int py = 0; py < pf::ScreenHeight; ++py)
    for (int qx = 0; qx < pf::ScreenWidth; ++qx)
      if (px[py * pf::ScreenWidth + qx] != Muster(qx, py) && diff++ == 0) {
        fx = qx;
        fy = py;
      }
  if (diff == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << diff << " pixels differ, first at (" << fx << ", " << fy << ")";
}

class TextfensterTest : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    FrischerLaufTest::SetUp();
    ASSERT_TRUE(test::GraphikStarten());
    Heap_Start();
    Fenster_Start();
    Layout_Berechnen_Fuer(799, 599);
    Muster_Malen();
  }
};

// Geometry ----------------------------------------------------------------------------------

TEST_F(TextfensterTest, StripesSizesAndBlocks) {
  struct Fall {
    uint16_t breite, hoehe;
    uint8_t streifen, zeilen;
    uint32_t groesse, kb;
  };
  const Fall faelle[] = {
      {549, 549, 31, 18, 9904, 300},  // the help window
      {100, 50, 1, 50, 5054, 5},
      {100, 51, 1, 51, 5155, 6},
      {99, 100, 2, 50, 5004, 10},     // exactly 10 000 pixels: already two stripes
      {100, 101, 2, 51, 5155, 11},    // 101 rows in two stripes: the last one a row taller
      {0, 1, 1, 1, 5, 1},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(::testing::Message() << f.breite << " x " << f.hoehe);
    Open_Text_Win(2, 10, 20, f.breite, f.hoehe, 7, 0);
    const Fenster_Rec& s = Fenster[2];
    ASSERT_NE(s.Handle, 0);
    EXPECT_EQ(s.Streifen_Anzahl, f.streifen);
    EXPECT_EQ(s.Streifen_Hoehe, f.zeilen);
    EXPECT_EQ(s.Groesse, f.groesse);
    EXPECT_EQ(pf::XmsBlockSizeKB(s.Handle), f.kb);
    Close_Text_Win(2, 10, 20);
    EXPECT_EQ(Fenster[2].Handle, 0);
    EXPECT_EQ(pf::XmsBlocksInUse(), 0u);
    EXPECT_EQ(Heap_Belegt(), 0u) << "the stripe buffer must go back to the heap";
  }
}

TEST_F(TextfensterTest, FrameStyles) {
  struct Fall {
    uint8_t stil;
    int links, oben, rechts, unten;  // frame widths
  };
  const Fall faelle[] = {{0, 1, 1, 1, 1}, {1, 2, 2, 2, 2}, {2, 2, 2, 4, 4}, {3, 2, 0, 3, 3}, {9, 1, 1, 1, 1}};
  const int x0 = 100, y0 = 80, B = 60, H = 40;
  for (const Fall& f : faelle) {
    SCOPED_TRACE(static_cast<int>(f.stil));
    Open_Text_Win(3, x0, y0, B, H, 160, f.stil);
    const int inner = (B - f.links - f.rechts) * (H - f.oben - f.unten);
    EXPECT_EQ(CountIndex({x0, y0, x0 + B - 1, y0 + H - 1}, 160), inner);
    EXPECT_EQ(CountIndex({x0, y0, x0 + B - 1, y0 + H - 1}, 63), B * H - inner);
    EXPECT_EQ(PixelIndex(x0 + f.links, y0 + f.oben), 160);
    EXPECT_EQ(PixelIndex(x0 + B - 1 - f.rechts, y0 + H - 1 - f.unten), 160);
    // The window ends at winx + Breite - 1; the saved column right of it is left alone.
    EXPECT_EQ(PixelIndex(x0 + B, y0), Muster(x0 + B, y0));
    Close_Text_Win(3, x0, y0);
    EXPECT_TRUE(IstMuster());
  }
}

// Closing puts back every pixel: odd stripe sizes, many stripes, windows cut by the screen edge.
TEST_F(TextfensterTest, ClosingRestoresEveryPixel) {
  struct Fall { uint16_t x, y, breite, hoehe; };
  const Fall faelle[] = {
      {300, 200, 100, 51},   // odd stripe size: the last byte of the stripe image matters
      {250, 30, 549, 549},   // the help window, 31 stripes
      {40, 60, 100, 101},    // taller last stripe reaching one row below the window
      {700, 300, 99, 77},    // the saved column right of the window is the screen's last one
      {600, 560, 150, 90},   // runs off the bottom of the screen
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(::testing::Message() << f.x << ", " << f.y << ": " << f.breite << " x " << f.hoehe);
    Open_Text_Win(1, f.x, f.y, f.breite, f.hoehe, 160, 2);
    EXPECT_EQ(PixelIndex(f.x, f.y), 63);
    Close_Text_Win(1, f.x, f.y);
    EXPECT_TRUE(IstMuster());
  }
}

TEST_F(TextfensterTest, NestedWindowsCloseInReverseOrder) {
  Open_Text_Win(2, 100, 100, 300, 200, 160, 2);
  Open_Text_Win(3, 200, 150, 300, 200, 170, 2);
  Open_Text_Win(4, 150, 250, 80, 40, 180, 0);
  Close_Text_Win(4, 150, 250);
  Close_Text_Win(3, 200, 150);
  Close_Text_Win(2, 100, 100);
  EXPECT_TRUE(IstMuster());
  EXPECT_EQ(pf::XmsBlocksInUse(), 0u);
}

// Failure paths -----------------------------------------------------------------------------

TEST_F(TextfensterTest, WithoutAStoreBlockNothingIsSavedOrDrawn) {
  pf::XmsReset(4);  // 4 KB: too small for a 5 KB block
  Open_Text_Win(2, 10, 20, 100, 50, 160, 2);
  EXPECT_EQ(Fenster[2].Handle, 0);
  EXPECT_TRUE(IstMuster());
  // The caller draws into its "window" and closes it: closing must not touch the screen.
  pf::PutPixel(15, 25, 9);
  Close_Text_Win(2, 10, 20);
  EXPECT_EQ(PixelIndex(15, 25), 9);
  EXPECT_EQ(Heap_Belegt(), 0u);
}

// A stripe that does not fit the heap used to end the program; now it is handled like a
// missing store block and the program goes on.
TEST_F(TextfensterTest, StripeLargerThanTheHeapLeavesTheProgramRunning) {
  Heap_Start(5000);  // the 100 x 50 window needs one 5 054-byte stripe
  static bool zurueck;
  zurueck = false;
  const int code = pf::RunProgram([] {
    Open_Text_Win(2, 10, 20, 100, 50, 160, 2);
    zurueck = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(zurueck) << "Open_Text_Win ended the program";
  EXPECT_EQ(Fenster[2].Handle, 0);
  EXPECT_EQ(pf::XmsBlocksInUse(), 0u);
  EXPECT_TRUE(IstMuster());
  Close_Text_Win(2, 10, 20);
  EXPECT_TRUE(IstMuster());

  // With just enough heap the same window works.
  Heap_Start(5054);
  Open_Text_Win(2, 10, 20, 100, 50, 160, 2);
  EXPECT_NE(Fenster[2].Handle, 0);
  Close_Text_Win(2, 10, 20);
  EXPECT_TRUE(IstMuster());
}

TEST_F(TextfensterTest, ReopeningANumberReleasesTheOldBlock) {
  Open_Text_Win(4, 100, 100, 100, 50, 160, 0);
  const uint32_t belegt = pf::XmsUsedKB();
  Open_Text_Win(4, 120, 110, 100, 50, 170, 0);
  EXPECT_EQ(pf::XmsBlocksInUse(), 1u);
  EXPECT_EQ(pf::XmsUsedKB(), belegt);
  // The first background is lost, as before: closing restores what the second opening saw.
  Close_Text_Win(4, 120, 110);
  EXPECT_EQ(pf::XmsBlocksInUse(), 0u);
  EXPECT_EQ(PixelIndex(100, 100), 63);
  EXPECT_EQ(PixelIndex(150, 160), Muster(150, 160));
}

TEST_F(TextfensterTest, WindowNumbersOutsideTheTableAreRefused) {
  for (uint8_t n : {uint8_t{0}, uint8_t{6}, uint8_t{255}}) {
    Open_Text_Win(n, 10, 20, 100, 50, 160, 2);
    Close_Text_Win(n, 10, 20);
  }
  EXPECT_EQ(pf::XmsBlocksInUse(), 0u);
  EXPECT_TRUE(IstMuster());
}

// Help file headers -------------------------------------------------------------------------

TEST(HilfeKopf, HeaderFields) {
  struct Fall {
    const char* zeile;
    bool gueltig;
    int thema, zeilen;
  };
  const Fall faelle[] = {
      {" 5 12", true, 5, 12},  {"05 12", true, 5, 12},   {"05:01 Titel", true, 5, 1},
      {"05  1", true, 5, 1},   {"99 99", true, 99, 99},  {" 0 01", true, 0, 1},
      {"5  12", false, 0, 0},  // "5 " has a trailing blank
      {"05 1 ", false, 0, 0},  {"05 00", false, 0, 0},   {"0a 01", false, 0, 0},
      {"05 x1", false, 0, 0},  {"   01", false, 0, 0},   {"05   ", false, 0, 0},
      {"05", false, 0, 0},     {"05 ", false, 0, 0},     {"", false, 0, 0},
      {"-5 01", false, 0, 0},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::string("\"") + f.zeile + "\"");
    uint8_t thema = 200, zeilen = 200;
    ASSERT_EQ(Hilfe_Kopf_Lesen(f.zeile, thema, zeilen), f.gueltig);
    if (f.gueltig) {
      EXPECT_EQ(thema, f.thema);
      EXPECT_EQ(zeilen, f.zeilen);
    }
  }
}

// Help viewer ---------------------------------------------------------------------------------

// Runs the viewer in a directory of its own with the given help file (nullptr: none).
class HilfeTest : public TextfensterTest {
 protected:
  void SetUp() override {
    TextfensterTest::SetUp();
    alt = fs::current_path();
    dir = fs::path(test::TestOutputDir()) / "hilfe_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    Mouse_Start();
    Mouse_installiert = Mouse_Test();
    pf::ClearDevice();
    Cursor_Init();
    MouseWeg();
    Muster_Malen();
    mx = 400;
    my = 300;
    MouseHer();
    vorher = Bildschirm();
  }
  void TearDown() override {
    fs::current_path(alt);
    Cursor_Frei();
    TextfensterTest::TearDown();
  }
  void Datei(const std::string& inhalt) {
    std::ofstream out("help.hlp", std::ios::binary);
    out << inhalt;
  }
  // Shows the topic with an empty script. A shown topic waits for a click, so the run stops
  // with ScriptRanOut and the window stays on the screen; true then.
  bool Zeigt(uint8_t thema) {
    pf::SetIdlePollLimit(50);
    pf::SetScript({});
    try {
      Hilfe_Zeigen(thema);
    } catch (const pf::ScriptRanOut&) {
      return true;
    }
    return false;
  }
  // Ink of text line i (1 = heading) inside the window.
  int Tinte(int i) {
    const int top = i == 1 ? 45 : 20 * i + 40;
    return CountIndex({260, top, 790, top + 17}, 63);
  }
  fs::path alt, dir;
  std::vector<uint8_t> vorher;
};

TEST_F(HilfeTest, FindsTheTopicOrGivesUpAtOnce) {
  struct Fall {
    const char* name;
    const char* inhalt;
    int zeilen;  // lines shown, 0 = not found
  };
  const Fall faelle[] = {
      {"blank-led number", " 5 02\r\nKopf\r\nZeile\r\n", 2},
      {"zero-led number", "05 02\r\nKopf\r\nZeile\r\n", 2},
      {"bare LF lines", "05 02\nKopf\nZeile\n", 2},
      {"after another topic", " 3 02\r\nA\r\nB\r\n 5 03\r\nKopf\r\nZ\r\nZ\r\n 6 01\r\nX\r\n", 3},
      {"first of two in file order", " 5 01\r\nKopf\r\n 5 03\r\nK\r\nZ\r\nZ\r\n", 1},
      {"trailing blank in the number", "5  02\r\nKopf\r\nZeile\r\n", 0},
      {"invalid header stops the search", " 3 01\r\nA\r\n5  01\r\nB\r\n 5 01\r\nKopf\r\n", 0},
      {"zero line count", " 5 00\r\nKopf\r\n", 0},
      {"header on the last line", " 3 01\r\nA\r\n 5 02", 0},
      {"header on the last line with CR LF", " 3 01\r\nA\r\n 5 02\r\n", 0},
      {"file ends inside a skipped topic", " 3 04\r\nA\r\nB\r\n", 0},
      {"topic missing", " 3 01\r\nA\r\n 4 01\r\nB\r\n", 0},
      {"empty file", "", 0},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Fenster_Start();
    MouseWeg();
    Muster_Malen();
    mx = 400;
    my = 300;
    MouseHer();
    Datei(f.inhalt);
    const bool gezeigt = Zeigt(5);
    ASSERT_EQ(gezeigt, f.zeilen > 0);
    if (gezeigt) {
      for (int i = 1; i <= 4; ++i) EXPECT_EQ(Tinte(i) > 0, i <= f.zeilen) << "line " << i;
      EXPECT_EQ(mx, 570);
      EXPECT_EQ(my, 540);
    } else {
      // The window was opened and closed again, and the cursor is back where it was.
      EXPECT_EQ(Bildschirm(), vorher);
      EXPECT_EQ(mx, 400);
      EXPECT_EQ(my, 300);
      EXPECT_TRUE(Cursor_Sichtbar());
      EXPECT_EQ(Fenster[5].Handle, 0);
    }
  }
}

// A line too long for the window ends at its frame; closing gives back the screen as it was.
TEST_F(HilfeTest, ALongLineStaysInsideTheWindow) {
  Datei(" 2 03\r\nKopf " + std::string(80, 'W') + "\r\n" + std::string(200, 'M') + "\r\nZ\r\n");
  ASSERT_TRUE(Zeigt(2));
  EXPECT_EQ(test::Nur_Im_Fenster(vorher), "");
  EXPECT_GT(CountIndex({700, 45, 795, 62}, 63), 0);  // the long heading reaches the right edge
  MouseWeg();
  Close_Text_Win(5, static_cast<uint16_t>(Arbeit_Links), static_cast<uint16_t>(Kopf_Hoehe));
  EXPECT_TRUE(IstMuster());
}

TEST(TextUmbrechen, LinesFitTheWidth) {
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 5);
  const int w = pf::TextWidth("abc");
  struct Fall {
    std::string text;
    int breite;
    std::vector<std::string> zeilen;
  };
  const Fall faelle[] = {
      {"abc abc", 2 * w + pf::TextWidth(" "), {"abc abc"}},
      {"abc abc", 2 * w, {"abc", "abc"}},
      {"  abc   abc  ", w, {"abc", "abc"}},
      {"abcabc abc", w, {"abc", "abc", "abc"}},  // a word too wide is broken
      {"", w, {""}},
      {"x", 0, {"x"}},  // nothing fits: one character a line, never an endless loop
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(Text_Umbrechen(f.text, f.breite), f.zeilen) << "'" << f.text << "' in " << f.breite;
  }
}

TEST_F(HilfeTest, MissingFileClosesTheViewerAtOnce) {
  EXPECT_FALSE(Zeigt(0));
  EXPECT_EQ(Bildschirm(), vorher);
  EXPECT_EQ(pf::XmsBlocksInUse(), 0u);
}

// The viewer closes on a click on "Beenden", on Esc or on Enter; clicks elsewhere and other keys
// (a letter, an extended key such as F1) leave it open.
TEST_F(HilfeTest, ClosesOnBeendenEscOrEnterOnly) {
  Datei(" 2 02\r\nKopf\r\nZeile\r\n");
  struct Fall {
    const char* name;
    std::function<void(test::Skript&)> schliessen;
  };
  const Fall faelle[] = {
      {"Beenden", [](test::Skript& s) { s.Klick(520, 545); }},
      {"Esc", [](test::Skript& s) { s.Taste(pf::kEsc); }},
      {"Enter", [](test::Skript& s) { s.Taste(pf::kEnter); }},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    test::Skript s;
    s.Position(570, 540)
        .Klick(300, 300)   // in the window, not on the button
        .Klick(700, 540)   // right of the button
        .Taste('x')
        .Taste(pf::kF1);
    f.schliessen(s);
    s.Setzen();
    Hilfe_Zeigen(2);
    // Everything before the closing event was taken without closing the window.
    EXPECT_TRUE(pf::ScriptFinished());
    EXPECT_EQ(mx, 400);
    EXPECT_EQ(my, 300);
    EXPECT_TRUE(Cursor_Sichtbar());
    EXPECT_EQ(Bildschirm(), vorher);
    EXPECT_EQ(pf::XmsBlocksInUse(), 0u);
    EXPECT_EQ(Heap_Belegt(), 0u);
  }
}

// The topics the program shows: 0 to 15 for the areas of the screen, 16 the first walk-through,
// 17 and 18 the picture settings and the probability dialog, 27 to 30 the figures (the
// Kennzahlen window, the region graph, step by step, balanced probabilities).
std::vector<int> Themen() {
  std::vector<int> t;
  for (int i = 0; i <= 18; ++i) t.push_back(i);
  for (int i = 27; i <= 31; ++i) t.push_back(i);
  return t;
}

// The shipped help file: every topic of the main loop's areas and the walk-through is there and
// fits its window.
TEST_F(HilfeTest, ShippedHelpFileHasEveryTopicAndFitsTheWindow) {
  const std::string quelle = std::string(FARNWERK_SOURCE_DIR) + "/data/help.hlp";
  pf::TextFile datei;
  ASSERT_TRUE(pf::ResetText(datei, quelle));
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 6);
  std::vector<int> gesehen;
  std::string zeile;
  while (pf::ReadLnText(datei, zeile)) {
    uint8_t thema, n;
    ASSERT_TRUE(Hilfe_Kopf_Lesen(zeile, thema, n)) << "header \"" << zeile << "\"";
    gesehen.push_back(thema);
    // Line 24 would stand at y = 520 and its descenders reach the button's frame at 530.
    EXPECT_LE(n, 23) << "topic " << int(thema) << " runs into the button";
    for (int i = 1; i <= n; ++i) {
      ASSERT_TRUE(pf::ReadLnText(datei, zeile)) << "topic " << int(thema) << " is short";
      if (i == 1) {
        EXPECT_FALSE(zeile.empty()) << "topic " << int(thema) << " has no heading";
      }
      // Drawn at x = 260 and 261; the help window's inner area ends at 796.
      EXPECT_LE(261 + pf::TextWidth(zeile), 796) << "topic " << int(thema) << ": " << pf::Utf8FromCp437(zeile);
    }
  }
  pf::CloseText(datei);
  EXPECT_EQ(gesehen, Themen());
}

// Statements of the shipped topics read against the program: a function maps from its
// reference region ->B into its own region (the chaos game takes its points from ->B, the
// formula list writes A -> f1(B)); the point editor's "Beenden" stands at the bottom left inside
// the work area and a right click on it drops the points; help closes on Esc and Enter too.
TEST_F(HilfeTest, ShippedTopicsSayWhatTheProgramDoes) {
  struct Fall {
    int thema;
    const char* steht;      // UTF-8, line breaks as blanks
    const char* steht_nicht;
  };
  const Fall faelle[] = {
      {12, "->B: aus ihm bildet die Funktion in ihren eigenen Bereich ab", "in den die Funktion abbildet"},
      {3, "\"Beenden\" unten links im Arbeitsfeld", "unter dem Arbeitsfeld"},
      {3, "ein Rechtsklick darauf verwirft sie", nullptr},
      {17, "Leuchtkraft", "Vibrancy"},
      {18, "\"S\" (Sperren)", nullptr},
      {10, "Bildeinstellungen..., Kenn- zahlen, Schrittweise (F1 auf dem Eintrag)", nullptr},
  };
  const std::string quelle = std::string(FARNWERK_SOURCE_DIR) + "/data/help.hlp";
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.thema);
    pf::TextFile datei;
    ASSERT_TRUE(pf::ResetText(datei, quelle));
    std::string zeile, text;
    bool gefunden = false;
    while (!gefunden && pf::ReadLnText(datei, zeile)) {
      uint8_t thema, n;
      ASSERT_TRUE(Hilfe_Kopf_Lesen(zeile, thema, n));
      for (int i = 1; i <= n && pf::ReadLnText(datei, zeile); ++i)
        if (thema == f.thema) text += (i > 1 ? " " : "") + pf::Utf8FromCp437(zeile);
      gefunden = thema == f.thema;
    }
    pf::CloseText(datei);
    ASSERT_TRUE(gefunden);
    EXPECT_NE(text.find(f.steht), std::string::npos) << text;
    if (f.steht_nicht != nullptr) EXPECT_EQ(text.find(f.steht_nicht), std::string::npos) << text;
  }
}

// Every topic of the shipped file opens; each is written as a picture to look at
// (hilfe_thema_<n>.png in the test output).
TEST_F(HilfeTest, RendersTheTopicsOfTheShippedFile) {
  fs::copy_file(std::string(FARNWERK_SOURCE_DIR) + "/data/help.hlp", "help.hlp");
  // The program's colours from the run directory's table.
  std::ifstream tab(test::RunDir() + "/Farben.tab", std::ios::binary);
  std::vector<char> b(1536);
  if (tab.read(b.data(), 1536)) {
    auto wert = [&](int i) { return static_cast<int16_t>((b[2 * i] & 0xFF) | (b[2 * i + 1] << 8)); };
    for (int i = 0; i < 256; ++i) pf::SetRGBPalette(i, wert(3 * i), wert(3 * i + 1), wert(3 * i + 2));
  }
  for (const int thema : Themen()) {
    SCOPED_TRACE(thema);
    Fenster_Start();
    MouseWeg();
    pf::ClearDevice();
    pf::SetColor(63);
    pf::Rectangle(0, 0, 799, 599);
    pf::Line(0, Kopf_Hoehe, 799, Kopf_Hoehe);
    pf::Line(Arbeit_Links, Kopf_Hoehe, Arbeit_Links, 599);
    mx = 400;
    my = 300;
    MouseHer();
    ASSERT_TRUE(Zeigt(static_cast<uint8_t>(thema)));
    EXPECT_GT(Tinte(1), 0) << "no heading";
    EXPECT_GT(Tinte(2), 0) << "no text";
    EXPECT_GT(CountIndex({442, 532, 595, 555}, 63), 0) << "no caption on the button";
    if (thema == 2) {
      // The last line stands just above the button; line 5 is empty.
      EXPECT_GT(Tinte(23), 0);
      EXPECT_EQ(Tinte(5), 0);
    }
    EXPECT_TRUE(pf::WriteScreenPng(test::TestOutputDir() + "/hilfe_thema_" + std::to_string(thema) + ".png"));
  }
}

}  // namespace
}  // namespace farnwerk
