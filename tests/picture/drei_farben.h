// A small test system of three colours in the unit square: two halves and a third map turned by
// drehung (its off-diagonal terms), inside a frame of 0.8 at (0.1, 0.1).
#pragma once

#include <cstdint>

#include "model/ifs_def.h"
#include "picture/schnappschuss.h"

namespace farnwerk::test {

struct Modell_Bau {
  Bereichs_Rec rec;
  Funktions_Rec fkt[4];
  Lin_Koeff lin[4];
  Attraktor_Modell Bauen(double drehung = 0.25) {
    const Lin_Koeff k[3] = {{0.5, 0, 0, 0.5, 0, 0}, {0.5, 0, 0, 0.5, 0.5, 0}, {0.4, -drehung, drehung, 0.4, 0.3, 0.45}};
    const uint8_t farbe[3] = {64, 128, 200};
    for (int j = 0; j < 3; ++j) {
      lin[j] = k[j];
      fkt[j].Nummer = static_cast<uint8_t>(j + 1);
      fkt[j].Lin = &lin[j];
      fkt[j].Wahrscheinlichkeit = 1.0 / 3;
      fkt[j].Farbe = farbe[j];
      fkt[j].Bereich = 'A';
      rec.Funktion[j + 1] = &fkt[j];
    }
    rec.Buchstabe = 'A';
    rec.Anzahl_Fkt = 3;
    rec.Rahmen.Koeff = {0.8, 0, 0, 0.8, 0.1, 0.1};
    const Bereichs_Rec* l[1] = {&rec};
    return Attraktor_aus_Bereichen(l, 1, 0);
  }
};

}  // namespace farnwerk::test
