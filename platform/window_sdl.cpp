// The SDL2 window backend: the only file that names SDL.
//
// The 800 x 600 indexed screen is shown in a resizable window, scaled by whole numbers with
// nearest-neighbour sampling. Keys and text events are converted to DOS codes.
//
// The pointer is free: over the window the system pointer is hidden and the program's own cursor,
// drawn into the screen, stands where it is; motion is the difference of the pointer's positions
// in logical pixels. Where the program places its cursor itself, the pointer is warped there.
// Only while a command holds the mouse (MouseHold) is the pointer in relative mode, so a drag
// keeps following the hand beyond the window's edge. Ctrl+F10 lets go of a held pointer.
//
//   State
//   Presenting         Present
//   The pointer        CurrentScale, Scaled, AddWrapped, ButtonBit, PointerLogical, WarpTo, Capture
//   Keys               ExtendedScanCode, PlainCode, TextBlocked, OnKeyDown, OnText
//   Pump               Handle, ApplyTitle, WindowPump
//   The backend table  WindowBackend
#include <SDL.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/input_state.h"
#include "platform/keyboard.h"
#include "platform/present.h"

namespace farnwerk::platform {

// State ------------------------------------------------------------------------------------------

namespace {

struct WindowState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool shownOnce = false;
  uint64_t shownGeneration = 0;
  uint64_t lastPresent = 0;      // performance counter at the last present
  bool exposed = false;          // the window needs repainting even without a screen change
  bool holdWanted = false;       // the program holds the mouse (MouseHold)
  bool captured = false;         // relative mouse mode is on
  bool keyRepeat = false;        // the last key down was the keyboard's repeat: so is its text
  bool userReleased = false;     // Ctrl+F10: not held again until the program asks anew
  // The free pointer. cursorX/Y is where the program's cursor will stand once it has read the
  // motion counters: the last position it reported, plus the motion counted since.
  bool cursorKnown = false;
  int cursorX = 0, cursorY = 0;
  int placedX = 0, placedY = 0;  // the last position the program reported
  int remX = 0, remY = 0;        // window-pixel motion not yet worth a logical pixel
  std::string title;              // what the window's title bar shows of WindowTitle()
  std::vector<uint32_t> palette = std::vector<uint32_t>(256);
};

bool g_videoUp = false;  // our SDL_InitSubSystem(VIDEO) is in force

WindowState w;

// Presenting -------------------------------------------------------------------------------------

void Present() {
  const uint64_t generation = ScreenGeneration();
  if (w.shownOnce && generation == w.shownGeneration && !w.exposed) return;
  const uint64_t now = SDL_GetPerformanceCounter();
  const uint64_t minInterval = SDL_GetPerformanceFrequency() / 60;
  if (w.shownOnce && now - w.lastPresent < minInterval) return;  // at most 60 frames a second

  for (int i = 0; i < 256; ++i) w.palette[i] = PaletteArgb(i);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(w.texture, nullptr, &pixels, &pitch) != 0) return;
  const uint8_t* screen = ScreenPixels();
  if (pitch == ScreenWidth * 4) {
    ConvertToArgb(screen, w.palette.data(), static_cast<uint32_t*>(pixels),
                  static_cast<size_t>(ScreenWidth) * ScreenHeight);
  } else {
    for (int y = 0; y < ScreenHeight; ++y)
      ConvertToArgb(screen + static_cast<size_t>(y) * ScreenWidth, w.palette.data(),
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch),
                    ScreenWidth);
  }
  ApplyPictureLayer(static_cast<uint32_t*>(pixels), static_cast<size_t>(pitch) / 4);
  SDL_UnlockTexture(w.texture);
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
  SDL_RenderPresent(w.renderer);
  w.shownOnce = true;
  w.shownGeneration = generation;
  w.lastPresent = now;
  w.exposed = false;
}

// The pointer -------------------------------------------------------------------------------------

