// The number text fallback (used where the C++ library lacks to_chars/from_chars for double,
// as in the browser build) writes and reads exactly what the library does.
#include "platform/zahl_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace pf = farnwerk::platform;

namespace {

std::string Bibliothek(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

TEST(ZahlText, TheFallbackWritesTheLibrarysShortestText) {
  const double feste[] = {0.5,    0.1,     -2.5e-7, 1e20,    1e21,      123456789.0, 100000000.0,
                          1e-5,   0.0001,  0.3,     2.0 / 3, -1.0,      1e300,       5e-324,
                          1.5e16, 12345.0, 1e15,    1e16,    0.000123, std::numeric_limits<double>::max()};
  for (double v : feste) EXPECT_EQ(pf::Zahl_Kuerzest_Ersatz(v), Bibliothek(v)) << v;
  // Random bit patterns and random short decimals, the kinds a model and its files hold.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(pf::Zahl_Kuerzest_Ersatz(v), Bibliothek(v)) << bits;
    const double d = static_cast<double>(static_cast<int64_t>(rng() % 2000001) - 1000000) / 10000.0;
    ASSERT_EQ(pf::Zahl_Kuerzest_Ersatz(d), Bibliothek(d)) << d;
  }
}

TEST(ZahlText, TheFallbackReadsWhatTheLibraryReadsAndRefusesTheRest) {
  struct Fall {
    const char* text;
    bool gilt;
    double wert;
  } faelle[] = {
      {"0.5", true, 0.5},        {"-2.5e-07", true, -2.5e-7}, {"1e+20", true, 1e20}, {".5", true, 0.5},
      {"5.", true, 5.0},         {"1E3", true, 1000.0},       {"", false, 0},        {"+1", false, 0},
      {" 1", false, 0},          {"1 ", false, 0},            {"0x10", false, 0},    {"1e", false, 0},
      {"-", false, 0},           {"1e400", false, 0},         {"abc", false, 0},     {"1.2.3", false, 0},
  };
  for (const Fall& f : faelle) {
    double a = -7, b = -7;
    const bool ga = pf::Zahl_Lesen_Ersatz(f.text, a);
    const bool gb = pf::Zahl_Lesen(f.text, b);
    EXPECT_EQ(ga, f.gilt) << f.text;
    EXPECT_EQ(gb, f.gilt) << f.text;
    if (f.gilt) {
      EXPECT_EQ(a, f.wert) << f.text;
      EXPECT_EQ(b, f.wert) << f.text;
    } else {
      EXPECT_EQ(a, -7) << f.text;  // a refused word leaves the value
    }
  }
  // What the one writes, the other reads back to the same double.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    double z = 0;
    ASSERT_TRUE(pf::Zahl_Lesen_Ersatz(pf::Zahl_Kuerzest_Ersatz(v), z)) << bits;
    ASSERT_EQ(z, v) << bits;
  }
}
