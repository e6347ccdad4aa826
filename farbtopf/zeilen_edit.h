// Zeilen_Edit: Farbtopf's one-line editor on the graphics screen.
#pragma once

#include <cstdint>
#include <string>

namespace farnwerk {

// Modes of the line editor: which characters it takes.
enum Zeilen_Modus : uint8_t {
  Modus_Text = 0,    // letters, digits, '_', '.', blank
  Modus_Ganz = 1,    // whole number: digits, '+', '-', blank
  Modus_Bruch = 2,   // number with fraction: digits, '.', '+', '-', blank
};

// Edits Text at (X, Y): the character at cursor position p (1..Laenge) is drawn at
// (X + w * p, Y), w being the width of "9" in the default font at size 2. Keys come from the
// keyboard until Enter (Code 0) or Esc (Code -1, Text unchanged). In modes 1 and 2 Text takes
// the edited line only when its blank-free form is a number. Refused keys beep. The caller's
// text settings are restored; the drawing colour is left at what the editor last used.
void Zeilen_Edit(std::string& Text, uint8_t Laenge, uint8_t Modus, int16_t X, int16_t Y,
                 int16_t& Code);

// Whether c may be typed in the mode.
bool Zeilen_Zeichen_Erlaubt(uint8_t Modus, uint8_t c);
// Whether the blank-free text is a number of the mode (1 whole, 2 with fraction).
bool Zeilen_Ist_Zahl(uint8_t Modus, const std::string& ohne_Blanks);

}  // namespace farnwerk
