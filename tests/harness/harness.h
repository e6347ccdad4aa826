// Test harness: a fresh platform for every run, scripts built from intentions, screen checks by
// palette index, and whole-screen reference images.
//
//   class MyTest : public farnwerk::test::FrischerLaufTest {};
//   ASSERT_TRUE(GraphikStarten());
//   Skript s;  s.Klick(120, 40).Taste(platform::kF1).Tippe("0.5").Setzen();
//   EXPECT_EQ(PixelIndex(10, 10), 63);
//   ExpectScreenMatchesGolden("hauptschirm");
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "frischer_lauf.h"
#include "platform/keyboard.h"

namespace farnwerk::test {

// Fresh run ---------------------------------------------------------------------------------------

// FrischerLauf (frischer_lauf.h): the platform as at program start.

class FrischerLaufTest : public ::testing::Test {
 protected:
  void SetUp() override { FrischerLauf(); }
  void TearDown() override;  // releases the text capture
};

// Opens graphics as the program does: the "SVGA256" driver detecting mode 3 (800 x 600), fonts
// from the run directory. Fails with the driver's or InitGraph's answer.
::testing::AssertionResult GraphikStarten();

// Scripts -----------------------------------------------------------------------------------------

// Builds a script from intentions. The builder tracks where the mouse unit's cursor will be
// (mickeys move it 1:1) so Klick can aim at a screen point; it does not know about clamping.
struct Skript {
  std::vector<platform::ScriptEvent> events;
  int x = 500, y = 290;  // the cursor position after Cursor_Init

  Skript& Position(int px, int py);          // where the cursor is now, without moving
  Skript& Bewege(int dx, int dy);            // one motion of dx, dy mickeys
  Skript& BewegeZu(int px, int py);          // one motion to the screen point
  Skript& Druecke(unsigned button = 1);      // button down (1 left, 2 right, 4 middle)
  Skript& Loslasse(unsigned button = 1);     // button up
  Skript& Klick(int px, int py);             // move to the point, left down, left up
  // A click made while the program may be polling anything else (ScriptEvent::nebenbei).
  Skript& KlickNebenbei(unsigned button = 1);
  Skript& Rechtsklick(int px, int py);       // the same with the right button
  // A click whose press and release reach the program in one poll (a touchpad's tap).
  Skript& Tippklick(unsigned button = 1);
  Skript& Ziehe(int dx, int dy, unsigned button = 1);  // down, move, up
  Skript& Taste(platform::Keys key);         // Enter, Esc, Backspace plain; others 0 + scan code
  Skript& Taste(char c);                     // one CP437 character
  Skript& Erweitert(uint8_t scanCode);       // 0 followed by the scan code
  // The same typed with Shift, or sent again by the keyboard while the key is held.
  Skript& Erweitert(uint8_t scanCode, bool shift, bool repeat = false);
  Skript& Wiederholt(char c);                // a held character key's repeat
  Skript& Rad(int notches);                  // the mouse wheel, positive away from the user
  Skript& Warte(uint32_t ms);                 // the next events wait until the clock moved on by ms
  Skript& Kuerzel(char letter, bool shift = false);  // Ctrl (+Shift) with the letter 'A'..'Z'
  Skript& Tippe(const std::string& cp437);   // each byte a key (convert umlauts with Cp437())
  Skript& Setzen();                          // platform::SetScript(events)
  Skript& Anhaengen();                       // platform::AppendScript(events), then clears events
};

// Screen checks by palette index ------------------------------------------------------------------

struct Rect {
  int x1, y1, x2, y2;  // inclusive corners
};

int PixelIndex(int x, int y);  // -1 outside the screen
int CountIndex(const Rect& r, int index);
// The indices along a horizontal or vertical line, from (x1, y1) to (x2, y2) inclusive.
std::vector<uint8_t> LinePixels(int x1, int y1, int x2, int y2);
// Compact text for messages: "63 63 0 0 ..." of a line's pixels.
std::string Describe(const std::vector<uint8_t>& pixels);

// "" when every pixel that differs from vorher (a whole screen) lies inside one window: the
// bounding box of the changed pixels has an outline of colour 63 all round, as every window's
// outer edge is. Otherwise names a pixel of that outline that is not window frame, that is,
// something drawn beside the window. Use a vorher without colour 63 where the window stands.
std::string Nur_Im_Fenster(const std::vector<uint8_t>& vorher);

// Golden images -----------------------------------------------------------------------------------

// Compares the screen with tests/golden/<name>.png (an indexed PNG). A missing reference fails;
// FARNWERK_UPDATE_GOLDEN=1 rewrites it. A mismatch writes <name>.actual.png and <name>.diff.png
// into the test output directory and names the first differing pixel.
void ExpectScreenMatchesGolden(const std::string& name);
::testing::AssertionResult ScreenMatchesGolden(const std::string& name);

// Where tests write their files: $FARNWERK_TEST_OUTPUT_DIR, else the build's test-output.
std::string TestOutputDir();
std::string GoldenDir();  // $FARNWERK_GOLDEN_DIR, else the source tree's tests/golden
std::string RunDir();     // the build's run directory (fonts in RunDir() + "/bgi")

}  // namespace farnwerk::test
