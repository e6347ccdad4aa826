// Zeilen_Edit: Farbtopf's one-line editor on the graphics screen.
#pragma once

#include <cstdint>
#include <string>

namespace farnwerk {

// Edits Text at (X, Y): the character at cursor position p (1..Laenge) is drawn at
// (X + w * p, Y), w being the width of "9" in the default font at size 2. Keys come from the
// keyboard until Enter (Code 0) or Esc (Code -1, Text unchanged). Modus is one of the edit
// modes of platform/eingabe.h, which say which keys are taken (others beep); in E_Integer and
// E_Real, Text takes the edited line only when it stands for a number. The caller's
// text settings are restored; the drawing colour is left at what the editor last used.
void Zeilen_Edit(std::string& Text, uint8_t Laenge, uint8_t Modus, int16_t X, int16_t Y,
                 int16_t& Code);

}  // namespace farnwerk
