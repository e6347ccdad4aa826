// The colour table "Farben.tab": 256 palette entries of red, green and blue, stored as one
// record of 1,536 bytes (signed 16-bit little-endian values, index order). Both programs read
// it; Farbtopf writes it. Values are passed on as stored, even outside 0..63.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace farnwerk {

struct Farb_Eintrag {
  int16_t r = 0;
  int16_t g = 0;
  int16_t b = 0;
  bool operator==(const Farb_Eintrag&) const = default;
};

using Farben_Tab_Rec = std::array<Farb_Eintrag, 256>;

constexpr size_t Farben_Tab_Groesse = 1536;  // bytes in the file
constexpr const char* Farben_Tab_Datei = "Farben.tab";

// The program's colour table (the palette it sets and Farbtopf edits).
extern Farben_Tab_Rec Farben_Tab;

// Start procedure: Farben_Tab := the built-in table.
void Farben_Tab_Start();

// The built-in table: grey ramp 0..63, then the colour circle red, yellow, green, cyan, blue,
// magenta back to red.
Farben_Tab_Rec Farben_Tab_Eingebaut();

std::array<uint8_t, Farben_Tab_Groesse> Farben_Tab_Kodieren(const Farben_Tab_Rec& tab);
Farben_Tab_Rec Farben_Tab_Dekodieren(const uint8_t* bytes);  // reads Farben_Tab_Groesse bytes

enum class Farben_Tab_Ergebnis {
  Ok,
  NichtGefunden,  // the file cannot be opened (missing, a directory, unreadable)
  ZuKurz,         // it opened but holds fewer than 1,536 bytes
};

// Reads the first 1,536 bytes of the file into tab; on failure tab is left as it was.
Farben_Tab_Ergebnis Farben_Tab_Lesen(const std::string& name, Farben_Tab_Rec& tab);

// Writes exactly 1,536 bytes; a failure leaves an existing file as it was and gives the errno of
// the step that failed in fehler, when given.
bool Farben_Tab_Schreiben(const std::string& name, const Farben_Tab_Rec& tab, int* fehler = nullptr);

}  // namespace farnwerk
