// IFS_GEDIT: the one-line text editor of the dialogs, drawn on the graphics screen.
//
// Edit is meant to be called in a loop: it returns on Enter, on Esc and whenever a mouse button
// goes down, so the caller can test its buttons and call it again. While it waits it keeps the
// cursor shown and moving with the mouse.
#pragma once

#include <cstdint>
#include <string>

namespace farnwerk {

// Modes: which characters may be typed (as the palette editor's line editor).
constexpr uint8_t E_String = 0;   // letters, digits, '_', '.', blank
constexpr uint8_t E_Integer = 1;  // digits, '+', '-', blank
constexpr uint8_t E_Real = 2;     // digits, '.', '+', '-', blank

// Default colours of an edit line.
constexpr uint8_t TEXTCOLOR = 63;
constexpr uint8_t BACKCOLOR = 10;

// What Code reports after Edit.
constexpr int16_t E_Enter = 0;   // Enter: S holds the edited line
constexpr int16_t E_Esc = -1;    // Esc: S as it was at the call
constexpr int16_t E_Maus = 1;    // a mouse button went down (still down): S holds the edited line

// The text S had when the last Edit call began (what Esc goes back to).
extern std::string OLDTEXT;

// Edits S in place as one line of at most Laenge characters at (X, Y) (left end of the baseline)
// in colour Vorder on Hinter. Character position p (1..Laenge) stands in the cell
// X + w * (p - 1) .. X + w * p - 1, w being the width of "9" in the small font at size 5; Edit
// clears its own cells before drawing. Keys: Backspace, Home, End, Left, Right, Del, Enter, Esc
// and the characters of the mode; refused characters beep. S keeps trailing blanks off. Returns
// with the cursor shown and the text settings as they were.
void Edit(std::string& S, uint8_t Modus, uint8_t Laenge, int16_t X, int16_t Y, uint8_t Vorder,
          uint8_t Hinter, int16_t& Code);

// The width of one character cell of Edit.
int16_t Edit_Zellbreite();
// Whether c may be typed in the mode.
bool Edit_Zeichen_Erlaubt(uint8_t Modus, uint8_t c);
// The number a text of mode E_Integer or E_Real stands for (blanks ignored); false when it is
// none: then Wert is 0.
bool Edit_Zahl(const std::string& S, uint8_t Modus, double& Wert);

// Start procedure: OLDTEXT empty.
void IFS_GEdit_Start();

}  // namespace farnwerk
