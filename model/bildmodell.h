// What the model says about its pictures beyond the regions: the picture frame ("Bildausschnitt",
// the camera of every exported picture) and the palette its pictures are drawn in. Both are saved
// with the model and kept with every step of the history; the screen keeps its own colour table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/kamera.h"

namespace farnwerk {

// The picture frame. Not set: a picture shows what the work area shows, fitted into it (so a
// model from before the frame draws as it always did). Set: its camera, square pixels
// (streckung 1), between 1 and Ausschnitt_Max_Seite pixels a side.
struct Bildausschnitt {
  bool gesetzt = false;
  Kamera kamera;
};
constexpr int Ausschnitt_Max_Seite = 100000;

using Farbtabelle_RGB = std::array<std::array<uint8_t, 3>, 256>;

extern Bildausschnitt Modell_Ausschnitt;
extern bool Modell_Hat_Palette;        // false: the pictures take the screen's colour table
extern Farbtabelle_RGB Modell_Palette;

// No frame, no palette of its own, no film (model/film.h).
void Bildmodell_Start();

bool Ausschnitt_Gueltig(const Bildausschnitt& a);

// Stored forms, little-endian, doubles as their IEEE bits. The frame: set (1 byte), width and
// height (4 bytes each), centre x and y, scale, turn (8 bytes each). The palette: 256 RGB
// triples, or nothing when the model has none.
constexpr size_t Ausschnitt_Groesse = 1 + 4 + 4 + 4 * 8;
constexpr size_t Palette_Groesse = 3 * 256;
void Ausschnitt_Kodieren(const Bildausschnitt& a, std::vector<uint8_t>& out);
// False when laenge is not Ausschnitt_Groesse or a value is out of range; a is then unchanged.
bool Ausschnitt_Dekodieren(const uint8_t* daten, size_t laenge, Bildausschnitt& a);

}  // namespace farnwerk
