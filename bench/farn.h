// The classic fern of the benchmarks: stem, successive leaflets, left and right leaflet.
#pragma once

#include <cstdint>

#include "model/ifs_def.h"
#include "picture/schnappschuss.h"

namespace farnwerk::bench {

struct Teil {
  double a, b, c, d, e, f, p;
};
constexpr Teil kFarn[4] = {{0, 0, 0, 0.16, 0, 0, 0.01},
                           {0.85, 0.04, -0.04, 0.85, 0, 1.6, 0.85},
                           {0.2, -0.26, 0.23, 0.22, 0, 1.6, 0.07},
                           {-0.15, 0.28, 0.26, 0.24, 0, 0.44, 0.07}};

// An affine system as one region with the identity frame; farben gives its functions' palette
// entries (nullptr: the default colour for all).
inline Attraktor_Modell Teile_Modell(const Teil* teile, int anzahl, const uint8_t* farben = nullptr) {
  Bereichs_Rec rec;
  Funktions_Rec fkt[8];
  Lin_Koeff lin[8];
  for (int j = 0; j < anzahl && j < 8; ++j) {
    const Teil& t = teile[j];
    lin[j] = {t.a, t.b, t.c, t.d, t.e, t.f};
    fkt[j].Nummer = static_cast<uint8_t>(j + 1);
    fkt[j].Lin = &lin[j];
    fkt[j].Wahrscheinlichkeit = t.p;
    if (farben) fkt[j].Farbe = farben[j];
    rec.Funktion[j + 1] = &fkt[j];
  }
  rec.Anzahl_Fkt = static_cast<uint8_t>(anzahl < 8 ? anzahl : 8);
  rec.Rahmen.Koeff = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  const Bereichs_Rec* l[1] = {&rec};
  return Attraktor_aus_Bereichen(l, 1, 0);
}

inline Attraktor_Modell Farn_Modell(const uint8_t* farben = nullptr) { return Teile_Modell(kFarn, 4, farben); }

}  // namespace farnwerk::bench
