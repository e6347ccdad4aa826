// What an edit line takes, for both line editors (the dialogs' and Farbtopf's): the modes, the
// characters each lets the user type, and the number a text of a number mode stands for.
#pragma once

#include <cstdint>
#include <string>

namespace farnwerk::platform {

// Modes of an edit line.
constexpr uint8_t E_String = 0;   // letters (ä ö ü Ä Ö Ü ß too), digits, '_', '.', '-', blank
constexpr uint8_t E_Integer = 1;  // digits, '+', '-', blank
constexpr uint8_t E_Real = 2;     // digits, '.', '+', '-', blank

// Whether c may be typed in the mode.
bool Edit_Zeichen_Erlaubt(uint8_t Modus, uint8_t c);
// The number a text of mode E_Integer or E_Real stands for (blanks ignored): a sign, digits and,
// for E_Real, a decimal point with digits on at least one side. False when it is none (or the
// mode is E_String): then Wert is 0.
bool Edit_Zahl(const std::string& S, uint8_t Modus, double& Wert);

}  // namespace farnwerk::platform
