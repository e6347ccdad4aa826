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

// Colour speeds of single functions, by region letter ('A' first) and function number (1..15):
// how far a point's colour moves towards its function's colour when the function is applied.
// Negative (every entry at the start): the picture settings' blend. Flames bring them (the turns
// a flame's symmetry adds keep a point's colour). A deleted function takes its speed with it and
// those after it move down with their functions.
using Farbtempo_Tabelle = std::array<std::array<double, 16>, 15>;
extern Farbtempo_Tabelle Modell_Farbtempo;
Farbtempo_Tabelle Farbtempo_Keine();
bool Farbtempo_Eigene(const Farbtempo_Tabelle& t);  // some function has a speed of its own
void Farbtempo_Fkt_Geloescht(char bereich, int nummer);
void Farbtempo_Bereich_Geloescht(char bereich);

extern Bildausschnitt Modell_Ausschnitt;
extern bool Modell_Hat_Palette;        // false: the pictures take the screen's colour table
extern Farbtabelle_RGB Modell_Palette;

// No frame, no palette of its own, no colour speeds of single functions, no film (model/film.h).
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
// The speeds of their own: their count (1 byte), then per function its letter, its number and
// its speed (8 bytes), in letter and number order. False when the length does not fit the
// count or an entry is out of range (a speed beyond 0..1); t is then unchanged.
void Farbtempo_Kodieren(const Farbtempo_Tabelle& t, std::vector<uint8_t>& out);
bool Farbtempo_Dekodieren(const uint8_t* daten, size_t laenge, Farbtempo_Tabelle& t);

}  // namespace farnwerk
