// The headless backend: the screen stays in memory (graph.cpp), input comes from a script, and
// screens are dumped as indexed PNGs.
//
//   Script and pump  Describe, SetScript, AppendScript, ScriptFinished, ScriptPosition
//   PNG files        WriteIndexedPng, WriteScreenPng, WriteShownScreenPng, ReadIndexedPng
#include "platform/headless.h"

#include <png.h>

#include <cstdio>
#include <deque>

#include "platform/backend.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/input_state.h"
#include "platform/png_rgb.h"

namespace farnwerk::platform {

// Script and pump ------------------------------------------------------------------------------

namespace {

constexpr int kDefaultIdlePollLimit = 10000;

// All the headless backend keeps, in one place.
struct Headless_State {
  std::vector<ScriptEvent> script;
  size_t next = 0;        // index of the head event
  int idlePolls = 0;      // polls since the last event was handed out
  int idleLimit = kDefaultIdlePollLimit;
  int openResult = grOk;  // what opening the "screen" answers (tests make it fail)
  bool waiting = false;   // the head event is a Wait whose end is waitEnd
  uint32_t waitEnd = 0;
  bool watched = false;   // a person is taken to watch (tests of what only a watcher sees)
};
Headless_State hl;

QueryKind KindOf(const ScriptEvent& e) {
  switch (e.kind) {
    case ScriptEvent::Move:
    case ScriptEvent::Wheel: return QueryKind::Motion;
    case ScriptEvent::Down:
    case ScriptEvent::Up:
    case ScriptEvent::Tap: return QueryKind::Buttons;
    case ScriptEvent::Key:
    case ScriptEvent::Shortcut:
    case ScriptEvent::Wait: break;  // a Wait is taken by a query of any kind
  }
  return QueryKind::Keys;
}

const char* KindName(QueryKind k) {
  switch (k) {
    case QueryKind::Motion: return "mickey read";
    case QueryKind::Buttons: return "button query";
    case QueryKind::Keys: break;
  }
  return "key query";
}

// Adds with the 16-bit wrap of the driver's counter, so a long script cannot overflow.
int32_t AddWrapped(int32_t counter, int delta) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(counter) +
                                                    static_cast<uint32_t>(delta)));
}

void Apply(const ScriptEvent& e) {
  InputState& in = Input();
  switch (e.kind) {
    case ScriptEvent::Move:
      in.mickeyX = AddWrapped(in.mickeyX, e.dx);
      in.mickeyY = AddWrapped(in.mickeyY, e.dy);
      break;
    case ScriptEvent::Down:
      if (e.nebenbei) PressButtons(e.button & 7u);
      else in.buttons |= (e.button & 7u);
      break;
    case ScriptEvent::Up:
      if (e.nebenbei) ReleaseButtons(e.button & 7u);
      else in.buttons &= ~(e.button & 7u);
      break;
    case ScriptEvent::Tap:
      PressButtons(e.button & 7u);
      ReleaseButtons(e.button & 7u);
      break;
    case ScriptEvent::Key:
      in.keys.push_back(static_cast<uint16_t>(e.key | (e.shift ? kKeyShift : 0) | (e.repeat ? kKeyRepeat : 0)));
      break;
    case ScriptEvent::Wheel: in.wheel += e.dy; break;
    case ScriptEvent::Shortcut: in.keys.push_back(ShortcutEntry(e.key, e.shift)); break;
    case ScriptEvent::Wait: break;
  }
}

[[noreturn]] void RanOut(QueryKind asked) {
  std::string msg = "script ran out: " + std::to_string(hl.idlePolls) + " polls without an event";
  msg += hl.next == 0 ? "; no event handed out yet"
                     : "; last event handed out: #" + std::to_string(hl.next) + " " +
                           hl.script[hl.next - 1].Describe();
  if (hl.next < hl.script.size()) {
    const ScriptEvent& head = hl.script[hl.next];
    msg += "; pending: #" + std::to_string(hl.next + 1) + " " + head.Describe() + " (waits for a " +
           KindName(KindOf(head)) + ", the program keeps making " + KindName(asked) + "s)";
  } else {
    msg += "; pending: none, the script is finished";
  }
  hl.idlePolls = 0;  // a test that catches this may go on polling
  throw ScriptRanOut(msg);
}

