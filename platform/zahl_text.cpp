#include "platform/zahl_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace farnwerk::platform {

std::string Zahl_Kuerzest_Ersatz(double v) {
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  // The fewest significant digits that read back exactly.
  char buf[64];
  int p = 1;
  for (; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  // buf: [-]d[.ddd]e±xx. Its digits and exponent give both forms.
  const bool negativ = buf[0] == '-';
  std::string ziffern;
  const char* c = buf + (negativ ? 1 : 0);
  for (; *c != 'e'; ++c)
    if (*c != '.') ziffern += *c;
  const int exp = std::atoi(c + 1);
  const int n = static_cast<int>(ziffern.size());

  std::string wiss = ziffern.substr(0, 1);
  if (n > 1) wiss += "." + ziffern.substr(1);
  char e[16];
  std::snprintf(e, sizeof e, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
  wiss += e;

  std::string fest;
  if (exp >= n - 1) {
    // A whole number is written with its exact digits, as printf's fixed form does (the same
    // length as the shortest digits padded with zeros).
    char ganz[400];
    std::snprintf(ganz, sizeof ganz, "%.0f", std::fabs(v));
    fest = ganz;
  } else if (exp >= 0) {
    fest = ziffern.substr(0, static_cast<size_t>(exp + 1)) + "." + ziffern.substr(static_cast<size_t>(exp + 1));
  } else {
    fest = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + ziffern;
  }
  const std::string& kurz = fest.size() <= wiss.size() ? fest : wiss;
  return negativ ? "-" + kurz : kurz;
}

bool Zahl_Lesen_Ersatz(std::string_view w, double& v) {
  if (w.empty() || w.size() > 400) return false;
  // What strtod takes beyond from_chars: leading blanks, a '+', hexadecimal, "infinity".
  const size_t a = w[0] == '-' ? 1 : 0;
  if (a >= w.size()) return false;
  const char c0 = w[a];
  if (!(std::isdigit(static_cast<unsigned char>(c0)) || c0 == '.' || c0 == 'i' || c0 == 'I' || c0 == 'n' ||
        c0 == 'N'))
    return false;
  if (w.size() > a + 1 && c0 == '0' && (w[a + 1] == 'x' || w[a + 1] == 'X')) return false;
  const std::string s(w);
  char* ende = nullptr;
  errno = 0;
  const double x = std::strtod(s.c_str(), &ende);
  if (ende != s.c_str() + s.size()) return false;
  // from_chars refuses what overflows; it reads what underflows as the nearest value.
  if (errno == ERANGE && std::isinf(x)) return false;
  v = x;
  return true;
}

#if defined(__cpp_lib_to_chars)

std::string Zahl_Kuerzest(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

bool Zahl_Lesen(std::string_view w, double& v) {
  double x = 0;
  const auto r = std::from_chars(w.data(), w.data() + w.size(), x);
  if (r.ec != std::errc() || r.ptr != w.data() + w.size()) return false;
  v = x;
  return true;
}

#else

std::string Zahl_Kuerzest(double v) { return Zahl_Kuerzest_Ersatz(v); }
bool Zahl_Lesen(std::string_view w, double& v) { return Zahl_Lesen_Ersatz(w, v); }

#endif

}  // namespace farnwerk::platform
