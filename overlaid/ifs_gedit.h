// IFS_GEDIT: the one-line text editor of the dialogs, drawn on the graphics screen.
//
// Edit is meant to be called in a loop: it returns on Enter, on Esc and whenever a mouse button
// goes down, so the caller can test its buttons and call it again. While it waits it keeps the
// cursor shown and moving with the mouse.
#pragma once

#include <cstdint>
#include <string>

#include "platform/eingabe.h"

namespace farnwerk {

// The modes (platform/eingabe.h); in E_Real the editor takes a ',' as '.'.
using platform::E_Integer;
using platform::E_Real;
using platform::E_String;
using platform::Edit_Zahl;
using platform::Edit_Zeichen_Erlaubt;

// Default colours of an edit line.
constexpr uint8_t TEXTCOLOR = 63;
constexpr uint8_t BACKCOLOR = 10;

// What Code reports after Edit.
constexpr int16_t E_Enter = 0;   // Enter: S holds the edited line
constexpr int16_t E_Esc = -1;    // Esc: S as it was at the call
constexpr int16_t E_Maus = 1;    // a mouse button went down (still down): S holds the edited line
constexpr int16_t E_Hilfe = 2;   // F1: S holds the edited line; the caller shows help and edits on

// The text S had when the last Edit call began (what Esc goes back to).
extern std::string OLDTEXT;

// Edits S in place as one line of at most Laenge characters at (X, Y) (left end of the baseline)
// in colour Vorder on Hinter. Character q (1..Laenge) stands in the cell
// X + w * (q - 1) .. X + w * q - 1, w being the width of "9" in the small font at size 5; Edit
// clears its own cells before drawing.
//
// A fresh line opens with its whole text selected (drawn inverted): the first character typed
// replaces it, Backspace or Del clears it, Left/Home and Right/End drop the selection at the
// start or the end. Then the line inserts at a visible cursor; Backspace and Del take out the
// character before and after it. A character that does not fit the mode, or no longer fits the
// line, beeps. S keeps trailing blanks off. Returns with the cursor shown and the text settings
// as they were.
//
// A call that follows one that returned on a mouse button, for the same line (same X, Y and S
// as it was handed back), goes on where that one stopped, without a selection; a click on the
// line's cells puts the cursor there. Edit_Neue_Zeile makes the next call a fresh line again.
//
// Sichtbar (0: Laenge) is the number of cells shown: a longer line scrolls within them so the
// cursor's cell is always in view, and shows its start again when it is left with Enter or Esc.
void Edit(std::string& S, uint8_t Modus, uint8_t Laenge, int16_t X, int16_t Y, uint8_t Vorder,
          uint8_t Hinter, int16_t& Code, uint8_t Sichtbar = 0);
// The next Edit call starts a fresh line (text selected). Dialogs call it when they open.
void Edit_Neue_Zeile();

// The width of one character cell of Edit.
int16_t Edit_Zellbreite();

// Start procedure: OLDTEXT empty, the next line fresh.
void IFS_GEdit_Start();

}  // namespace farnwerk