// True while a Wait at the head still holds the script; polls meanwhile are not idle.
bool Waiting() {
  if (hl.next >= hl.script.size() || hl.script[hl.next].kind != ScriptEvent::Wait) return false;
  if (!hl.waiting) {
    hl.waiting = true;
    hl.waitEnd = TicksMs() + hl.script[hl.next].ms;
  }
  hl.idlePolls = 0;
  if (static_cast<int32_t>(TicksMs() - hl.waitEnd) < 0) return true;
  hl.waiting = false;
  ++hl.next;
  return false;
}

void HeadlessPump(QueryKind kind) {
  if (kind == QueryKind::Buttons) ApplyHeldReleases();
  // A poll that finds nothing is the window backend's 1 ms sleep.
  if (Waiting()) {
    AdvanceClockMs(1);
    if (kind == QueryKind::Buttons) ButtonsQueried();
    return;
  }
  if (hl.next < hl.script.size() &&
      (KindOf(hl.script[hl.next]) == kind || hl.script[hl.next].nebenbei ||
       hl.script[hl.next].kind == ScriptEvent::Tap)) {
    Apply(hl.script[hl.next]);
    ++hl.next;
    hl.idlePolls = 0;
  } else {
    AdvanceClockMs(1);
    if (++hl.idlePolls >= hl.idleLimit) RanOut(kind);
  }
  if (kind == QueryKind::Buttons) ButtonsQueried();
}

int HeadlessOpen() { return hl.openResult; }
void HeadlessClose() {}
bool HeadlessWatched() { return hl.watched; }
// Scripted motion is relative already; there is no system pointer to hold or to put anywhere.
void HeadlessHold(bool) {}
void HeadlessPlace(int, int) {}

const Backend kHeadless = {"headless", HeadlessOpen, HeadlessClose, HeadlessPump,
                           HeadlessWatched, HeadlessHold, HeadlessPlace};

}  // namespace

std::string ScriptEvent::Describe() const {
  auto buttonName = [](unsigned b) -> std::string {
    switch (b) {
      case 1: return "left";
      case 2: return "right";
      case 4: return "middle";
      default: return "buttons " + std::to_string(b);
    }
  };
  switch (kind) {
    case Move: return "Move(" + std::to_string(dx) + ", " + std::to_string(dy) + ")";
    case Down: return "Down(" + buttonName(button) + (nebenbei ? ", nebenbei)" : ")");
    case Up: return "Up(" + buttonName(button) + (nebenbei ? ", nebenbei)" : ")");
    case Tap: return "Tap(" + buttonName(button) + ")";
    case Wait: return "Wait(" + std::to_string(ms) + " ms)";
    case Wheel: return "Wheel(" + std::to_string(dy) + ")";
    case Shortcut: return std::string("Shortcut(Ctrl+") + (shift ? "Shift+" : "") + static_cast<char>(key) + ")";
    case Key: break;
  }
  std::string s = "Key(" + std::to_string(key);
  if (key >= 32 && key < 127) s += std::string(" '") + static_cast<char>(key) + "'";
  return s + ")";
}

void SetScript(const std::vector<ScriptEvent>& events) {
  hl.script = events;
  hl.next = 0;
  hl.idlePolls = 0;
  hl.waiting = false;
}

void AppendScript(const std::vector<ScriptEvent>& events) {
  hl.script.insert(hl.script.end(), events.begin(), events.end());
  hl.idlePolls = 0;
}

