// MYMOUSE: the software cursor over the mouse driver.
//
// The unit owns the cursor position mx, my, the 16 pre-clipped cursor images, the background
// buffer with the pixels under the cursor and the confine rectangle. It reads only the driver's
// motion counters and button state; motion is added 1:1 to the position.
//
//   1. State              4. Cursor images
//   2. Start and exit     5. Showing, hiding, moving
//   3. Driver queries
#include "mouse/mymouse.h"

#include <cstdint>
#include <vector>

#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/mousedrv.h"
#include "platform/textscreen.h"

namespace farnwerk {

namespace pf = platform;

// 1. State -------------------------------------------------------------------------------------

bool Mouse_installiert = false;
int16_t mx = 500, my = 290;
bool Handler_Aktiv = false;

namespace {

constexpr int Cursor_X = 500, Cursor_Y = 290;  // where Cursor_Init builds and first shows it
constexpr int Bildgroesse = 16;

struct MouseState {
  int16_t savedX = Cursor_X, savedY = Cursor_Y;
  bool visible = true;
  // The arrow is on the screen and the buffer holds the pixels under it: visible, and the
  // pointer over the window (while it is outside, nothing is drawn, so no arrow stays behind).
  bool drawn = true;
  std::vector<uint8_t> background;            // 260 bytes once Cursor_Init ran
  std::vector<uint8_t> images[Bildgroesse];   // image i: leftmost 16 - i columns
  uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;     // confine rectangle
  int16_t lastDx = 0, lastDy = 0;
};

MouseState s;

bool HaveImages() { return !s.background.empty(); }

int MaxX() { return pf::GetMaxX(); }
int MaxY() { return pf::GetMaxY(); }

bool OnScreen() { return mx >= 0 && mx <= MaxX() && my >= 0 && my <= MaxY(); }

}  // namespace

// 2. Start and exit ----------------------------------------------------------------------------

void Mouse_Start() {
  Mouse_installiert = false;
  Handler_Aktiv = false;
  mx = Cursor_X;
  my = Cursor_Y;
  s = MouseState{};
  // Until someone confines it, the cursor may reach the whole screen.
  s.x2 = static_cast<uint16_t>(MaxX());
  s.y2 = static_cast<uint16_t>(MaxY());
}

bool Mouse_Test() { return pf::MouseDriverInstalled() && pf::MouseReset() == 0xFFFF; }

void Mouse_Init() {
  Mouse_Start();
  Mouse_installiert = Mouse_Test();
  if (Mouse_installiert) {
    // The driver's state buffer and the interrupt-rate call are left out: nothing relies on them.
    pf::AddExitProc(Mouse_Exit);
    pf::WriteLn("Maustreiber installiert");
  } else {
    pf::WriteLn("Achtung:Kein Maustreiber installiert");
  }
}

void Mouse_Exit() {
  // After a normal end the screen is closed and the buffers are gone; leave the screen alone.
  if (pf::GraphOpen() && HaveImages()) MouseWeg();
  // No event handler is ever installed on this platform, so there is no vector to put back.
  Handler_Aktiv = false;
}

// 3. Driver queries ----------------------------------------------------------------------------

bool ButtonPressed() { return Mouse_installiert && (pf::MouseButtonState() & 7u) != 0; }
bool LeftButton() { return Mouse_installiert && (pf::MouseButtonState() & 1u) != 0; }
bool RightButton() { return Mouse_installiert && (pf::MouseButtonState() & 2u) != 0; }

void Entprellen() {
  while (ButtonPressed()) {
  }
}

void Mouse_Mickeys(int16_t& dx, int16_t& dy) {
  dx = 0;
  dy = 0;
  if (Mouse_installiert) pf::MouseReadMickeys(dx, dy);
  s.lastDx = dx;
  s.lastDy = dy;
}

void SetMouseBereich(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  s.x1 = x1;
  s.y1 = y1;
  s.x2 = x2;
  s.y2 = y2;
}

void Maus_Festhalten(bool an) {
  if (Mouse_installiert) pf::MouseHold(an);
}

// 4. Cursor images -----------------------------------------------------------------------------

void Cursor_Init() {
  static const int Form[7][2] = {{0, 0}, {15, 5}, {6, 6}, {15, 14}, {14, 15}, {6, 6}, {5, 15}};
  pf::PointType p[7];
  for (int i = 0; i < 7; ++i) p[i] = {Cursor_X + Form[i][0], Cursor_Y + Form[i][1]};

  // The outline of FillPoly takes the drawing colour, which must be the arrow's colour here.
  const int oldColor = pf::GetColor();
  pf::SetColor(63);
  pf::SetFillStyle(pf::SolidFill, 63);
  pf::FillPoly(7, p);
  pf::SetColor(oldColor);

  // The work area is empty here, so a block beside the arrow is the right first background.
  s.background.assign(pf::ImageSize(550, Cursor_Y, 565, Cursor_Y + 15), 0);
  pf::GetImage(550, Cursor_Y, 565, Cursor_Y + 15, s.background.data());
  for (int i = 0; i < Bildgroesse; ++i) {
    const int right = Cursor_X + 15 - i;
    s.images[i].assign(pf::ImageSize(Cursor_X, Cursor_Y, right, Cursor_Y + 15), 0);
    pf::GetImage(Cursor_X, Cursor_Y, right, Cursor_Y + 15, s.images[i].data());
  }

  pf::SetFillStyle(pf::SolidFill, 0);
  pf::Bar(Cursor_X, Cursor_Y, Cursor_X + 20, Cursor_Y + 20);

  mx = Cursor_X;
  my = Cursor_Y;
  s.savedX = Cursor_X;
  s.savedY = Cursor_Y;
  s.visible = true;
  s.drawn = true;
  pf::PutImage(Cursor_X, Cursor_Y, s.images[0].data(), pf::TransparentPut);
}

void Cursor_Frei() {
  s.background.clear();
  s.background.shrink_to_fit();
  for (auto& img : s.images) {
    img.clear();
    img.shrink_to_fit();
  }
}

// 5. Showing, hiding, moving -------------------------------------------------------------------

namespace {

// Takes the block under the cursor at (mx, my) into the buffer and draws the fitting image.
// Near the right edge the block starts at x - 15 and a narrower image keeps the arrow on screen.
void SaveAndDraw() {
  const int maxX = MaxX();
  int blockX = mx;
  int image = 0;
  if (mx > maxX - 15) {
    blockX = maxX - 15;
    image = mx + 15 - maxX;
    // Only a confine rectangle wider than the screen gets here with mx > x; stay in the table.
    if (image > Bildgroesse - 1) image = Bildgroesse - 1;
  }
  pf::GetImage(blockX, my, blockX + 15, my + 15, s.background.data());
  pf::PutImage(mx, my, s.images[image].data(), pf::TransparentPut);
  s.savedX = static_cast<int16_t>(blockX);
  s.savedY = my;
  s.drawn = true;
}

void Restore() {
  pf::PutImage(s.savedX, s.savedY, s.background.data(), pf::CopyPut);
  s.drawn = false;
}

bool Pointer_Inside() { return !Mouse_installiert || pf::PointerInside(); }

}  // namespace

void MouseHer() {
  // Wherever the cursor is shown, the system pointer belongs there too.
  if (Mouse_installiert) pf::MouseSetPosition(mx, my);
  if (!OnScreen()) return;
  s.visible = true;
  s.savedX = mx;
  s.savedY = my;
  s.drawn = false;
  if (HaveImages() && Pointer_Inside()) SaveAndDraw();
}

void MouseWeg() {
  if (!OnScreen()) return;
  // Hiding a hidden cursor would put the saved background back at wherever mx, my now point,
  // painting stale pixels over the picture; callers move the cursor while it is hidden.
  if (!s.visible) return;
  s.visible = false;
  if (!HaveImages() || !s.drawn) return;
  s.drawn = false;
  const int blockX = mx > MaxX() - 15 ? MaxX() - 15 : mx;
  pf::PutImage(blockX, my, s.background.data(), pf::CopyPut);
}

void Mouse_bewegen() {
  // A position set while the cursor was hidden is where the pointer goes on from.
  if (Mouse_installiert) pf::MouseSetPosition(mx, my);
  int16_t dx, dy;
  Mouse_Mickeys(dx, dy);
  // The pointer left the window or came back: the arrow goes or comes, where it stands.
  if (s.visible && HaveImages() && OnScreen()) {
    const bool inside = Pointer_Inside();
    if (s.drawn && !inside) Restore();
    if (!s.drawn && inside && dx == 0 && dy == 0) SaveAndDraw();
  }
  if (dx == 0 && dy == 0) return;
  // Summed in 32 bits, so a large motion clamps at the edge it went towards instead of wrapping
  // around to the other side.
  int32_t nx = int32_t{mx} + dx;
  int32_t ny = int32_t{my} + dy;
  // Bounds compare as signed; the lower bounds come last, so x1 > x2 ends at x1.
  const int32_t x1 = static_cast<int16_t>(s.x1), y1 = static_cast<int16_t>(s.y1);
  const int32_t x2 = static_cast<int16_t>(s.x2), y2 = static_cast<int16_t>(s.y2);
  if (nx > x2) nx = x2;
  if (ny > y2) ny = y2;
  if (nx < x1) nx = x1;
  if (ny < y1) ny = y1;
  mx = static_cast<int16_t>(nx);
  my = static_cast<int16_t>(ny);
  // A clamped position puts the pointer back against the confining edge.
  pf::MouseSetPosition(mx, my);
  if (s.visible && HaveImages()) {
    if (s.drawn) Restore();
    if (Pointer_Inside()) SaveAndDraw();
  }
}

bool Cursor_Sichtbar() { return s.visible; }

void Cursor_Gespeichert(int16_t& sx, int16_t& sy) {
  sx = s.savedX;
  sy = s.savedY;
}

}  // namespace farnwerk
