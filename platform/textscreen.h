// The text screen: what the programs write before graphics start and after they close.
// Output goes to standard output converted from CP437 to UTF-8; line input reads standard input
// (end of input counts as Enter). Tests capture both.
#pragma once

#include <string>

namespace farnwerk::platform {

void Write(const std::string& cp437);
void WriteLn(const std::string& cp437);
// Waits for the user to enter a line; returns it (CP437). End of input gives "".
std::string ReadLn();
// Clears the text screen: the terminal's clear sequence when standard output is a terminal,
// nothing otherwise (so a log keeps every line).
void ClrScr();
// Rings the bell (the line editors beep at a refused key). Counted for tests.
void Beep();
int BeepCount();

// Test capture: output goes to a buffer instead of standard output, input comes from a string.
void CaptureTextScreen(const std::string& input);
void ReleaseTextScreen();
std::string CapturedText();  // UTF-8
void ResetTextScreen();

}  // namespace farnwerk::platform
