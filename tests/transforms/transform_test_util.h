// Shared pieces of the transform tests: a fixture with graphics, layout, model, frame-point store
// and cursor started; builders for the working region, its functions and neighbour regions; the
// model's bytes for bit-identical comparisons; scripts that run one drag; and the check that the
// screen equals a fresh full redraw of the model.
//
//   class MyTest : public farnwerk::test::TransformTest {};
//   Arbeitsbereich_anlegen(1, 'A', Rahmen(0.5, 0, 0, 0.5, 0.1, 0.1));
//   Lin_hinzu(Lin(0.3, 0, 0, 0.3, 0, 0));
//   Bild_zeichnen();
//   Nach_Zugschritt = [&](bool ende) { EXPECT_TRUE(GleichFrischemBild(ende ? kFertig : kBereichszug)); };
//   Zug_Skript({{10, 0}}, 1).Setzen();
//   Bereich_Verschieben();
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "harness.h"
#include "model/ifs_def.h"

namespace farnwerk::test {

Lin_Koeff Lin(double a, double b, double c, double d, double e, double f);
Rahmen_Rec Rahmen(double a, double b, double c, double d, double e, double f, double winkel = 0);
// A 4 x 4 mesh: the unit grid mapped by (a, b, c, d, e, f), each point then moved by wobble * (i, -i)
// so that no two steps are alike.
NL_Koeff Gitter(double a, double b, double c, double d, double e, double f, double wobble = 0);

// How the working region and its active function are drawn in the picture to compare with.
struct Bildart {
  bool Bereich_solid = true;
  bool Fkt_solid = true;
  bool Tafel = true;  // the panel (table or formula list) too
};
constexpr Bildart kFertig{true, true, true};
constexpr Bildart kBereichszug{false, true, true};
constexpr Bildart kFktzug{true, false, true};

class TransformTest : public FrischerLaufTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The working region at position pos (others keep their slots), with its slot in the store.
  Bereichs_Rec* Arbeitsbereich_anlegen(uint8_t pos, char letter, const Rahmen_Rec& R);
  // A function of the working region, its points computed; becomes the active function.
  Funktions_Rec* Lin_hinzu(const Lin_Koeff& k, double winkel = 0);
  Funktions_Rec* NL_hinzu(const NL_Koeff& n, double winkel = 0);
  // A parked neighbour: only its slot with the points of its frame and linear functions.
  void Nachbar_anlegen(uint8_t pos, const Rahmen_Rec& R, const std::vector<Lin_Koeff>& fkts);
  // Probabilities from the areas, then the whole picture: work area, border, panel. The history
  // starts from the model as it is then.
  void Bild_zeichnen();
  // Region A (0.5, 0, 0, 0.5, 0.1, 0.1) working at position 1 and, parked at 2, a neighbour whose
  // frame crosses A's right edge (so erasing A cuts holes in it); the cursor hidden and on the
  // menu, where a command is started from.
  void Bereich_mit_Nachbar();
};

// The screen position of a point as the frame-point store holds it (work-area pixels, y upward,
// before scrolling), rounded to the nearest pixel.
int SX(double X);
int SY(double Y);
// Equal screens, or the count and first position of differing pixels.
::testing::AssertionResult GleicherSchirm(const std::vector<uint8_t>& ist, const std::vector<uint8_t>& soll);

// The screen with the cursor taken off (it is put back).
std::vector<uint8_t> Schirm_ohne_Cursor();
// Whether the screen (cursor taken off) equals a fresh redraw of the work area, its border and
// (when asked) the panel from the model and the frame-point store. The screen is left as it was.
::testing::AssertionResult GleichFrischemBild(const Bildart& art);

// The bytes of the working region (record, functions, coefficients, lists), of its slot in the
// frame-point store (points and switches), and of the kind of change recorded (Rueck_Art).
std::vector<uint8_t> Modellbytes();
std::vector<uint8_t> Rueckbytes();

// One drag: the starting click released, the motions, then button taste (1 left, 2 right, 3 both,
// 4 middle) pressed, held through the right-button test and released.
Skript Zug_Skript(const std::vector<std::pair<int, int>>& motions, unsigned taste);

}  // namespace farnwerk::test
