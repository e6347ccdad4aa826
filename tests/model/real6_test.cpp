// The 6-byte real: exact bytes both ways, rounding, range limits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "model/real6.h"

namespace farnwerk {
namespace {

using Bytes = std::array<uint8_t, 6>;

// Reads the six stored bytes through ToBytes, so the tests compare the format itself and not a
// value that has been converted back.
Bytes BytesOf(const real& r) {
  Bytes b;
  r.ToBytes(b.data());
  return b;
}

// Comparing text instead of arrays makes a failed check print both byte rows in hex. The buffer
// holds exactly two digits, a space and the terminator.
std::string Hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t v : b) {
    std::snprintf(buf, sizeof buf, "%02X ", v);
    s += buf;
  }
  return s;
}

struct Fall {
  const char* name;
  double wert;
  Bytes bytes;
};

// Stands before the table that uses it: objects in one source file that need run-time
// initialisation are set up in order of definition.
const double Kleinste = std::ldexp(1.0, -128);  // e = 1, m = 0
const double Inf = std::numeric_limits<double>::infinity();

const Fall Faelle[] = {
    {"half", 0.5, {0x80, 0, 0, 0, 0, 0}},
    {"one", 1.0, {0x81, 0, 0, 0, 0, 0}},
    {"minus one", -1.0, {0x81, 0, 0, 0, 0, 0x80}},
    {"tenth", 0.1, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
    {"three tenths", 0.3, {0x7F, 0x9A, 0x99, 0x99, 0x99, 0x19}},
    {"minus three tenths", -0.3, {0x7F, 0x9A, 0x99, 0x99, 0x99, 0x99}},
    {"zero", 0.0, {0, 0, 0, 0, 0, 0}},
    {"negative zero", -0.0, {0, 0, 0, 0, 0, 0}},
    {"NaN", std::numeric_limits<double>::quiet_NaN(), {0, 0, 0, 0, 0, 0}},
    {"infinity saturates", Inf, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    {"minus infinity saturates", -Inf, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"beyond range saturates", 1e300, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    {"2^127 saturates", std::ldexp(1.0, 127), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    {"largest real", std::ldexp(2.0 - std::ldexp(1.0, -39), 126), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    {"smallest real", Kleinste, {0x01, 0, 0, 0, 0, 0}},
    {"just below smallest rounds up", Kleinste * (1 - std::ldexp(1.0, -45)), {0x01, 0, 0, 0, 0, 0}},
    {"three quarters of smallest rounds up", 0.75 * Kleinste, {0x01, 0, 0, 0, 0, 0}},
    {"half of smallest is a tie to 0", 0.5 * Kleinste, {0, 0, 0, 0, 0, 0}},
    {"negative tiny becomes plain 0", -0.4 * Kleinste, {0, 0, 0, 0, 0, 0}},
    {"double denormal becomes 0", 5e-324, {0, 0, 0, 0, 0, 0}},
    // 1 + half a step: a tie, the even neighbour is 1.
    {"tie to even down", 1.0 + std::ldexp(1.0, -40), {0x81, 0, 0, 0, 0, 0}},
    // 1 + one and a half steps: a tie, the even neighbour is 1 + 2 steps.
    {"tie to even up", 1.0 + 3 * std::ldexp(1.0, -40), {0x81, 0x02, 0, 0, 0, 0}},
    {"above the tie rounds up", 1.0 + std::ldexp(1.0, -40) + std::ldexp(1.0, -52), {0x81, 0x01, 0, 0, 0, 0}},
    {"rounding carries into the exponent", 2.0 - std::ldexp(1.0, -41), {0x82, 0, 0, 0, 0, 0}},
};

TEST(Real6, ConvertsToExactBytes) {
  for (const Fall& f : Faelle) {
    EXPECT_EQ(Hex(BytesOf(real(f.wert))), Hex(f.bytes)) << f.name;
  }
}

// The digits show the rounding: 0.1 is stored 0.2 of a step too high, and with a step of 2^-43
// that adds about 2.27e-14.
TEST(Real6, StoredTenthsReadBackAsTheirExactValues) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(real(0.1)));
  EXPECT_STREQ(buf, "0.10000000000002274");
  std::snprintf(buf, sizeof buf, "%.16g", static_cast<double>(real(0.3)));
  EXPECT_STREQ(buf, "0.3000000000001819");
  // Powers of two have an empty fraction, so nothing is rounded and exact equality holds.
  EXPECT_EQ(static_cast<double>(real(0.5)), 0.5);
  EXPECT_EQ(static_cast<double>(real(-1.0)), -1.0);
}

TEST(Real6, ZeroExponentIsZeroWhateverTheFraction) {
  const uint8_t b[6] = {0, 0xFF, 0x12, 0x34, 0x56, 0xFF};
  EXPECT_EQ(static_cast<double>(real::FromBytes(b)), 0.0);
}

// Exponent 255 - 129 = 126 with all 39 fraction bits set is (2 - 2^-39) * 2^126. The second check
// computes this apart from FromBytes.
TEST(Real6, LargestMagnitudeMatchesRealMax) {
  const uint8_t b[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(static_cast<double>(real::FromBytes(b)), RealMax());
  EXPECT_EQ(RealMax(), std::ldexp(2.0 - std::ldexp(1.0, -39), 126));
}

// Every real is exactly a double, so reading and converting back gives the same six bytes.
TEST(Real6, EveryRealSurvivesTheTripThroughDouble) {
  // The fixed seed makes a failing value come up again on the next run.
  std::mt19937_64 gen(42);
  for (int n = 0; n < 20000; ++n) {
    uint8_t b[6];
    const uint64_t r = gen();
    for (int i = 0; i < 6; ++i) b[i] = static_cast<uint8_t>(r >> (8 * i));
    if (n < 2) b[0] = n == 0 ? 1 : 255;  // both ends of the exponent
    // With exponent 0 the other bytes carry no value, so they could not be regained from a double.
    if (b[0] == 0) continue;
    const real original = real::FromBytes(b);
    const real zurueck(static_cast<double>(original));
    ASSERT_TRUE(zurueck == original) << Hex(BytesOf(original)) << " became " << Hex(BytesOf(zurueck));
  }
}

// A double rounds to the nearer of its two neighbouring reals.
TEST(Real6, RoundsToTheNearestReal) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> mant(-2.0, 2.0);
  // The products reach at most 2^121 in magnitude, so saturation plays no part here.
  std::uniform_int_distribution<int> expo(-120, 120);
  for (int n = 0; n < 20000; ++n) {
    const double v = std::ldexp(mant(gen), expo(gen));
    if (v == 0.0) continue;
    const double r = real(v);
    int k;
    // frexp returns v as f * 2^k with f from 0.5 up to 1, so the leading bit is worth 2^(k-1) and
    // the last of the 39 fraction bits 2^(k-40). For v = 1, k is 1 and the step 2^-39.
    std::frexp(v, &k);
    const double schritt = std::ldexp(1.0, k - 40);  // one step of the 39-bit fraction
    ASSERT_LE(std::fabs(r - v), schritt / 2) << v;
    ASSERT_EQ(std::signbit(r), std::signbit(v)) << v;
  }
}

}  // namespace
}  // namespace farnwerk
