// Drives the real window backend for the smoke test (window_smoke.sh).
//
//   window_probe nodisplay          InitGraph must answer grNotDetected and leave nothing open
//   window_probe smoke <dir>        opens the window in the current directory (fonts in bgi/),
//                                   draws a known picture, waits for a click, expects the keys
//                                   0, 59 (F1) and 132 (a typed "ä"), dumps the screen as
//                                   shown (picture layer composed) to <dir>/dump.png and stays
//                                   open until <dir>/stop exists.
// Progress goes to <dir>/state, one word a line, so the script knows when to act.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/mousedrv.h"

namespace pf = farnwerk::platform;
namespace fs = std::filesystem;

namespace {

int Detect256() { return 3; }

int Open() {
  pf::InstallUserDriver("SVGA256", Detect256);
  pf::UseBackend(pf::WindowBackend());
  int driver = pf::Detect, mode = 0;
  pf::InitGraph(driver, mode, "bgi");
  const int result = pf::GraphResult();
  std::printf("InitGraph: %d\n", result);
  return result;
}

int NoDisplay() {
  const int result = Open();
  if (result == pf::grOk) {
    std::fprintf(stderr, "the window backend opened without a display\n");
    pf::CloseGraph();
    return 1;
  }
  return result == pf::grNotDetected && !pf::GraphOpen() ? 0 : 1;
}

// Bars in colours with distinct channels (a swapped channel shows), the whole palette as a grid,
// and a line of text.
void DrawPicture() {
  const int colours[][3] = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 0},
                            {63, 0, 63}, {0, 63, 63}, {63, 32, 8}, {16, 40, 63}};
  for (int i = 0; i < 8; ++i) {
    pf::SetRGBPalette(1 + i, colours[i][0], colours[i][1], colours[i][2]);
    pf::SetFillStyle(pf::SolidFill, 1 + i);
    pf::Bar(20 + i * 60, 20, 70 + i * 60, 200);
  }
  for (int i = 16; i < 256; ++i) pf::SetRGBPalette(i, i % 64, (i / 4) % 64, 63 - i % 64);
  for (int i = 0; i < 256; ++i) {
    pf::SetFillStyle(pf::SolidFill, i);
    const int x = 520 + (i % 16) * 16, y = 20 + (i / 16) * 16;
    pf::Bar(x, y, x + 14, y + 14);
  }
  pf::SetRGBPalette(63, 63, 63, 63);
  pf::SetColor(63);
  pf::Rectangle(0, 0, pf::ScreenWidth - 1, pf::ScreenHeight - 1);
  pf::Line(20, 250, 779, 580);
  pf::Circle(400, 420, 120);
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 6);
  pf::OutTextXY(30, 300, pf::Cp437("Fenstertest: Größe 800 x 600, für Farnwerk"));
  // A picture layer on a white background under a white frame and block (the screen's own
  // background is black): the window shows the frame and the block's edge in a contrasting
  // colour, as the headless dump composes them.
  pf::SetRGBPalette(12, 63, 63, 63);
  pf::SetColor(12);
  pf::Rectangle(620, 320, 760, 380);
  pf::SetFillStyle(pf::SolidFill, 12);
  pf::Bar(700, 340, 720, 360);
  std::vector<uint8_t> bild(180 * 100 * 3, 255);
  for (int y = 0; y < 100; ++y)
    for (int x = 120; x < 180; ++x) bild[(y * 180 + x) * 3 + 1] = static_cast<uint8_t>(255 - x - y);  // some ink
  pf::PictureLayerShow(600, 300, 180, 100, bild.data(), 0xFFFFFF);
}

void State(const fs::path& dir, const std::string& word) {
  std::ofstream(dir / "state", std::ios::app) << word << "\n";
}

// Polls for up to the given time so the backend presents what was drawn.
void PumpFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) pf::KeyPressed();
}

int Smoke(const fs::path& dir) {
  fs::remove(dir / "state");
  fs::remove(dir / "stop");
  if (Open() != pf::grOk) {
    State(dir, "no-window");
    return 1;
  }
  DrawPicture();
  // Where a program's cursor would start: the free pointer is put there.
  pf::MouseSetPosition(400, 300);
  PumpFor(200);
  State(dir, "ready");

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto late = [&] { return std::chrono::steady_clock::now() > deadline || pf::QuitRequested(); };
  long motionX = 0, motionY = 0;
  auto follow = [&] {
    int16_t dx, dy;
    pf::MouseReadMickeys(dx, dy);
    motionX += dx;
    motionY += dy;
  };
  while (!(pf::MouseButtonState() & 1) && !late()) follow();
  while ((pf::MouseButtonState() & 1) && !late()) follow();
  if (late()) {
    State(dir, "no-click");
    return 1;
  }
  State(dir, "clicked");

  uint8_t keys[3] = {};
  for (uint8_t& k : keys) {
    while (!pf::KeyPressed() && !late()) follow();
    if (late()) {
      State(dir, "no-keys");
      return 1;
    }
    k = pf::ReadKey();
  }
  std::ofstream(dir / "keys") << int(keys[0]) << " " << int(keys[1]) << " " << int(keys[2]) << "\n";
  std::ofstream(dir / "motion") << motionX << " " << motionY << "\n";
  const bool keysRight = keys[0] == 0 && keys[1] == pf::kF1 && keys[2] == 132;
  // The answer shows in the picture too: a green or red bar at the bottom left.
  pf::SetRGBPalette(10, keysRight ? 0 : 63, keysRight ? 63 : 0, 0);
  pf::SetFillStyle(pf::SolidFill, 10);
  pf::Bar(20, 540, 200, 580);
  if (!pf::WriteShownScreenPng((dir / "dump.png").string())) {
    State(dir, "no-dump");
    return 1;
  }
  PumpFor(200);
  State(dir, keysRight ? "dumped" : "keys-wrong");

  while (!fs::exists(dir / "stop") && !late()) PumpFor(20);
  pf::CloseGraph();
  return keysRight ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "nodisplay") return NoDisplay();
  if (mode == "smoke" && argc > 2) {
    fs::create_directories(argv[2]);
    return Smoke(argv[2]);
  }
  std::fprintf(stderr, "usage: window_probe nodisplay | smoke <dir>\n");
  return 2;
}
