// The pictures of a film between its keyframes: the model, camera and picture settings at any
// time, for the renderer, the export and the editor's playback.
//
// How each value moves, so that a morph looks like motion and not like a blend of coefficients:
// - the linear part of every map (function and region frame) is split into a turn and a
//   symmetric stretch, M = R(w) S; the turn w runs the short way plus as many whole turns as the
//   keyframe says for that map (Film_Umdrehungen), and S and w move along the curve below, so a
//   map turned between two keyframes turns, keeping its determinant, instead of shrinking
//   through a line;
// - translations, mesh points, the camera's centre and turn (the short way plus the keyframe's
//   whole turns of the frame) and the logarithm of
//   its scale move along a Catmull-Rom curve through the keyframes (its tangent at a keyframe
//   from its neighbours' difference, so there is no kink; a film's ends take the secant);
// - probabilities, colour coordinates, colour speeds (a function without one of its own at the
//   picture's blend) and the picture settings move linearly;
// - a loop ("Schleife") continues the curves periodically, so its last frame leads into its
//   first as smoothly as any two frames.
// At a keyframe's own time the result is that keyframe exactly.
#pragma once

#include <string>
#include <vector>

#include "model/bild_einstellungen.h"
#include "model/film.h"
#include "model/kamera.h"
#include "picture/schnappschuss.h"

namespace farnwerk {

struct Film_Zustand {
  Attraktor_Modell m;
  Kamera kamera;  // at the film's picture size
  Bild_Einstellungen bild;
};

struct Film_Schluessel {
  double zeit = 0;
  Film_Zustand z;
  Film_Umdrehungen umdrehungen;  // whole turns more on the way to the next keyframe
};

// A film ready to be interpolated: its keyframes as snapshots, cameras fitted to one picture
// size. stufig: the keyframes' snapshots do not line up value for value (a function that draws
// in one keyframe and not in another), so the film shows each keyframe until the next one.
struct Film_Lauf {
  std::vector<Film_Schluessel> k;
  bool schleife = false;
  double periode = 0;  // a loop's length in seconds
  bool stufig = false;
  std::vector<std::vector<double>> werte;  // per keyframe its values in one line (film_bild.cpp)
  std::vector<uint8_t> arten;              // how each value moves
  std::vector<uint8_t> spiegel;            // which maps are split as mirrors
};

// The film of keyframes in pictures of breite x hoehe. False with one line when a keyframe's
// region cannot be read or there is none.
bool Film_Vorbereiten(const Film& f, int breite, int hoehe, Film_Lauf& lauf, std::string& meldung);
// The same from keyframes already as snapshots (the tests' and the flame reader's way).
void Film_Lauf_Bauen(std::vector<Film_Schluessel> k, bool schleife, double schleife_dauer, Film_Lauf& lauf);

// The film at time t (seconds); a time beyond the ends shows the end, a loop's repeats.
Film_Zustand Film_Zeitpunkt(const Film_Lauf& lauf, double t);

// The polar split of a linear part: M = R(w) S, w in radians, S = [s11 s12; s12 s22] with a
// trace >= 0 (positive definite when det M > 0).
struct Film_Polar {
  double w = 0, s11 = 1, s12 = 0, s22 = 1;
};
Film_Polar Polar_Zerlegen(double a, double b, double c, double d);
void Polar_Zusammensetzen(const Film_Polar& p, double& a, double& b, double& c, double& d);

}  // namespace farnwerk
