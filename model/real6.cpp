// The 6-byte real: conversion from and to double.
//
// A real holds a 40-bit significand (hidden one + 39 fraction bits) and an 8-bit exponent, so
// every real is exactly a double; only the way in needs rounding. Magnitudes below the smallest
// real (2^-128) round to the nearer of 0 and that smallest real (a tie goes to 0), so a tiny
// value never becomes larger than it is by more than half a step.
#include "model/real6.h"

#include <cmath>
#include <cstring>

namespace farnwerk {

namespace {

constexpr int Bias = 129;
constexpr int Bruchbits = 39;
constexpr uint64_t Bruchmaske = (uint64_t{1} << Bruchbits) - 1;

void Packen(real& r, int e, uint64_t m, bool negativ) {
  r.bytes[0] = static_cast<uint8_t>(e);
  const uint64_t rest = (m & Bruchmaske) | (negativ ? uint64_t{1} << Bruchbits : 0);
  for (int i = 0; i < 5; ++i) r.bytes[1 + i] = static_cast<uint8_t>(rest >> (8 * i));
}

}  // namespace

real::real(double v) {
  if (std::isnan(v) || v == 0.0) return;  // all zero bytes
  const bool negativ = std::signbit(v);
  const double betrag = std::fabs(v);
  if (std::isinf(betrag) || betrag >= RealMax()) {
    Packen(*this, 255, Bruchmaske, negativ);
    return;
  }
  int k = 0;
  const double f = std::frexp(betrag, &k);  // betrag = f * 2^k, f in [0.5, 1)
  int e = k - 1 + Bias;                     // betrag = (2f) * 2^(e - Bias)
  if (e < 1) {
    // Below the smallest real 2^-128: only 0 and 2^-128 are near.
    if (betrag > std::ldexp(1.0, -Bias)) Packen(*this, 1, 0, negativ);
    return;
  }
  // 2f in [1, 2): take 53 significant bits as an integer, then round to 40.
  const uint64_t voll = static_cast<uint64_t>(std::ldexp(f, 53));  // exact, in [2^52, 2^53)
  constexpr int Weg = 53 - 1 - Bruchbits;                            // 13 bits dropped
  uint64_t sig = voll >> Weg;
  const uint64_t rest = voll & ((uint64_t{1} << Weg) - 1);
  const uint64_t halb = uint64_t{1} << (Weg - 1);
  if (rest > halb || (rest == halb && (sig & 1))) ++sig;
  if (sig >> (Bruchbits + 1)) {  // carried into a new leading bit
    sig >>= 1;
    ++e;
  }
  if (e > 255) {
    Packen(*this, 255, Bruchmaske, negativ);
    return;
  }
  Packen(*this, e, sig, negativ);
}

real::operator double() const {
  if (bytes[0] == 0) return 0.0;
  uint64_t rest = 0;
  for (int i = 0; i < 5; ++i) rest |= uint64_t{bytes[1 + i]} << (8 * i);
  const bool negativ = (rest >> Bruchbits) & 1;
  const uint64_t sig = (rest & Bruchmaske) | (uint64_t{1} << Bruchbits);
  const double wert = std::ldexp(static_cast<double>(sig), bytes[0] - Bias - Bruchbits);
  return negativ ? -wert : wert;
}

real real::FromBytes(const uint8_t* six) {
  real r;
  std::memcpy(r.bytes, six, 6);
  return r;
}

void real::ToBytes(uint8_t* six) const { std::memcpy(six, bytes, 6); }

bool real::operator==(const real& o) const { return std::memcmp(bytes, o.bytes, 6) == 0; }

double RealMax() {
  // (2 - 2^-39) * 2^126
  return std::ldexp(static_cast<double>((uint64_t{1} << (Bruchbits + 1)) - 1), 255 - Bias - Bruchbits);
}

}  // namespace farnwerk
