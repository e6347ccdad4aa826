// The edit modes of both line editors: what may be typed, and which texts are numbers.
#include "platform/eingabe.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace farnwerk::platform {
namespace {

TEST(EditZeichen, EachModeTakesItsCharacters) {
  struct Fall {
    uint8_t modus;
    std::string ja, nein;
  };
  // Real differs from integer only in taking the point; both refuse 'e', so no exponent can be
  // typed. Mode 7 has an empty ja, so only its refusals are checked: not even a blank gets in.
  const Fall faelle[] = {
      {E_String, "aZ09_.- " + Cp437("äöüÄÖÜß"), "/+,:*?\\\"<>|\t"},
      {E_Integer, "0123456789+- ", "a.,_/e"},
      {E_Real, "0123456789.+- ", "a,_/eE"},
      {7, "", "a1 "},
  };
  for (const Fall& f : faelle) {
    // The cast matters for the umlauts: their CP437 bytes lie above 127 and would be negative
    // where char is signed.
    for (const char c : f.ja)
      EXPECT_TRUE(Edit_Zeichen_Erlaubt(f.modus, static_cast<uint8_t>(c))) << int(f.modus) << " " << int(c);
    for (const char c : f.nein)
      EXPECT_FALSE(Edit_Zeichen_Erlaubt(f.modus, static_cast<uint8_t>(c))) << int(f.modus) << " " << int(c);
  }
}

TEST(EditZahl, NumbersOfTheModes) {
  struct Fall {
    std::string text;
    uint8_t modus;
    bool zahl;
    double wert;
  };
  // Blanks may stand around the number and after its sign, so "- 4" is -4, but a sign after a
  // digit is refused.
  const Fall faelle[] = {
      {"0.5", E_Real, true, 0.5},         {" -1.25  ", E_Real, true, -1.25},
      {"+3", E_Real, true, 3},            {"3.", E_Real, true, 3},
      {".25", E_Real, true, 0.25},        {".", E_Real, false, 0},
      {"", E_Real, false, 0},             {"1.2.3", E_Real, false, 0},
      {"1-2", E_Real, false, 0},          {"- 4", E_Real, true, -4},
      {"12", E_Integer, true, 12},        {"1.5", E_Integer, false, 0},
      {"12", E_String, false, 0},
  };
  for (const Fall& f : faelle) {
    // No case expects 99, so a refused text passes only if the call sets w to 0.
    double w = 99;
    EXPECT_EQ(Edit_Zahl(f.text, f.modus, w), f.zahl) << "'" << f.text << "'";
    EXPECT_DOUBLE_EQ(w, f.wert) << "'" << f.text << "'";
  }
}

}  // namespace
}  // namespace farnwerk::platform
