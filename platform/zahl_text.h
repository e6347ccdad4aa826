// Numbers as text without the locale: the shortest text that reads back as the same double, and
// a strict reader of a whole word. std::to_chars and std::from_chars do both where the C++
// library has them for double; the browser build's library does not, so a fallback stands in.
#pragma once

#include <string>
#include <string_view>

namespace farnwerk::platform {

// The shortest text that reads back as v (fixed or scientific, fixed on a tie), as to_chars
// writes it: "0.1", "1e+20", "-2.5e-07". Not finite values give "inf", "-inf", "nan".
std::string Zahl_Kuerzest(double v);
// The whole word as a number in the plain decimal or scientific form, as from_chars reads it:
// no blanks, no '+', no hexadecimal; "inf" and "nan" are read (callers refuse what is not
// finite). False leaves v unchanged.
bool Zahl_Lesen(std::string_view w, double& v);

// The fallbacks themselves, so that the native tests can hold them against the library's.
std::string Zahl_Kuerzest_Ersatz(double v);
bool Zahl_Lesen_Ersatz(std::string_view w, double& v);

}  // namespace farnwerk::platform
