// The 6-byte real of every record and of "Defaults.def".
//
// Byte 0 is the exponent e (bias 129); bytes 1..5 are a 40-bit little-endian integer whose top
// bit is the sign and whose low 39 bits are the fraction m. The value is 0 when e = 0, else
// (-1)^s * (1 + m / 2^39) * 2^(e - 129). Arithmetic runs in double; converting to real rounds to
// nearest, ties to even; magnitudes beyond the range saturate to the largest real, values too
// small become 0, NaN becomes 0. A conversion never aborts.
#pragma once

#include <cstdint>

namespace farnwerk {

struct real {
  uint8_t bytes[6] = {0, 0, 0, 0, 0, 0};

  constexpr real() = default;
  real(double v);  // NOLINT: converts implicitly, as the records are used in arithmetic
  operator double() const;  // NOLINT

  static real FromBytes(const uint8_t* six);
  void ToBytes(uint8_t* six) const;
  bool operator==(const real& o) const;  // bit-identical
};

constexpr int Groesse_Real = 6;
// The largest magnitude a real holds (e = 255, m = all ones).
double RealMax();

}  // namespace farnwerk
