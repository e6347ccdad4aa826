// The test harness (see harness.h).
#include "harness.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/backend.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/input_state.h"
#include "platform/mousedrv.h"
#include "platform/textscreen.h"
#include "platform/xms.h"

namespace farnwerk::test {

namespace pf = farnwerk::platform;

// Fresh run ---------------------------------------------------------------------------------------

void FrischerLaufTest::TearDown() { pf::ReleaseTextScreen(); }

::testing::AssertionResult GraphikStarten() {
  // A negative answer means the driver was not registered, so it is reported here and not later as
  // a less telling InitGraph error.
  const int treiber = pf::InstallUserDriver("SVGA256", [] { return 3; });
  if (treiber < 0) return ::testing::AssertionFailure() << "InstallUserDriver answered " << treiber;
  int driver = pf::Detect, mode = 0;
  pf::InitGraph(driver, mode, RunDir() + "/bgi");
  // The result is read once into r, which serves both the test and the message; in Borland's Graph
  // unit, reading it also clears it.
  if (const int r = pf::GraphResult(); r != pf::grOk)
    return ::testing::AssertionFailure() << "InitGraph answered " << r;
  return ::testing::AssertionSuccess();
}

// Scripts -----------------------------------------------------------------------------------------

namespace {
pf::ScriptEvent Event(pf::ScriptEvent::Kind kind) {
  pf::ScriptEvent e{kind};
  return e;
}
}  // namespace

// Queues no event. It corrects the tracked point when the real cursor stands elsewhere, for
// instance after clamping; otherwise the next BewegeZu would measure from the wrong place.
Skript& Skript::Position(int px, int py) {
  x = px;
  y = py;
  return *this;
}

// Advances the tracked point by the same mickeys it queues, so later aimed clicks still hit.
Skript& Skript::Bewege(int dx, int dy) {
  pf::ScriptEvent e = Event(pf::ScriptEvent::Move);
  e.dx = dx;
  e.dy = dy;
  events.push_back(e);
  x += dx;
  y += dy;
  return *this;
}

// From the start point (500, 290), BewegeZu(120, 40) queues a motion of (-380, -250). At the
// target already, it queues nothing, so two clicks on one point have no empty motion between them.
Skript& Skript::BewegeZu(int px, int py) {
  if (px != x || py != y) Bewege(px - x, py - y);
  return *this;
}

Skript& Skript::Druecke(unsigned button) {
  pf::ScriptEvent e = Event(pf::ScriptEvent::Down);
  e.button = button;
  events.push_back(e);
  return *this;
}

Skript& Skript::Loslasse(unsigned button) {
  pf::ScriptEvent e = Event(pf::ScriptEvent::Up);
  e.button = button;
  events.push_back(e);
  return *this;
}

Skript& Skript::KlickNebenbei(unsigned button) {
  Druecke(button).Loslasse(button);
  // The last two entries are the press and release just queued; both need the mark, or half of the
  // click would count as an ordinary one.
  events[events.size() - 2].nebenbei = events[events.size() - 1].nebenbei = true;
  return *this;
}

Skript& Skript::Tippklick(unsigned button) {
  pf::ScriptEvent e = Event(pf::ScriptEvent::Tap);
  e.button = button;
  events.push_back(e);
  return *this;
}

Skript& Skript::Klick(int px, int py) { return BewegeZu(px, py).Druecke(1).Loslasse(1); }
Skript& Skript::Rechtsklick(int px, int py) { return BewegeZu(px, py).Druecke(2).Loslasse(2); }
// Starts wherever the tracked cursor is, so call BewegeZu first to choose the point to grab;
// afterwards the tracked point is dx, dy further on.
Skript& Skript::Ziehe(int dx, int dy, unsigned button) {
  return Druecke(button).Bewege(dx, dy).Loslasse(button);
}

Skript& Skript::Taste(pf::Keys key) {
  // The cast selects the char overload. Without it the call would pick this same function again
  // and recurse without end.
  if (key == pf::kEnter || key == pf::kEsc || key == pf::kBackspace) return Taste(static_cast<char>(key));
  return Erweitert(key);
}

Skript& Skript::Taste(char c) {
  pf::ScriptEvent e = Event(pf::ScriptEvent::Key);
  // Where char is signed, CP437 codes above 127 are negative; the cast brings them back to
  // 128..255, so byte 0x84 arrives as 132.
  e.key = static_cast<uint8_t>(c);
  events.push_back(e);
  return *this;
}

Skript& Skript::Kuerzel(char letter, bool shift) {
  pf::ScriptEvent e = Event(pf::ScriptEvent::Shortcut);
  e.key = static_cast<uint8_t>(letter);
  e.shift = shift;
  events.push_back(e);
  return *this;
}

Skript& Skript::Warte(uint32_t ms) {
  pf::ScriptEvent e = Event(pf::ScriptEvent::Wait);
  e.ms = ms;
  events.push_back(e);
  return *this;
}

Skript& Skript::Erweitert(uint8_t scanCode) {
  Taste('\0');
  return Taste(static_cast<char>(scanCode));
}

Skript& Skript::Erweitert(uint8_t scanCode, bool shift, bool repeat) {
  pf::ScriptEvent null = Event(pf::ScriptEvent::Key);
  // The leading zero carries the repeat mark too, so both halves of the key agree. Shift is set on
  // the scan code alone.
  null.repeat = repeat;
  events.push_back(null);
  pf::ScriptEvent e = Event(pf::ScriptEvent::Key);
  e.key = scanCode;
  e.shift = shift;
  e.repeat = repeat;
  events.push_back(e);
  return *this;
}

Skript& Skript::Wiederholt(char c) {
  pf::ScriptEvent e = Event(pf::ScriptEvent::Key);
  e.key = static_cast<uint8_t>(c);
  e.repeat = true;
  events.push_back(e);
  return *this;
}

Skript& Skript::Rad(int notches) {
  pf::ScriptEvent e = Event(pf::ScriptEvent::Wheel);
  // The notches travel in dy, but the tracked cursor stays where it is, since the wheel does not
  // move it.
  e.dy = notches;
  events.push_back(e);
  return *this;
}

Skript& Skript::Tippe(const std::string& cp437) {
  for (char c : cp437) Taste(c);
  return *this;
}

// The events stay in the builder, so a later Setzen hands over the old ones again together with
// any added since.
Skript& Skript::Setzen() {
  pf::SetScript(events);
  return *this;
}

Skript& Skript::Anhaengen() {
  pf::AppendScript(events);
  // Cleared so that the next Anhaengen sends only new events. The tracked position x, y survives,
  // so aiming carries on across the parts.
  events.clear();
  return *this;
}

// Screen checks -----------------------------------------------------------------------------------

int PixelIndex(int x, int y) {
  // Checked before indexing, so callers may pass rectangles or lines that reach over the edge of
  // the screen.
  if (x < 0 || y < 0 || x >= pf::ScreenWidth || y >= pf::ScreenHeight) return -1;
  return pf::ScreenPixels()[static_cast<size_t>(y) * pf::ScreenWidth + x];
}

// Both corners count: {0, 0, 2, 1} covers 3 x 2 = 6 pixels. A rectangle with x2 < x1 or y2 < y1
// gives 0.
int CountIndex(const Rect& r, int index) {
  int n = 0;
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x)
      if (PixelIndex(x, y) == index) ++n;
  return n;
}

