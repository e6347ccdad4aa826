// Packed record images and the built-in defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/ifs_def.h"

namespace farnwerk {
namespace {

// The standard fixes the output sequence of mt19937, so a seed named in a failure message brings
// back the same bytes on any machine. The cast keeps the low 8 bits of each 32-bit draw.
std::vector<uint8_t> Zufall(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = static_cast<uint8_t>(gen());
  return v;
}

// Records ----------------------------------------------------------------------------------------

// Images whose every byte is meaningful come back byte for byte, NaN patterns included.
TEST(PackedImages, BytesSurviveDecodeAndEncode) {
  // 276 bytes is the size of the largest of the three images, so one buffer serves them all:
  // Lin_Koeff uses its first 36 bytes, Rahmen_Rec its first 44. Each comparison must follow its
  // own write, because the three writers share the output buffer.
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    auto in = Zufall(276, seed);
    std::vector<uint8_t> out(276, 0xEE);
    Lin_Koeff_Schreiben(Lin_Koeff_Lesen(in.data()), out.data());
    ASSERT_EQ(0, std::memcmp(in.data(), out.data(), 36)) << "Lin_Koeff, seed " << seed;
    NL_Koeff_Schreiben(NL_Koeff_Lesen(in.data()), out.data());
    // The whole vectors are compared here, so the nonlinear image has to fill its full 276 bytes;
    // a skipped byte past the linear image would still hold the 0xEE of the prefill.
    ASSERT_EQ(in, out) << "NL_Koeff, seed " << seed;
    Rahmen_Schreiben(Rahmen_Lesen(in.data()), out.data());
    ASSERT_EQ(0, std::memcmp(in.data(), out.data(), 44)) << "Rahmen_Rec, seed " << seed;
  }
}

TEST(PackedImages, NonlinearCoefficientsKeepHeadPointsAndTail) {
  NL_Koeff k;
  k.NL_Kopf[0] = 0xA5;
  k.NL_Kopf[1] = 0x5A;
  // Multiples of 0.25 and 1.5 are exact in binary, which lets the checks below use plain equality.
  // The differing factors and signs of x and y would expose swapped coordinates.
  for (int i = 0; i < 16; ++i) k.Punkt[i] = {i * 0.25, -i * 1.5};
  for (int i = 0; i < 18; ++i) k.NL_Anhang[i] = static_cast<uint8_t>(200 + i);
  uint8_t b[276];
  NL_Koeff_Schreiben(k, b);
  EXPECT_EQ(b[0], 0xA5);
  EXPECT_EQ(b[1], 0x5A);
  // Two head bytes come first, then 16 bytes for each point: point 5 starts at 2 + 80 = 82 and its
  // y at 90, holding 5 * 0.25 and -5 * 1.5. The 16 points end at 2 + 256 = 258, where the 18 tail
  // bytes begin.
  EXPECT_EQ(Double_Lesen(b + 2 + 16 * 5), 1.25);       // point 5, x
  EXPECT_EQ(Double_Lesen(b + 2 + 16 * 5 + 8), -7.5);   // point 5, y
  EXPECT_EQ(b[258], 200);
  EXPECT_EQ(b[275], 217);
  const NL_Koeff z = NL_Koeff_Lesen(b);
  EXPECT_EQ(0, std::memcmp(z.NL_Kopf, k.NL_Kopf, 2));
  EXPECT_EQ(0, std::memcmp(z.NL_Anhang, k.NL_Anhang, 18));
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(z.Punkt[i].x, k.Punkt[i].x);
    EXPECT_EQ(z.Punkt[i].y, k.Punkt[i].y);
  }
}

