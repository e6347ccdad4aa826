// CP437 <-> UTF-8 conversion.
#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.h"

using namespace farnwerk::platform;

namespace {

// The one-byte string is built with an explicit length, so code 0 is tested as a NUL character and
// not as an empty string.
TEST(Cp437Test, EveryCodeRoundTripsThroughUtf8) {
  std::set<std::string> seen;
  for (int c = 0; c < 256; ++c) {
    const std::string one(1, static_cast<char>(c));
    const std::string utf8 = Utf8FromCp437(one);
    EXPECT_EQ(Cp437(utf8), one) << "code " << c;
    EXPECT_TRUE(seen.insert(utf8).second) << "code " << c << " shares its character with another";
    // A single UTF-8 byte can only encode ASCII, so the upper half needs at least two.
    if (c >= 128) {
      EXPECT_GE(utf8.size(), 2u) << "code " << c;
    }
  }
  // All codes in one string show that a NUL in the middle does not end the conversion and that
  // neighbours do not merge.
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(Cp437(Utf8FromCp437(all)), all);
}

// Literals such as "R\x81" "cknehmen" are split because a hex escape would otherwise take the
// following c as another digit.
TEST(Cp437Test, TheProgramsCharacters) {
  const struct {
    const char* utf8;
    std::string cp437;
  } cases[] = {
      {"ä", "\x84"},  {"ö", "\x94"}, {"ü", "\x81"}, {"Ä", "\x8e"}, {"Ö", "\x99"},
      {"Ü", "\x9a"},  {"ß", "\xe1"}, {"é", "\x82"}, {"─", "\xc4"}, {"│", "\xb3"},
      {"┌", "\xda"},  {"█", "\xdb"}, {"░", "\xb0"}, {"±", "\xf1"}, {"°", "\xf8"},
      {"\u00a0", "\xff"},
      {"Rücknehmen", "R\x81" "cknehmen"},
      {"Return drücken", "Return dr\x81" "cken"},
      {"Größer/", "Gr\x94\xe1" "er/"},
      {"a\r\nb\tc", "a\r\nb\tc"},  // control characters stay
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437(c.utf8), c.cp437) << c.utf8;
    EXPECT_EQ(Utf8FromCp437(c.cp437), c.utf8) << c.utf8;
  }
}

// A well-formed character without a code gives one question mark, however many bytes it has;
// malformed input gives one per byte. Decoding resumes at the next byte: in C3 C3 A4 the first C3
// fails, then C3 A4 still becomes 0x84.
TEST(Cp437Test, UnknownAndMalformedInputBecomesQuestionMarks) {
  const struct {
    const char* what;
    std::string utf8, cp437;
  } cases[] = {
      {"no CP437 code", "€ 日本 😀", "? ?? ?"},
      {"stray continuation", "a\x80" "b", "a?b"},
      {"lead cut short at the end", "a\xc3", "a?"},
      {"lead followed by ASCII", "\xc3(", "?("},
      {"three-byte sequence cut short", "\xe2\x82", "??"},
      {"overlong slash", "\xc0\xaf", "??"},
      {"overlong three-byte", "\xe0\x80\xaf", "???"},
      {"surrogate", "\xed\xa0\x80", "???"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "????"},
      {"invalid byte", "\xff\xfe", "??"},
      {"good after bad", "\xc3\xc3\xa4", "?\x84"},
  };
  // Checked in one direction only, since a question mark no longer tells what it replaced.
  for (const auto& c : cases) EXPECT_EQ(Cp437(c.utf8), c.cp437) << c.what;
}

}  // namespace
