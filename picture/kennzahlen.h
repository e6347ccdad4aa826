// Figures of an MRFS read from its snapshot: the similarity dimension of every strongly connected
// part of the region graph (the s at which the spectral radius of the matrix of summed ratio^s
// is 1), the box-counting dimension of the attractor, each function's contraction, the expected
// log-contraction of the chaos game per region, per part and per cycle, probabilities that spread
// the points evenly, and the step-by-step picture (the frames and their images under the system).
//
// The region graph has an edge R -> B for every function of R that maps from B: A(R) holds the
// image of A(B). The dimension of A(R) is the largest dimension of the parts R reaches.
//
// Ratios: a similarity's ratio is exact. For any other map (and for the pieces of a mesh) the
// largest singular value is used, which makes the figure an upper bound. The maps are looked at
// in the regions' unit coordinates and, where every frame is regular, in the work area's, and the
// better of the two is taken: a system of similarities in either is exact.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/schnappschuss.h"

namespace farnwerk {

// The largest and smallest singular value of the linear part of A.
void Singulaerwerte(const Affin& A, double& gross, double& klein);
// A = k * (rotation or reflection), to a relative tolerance.
bool Ist_Aehnlichkeit(const Affin& A);

struct Kenn_Fkt {
  int bereich = 0;      // snapshot index of its region
  uint8_t nummer = 0;   // number in its record
  int quelle = 0;
  double sigma = 0;     // largest singular value (unit coordinates; the largest piece of a mesh)
  bool aehnlich = false;
  bool kontrahierend = true;  // sigma < 1
  double p = 0;         // as the chaos game chooses it
};

struct Kenn_Teil {
  std::vector<int> bereiche;  // snapshot indices, ascending
  bool zyklisch = false;      // has a cycle (more than one region or a function from itself)
  bool geschlossen = false;   // every function of it maps from it: the chaos game ends up here
  double dimension = 0;       // NaN: not contracting, no finite s
  bool exakt = true;
  double log_kontraktion = 0; // closed parts: expected log of sigma per step, stationary
};

struct Kenn_Zyklus {
  std::vector<int> bereiche;  // R0 -> R1 -> ... -> R0 (R0 maps from R1), smallest index first
  double log_mittel = 0;      // expected log-contraction per step under the probabilities
  double log_max = 0;         // mean log of the largest sigma per step: < 0 contracts for sure
};

enum class Kenn_Zustand {
  Leer,            // no function draws
  Kontrahierend,   // every cycle contracts: the attractor exists
  Im_Mittel,       // contracts on average: the chaos game converges
  Kein_Attraktor,  // some closed part does not contract even on average
};

struct Kennzahlen {
  double dimension = 0;  // the whole MRFS; NaN when no finite figure exists
  bool obere_schranke = false;
  std::vector<double> dim_bereich;      // per region (NaN: no points or not contracting)
  std::vector<bool> schranke_bereich;   // per region: its figure is an upper bound
  std::vector<int> teil_von;            // per region its part, -1 without points
  std::vector<Kenn_Teil> teile;
  std::vector<Kenn_Fkt> fkt;            // every drawing function, region by region
  std::vector<double> log_bereich;      // per region: sum of p log sigma (0 without points)
  std::vector<Kenn_Zyklus> zyklen;
  bool zyklen_mehr = false;             // more elementary cycles than listed
  Kenn_Zustand zustand = Kenn_Zustand::Leer;
  std::vector<std::string> meldungen;   // UTF-8, one line each: no attractor, a region never reached
};

constexpr size_t Kenn_Zyklen_Max = 24;

Kennzahlen Kennzahlen_Berechnen(const Attraktor_Modell& m);

// Box counting in the work area's unit coordinates: occupied boxes of side D / 2^k over the
// attractor's bounding square D, from a deterministic cover (every composition of the maps down
// to pieces a quarter of the finest box), k = 1 .. 9; the fit uses the finer scales. The budget
// bounds the pieces; beyond it (or with meshes, or maps that contract only on average) the
// points come from a chaos game of a fixed seed instead. Nothing is counted (gueltig false) for
// a model without an attractor.
struct Boxzaehlung {
  bool gueltig = false;
  std::vector<double> log_kehr;  // log2(1 / box side relative to D), per scale
  std::vector<double> log_zahl;  // log2(number of boxes)
  size_t erste_fit = 0;          // first scale of the fit
  double dimension = 0, streuung = 0;  // slope and the spread of the local slopes
  double achse = 0, steigung = 0;      // the fit: log_zahl = achse + steigung * log_kehr
};
constexpr uint64_t Box_Budget_Standard = uint64_t(1) << 22;
// nur >= 0: only that region's attractor.
Boxzaehlung Boxen_Zaehlen(const Attraktor_Modell& m, uint64_t budget = Box_Budget_Standard, int nur = -1);

// The figures as lines of text (UTF-8), as the renderer prints them: first
// "Ähnlichkeitsdimension: X" (5 decimals, " (obere Schranke)" for a bound), then
// "Boxdimension: X ± E", the regions, the functions, the cycles and the verdict. nur >= 0: the
// first line is that region's figure.
std::vector<std::string> Kennzahlen_Zeilen(const Attraktor_Modell& m, const Kennzahlen& k, const Boxzaehlung& b,
                                           int nur = -1);
std::string Dimension_Text(double d, bool schranke);  // "1.58496", "1.90000 (obere Schranke)"
std::string Boxdimension_Text(const Boxzaehlung& b);  // "1.592 ± 0.012"
std::string Zyklus_Text(const Attraktor_Modell& m, const Kenn_Zyklus& z);  // "A -> B -> A"
std::string Urteil_Text(const Kennzahlen& k);  // the verdict in one line

// Balanced probabilities per region and per drawing function (index as in m.bereiche[r].fkt):
// p proportional to ratio^s times the Perron weight of the region it maps from (|det|^(s/2) for a
// map that is no similarity), s the dimension of the region's part. Functions set in gesperrt
// (bit nummer of the region's mask) keep p; the others share what is left. A region whose
// weights add up to nothing keeps its values. The probabilities in m are those of the chaos game.
std::vector<std::vector<double>> Wahrscheinlichkeiten_Ausgleichen(const Attraktor_Modell& m, const Kennzahlen& k,
                                                                  const std::vector<uint16_t>& gesperrt);

// The step-by-step picture: step 0 fills the frame of every region that has points, step K the
// K-fold images of the frames under the system. Polygons in their region's unit coordinates.
constexpr uint8_t Schritt_Rahmenfarbe = 30;  // step 0: the frames, filled in a middle grey
struct Schritt_Polygon {
  int bereich = 0;
  std::vector<Rahmen_Punkt> ecken;
  uint8_t farbe = Schritt_Rahmenfarbe;  // the outermost function's palette index
};
// The number of pieces step K has (saturated at UINT64_MAX).
uint64_t Schritt_Anzahl(const Attraktor_Modell& m, int schritt);
// False, with aus empty, when step K has more than max_polygone pieces.
bool Schritt_Polygone(const Attraktor_Modell& m, int schritt, uint64_t max_polygone, std::vector<Schritt_Polygon>& aus);
// Fills the polygons into an image of breite x hoehe (row by row, left as it is where no polygon
// lies) through per region maps from its unit coordinates to image coordinates (x right, y down;
// pixel (i, j) covers [i, i+1) x [j, j+1), as Bild_Abbildung::bereich). A pixel takes a polygon's
// colour when its centre lies inside (even-odd); later polygons win. A polygon smaller than a
// pixel either way fills the pixel under its middle, so fine steps do not fade away.
void Polygone_Fuellen(const std::vector<Schritt_Polygon>& polys, const std::vector<Affin>& zu_bild, int breite,
                      int hoehe, std::vector<int16_t>& bild);

}  // namespace farnwerk
