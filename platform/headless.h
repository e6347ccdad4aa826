// The headless backend: the screen in memory, input from a script, PNG dumps.
//
// A script is a list of input events. An event is held until the program has seen it through
// a query of its kind: motion through a mickey read, a button change through a button query, a
// key through KeyPressed/ReadKey. Motion adds up until read, as the driver counts it. When the
// program keeps polling without taking an event (10 000 polls), the run stops with
// ScriptRanOut, naming the last event handed out; no test can hang.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace farnwerk::platform {

struct ScriptEvent {
  // Wait: holds the events after it until the platform clock has moved on by ms (each poll
  // while it waits is an idle poll of 1 ms on the simulated clock).
  // Tap: a click whose press and release reach the program in one poll, as a touchpad's tap
  // or a synthetic click brings them; taken by the next query of any kind.
  // Wheel: dy notches of the mouse wheel, positive away from the user; taken by a mickey read.
  enum Kind { Move, Down, Up, Key, Shortcut, Wait, Tap, Wheel } kind;
  int dx = 0, dy = 0;     // Move
  unsigned button = 1;    // Down/Up/Tap: 1 left, 2 right, 4 middle
  uint8_t key = 0;        // Key: a DOS code byte (an extended key is two events: 0, then the scan code);
                          // Shortcut: the letter 'A'..'Z' typed with Ctrl
  bool shift = false;     // Shortcut, Key: with Shift
  bool repeat = false;    // Key: sent again while the key is held
  // Down/Up: made by the hand whatever the program polls, so it reaches the program through any
  // query, and a short click is held for the next button query as the window backend holds it.
  bool nebenbei = false;
  uint32_t ms = 0;        // Wait
  std::string Describe() const;
};

struct ScriptRanOut : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void SetScript(const std::vector<ScriptEvent>& events);
void AppendScript(const std::vector<ScriptEvent>& events);
bool ScriptFinished();
size_t ScriptPosition();  // events handed out so far
// How many polls without a new event end the run (default 10 000).
void SetIdlePollLimit(int polls);
// What the headless InitGraph answers (tests of the failure paths): grOk by default.
void SetHeadlessOpenResult(int graphResult);
// Whether the headless screen counts as looked at (ScreenWatched): off by default, so runs are
// not held up by pauses that only show something; a test of such a pause turns it on.
void SetHeadlessWatched(bool on);

// Writes the screen as an indexed (palette) PNG, or the 256-entry palette of the screen. False on error.
bool WriteScreenPng(const std::string& path);
// The screen as the window shows it, picture layer included, as an RGB PNG.
bool WriteShownScreenPng(const std::string& path);
// Reads an indexed PNG of 800 x 600 into indices; false when it cannot be read or is not one.
bool ReadIndexedPng(const std::string& path, std::vector<uint8_t>& indices, int& width, int& height);
bool WriteIndexedPng(const std::string& path, const uint8_t* indices, int width, int height);

}  // namespace farnwerk::platform
