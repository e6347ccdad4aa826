// The software cursor: start-up lines, clamping, the right edge, and exact restoring of the
// pixels under the cursor.
#include "mouse/mymouse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/mousedrv.h"
#include "platform/textscreen.h"
#include "tests/harness/harness.h"

namespace farnwerk {
namespace {

namespace pf = platform;
using test::PixelIndex;
using test::Skript;

// A background where every pixel differs from its neighbours and none is 0 or 63, so a block
// restored one pixel off, or an arrow pixel left behind, shows.
uint8_t Muster(int px, int py) { return static_cast<uint8_t>(1 + (px * 7 + py * 13) % 61 + (px % 3) * 64); }

std::vector<uint8_t> Bildschirm() {
  return std::vector<uint8_t>(pf::ScreenPixels(), pf::ScreenPixels() + pf::ScreenWidth * pf::ScreenHeight);
}

class MouseTest : public test::FrischerLaufTest {
 protected:
  void SetUp() override {
    FrischerLaufTest::SetUp();
    ASSERT_TRUE(test::GraphikStarten());
    // Mouse_Init would chain its exit procedure into a chain no program runs here.
    Mouse_Start();
    Mouse_installiert = Mouse_Test();
    Cursor_Init();
    SetMouseBereich(0, 0, 799, 599);
    // Paint the patterned background under a hidden cursor, then show it on the pattern.
    MouseWeg();
    uint8_t* px = pf::ScreenPixelsMutable();
    for (int py = 0; py < pf::ScreenHeight; ++py)
      for (int qx = 0; qx < pf::ScreenWidth; ++qx) px[py * pf::ScreenWidth + qx] = Muster(qx, py);
    muster = Bildschirm();
    MouseHer();
  }
  void TearDown() override {
    Cursor_Frei();
    FrischerLaufTest::TearDown();
  }
  // Moves the cursor by one motion through the scripted driver.
  void Bewege(int dx, int dy) {
    Skript().Bewege(dx, dy).Setzen();
    Mouse_bewegen();
  }
  std::vector<uint8_t> muster;
};

TEST_F(MouseTest, CursorInitDrawsTheArrowAtItsStartPosition) {
  EXPECT_EQ(mx, 500);
  EXPECT_EQ(my, 290);
  EXPECT_TRUE(Cursor_Sichtbar());
  // Tip, the two outer corners of the polygon, and the notch between the wings.
  EXPECT_EQ(PixelIndex(500, 290), 63);
  EXPECT_EQ(PixelIndex(515, 295), 63);
  EXPECT_EQ(PixelIndex(505, 305), 63);
  EXPECT_EQ(PixelIndex(514, 305), 63);
  // Outside the arrow the pattern shows through the transparent image.
  EXPECT_EQ(PixelIndex(515, 290), Muster(515, 290));
  EXPECT_EQ(PixelIndex(500, 305), Muster(500, 305));
  EXPECT_EQ(PixelIndex(516, 295), Muster(516, 295));
}

TEST_F(MouseTest, CursorInitLeavesNoTraceOfTheBuildingArea) {
  // Built on a clear screen: after hiding, the 21 x 21 building block and the block at
  // (550, 290) are colour 0 again.
  Cursor_Frei();
  pf::ClearDevice();
  Cursor_Init();
  MouseWeg();
  EXPECT_EQ(test::CountIndex({500, 290, 520, 310}, 0), 21 * 21);
  EXPECT_EQ(test::CountIndex({550, 290, 565, 305}, 0), 16 * 16);
}

// Hiding after any sequence of moves puts back every pixel of the pattern.
TEST_F(MouseTest, HidingRestoresThePixelsExactlyAfterMoves) {
  struct Fall {
    const char* name;
    std::vector<std::pair<int, int>> moves;
  };
  const Fall faelle[] = {
      {"small steps overlapping the old block", {{3, 2}, {-1, 5}, {7, -7}, {0, 1}}},
      {"onto the right edge and along it", {{299, 0}, {0, 40}, {-5, 0}, {3, 0}}},
      {"into the bottom right corner", {{400, 400}}},
      {"top left corner and back", {{-600, -600}, {20, 0}}},
      {"bottom edge, partly off screen", {{-100, 305}, {1, 0}}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    MouseWeg();
    mx = 500;
    my = 290;
    MouseHer();
    for (auto [dx, dy] : f.moves) Bewege(dx, dy);
    MouseWeg();
    const std::vector<uint8_t> jetzt = Bildschirm();
    ASSERT_EQ(jetzt.size(), muster.size());
    size_t diff = 0;
    for (size_t i = 0; i < jetzt.size(); ++i) diff += jetzt[i] != muster[i];
    EXPECT_EQ(diff, 0u) << "cursor ended at " << mx << ", " << my;
  }
}

TEST_F(MouseTest, AtTheRightEdgeImage15IsDrawnAndTheBlockStartsAt784) {
  Bewege(799 - 500, 100 - 290);
  EXPECT_EQ(mx, 799);
  EXPECT_EQ(my, 100);
  int16_t sx, sy;
  Cursor_Gespeichert(sx, sy);
  EXPECT_EQ(sx, 799 - 15);
  EXPECT_EQ(sy, 100);
  // Only the arrow's first column is drawn: its tip; the column left of it keeps the pattern.
  EXPECT_EQ(PixelIndex(799, 100), 63);
  for (int qx = 784; qx < 799; ++qx) EXPECT_EQ(PixelIndex(qx, 101), Muster(qx, 101)) << qx;

  // MouseHer at mx = x takes the same block.
  MouseWeg();
  mx = 799;
  my = 200;
  MouseHer();
  Cursor_Gespeichert(sx, sy);
  EXPECT_EQ(sx, 784);
  EXPECT_EQ(PixelIndex(799, 200), 63);
  EXPECT_EQ(PixelIndex(798, 200), Muster(798, 200));
}

TEST_F(MouseTest, CursorNearTheRightEdgeUsesTheNarrowerImage) {
  // mx = 790: image 5, the arrow's leftmost ten columns, still drawn with its tip at mx.
  Bewege(290, 0);
  EXPECT_EQ(mx, 790);
  int16_t sx, sy;
  Cursor_Gespeichert(sx, sy);
  EXPECT_EQ(sx, 784);
  EXPECT_EQ(PixelIndex(790, 290), 63);
  EXPECT_EQ(PixelIndex(799, 293), 63);  // arrow column 9 on the edge wing (15, 5) → (9, 3)
  EXPECT_EQ(PixelIndex(789, 290), Muster(789, 290));
}

TEST_F(MouseTest, OffScreenPositionMakesShowAndHideDoNothing) {
  struct Fall { int16_t x, y; };
  const Fall faelle[] = {{-1, 100}, {800, 100}, {100, -1}, {100, 600}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(::testing::Message() << f.x << ", " << f.y);
    MouseWeg();
    const std::vector<uint8_t> vorher = Bildschirm();
    mx = f.x;
    my = f.y;
    MouseHer();
    EXPECT_FALSE(Cursor_Sichtbar());
    EXPECT_EQ(Bildschirm(), vorher);
    mx = 300;
    my = 300;
    MouseHer();
    mx = f.x;
    my = f.y;
    const std::vector<uint8_t> sichtbar = Bildschirm();
    MouseWeg();
    EXPECT_TRUE(Cursor_Sichtbar());
    EXPECT_EQ(Bildschirm(), sichtbar);
    mx = 300;
    my = 300;
  }
}

TEST_F(MouseTest, ZeroMotionDoesNotRedraw) {
  // Paint over the cursor; a poll without motion must not put the arrow back.
  pf::SetFillStyle(pf::SolidFill, 9);
  pf::Bar(495, 285, 520, 310);
  const std::vector<uint8_t> vorher = Bildschirm();
  Mouse_bewegen();
  Skript().Bewege(0, 0).Setzen();
  Mouse_bewegen();
  EXPECT_EQ(Bildschirm(), vorher);
  EXPECT_EQ(mx, 500);
  EXPECT_EQ(my, 290);
}

// While the free pointer is outside the window no arrow is drawn: leaving in one fast move leaves
// none behind at the last inside position; hiding and showing meanwhile leave the screen clean;
// moving meanwhile moves the position only; back inside, the arrow stands where the cursor is.
// The cursor counts as shown all along.
TEST_F(MouseTest, NoArrowWhileThePointerIsOutside) {
  struct Fall {
    const char* name;
    std::function<void()> draussen;  // what happens while the pointer is out
    int16_t x, y;                    // where the arrow stands after coming back
  };
  const Fall faelle[] = {
      {"left and back", [] {}, 500, 290},
      {"hidden and shown meanwhile", [] { MouseWeg(); MouseHer(); }, 500, 290},
      {"moved meanwhile", [] { Skript().Bewege(40, -30).Setzen(); Mouse_bewegen(); }, 540, 260},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    MouseWeg();
    mx = 500;
    my = 290;
    MouseHer();
    ASSERT_EQ(PixelIndex(500, 290), 63);

    pf::SetPointerOutside(true);
    Mouse_bewegen();
    EXPECT_EQ(Bildschirm(), muster) << "an arrow stayed behind";
    EXPECT_TRUE(Cursor_Sichtbar());
    f.draussen();
    EXPECT_EQ(Bildschirm(), muster) << "drawn while outside";

    pf::SetPointerOutside(false);
    Mouse_bewegen();
    EXPECT_EQ(mx, f.x);
    EXPECT_EQ(my, f.y);
    EXPECT_EQ(PixelIndex(f.x, f.y), 63) << "no arrow after coming back";
    MouseWeg();
    EXPECT_EQ(Bildschirm(), muster);
    MouseHer();
  }
}

TEST_F(MouseTest, HiddenCursorStillMovesWithoutDrawing) {
  MouseWeg();
  Bewege(-37, 12);
  EXPECT_EQ(mx, 463);
  EXPECT_EQ(my, 302);
  EXPECT_EQ(Bildschirm(), muster);
}

TEST_F(MouseTest, ClampingAppliesTheLowerBoundsLast) {
  struct Fall {
    const char* name;
    uint16_t x1, y1, x2, y2;
    int dx, dy;
    int16_t ex, ey;
  };
  const Fall faelle[] = {
      {"inside", 0, 0, 799, 599, 10, -10, 510, 280},
      {"right and bottom bounds", 0, 0, 520, 300, 100, 100, 520, 300},
      {"left and top bounds", 400, 200, 799, 599, -300, -300, 400, 200},
      {"x1 > x2 ends at x1", 600, 0, 550, 599, 200, 0, 600, 290},
      {"y1 > y2 ends at y1", 0, 350, 799, 300, 0, -100, 500, 350},
      {"a huge motion clamps at the edge it went to", 0, 0, 799, 599, 32767, 32767, 799, 599},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    MouseWeg();
    mx = 500;
    my = 290;
    MouseHer();
    SetMouseBereich(f.x1, f.y1, f.x2, f.y2);
    Bewege(f.dx, f.dy);
    EXPECT_EQ(mx, f.ex);
    EXPECT_EQ(my, f.ey);
  }
}

TEST_F(MouseTest, ConfiningDoesNotMoveTheCursorUntilTheNextMotion) {
  const std::vector<uint8_t> vorher = Bildschirm();
  SetMouseBereich(0, 0, 100, 100);
  EXPECT_EQ(mx, 500);
  EXPECT_EQ(my, 290);
  Mouse_bewegen();  // no motion
  EXPECT_EQ(mx, 500);
  EXPECT_EQ(Bildschirm(), vorher);
  Bewege(1, 0);
  EXPECT_EQ(mx, 100);
  EXPECT_EQ(my, 100);
  EXPECT_EQ(PixelIndex(100, 100), 63);
  EXPECT_EQ(PixelIndex(500, 290), Muster(500, 290));
}

TEST_F(MouseTest, ButtonsAndDebouncing) {
  struct Fall { unsigned button; bool left, right; };
  const Fall faelle[] = {{1, true, false}, {2, false, true}, {4, false, false}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.button);
    Skript().Druecke(f.button).Setzen();
    EXPECT_TRUE(ButtonPressed());
    EXPECT_EQ(LeftButton(), f.left);
    EXPECT_EQ(RightButton(), f.right);
    EXPECT_TRUE(ButtonPressed());
    Skript().Loslasse(f.button).Anhaengen();
    Entprellen();
    EXPECT_FALSE(ButtonPressed());
    EXPECT_TRUE(pf::ScriptFinished());
  }
}

// Start-up and exit --------------------------------------------------------------------------

class MouseStartTest : public test::FrischerLaufTest {};

TEST_F(MouseStartTest, InitReportsTheDriverAndWorksWithoutGraphics) {
  struct Fall { bool driver; const char* line; };
  const Fall faelle[] = {{true, "Maustreiber installiert\n"}, {false, "Achtung:Kein Maustreiber installiert\n"}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.line);
    pf::ResetTextScreen();
    pf::CaptureTextScreen("");
    pf::SetMouseDriverInstalled(f.driver);
    Skript().Druecke(1).Bewege(5, 5).Loslasse(1).Setzen();
    static bool pressed;
    static int16_t dx, dy;
    pressed = false;
    dx = dy = 0;
    const int code = pf::RunProgram([] {
      Mouse_Init();
      pressed = ButtonPressed();
      Mouse_Mickeys(dx, dy);
      Entprellen();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Mouse_installiert, f.driver);
    EXPECT_EQ(pf::CapturedText(), f.line);
    EXPECT_EQ(pressed, f.driver);
    EXPECT_EQ(dx, f.driver ? 5 : 0);
    EXPECT_EQ(dy, f.driver ? 5 : 0);
    EXPECT_FALSE(pf::GraphOpen());
  }
}

TEST_F(MouseStartTest, ExitHidesTheCursorWhenTheProgramHaltsWithGraphicsOpen) {
  static std::vector<uint8_t> vorher;
  const int code = pf::RunProgram([] {
    Mouse_Init();
    ASSERT_TRUE(test::GraphikStarten());
    pf::ClearDevice();
    Cursor_Init();
    SetMouseBereich(0, 0, 799, 599);
    MouseWeg();
    pf::SetFillStyle(pf::SolidFill, 7);
    pf::Bar(450, 250, 560, 350);
    vorher = Bildschirm();
    MouseHer();
    pf::Halt(1);
  });
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(vorher == Bildschirm()) << "the cursor was left on the screen";
  Cursor_Frei();
}

TEST_F(MouseStartTest, ExitAfterANormalEndLeavesTheScreenAlone) {
  const int code = pf::RunProgram([] {
    Mouse_Init();
    ASSERT_TRUE(test::GraphikStarten());
    Cursor_Init();
    Cursor_Frei();
    pf::CloseGraph();
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(Handler_Aktiv);
}

TEST_F(MouseStartTest, WithoutCursorImagesShowAndHideDrawNothing) {
  Mouse_Start();
  pf::ClearDevice();
  MouseHer();
  Mouse_bewegen();
  MouseWeg();
  EXPECT_EQ(test::CountIndex({0, 0, 799, 599}, 0), 800 * 600);
}

}  // namespace
}  // namespace farnwerk
