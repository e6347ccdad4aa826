/*
 * Filters typed characters one at a time and judges the finished text separately, since permitted
 * characters can still form no number, as in "1-2".
 */
#include "platform/eingabe.h"

#include <cctype>
#include <cstdlib>

#include "platform/cp437.h"

namespace farnwerk::platform {

bool Edit_Zeichen_Erlaubt(uint8_t Modus, uint8_t c) {
  const bool ziffer = c >= '0' && c <= '9';
  switch (Modus) {
    case E_String:
      return ziffer || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || Cp437_Umlaut(c) || c == '_' ||
             c == '.' || c == '-' || c == ' ';
    case E_Integer:
      return ziffer || c == '+' || c == '-' || c == ' ';
    case E_Real:
      return ziffer || c == '.' || c == '+' || c == '-' || c == ' ';
    default:
      return false;
  }
}

bool Edit_Zahl(const std::string& S, uint8_t Modus, double& Wert) {
  Wert = 0;
  std::string s;
  // Inner blanks go too, so "- 1 2" gives -12.
  for (char c : S)
    if (c != ' ') s.push_back(c);
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Counts digits on both sides of the point together: "5." and ".5" pass, a lone "-" does not.
  size_t ziffern = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++ziffern;
  if (Modus == E_Real && i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++ziffern;
  }
  // Requiring i to reach the end also keeps exponents, hex and "inf" from strtod.
  if (ziffern == 0 || i != s.size() || (Modus != E_Integer && Modus != E_Real)) return false;
  Wert = std::strtod(s.c_str(), nullptr);
  return true;
}

}  // namespace farnwerk::platform
