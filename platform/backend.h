// The table of operations a screen backend offers, and the input state its polls fill in.
//
// Two backends exist: the SDL2 window (window_sdl.cpp) and the headless one (headless.h) that
// every test uses. Everything above this file reads input only through mousedrv.h and
// keyboard.h, which pump the current backend.
#pragma once

#include <cstdint>
#include <string>

namespace farnwerk::platform {

// What a query asks for; the headless backend hands out a scripted event only to a query of
// the event's kind.
enum class QueryKind { Motion, Buttons, Keys };

struct Backend {
  const char* name;
  // Opens the screen; returns grOk or a negative GraphResult code (grNotDetected without display).
  int (*open)();
  void (*close)();
  // Called from every input query: shows the screen if it changed (rate-limited by the backend)
  // and collects input into the shared input state (input_state.h).
  void (*pump)(QueryKind kind);
  // Whether someone looks at the screen: the window does, the headless screen does not unless
  // a test says so (SetHeadlessWatched).
  bool (*watched)();
  // The pointer (mousedrv.h): held for relative motion, or free; and where the program now
  // shows its cursor, so a free pointer can be put there.
  void (*holdPointer)(bool on);
  void (*placePointer)(int x, int y);
};

// Whether the current backend's screen is looked at (a pause that only shows something can be
// left out when nobody looks).
bool ScreenWatched();

// The backend used by InitGraph and the input queries. Default: the headless backend.
void UseBackend(const Backend* backend);
const Backend* CurrentBackend();

const Backend* WindowBackend();    // window_sdl.cpp
const Backend* HeadlessBackend();  // headless.cpp

// Every input query pumps through here: the current backend's pump, then the poll hooks.
void PumpInput(QueryKind kind);
// Called after every pump, in the order added (none at start). The program uses them for what
// must happen even while a command or a dialog waits for input (the recovery copy, the live
// picture); a hook must not query input itself. Adding a hook twice adds it once.
using PollHook = void (*)();
void AddPollHook(PollHook hook);
void RemovePollHook(PollHook hook);
void ClearPollHooks();

// The window's title (UTF-8). The window backend shows it (its program name while none was
// set); the headless backend only keeps it, for tests to read.
void SetWindowTitle(const std::string& utf8);
const std::string& WindowTitle();

// Set by a backend when the user asks to close the window; the program's end service reads it.
bool QuitRequested();
void SetQuitRequested(bool on);

}  // namespace farnwerk::platform