TEST(PackedImages, DoubleIsLittleEndian) {
  uint8_t b[8];
  Double_Schreiben(1.0, b);  // 3FF0000000000000
  // The bytes are spelled out because a round trip would also succeed if writer and reader agreed
  // on some other order.
  const uint8_t erwartet[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  EXPECT_EQ(0, std::memcmp(b, erwartet, 8));
}

// The 30 bytes are number, flag and letter (0 to 2), two pointers of 4 bytes (3 to 10), the angle
// as a double (11 to 18), the probability as a six-byte real (19 to 24), the colour (25) and the
// list pointer (26 to 29). Pointers mean nothing outside the running program, so they are written
// as 0 and read back as null.
TEST(PackedImages, FunctionRecordLayoutAndRoundTrip) {
  Lin_Koeff lin;
  Fkt_Liste liste;
  NL_Koeff nl;
  Funktions_Rec f;
  f.Nummer = 7;
  f.Linear = false;
  f.Bereich = 'K';
  // Lin and NL are both set, although the function is nonlinear, so that the zeros expected in the
  // pointer bytes cannot come from null pointers.
  f.Lin = &lin;
  f.NL = &nl;
  f.Winkel = -2.5;
  f.Wahrscheinlichkeit = real(0.3);
  f.Farbe = 201;
  f.Liste = &liste;
  uint8_t b[30];
  // The prefill makes a byte the writer leaves out differ from the 0 expected in the pointer
  // fields.
  std::memset(b, 0xEE, sizeof b);
  Funktions_Rec_Schreiben(f, b);
  EXPECT_EQ(b[0], 7);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 'K');
  for (int i : {3, 4, 5, 6, 7, 8, 9, 10, 26, 27, 28, 29}) EXPECT_EQ(b[i], 0) << "pointer byte " << i;
  EXPECT_EQ(Double_Lesen(b + 11), -2.5);
  EXPECT_TRUE(real::FromBytes(b + 19) == real(0.3));
  EXPECT_EQ(b[25], 201);

  const Funktions_Rec z = Funktions_Rec_Lesen(b);
  EXPECT_EQ(z.Nummer, 7);
  EXPECT_FALSE(z.Linear);
  EXPECT_EQ(z.Bereich, 'K');
  EXPECT_EQ(z.Winkel, -2.5);
  EXPECT_TRUE(z.Wahrscheinlichkeit == f.Wahrscheinlichkeit);
  EXPECT_EQ(z.Farbe, 201);
  EXPECT_EQ(z.Lin, nullptr);
  EXPECT_EQ(z.NL, nullptr);
  EXPECT_EQ(z.Liste, nullptr);
  b[1] = 1;
  EXPECT_TRUE(Funktions_Rec_Lesen(b).Linear);
}

// The 120 bytes are the letter (0), the name's length (1) and 12 characters (2 to 13), the mark
// (14), the frame (15 to 58), the function count (59) and 15 pointers of 4 bytes (60 to 119).
TEST(PackedImages, RegionRecordLayoutAndRoundTrip) {
  Funktions_Rec fkt;
  Bereichs_Rec r;
  r.Buchstabe = 'C';
  r.Name.set("farn12345.if");
  r.Kennzeichen = 0x9C;
  r.Rahmen.Koeff = {real(0.5), real(-0.25), real(0.125), real(0.5), real(0.1), real(3.0)};
  r.Rahmen.Winkel = 0.75;
  r.Anzahl_Fkt = 2;
  r.Funktion[1] = r.Funktion[2] = &fkt;
  uint8_t b[120];
  std::memset(b, 0xEE, sizeof b);
  Bereichs_Rec_Schreiben(r, b);
  EXPECT_EQ(b[0], 'C');
  EXPECT_EQ(b[1], 12);
  EXPECT_EQ(0, std::memcmp(b + 2, "farn12345.if", 12));
  EXPECT_EQ(b[14], 0x9C);
  // Coefficients are six bytes each, so the second lies 6 bytes into the frame, and the angle
  // follows all six at 36.
  EXPECT_TRUE(real::FromBytes(b + 15 + 6) == real(-0.25));
  EXPECT_EQ(Double_Lesen(b + 15 + 36), 0.75);
  EXPECT_EQ(b[59], 2);
  for (int i = 60; i < 120; ++i) ASSERT_EQ(b[i], 0) << "pointer byte " << i;

  const Bereichs_Rec z = Bereichs_Rec_Lesen(b);
  EXPECT_EQ(z.Buchstabe, 'C');
  EXPECT_EQ(z.Name.str(), "farn12345.if");
  EXPECT_EQ(z.Kennzeichen, 0x9C);
  // The frames are compared through their 44-byte images, which checks every coefficient and the
  // angle bit for bit.
  uint8_t a[44], c[44];
  Rahmen_Schreiben(r.Rahmen, a);
  Rahmen_Schreiben(z.Rahmen, c);
  EXPECT_EQ(0, std::memcmp(a, c, 44));
  EXPECT_EQ(z.Anzahl_Fkt, 2);
  for (int i = 0; i <= 15; ++i) EXPECT_EQ(z.Funktion[i], nullptr);
}

