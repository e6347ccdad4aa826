// The recipe a PNG of ours carries, as flame renderers embed their genome: the model as its .mfs
// file (regions, picture settings, view, picture frame, palette), the camera and size of the
// picture, its quality and depth, and how the command-line renderer chose what it shows. Kept in
// a compressed text chunk with the keyword "Farnwerk", as lines of text:
//
//   Farnwerk-Rezept 1
//   groesse B H
//   kamera MITTE_X MITTE_Y MASSSTAB STRECKUNG DREHUNG
//   qualitaet Q
//   tiefe 8|16
//   einpassen 0|1
//   bereich -|A..O
//   mfs BASE64
//
// The numbers are written to read back exactly. A recipe that does not parse, or whose .mfs
// does not pass the file's own checks, is refused as a whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/kamera.h"

namespace farnwerk {

constexpr const char* PNG_Rezept_Schluessel = "Farnwerk";

struct PNG_Rezept {
  std::vector<uint8_t> mfs;  // the model as its .mfs file
  Kamera kamera;             // what the picture shows, with its size
  double qualitaet = 50;
  int tiefe = 8;
  bool einpassen = false;    // fitted to the attractor instead of the stored view
  char bereich = 0;          // the one region drawn, 0 all
};

std::string PNG_Rezept_Text(const PNG_Rezept& r);
// False with one line (CP437) when the text is no recipe of ours.
bool PNG_Rezept_Lesen(const std::string& text, PNG_Rezept& r, std::string& meldung);
// The recipe of a PNG file. False with one line (CP437) when the file cannot be read, is no PNG,
// carries no recipe or a damaged one.
bool PNG_Rezept_Laden(const std::string& pfad, PNG_Rezept& r, std::string& meldung);

}  // namespace farnwerk