int CurrentScale() {
  float sx = 1.0f, sy = 1.0f;
  SDL_RenderGetScale(w.renderer, &sx, &sy);
  int s = static_cast<int>(sx + 0.5f);
  return s < 1 ? 1 : s;
}

// Window-pixel motion to logical pixels: whole steps of the scale, the rest carried.
int Scaled(int delta, int& remainder, int scale) {
  remainder += delta;
  const int q = remainder / scale;  // truncates toward zero, so both directions carry alike
  remainder -= q * scale;
  return q;
}

// The driver's counters wrap at 16 bits; keep the stored sum in that range.
int32_t AddWrapped(int32_t counter, int delta) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(counter) +
                                                    static_cast<uint32_t>(delta)));
}

unsigned ButtonBit(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

// The pointer over the window, in logical pixels; false when it is elsewhere.
bool PointerLogical(int& lx, int& ly) {
  if (SDL_GetMouseFocus() != w.window) return false;
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);
  float fx = 0, fy = 0;
  SDL_RenderWindowToLogical(w.renderer, wx, wy, &fx, &fy);
  lx = static_cast<int>(std::floor(fx));
  ly = static_cast<int>(std::floor(fy));
  return true;
}

// Puts the system pointer onto a logical pixel, when it is over the window: a pointer the user
// has moved elsewhere stays there.
void WarpTo(int lx, int ly) {
  if (SDL_GetMouseFocus() != w.window || lx < 0 || ly < 0 || lx >= ScreenWidth || ly >= ScreenHeight)
    return;
  int wx = 0, wy = 0;
  SDL_RenderLogicalToWindow(w.renderer, lx + 0.5f, ly + 0.5f, &wx, &wy);
  SDL_WarpMouseInWindow(w.window, wx, wy);
}

void Capture() {
  if (w.captured) return;
  if (SDL_SetRelativeMouseMode(SDL_TRUE) == 0) {
    w.captured = true;
    w.remX = w.remY = 0;
  }
}

// Back to the free pointer, standing where the program's cursor is.
void Release() {
  if (!w.captured) return;
  SDL_SetRelativeMouseMode(SDL_FALSE);
  w.captured = false;
  w.remX = w.remY = 0;
  Input().mickeyX = Input().mickeyY = 0;
  w.cursorX = w.placedX;
  w.cursorY = w.placedY;
  WarpTo(w.cursorX, w.cursorY);
}

void WindowHold(bool on) {
  w.holdWanted = on;
  w.userReleased = false;
  if (!w.window) return;
  if (on) {
    Capture();
  } else {
    Release();
  }
}

void WindowPlace(int x, int y) {
  w.placedX = x;
  w.placedY = y;
  if (w.captured) return;  // relative motion goes on counting from wherever the cursor is put
  // The program's cursor stands at (x, y) now: the pointer follows it, and what the pointer
  // moved before is not counted again.
  const bool moved = !w.cursorKnown || x != w.cursorX || y != w.cursorY;
  w.cursorKnown = true;
  w.cursorX = x;
  w.cursorY = y;
  Input().mickeyX = Input().mickeyY = 0;
  if (moved) WarpTo(x, y);
}

// A free pointer moved: the motion that brings the program's cursor to it.
void FollowPointer() {
  int lx, ly;
  if (w.captured || !PointerLogical(lx, ly)) return;
  if (!w.cursorKnown) {
    w.cursorKnown = true;
  } else {
    InputState& in = Input();
    in.mickeyX = AddWrapped(in.mickeyX, lx - w.cursorX);
    in.mickeyY = AddWrapped(in.mickeyY, ly - w.cursorY);
  }
  w.cursorX = lx;
  w.cursorY = ly;
}

// Keys -------------------------------------------------------------------------------------------