std::vector<uint8_t> LinePixels(int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> out;
  if (x1 != x2 && y1 != y2) {
    ADD_FAILURE() << "LinePixels reads horizontal or vertical lines only";
    return out;
  }
  // The longer distance plus one, as both ends are included: (10, 5) to (14, 5) gives 5 pixels
  // with steps sx = 1, sy = 0. A single point gives one pixel.
  const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1;
  const int sx = (x2 > x1) - (x2 < x1), sy = (y2 > y1) - (y2 < y1);
  // Points off the screen give -1, which the cast stores as 255.
  for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(PixelIndex(x1 + i * sx, y1 + i * sy)));
  return out;
}

std::string Describe(const std::vector<uint8_t>& pixels) {
  std::string s;
  for (uint8_t p : pixels) {
    if (!s.empty()) s += ' ';
    s += std::to_string(p);
  }
  return s;
}

std::string Nur_Im_Fenster(const std::vector<uint8_t>& vorher) {
  const uint8_t* jetzt = platform::ScreenPixels();
  const int W = platform::ScreenWidth, H = platform::ScreenHeight;
  if (vorher.size() != static_cast<size_t>(W * H)) return "the screen before has another size";
  // The box starts inside out, so the first changed pixel sets all four sides; x2 still at -1
  // afterwards means that nothing changed.
  int x1 = W, y1 = H, x2 = -1, y2 = -1;
  for (int py = 0; py < H; ++py)
    for (int px = 0; px < W; ++px)
      if (jetzt[py * W + px] != vorher[static_cast<size_t>(py * W + px)]) {
        x1 = std::min(x1, px);
        x2 = std::max(x2, px);
        y1 = std::min(y1, py);
        y2 = std::max(y2, py);
      }
  if (x2 < 0) return "";
  auto rand = [&](int px, int py) -> std::string {
    const int v = jetzt[py * W + px];
    if (v == 63) return "";
    return "(" + std::to_string(px) + ", " + std::to_string(py) + ") is " + std::to_string(v) +
           " on the outline of the changed box (" + std::to_string(x1) + ", " +
           std::to_string(y1) + ") - (" + std::to_string(x2) + ", " + std::to_string(y2) + ")";
  };
  // A stray pixel widens the box, and its outline then crosses untouched background. With a window
  // at (100, 100) - (200, 150) and a stray at (210, 120), the top edge runs on to x = 210 and the
  // message names (201, 100), not the stray itself.
  for (int px = x1; px <= x2; ++px)
    for (int py : {y1, y2})
      if (std::string m = rand(px, py); !m.empty()) return m;
  for (int py = y1; py <= y2; ++py)
    for (int px : {x1, x2})
      if (std::string m = rand(px, py); !m.empty()) return m;
  return "";
}

