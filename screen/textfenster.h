// Text windows and the help viewer.
//
// Open_Text_Win saves the screen rectangle under a window into an extended-memory block, one
// horizontal stripe at a time through a small heap buffer, and draws the empty framed window;
// Close_Text_Win puts the pixels back. Five slots, one per window number (5 help, 4 the
// "Beenden" button of the distort command, 2 and 3 the dialogs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace farnwerk {

struct Fenster_Rec {
  uint16_t Handle = 0;           // store block with the saved rectangle; 0 = slot free
  uint32_t Groesse = 0;          // bytes of one stripe image: (width + 1) * stripe height + 4
  uint8_t Streifen_Anzahl = 0;   // stripes the rectangle is cut into
  uint8_t Streifen_Hoehe = 0;    // rows per stripe
};

constexpr int Fenster_Anzahl = 5;
// Slots 1..5; index 0 is unused so a window number is its own index.
extern Fenster_Rec Fenster[Fenster_Anzahl + 1];

// Frame styles of Open_Text_Win. The dialogs' "extended" frame is style 2.
constexpr uint8_t Stil_Einfach = 0;
constexpr uint8_t Stil_Doppelt = 1;
constexpr uint8_t extended = 2;
constexpr uint8_t Stil_Offen_Oben = 3;

// All slots free.
void Fenster_Start();
// Saves the rectangle (winx, winy) .. (winx + Breite, winy + Hoehe - 1) and draws the window
// (winx, winy) .. (winx + Breite - 1, winy + Hoehe - 1): frame colour 63, inside Farbe.
// Callers hide the cursor first.
void Open_Text_Win(uint8_t Nummer, uint16_t winx, uint16_t winy, uint16_t Breite, uint16_t Hoehe,
                   uint8_t Farbe, uint8_t Stil);
// Puts the saved rectangle back at (winx, winy) and frees the slot; nothing when the slot is free.
void Close_Text_Win(uint8_t Nummer, uint16_t winx, uint16_t winy);
// Draws text at (px, py) (screen coordinates, the current font and justification), cut off at
// the rectangle (x1, y1) .. (x2, y2): what a window shows stays inside it, so closing it puts
// back every pixel it covered. The viewport is as it was afterwards.
void Text_Begrenzt(int x1, int y1, int x2, int y2, int px, int py, const std::string& text);
// The text broken at blanks into lines no wider than breite pixels in the current font (a word
// wider than that is broken between characters). At least one line.
std::vector<std::string> Text_Umbrechen(const std::string& text, int breite);

// Shows help topic Thema of "help.hlp" in window 5 and waits for a click on "Beenden", Esc or
// Enter.
void Hilfe_Zeigen(uint8_t Thema);
// For tests: the topics asked for since the window table was started, in order.
const std::vector<uint8_t>& Hilfe_Gefragt();

// Reads a header line of "help.hlp": topic number in columns 1-2, line count n >= 1 in columns
// 4-5, both decimal with leading blanks allowed. False when the line is not a valid header.
bool Hilfe_Kopf_Lesen(const std::string& zeile, uint8_t& Thema, uint8_t& Zeilen);

}  // namespace farnwerk