// The scan code DOS gives after a 0 for an extended key, or 0 when the key is not one.
uint8_t ExtendedScanCode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return static_cast<uint8_t>(kF1 + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_HOME: return kHome;
    case SDL_SCANCODE_UP: return kUp;
    case SDL_SCANCODE_PAGEUP: return kPgUp;
    case SDL_SCANCODE_LEFT: return kLeft;
    case SDL_SCANCODE_RIGHT: return kRight;
    case SDL_SCANCODE_END: return kEnd;
    case SDL_SCANCODE_DOWN: return kDown;
    case SDL_SCANCODE_PAGEDOWN: return kPgDn;
    case SDL_SCANCODE_INSERT: return kIns;
    case SDL_SCANCODE_DELETE: return kDel;
    default: return 0;
  }
}

// Keys that give a plain code but no text event.
uint8_t PlainCode(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return kEnter;
    case SDL_SCANCODE_ESCAPE: return kEsc;
    case SDL_SCANCODE_BACKSPACE: return kBackspace;
    case SDL_SCANCODE_TAB: return 9;
    default: return 0;
  }
}

// Left Alt and Ctrl are command modifiers; right Alt is AltGr on German keyboards and types.
bool TextBlocked() { return (SDL_GetModState() & (KMOD_CTRL | KMOD_LALT)) != 0; }

void OnKeyDown(const SDL_KeyboardEvent& e) {
  InputState& in = Input();
  const SDL_Scancode sc = e.keysym.scancode;
  w.keyRepeat = e.repeat != 0;
  if (sc == SDL_SCANCODE_F10 && (e.keysym.mod & KMOD_CTRL)) {
    // The way out of a held pointer; the command goes on with the free one.
    if (w.captured) w.userReleased = true;
    Release();
    return;
  }
  // Ctrl with a letter of the keyboard's layout (so Ctrl+Z is where the Z is printed); a held
  // key's repeats do not save or load again and again.
  const SDL_Keycode sym = e.keysym.sym;
  if ((e.keysym.mod & KMOD_CTRL) && !(e.keysym.mod & (KMOD_ALT | KMOD_MODE)) && sym >= SDLK_a &&
      sym <= SDLK_z) {
    if (!e.repeat)
      in.keys.push_back(ShortcutEntry(static_cast<char>('A' + (sym - SDLK_a)), (e.keysym.mod & KMOD_SHIFT) != 0));
    return;
  }
  if (uint8_t scan = ExtendedScanCode(sc)) {
    // The scan code carries Shift and the keyboard's repeat; the 0 before it the repeat.
    in.keys.push_back(e.repeat ? kKeyRepeat : 0);
    in.keys.push_back(static_cast<uint16_t>(scan | ((e.keysym.mod & KMOD_SHIFT) ? kKeyShift : 0) |
                                            (e.repeat ? kKeyRepeat : 0)));
  } else if (uint8_t code = PlainCode(sc)) {
    in.keys.push_back(code);
  }
}

void OnText(const SDL_TextInputEvent& e) {
  if (TextBlocked()) return;
  for (char c : Cp437(e.text))
    Input().keys.push_back(static_cast<uint16_t>(static_cast<uint8_t>(c) | (w.keyRepeat ? kKeyRepeat : 0)));
}

// Pump -------------------------------------------------------------------------------------------

