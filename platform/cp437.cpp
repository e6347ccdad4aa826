// Code page 437 <-> UTF-8.
//
// Codes 0..127 are ASCII both ways; the control characters stay control characters, since the
// text screen needs its line ends. Codes 128..255 use the standard CP437 table.
#include "platform/cp437.h"

#include <cstdint>

namespace farnwerk::platform {
namespace {

// Converts text between UTF-8 and one-byte CP437 codes, with this table serving both directions.
// Towards CP437, each sequence is decoded to a code point and searched for here, and the index
// plus 128 is the code. Back again, the code minus 128 indexes the table directly. The order of
// the entries is therefore the encoding itself: moving one changes both directions at once.
// Nothing is kept between calls, and bad input becomes '?' instead of an error.
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// A linear search, first match wins: 0x00E4 stands at index 4, so it returns 132 (0x84).
char ToCp437(uint32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] == cp) return static_cast<char>(128 + i);
  return '?';
}

// Three bytes are enough because the callers' values come from ASCII or the 16-bit table; a code
// point above 0xFFFF would come out wrong.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one well-formed UTF-8 sequence at s[i]; its length, or 0 when the bytes there are not
// one (a stray continuation, an overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t Decode(const std::string& s, size_t i, uint32_t& cp) {
  // Unsigned, since a plain char may be negative and would fail the range comparisons below.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  size_t len;
  uint32_t min;
  if (b0 < 0x80) { cp = b0; return 1; }
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; cp = b0 & 0x1F; min = 0x80; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; cp = b0 & 0x0F; min = 0x800; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; cp = b0 & 0x07; min = 0x10000; }
  else return 0;
  // Must come before the loop, which reads up to s[i + len - 1].
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A4 gives 3, then 3 * 64 + 0x24 = 0xE4.
    cp = (cp << 6) | (b & 0x3F);
  }
  // min catches the longer overlong forms: E0 80 80 decodes to 0, below 0x800. On failure cp may
  // already be changed, so only the returned length tells whether it counts.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string Cp437(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = 0;
    const size_t len = Decode(utf8, i, cp);
    if (len == 0) {
      out += '?';  // one '?' per byte that starts no valid sequence
      ++i;
      continue;
    }
    // A valid character without a code gives a single '?' for its whole sequence.
    out += ToCp437(cp);
    i += len;
  }
  return out;
}

std::string Utf8FromCp437(const std::string& cp437) {
  std::string out;
  // Only a first guess: entries from 0x800 up take three bytes, and the string then grows.
  out.reserve(cp437.size() * 2);
  for (char ch : cp437) {
    const auto c = static_cast<unsigned char>(ch);
    AppendUtf8(out, c < 0x80 ? c : kHigh[c - 128]);
  }
  return out;
}

bool Cp437_Umlaut(unsigned char c) {
  switch (c) {
    case 0x84: case 0x94: case 0x81: case 0x8E: case 0x99: case 0x9A: case 0xE1: return true;
    default: return false;
  }
}

}  // namespace farnwerk::platform
