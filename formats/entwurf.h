// Designs in plain numbers: an MRFS written as maps of the plane, turned into the region images
// a file or the model holds (frames fitted around each region's attractor, the whole fitted into
// the work area, a picture frame around it); random designs and variations of a model's regions.
//
//   Designs       Entwurf, Entwurf_Bilder, Entwurf_Datei
//   Images        Bilder_Modell (the snapshot of region images), Bilder_Tauglich, Fuellung_Messen
//   Random        Entwurf_Zufall
//   Variations    Bilder_Mutieren
//
// A design's maps act on the plane in which every region's attractor lies where the design puts
// it: a function of region R that maps from B takes A(B) into A(R). Only the proportions matter;
// Entwurf_Bilder moves and scales the whole into the work area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/mrfs_datei.h"
#include "geometry/affin.h"
#include "model/bild_einstellungen.h"
#include "model/bildmodell.h"
#include "picture/schnappschuss.h"

namespace farnwerk {

struct Entwurf_Fkt {
  char von = 'A';       // the region it maps from
  Affin W;              // the map of the plane
  double biegung = 0;   // not 0: nonlinear, W's mesh with its inner points turned about the middle
  double p = 0;         // all 0 in a region: balanced probabilities
  uint8_t farbe = 128;  // palette index
};

struct Entwurf_Bereich {
  char buchstabe = 'A';
  std::vector<Entwurf_Fkt> fkt;
};

struct Entwurf {
  std::string name;  // the file's stem, at most 8 characters
  std::string titel; // what the gallery shows under its picture
  std::vector<Entwurf_Bereich> bereiche;
  Bild_Einstellungen bild;
  bool hat_palette = false;
  Farbtabelle_RGB palette{};
};

// A design as region images (ascending letters), the editor's view showing the work area and a
// picture frame of breite x hoehe pixels around the attractor (it spans rand_anteil of the
// frame's limiting side). False, with a message, when the design has no bounded attractor or a
// map cannot be written.
bool Entwurf_Bilder(const Entwurf& e, std::vector<std::vector<uint8_t>>& bilder, MRFS_Ansicht& ansicht,
                    Bildausschnitt& rahmen, std::string& meldung, int breite = 800, int hoehe = 600);
// The design as the bytes of an .mfs file named name + ".mfs", its palette and picture frame
// with it.
bool Entwurf_Datei(const Entwurf& e, std::vector<uint8_t>& out, std::string& meldung);

// The snapshot of checked region images (position order, the first the working one).
Attraktor_Modell Bilder_Modell(const std::vector<std::vector<uint8_t>>& bilder);

// What a random design or a variation must be: every region has points, every function
// contracts (largest singular value at most Kontraktion_Max), the chaos game stays bounded and no
// region's attractor is a point or a line (its points spread in both directions). Empty when it
// is so, otherwise why not (one line, UTF-8).
constexpr double Kontraktion_Max = 0.92;
std::string Bilder_Tauglich(const std::vector<std::vector<uint8_t>>& bilder);
std::string Modell_Tauglich(const Attraktor_Modell& m);

// How a design fills its picture: 4:3, fitted around the attractor (spanning 0.9 of the limiting
// side, as its picture frame), seen as a grid of 80 x 60 cells. anteil: the share of cells the
// chaos game reaches; zusammenhang: the share of those in the largest piece of touching cells
// (1 for one piece, small for clusters of dust far apart). Both 0 when it finds no bounded points.
struct Bild_Fuellung {
  double anteil = 0;
  double zusammenhang = 0;
};
Bild_Fuellung Fuellung_Messen(const Attraktor_Modell& m);
// What a random design fills at least.
constexpr double Fuellung_Anteil_Min = 0.15;
constexpr double Fuellung_Zusammenhang_Min = 0.5;

// A random design for a seed: one region of 2 to 6 functions, or with regionen 2 or 3 an MRFS of
// that many regions feeding each other; always tauglich, filling its picture (the minimums
// above), with balanced probabilities, the same design for the same seed on every machine.
Entwurf Entwurf_Zufall(uint64_t seed, int regionen = 1);

// A variation of region images: every map moved, turned, scaled and sheared by up to staerke
// (0 fine .. 1 wild), the structure (regions, functions, references, colours and names) kept,
// probabilities balanced again; frames stay. Always tauglich: a variation that is not is drawn
// again, milder, and after a few tries the images come back unchanged (false).
bool Bilder_Mutieren(const std::vector<std::vector<uint8_t>>& ein, uint64_t seed, double staerke,
                     std::vector<std::vector<uint8_t>>& aus);

// Six palettes of a few colours each (entry 0 the background), for designs that bring their own.
Farbtabelle_RGB Entwurf_Palette(int n);

// The picture frame around a model's attractor (every region with points): breite x hoehe,
// the attractor spanning anteil of it. False when the chaos game finds no bounded points.
bool Rahmen_um_Attraktor(const Attraktor_Modell& m, int breite, int hoehe, double anteil, Bildausschnitt& rahmen);

}  // namespace farnwerk