// Handles one event; false when it changed nothing the program can see.
bool Handle(const SDL_Event& e) {
  InputState& in = Input();
  switch (e.type) {
    case SDL_QUIT:
      SetQuitRequested(true);
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (w.holdWanted && !w.userReleased) Capture();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Another window has the keyboard: let go of a held pointer without putting it anywhere.
          if (w.captured) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
            w.captured = false;
            w.remX = w.remY = 0;
          }
          in.buttons = 0;  // a release outside the window never reaches us
          in.pendingUp = 0;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          SetQuitRequested(true);
          break;
        case SDL_WINDOWEVENT_LEAVE:
          in.pointerOutside = true;
          break;
        case SDL_WINDOWEVENT_ENTER:
          in.pointerOutside = false;
          FollowPointer();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          w.exposed = true;
          break;
        default: break;
      }
      return true;
    case SDL_MOUSEWHEEL:
      in.wheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      return e.wheel.y != 0;
    case SDL_MOUSEMOTION: {
      if (!w.captured) {
        in.pointerOutside = SDL_GetMouseFocus() != w.window;
        FollowPointer();
        return true;
      }
      const int scale = CurrentScale();
      in.mickeyX = AddWrapped(in.mickeyX, Scaled(e.motion.xrel, w.remX, scale));
      in.mickeyY = AddWrapped(in.mickeyY, Scaled(e.motion.yrel, w.remY, scale));
      return true;
    }
    case SDL_MOUSEBUTTONDOWN: {
      const unsigned bit = ButtonBit(e.button.button);
      if (!bit) return false;
      PressButtons(bit);
      return true;
    }
    case SDL_MOUSEBUTTONUP: {
      const unsigned bit = ButtonBit(e.button.button);
      if (!bit || !(in.buttons & bit)) return false;
      ReleaseButtons(bit);
      return true;
    }
    case SDL_KEYDOWN:
      OnKeyDown(e.key);
      return true;
    case SDL_TEXTINPUT:
      OnText(e.text);
      return true;
    default:
      return false;
  }
}

// The program's title, when it set one and it differs from what the window shows.
void ApplyTitle() {
  const std::string& t = WindowTitle();
  if (t.empty() || t == w.title) return;
  SDL_SetWindowTitle(w.window, t.c_str());
  w.title = t;
}

void WindowPump(QueryKind kind) {
  if (!w.window) {
    SDL_Delay(1);
    return;
  }
  ApplyTitle();
  bool changed = false;
  if (kind == QueryKind::Buttons && ApplyHeldReleases()) changed = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) changed = Handle(e) || changed;
  const uint64_t before = w.lastPresent;
  Present();
  if (w.lastPresent != before) changed = true;
  // The query that follows this pump reads the buttons.
  if (kind == QueryKind::Buttons) ButtonsQueried();
  if (!changed) SDL_Delay(1);  // an idle program uses no core
}

// The backend table -----------------------------------------------------------------------------

void WindowClose();

int WindowOpen() {
  if (w.window) return grOk;
  // Mouse motion arrives in window pixels; we scale it ourselves and carry the remainder.
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return grNotDetected;
  g_videoUp = true;
  // Without a display SDL quietly falls back to drivers that show nothing.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_videoUp = false;
    return grNotDetected;
  }
  int scale = 1;
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w >= 1700 && desktop.h >= 1300) scale = 2;
  w.window = SDL_CreateWindow(program_invocation_short_name, SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, ScreenWidth * scale, ScreenHeight * scale,
                              SDL_WINDOW_RESIZABLE);
  if (w.window) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  if (w.renderer) {
    SDL_RenderSetLogicalSize(w.renderer, ScreenWidth, ScreenHeight);
    SDL_RenderSetIntegerScale(w.renderer, SDL_TRUE);
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  ScreenWidth, ScreenHeight);
  }
  if (!w.texture) {
    WindowClose();
    return grNotDetected;
  }
  ApplyTitle();
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  SDL_RaiseWindow(w.window);
  Present();
  return grOk;
}

void WindowClose() {
  if (w.captured) SDL_SetRelativeMouseMode(SDL_FALSE);
  if (w.texture) SDL_DestroyTexture(w.texture);
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  if (w.window) SDL_DestroyWindow(w.window);
  w = WindowState{};
  if (g_videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_videoUp = false;
}

bool WindowWatched() { return true; }

const Backend kWindow = {"window", WindowOpen, WindowClose, WindowPump,
                         WindowWatched, WindowHold, WindowPlace};

}  // namespace

const Backend* WindowBackend() { return &kWindow; }

}  // namespace farnwerk::platform
