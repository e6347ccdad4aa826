// Code page 437 <-> UTF-8. The programs keep every text in CP437; sources write UTF-8 literals
// and convert them with Cp437().
#pragma once

#include <string>

namespace farnwerk::platform {

std::string Cp437(const std::string& utf8);      // characters without a CP437 code become '?'
std::string Utf8FromCp437(const std::string& cp437);
// ä ö ü Ä Ö Ü ß: the letters beyond ASCII that German names are typed with.
bool Cp437_Umlaut(unsigned char c);

}  // namespace farnwerk::platform
