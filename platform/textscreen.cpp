// The text screen: CP437 text out to standard output as UTF-8, lines in from standard input.
// Tests redirect both to strings, so start-up messages and "Return drücken" waits can be checked.
#include "platform/textscreen.h"

#include <unistd.h>

#include <cstdio>

#include "platform/cp437.h"

namespace farnwerk::platform {

namespace {

struct TextScreenState {
  bool captured = false;
  std::string output;  // UTF-8, while captured
  std::string input;   // lines still to be read, while captured
  size_t inputPos = 0;
  int beeps = 0;
};

TextScreenState& State() {
  static TextScreenState state;
  return state;
}

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void Emit(const std::string& utf8) {
  TextScreenState& s = State();
  if (s.captured) {
    s.output += utf8;
    return;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  // Flushed at once: a prompt must be visible before the program waits for input.
  std::fflush(stdout);
}

// One line without its end (LF, CR LF); false when the input had nothing more.
bool NextLine(std::string& line) {
  TextScreenState& s = State();
  line.clear();
  if (s.captured) {
    if (s.inputPos >= s.input.size()) return false;
    const size_t end = s.input.find('\n', s.inputPos);
    if (end == std::string::npos) {
      line = s.input.substr(s.inputPos);
      s.inputPos = s.input.size();
    } else {
      line = s.input.substr(s.inputPos, end - s.inputPos);
      s.inputPos = end + 1;
    }
  } else {
    int c = std::getchar();
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
      line += static_cast<char>(c);
      c = std::getchar();
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

void Write(const std::string& cp437) { Emit(Utf8FromCp437(cp437)); }

void WriteLn(const std::string& cp437) { Emit(Utf8FromCp437(cp437) + "\n"); }

std::string ReadLn() {
  std::string line;
  if (!NextLine(line)) return "";  // end of input counts as Enter
  // What the user types arrives as UTF-8 (terminal or test string); the program keeps CP437.
  return Cp437(line);
}

void ClrScr() {
  if (State().captured || !StdoutIsTerminal()) return;
  Emit("\x1b[2J\x1b[H");
}

void Beep() {
  TextScreenState& s = State();
  ++s.beeps;
  if (s.captured || !StdoutIsTerminal()) return;
  std::fputc('\a', stdout);
  std::fflush(stdout);
}

int BeepCount() { return State().beeps; }

void CaptureTextScreen(const std::string& input) {
  TextScreenState& s = State();
  s.captured = true;
  s.output.clear();
  s.input = input;
  s.inputPos = 0;
}

void ReleaseTextScreen() {
  TextScreenState& s = State();
  s.captured = false;
  s.input.clear();
  s.inputPos = 0;
}

std::string CapturedText() { return State().output; }

void ResetTextScreen() { State() = TextScreenState{}; }

}  // namespace farnwerk::platform