// Golden images -----------------------------------------------------------------------------------

namespace {

std::string EnvOr(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  // A variable set to the empty string counts as unset.
  return v && *v ? v : fallback;
}

// The diff as an RGB PNG: matching pixels in dim grey by their index, differing ones bright red.
bool WriteDiffPng(const std::string& path, const std::vector<uint8_t>& expected, int width, int height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  const uint8_t* actual = pf::ScreenPixels();
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    uint8_t* p = &rgb[i * 3];
    if (actual[i] != expected[i]) {
      p[0] = 255, p[1] = 0, p[2] = 0;
    } else {
      const uint32_t argb = pf::PaletteArgb(actual[i]);
      // Dividing the sum of the three channels by 12 gives a quarter of their average: white, 765
      // / 12, becomes 63. Matching pixels stay dark enough for the red ones to stand out.
      const int grey = (((argb >> 16) & 255) + ((argb >> 8) & 255) + (argb & 255)) / 12;
      p[0] = p[1] = p[2] = static_cast<uint8_t>(grey);
    }
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_stdio(&image, f, 0, rgb.data(), 0, nullptr) != 0;
  // fclose stands first so that the file is closed even after a failed write; its own result
  // catches data that could not be flushed.
  return (std::fclose(f) == 0) && ok;
}

}  // namespace

std::string TestOutputDir() { return EnvOr("FARNWERK_TEST_OUTPUT_DIR", FARNWERK_TEST_OUTPUT_DIR); }
std::string GoldenDir() { return EnvOr("FARNWERK_GOLDEN_DIR", FARNWERK_GOLDEN_DIR); }
std::string RunDir() { return FARNWERK_RUN_DIR; }

::testing::AssertionResult ScreenMatchesGolden(const std::string& name) {
  const std::string golden = GoldenDir() + "/" + name + ".png";
  const char* update = std::getenv("FARNWERK_UPDATE_GOLDEN");
  // Only the exact value "1" rewrites; "0" or an empty value compares as usual.
  if (update && std::string(update) == "1") {
    // The error is not looked at here: if the directory cannot be made, writing the image fails
    // and is reported.
    std::error_code ec;
    std::filesystem::create_directories(GoldenDir(), ec);
    if (!pf::WriteScreenPng(golden)) return ::testing::AssertionFailure() << "cannot write " << golden;
    return ::testing::AssertionSuccess() << "rewrote " << golden;
  }
  std::vector<uint8_t> expected;
  int w = 0, h = 0;
  if (!std::filesystem::exists(golden))
    return ::testing::AssertionFailure()
           << "reference image " << golden << " is missing (FARNWERK_UPDATE_GOLDEN=1 writes it)";
  if (!pf::ReadIndexedPng(golden, expected, w, h))
    return ::testing::AssertionFailure() << "reference image " << golden << " is not an indexed PNG";
  // Must come before the comparison, which uses one index for both the screen and the reference.
  if (w != pf::ScreenWidth || h != pf::ScreenHeight)
    return ::testing::AssertionFailure() << "reference image " << golden << " is " << w << " x " << h
                                         << ", the screen " << pf::ScreenWidth << " x " << pf::ScreenHeight;
  const uint8_t* actual = pf::ScreenPixels();
  // first equal to expected.size() stands for no difference yet; past the count == 0 return it is
  // a valid index.
  size_t first = expected.size(), count = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (actual[i] != expected[i]) {
      if (first == expected.size()) first = i;
      ++count;
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();

  const std::string dir = TestOutputDir();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string actualPath = dir + "/" + name + ".actual.png";
  const std::string diffPath = dir + "/" + name + ".diff.png";
  const bool wroteActual = pf::WriteScreenPng(actualPath);
  const bool wroteDiff = WriteDiffPng(diffPath, expected, w, h);
  // Turns the linear index into a point: on a screen 800 wide, index 1610 is (10, 2).
  const int fx = static_cast<int>(first % w), fy = static_cast<int>(first / w);
  auto failure = ::testing::AssertionFailure();
  // The int casts make the indices print as numbers; a uint8_t would be streamed as a character.
  failure << "screen differs from " << golden << " in " << count << " pixels; first at (" << fx << ", "
          << fy << "): index " << int(actual[first]) << ", expected " << int(expected[first]) << "; ";
  failure << (wroteActual ? "wrote " + actualPath : "could not write " + actualPath) << ", ";
  failure << (wroteDiff ? "wrote " + diffPath : "could not write " + diffPath);
  return failure;
}

void ExpectScreenMatchesGolden(const std::string& name) { EXPECT_TRUE(ScreenMatchesGolden(name)); }

}  // namespace farnwerk::test