TEST(PackedImages, RegionNameLengthBeyondTheFieldIsCut) {
  uint8_t b[120] = {};
  b[0] = 'A';
  // The length byte claims 200 characters where the field has room for 12. The reader has to limit
  // it, or the name would reach past its own field.
  b[1] = 200;
  std::memcpy(b + 2, "abcdefghijkl", 12);
  const Bereichs_Rec z = Bereichs_Rec_Lesen(b);
  EXPECT_EQ(z.Name.Laenge, 12);
  EXPECT_EQ(z.Name.str(), "abcdefghijkl");
}

// Defaults ---------------------------------------------------------------------------------------

std::string Hex(const uint8_t* b, size_t n) {
  std::string s;
  // Two digits, the blank and the terminating zero fill the buffer exactly. The blank after each
  // byte is why the expected strings end in one.
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X ", b[i]);
    s += buf;
  }
  return s;
}

TEST(Defaults, BuiltInValuesAreTheStoredBytes) {
  const Vorgaben_Rec v = Vorgaben_Eingebaut();
  uint8_t b[89];
  Vorgaben_Schreiben(v, b);
  // The frame's six-byte coefficients start at 0, so e is at 24 and f at 30. The frame takes 44
  // bytes, which puts the function's a at 44, its d at 44 + 18 = 62 and the flag after its 36
  // bytes at 80.
  EXPECT_EQ(Hex(b, 6), "80 00 00 00 00 00 ");
  EXPECT_EQ(Hex(b + 24, 6), "7D CD CC CC CC 4C ");
  EXPECT_EQ(Hex(b + 30, 6), "7D CD CC CC CC 4C ");
  EXPECT_EQ(Hex(b + 44, 6), "7F 9A 99 99 99 19 ");
  EXPECT_EQ(Hex(b + 62, 6), "7F 9A 99 99 99 19 ");
  EXPECT_EQ(b[80], 1);
  // The frame is the unit square halved and shifted by 0.1; the function contracts by 0.3.
  const Lin_Koeff& r = v.Def_Rahmen.Koeff;
  EXPECT_EQ(double(r.a), 0.5);
  EXPECT_EQ(double(r.d), 0.5);
  EXPECT_EQ(double(r.b), 0.0);
  EXPECT_EQ(double(r.c), 0.0);
  // 0.1 and 0.3 are rounded in a six-byte real and differ slightly from the double of the same
  // name, hence a tolerance; 0.5 and 0 are exact. Comparing with real(0.3) below needs no
  // tolerance, since both sides are rounded alike.
  EXPECT_NEAR(double(r.e), 0.1, 1e-13);
  EXPECT_NEAR(double(r.f), 0.1, 1e-13);
  EXPECT_EQ(v.Def_Rahmen.Winkel, 0.0);
  EXPECT_NEAR(double(v.Def_Lin.a), 0.3, 1e-12);
  EXPECT_EQ(double(v.Def_Lin.b), 0.0);
  EXPECT_EQ(double(v.Def_Lin.e), 0.0);
  EXPECT_TRUE(v.Def_Lin.d == real(0.3));
  EXPECT_TRUE(v.Def_Merker);
  EXPECT_EQ(v.Def_Winkel, 0.0);
}

}  // namespace
}  // namespace farnwerk
