// The film: keyframes of the model (its regions, picture frame and picture settings at a time),
// saved with the model and kept with every step of the history. The pictures between keyframes
// are the picture engine's business (picture/film_bild.h); this unit holds the data, keeps its
// keyframes in order and of one structure, and gives its stored form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/bild_einstellungen.h"
#include "model/bildmodell.h"

namespace farnwerk {

struct Schluesselbild {
  double zeit = 0;                           // seconds
  std::vector<std::vector<uint8_t>> bilder;  // the packed region images, in position order
  Bildausschnitt ausschnitt;                 // the camera (always set in a keyframe)
  Bild_Einstellungen bild;
  bool operator==(const Schluesselbild& o) const;
};

// Keyframes in ascending time, no two at one time. A loop ("Schleife") returns to the first
// keyframe schleife_dauer seconds after the last one, so its last frame leads into its first.
struct Film {
  std::vector<Schluesselbild> bilder;
  bool schleife = false;
  double schleife_dauer = 1;  // seconds
  double fps = 30;            // frames per second the film is shown and exported at
  bool operator==(const Film& o) const;
};

constexpr size_t Film_Max_Bilder = 1000;
constexpr double Film_Max_Zeit = 24 * 3600;
constexpr double Film_Max_Fps = 240;

extern Film Modell_Film;
void Film_Start();  // no keyframes

// The first difference of structure between two models given as region images (regions, their
// letters, functions, references, linear or mesh) as one CP437 line; empty when they agree.
std::string Film_Aufbau_Unterschied(const std::vector<std::vector<uint8_t>>& erstes,
                                    const std::vector<std::vector<uint8_t>>& neues);

// Sets k (replacing a keyframe at the same time). False, with one line and f unchanged, when the
// time is out of range or its structure differs from the film's.
bool Film_Setzen(Film& f, const Schluesselbild& k, std::string& meldung);
// Moves keyframe i to a new time; false (f unchanged) when another one is there or it is out of range.
bool Film_Zeit_Aendern(Film& f, size_t i, double zeit, std::string& meldung);
void Film_Loeschen(Film& f, size_t i);

// The film's span: from the first keyframe to the last, or for a loop to its return. Frame k
// shows time k / fps; a film shows frames Film_Erstes..Film_Letztes (a loop not its return).
double Film_Ende(const Film& f);
int Film_Erstes(const Film& f, double fps);
int Film_Letztes(const Film& f, double fps);

// Stored form, little-endian, doubles as their IEEE bits: count (2), loop (1), loop seconds and
// fps (8 each), then per keyframe its time (8), the settings' length (2) and form, the frame
// (Ausschnitt_Groesse), the region count (1) and per region its length (2) and image.
void Film_Kodieren(const Film& f, std::vector<uint8_t>& out);
// False when the bytes are not such a film (times out of order, a region image refused, the
// keyframes of different structure); f is then unchanged.
bool Film_Dekodieren(const uint8_t* d, size_t n, Film& f);

}  // namespace farnwerk