bool ScriptFinished() { return hl.next >= hl.script.size(); }
size_t ScriptPosition() { return hl.next; }
void SetIdlePollLimit(int polls) { hl.idleLimit = polls > 0 ? polls : 1; }
void SetHeadlessOpenResult(int graphResult) { hl.openResult = graphResult; }
void SetHeadlessWatched(bool on) { hl.watched = on; }

const Backend* HeadlessBackend() { return &kHeadless; }

// PNG files ------------------------------------------------------------------------------------

namespace {

constexpr int kMaxPngSide = 8192;  // larger images are not ours; refuse before allocating

// libpng's default handlers print to stderr; the callers report failures themselves.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

struct PngFile {
  std::FILE* f = nullptr;
  ~PngFile() {
    if (f) std::fclose(f);
  }
};

// libpng reports errors by longjmp; keep C++ objects with destructors out of these frames.
bool WritePngFile(std::FILE* f, const uint8_t* indices, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    uint32_t argb = PaletteArgb(i);
    palette[i].red = static_cast<png_byte>(argb >> 16);
    palette[i].green = static_cast<png_byte>(argb >> 8);
    palette[i].blue = static_cast<png_byte>(argb);
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, indices + static_cast<size_t>(y) * static_cast<size_t>(width));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool ReadPngFile(std::FILE* f, std::vector<uint8_t>& out, int& width, int& height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info);
  png_uint_32 h = png_get_image_height(png, info);
  int colorType = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  if (colorType != PNG_COLOR_TYPE_PALETTE || w == 0 || h == 0 || w > kMaxPngSide ||
      h > kMaxPngSide || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (depth < 8) png_set_packing(png);  // one index per byte
  png_read_update_info(png, info);
  out.resize(static_cast<size_t>(w) * h);  // cannot throw past libpng: sizes are bounded
  for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, out.data() + static_cast<size_t>(y) * w, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const uint8_t* indices, int width, int height) {
  if (!indices || width <= 0 || height <= 0 || width > kMaxPngSide || height > kMaxPngSide)
    return false;
  // Written beside the target and renamed over it, so a failure never leaves half an image.
  const std::string tmp = path + ".tmp";
  bool ok;
  {
    PngFile file;
    file.f = std::fopen(tmp.c_str(), "wb");
    if (!file.f) return false;
    ok = WritePngFile(file.f, indices, width, height);
    ok = (std::fclose(file.f) == 0) && ok;
    file.f = nullptr;
  }
  if (ok && std::rename(tmp.c_str(), path.c_str()) == 0) return true;
  std::remove(tmp.c_str());
  return false;
}

bool WriteScreenPng(const std::string& path) {
  return WriteIndexedPng(path, ScreenPixels(), ScreenWidth, ScreenHeight);
}

bool WriteShownScreenPng(const std::string& path) {
  // The window backend's composition: the palette, then the picture layer over it.
  std::vector<uint32_t> argb(static_cast<size_t>(ScreenWidth) * ScreenHeight);
  const uint8_t* screen = ScreenPixels();
  for (size_t i = 0; i < argb.size(); ++i) argb[i] = PaletteArgb(screen[i]);
  ApplyPictureLayer(argb.data(), ScreenWidth);
  std::vector<uint8_t> rgb(argb.size() * 3);
  for (size_t i = 0; i < argb.size(); ++i) {
    rgb[i * 3] = static_cast<uint8_t>(argb[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(argb[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(argb[i]);
  }
  return WritePngRgb(path, ScreenWidth, ScreenHeight, rgb.data());
}

bool ReadIndexedPng(const std::string& path, std::vector<uint8_t>& indices, int& width, int& height) {
  PngFile file;
  file.f = std::fopen(path.c_str(), "rb");
  if (!file.f) return false;
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  if (!ReadPngFile(file.f, pixels, w, h)) return false;
  indices.swap(pixels);
  width = w;
  height = h;
  return true;
}

}  // namespace farnwerk::platform
