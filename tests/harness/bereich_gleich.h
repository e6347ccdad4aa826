// Field-by-field equality of two region trees, for the model tests that compare a tree with its
// copy, its parked and unpacked image or its round trip through a file (not through the image
// code under test).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/ifs_def.h"

namespace farnwerk::test {

// Compares two region trees field by field and stops at the first difference, whose name becomes
// the failure text. The region's own fields come first, then the function slots in order, each
// message ending in the slot number. The count is compared before the loop, so x's count can bound
// the walk through both trees. In the same way the kind is compared before the coefficients, so
// F.Linear then speaks for both functions.
inline ::testing::AssertionResult Gleich(const Bereichs_Rec& x, const Bereichs_Rec& y) {
  auto fehler = [](const std::string& was) { return ::testing::AssertionFailure() << was; };
  if (x.Buchstabe != y.Buchstabe) return fehler("Buchstabe");
  if (x.Name.str() != y.Name.str()) return fehler("Name");
  if (x.Kennzeichen != y.Kennzeichen) return fehler("Kennzeichen");
  const Lin_Koeff &r = x.Rahmen.Koeff, &s = y.Rahmen.Koeff;
  if (!(r.a == s.a && r.b == s.b && r.c == s.c && r.d == s.d && r.e == s.e && r.f == s.f))
    return fehler("Rahmen.Koeff");
  if (x.Rahmen.Winkel != y.Rahmen.Winkel) return fehler("Rahmen.Winkel");
  if (x.Anzahl_Fkt != y.Anzahl_Fkt) return fehler("Anzahl_Fkt");
  // Slots count from 1 to 15. With Anzahl_Fkt at 2, slots 1 and 2 are compared and 3 to 15 must be
  // null in y, so a pointer left over from a larger region shows.
  for (int i = 1; i <= 15; ++i) {
    if (i > x.Anzahl_Fkt) {
      if (y.Funktion[i] != nullptr) return fehler("pointer beyond the count");
      continue;
    }
    const Funktions_Rec &F = *x.Funktion[i], &G = *y.Funktion[i];
    const std::string n = " of function " + std::to_string(i);
    if (F.Nummer != G.Nummer) return fehler("Nummer" + n);
    if (F.Linear != G.Linear) return fehler("Linear" + n);
    if (F.Bereich != G.Bereich) return fehler("Bereich" + n);
    if (F.Winkel != G.Winkel) return fehler("Winkel" + n);
    if (!(F.Wahrscheinlichkeit == G.Wahrscheinlichkeit)) return fehler("Wahrscheinlichkeit" + n);
    if (F.Farbe != G.Farbe) return fehler("Farbe" + n);
    if (std::memcmp(F.Liste->Zeichen, G.Liste->Zeichen, 40) != 0) return fehler("Liste" + n);
    if (F.Linear) {
      // Exactly one coefficient pointer of y may be set, the one its kind calls for; this is
      // settled before either is dereferenced.
      if (G.NL != nullptr || G.Lin == nullptr) return fehler("coefficient pointers" + n);
      const Lin_Koeff &a = *F.Lin, &b = *G.Lin;
      if (!(a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e && a.f == b.f))
        return fehler("Lin" + n);
    } else {
      if (G.Lin != nullptr || G.NL == nullptr) return fehler("coefficient pointers" + n);
      const NL_Koeff &a = *F.NL, &b = *G.NL;
      if (std::memcmp(a.NL_Kopf, b.NL_Kopf, 2) != 0) return fehler("NL_Kopf" + n);
      if (std::memcmp(a.NL_Anhang, b.NL_Anhang, 18) != 0) return fehler("NL_Anhang" + n);
      for (int p = 0; p < 16; ++p)
        if (a.Punkt[p].x != b.Punkt[p].x || a.Punkt[p].y != b.Punkt[p].y)
          return fehler("Punkt " + std::to_string(p) + n);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace farnwerk::test
