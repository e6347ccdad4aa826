// The model as the picture sees it: a snapshot of every region in plain doubles, its functions
// resolved to the regions they map from, nonlinear meshes as affine triangle pieces.
//
// The mathematics: every function F of region R maps the unit square of its reference region
// B = F.Bereich into the unit square of R, so the attractor is the family of sets
// A(R) = union over the functions F of R of F(A(B)). The chaos game keeps one point per region in
// that region's unit coordinates; a step picks a region R (cycling through the regions that can
// have points), picks a function F of R with the probabilities p(F) and sets
// point(R) := F(point(B)). A region's first 20 steps are not drawn. A region without functions
// has no points, so a function that maps from it draws nothing (and neither does a region whose
// functions all map from such regions).
//
// A nonlinear function is piecewise affine: each cell of its 4 x 4 mesh is split along the
// diagonal P(k+1) P(k+4), as its area is computed, so the picture lies inside the drawn mesh.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "geometry/affin.h"
#include "model/ifs_def.h"

namespace farnwerk {

constexpr int Attraktor_Vorlauf = 20;  // undrawn steps of every region

struct Attraktor_Fkt {
  int quelle = -1;     // index of the reference region in the snapshot; -1: draws nothing
  uint8_t nummer = 0;  // its number in the region's record
  double p = 0;        // probability within its region (normalised over the usable functions)
  uint8_t farbe = 128; // palette index
  // Its colour coordinate: the position along the palette a point's own coordinate moves
  // towards when this function is applied, 0..1 over the 256 entries (entry = 255 x coordinate).
  double farbwert = 128 / 255.0;
  // How far a point's colour moves towards this function's when it is applied; negative: the
  // picture settings' blend (Modell_Farbtempo).
  double tempo = -1;
  bool linear = true;
  Affin lin;
  // Nonlinear: cell (row i, column j) gives triangles 2*(3i + j) (P(k), P(k+1), P(k+4)) and
  // 2*(3i + j) + 1 (P(k+5), P(k+4), P(k+1)), each as an affine map of the unit square's
  // coordinates. Points outside the unit square use the border cells' pieces.
  Affin dreieck[18];
};

// A function of the record as its region's structure shows it, whether it draws or not.
struct Attraktor_Bezug {
  uint8_t nummer = 0;
  int quelle = -1;  // index of the reference region; -1: its letter is not loaded
};

struct Attraktor_Bereich {
  char buchstabe = 'A';
  Affin rahmen;                      // frame map: unit square -> unit coordinates of the work area
  std::vector<Attraktor_Fkt> fkt;    // only the functions that can draw
  std::vector<Attraktor_Bezug> bezuege;  // every function of the record, in number order
  bool hat_punkte = false;           // some function draws (directly or through others)
};

struct Attraktor_Modell {
  std::vector<Attraktor_Bereich> bereiche;  // in position order
  int arbeit = -1;                          // index of the working region, -1 none
};

// The piecewise affine map of one mesh: P(4i + j) -> 18 triangle maps.
void NL_Dreiecke(const NL_Koeff& N, Affin out[18]);
// Applies a function of the snapshot to a point of its reference region.
Rahmen_Punkt Attraktor_Anwenden(const Attraktor_Fkt& f, double x, double y);

// Builds the snapshot from region records in position order (nullptr entries are regions without
// functions); arbeit is the index of the working region or -1.
Attraktor_Modell Attraktor_aus_Bereichen(const Bereichs_Rec* const* bereiche, int anzahl, int arbeit);
// A region as read, its references still by letter. A snapshot is put together from these, so
// whoever holds the records may read them one at a time (the editor reads its parked regions so).
struct Attraktor_Roh {
  struct Fkt {
    Attraktor_Fkt f;
    char von;
  };
  bool da = false;  // false: no region at this position
  char buchstabe = 'A';
  Affin rahmen;
  std::vector<Fkt> fkt;
  std::vector<std::pair<uint8_t, char>> bezuege;  // every function: number, reference letter
};
Attraktor_Roh Attraktor_Roh_aus(const Bereichs_Rec* rec);  // nullptr: no region
Attraktor_Modell Attraktor_aus_Roh(const std::vector<Attraktor_Roh>& roh, int arbeit);
bool Attraktor_leer(const Attraktor_Modell& m);  // no region has points


// The cell of a coordinate times 3, border cells extended outwards; never converts a NaN.
inline int NL_Zelle(double v) { return v >= 1 ? (v >= 2 ? 2 : 1) : 0; }

// A point through the triangle pieces of a mesh (NL_Dreiecke).
inline Rahmen_Punkt NL_Anwenden(const Affin* dreieck, double x, double y) {
  const double fx = 3 * x, fy = 3 * y;
  const int j = NL_Zelle(fx), i = NL_Zelle(fy);
  const int oben = (fx - j) + (fy - i) > 1 ? 1 : 0;
  const Affin& A = dreieck[2 * (3 * i + j) + oben];
  return {A.a * x + A.b * y + A.e, A.c * x + A.d * y + A.f};
}

}  // namespace farnwerk
