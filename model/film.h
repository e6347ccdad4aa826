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

// Whole turns a map makes on its way from one keyframe to the next (from a loop's last keyframe:
// to its return) beyond the short way: +1 one turn more counter-clockwise, -1 one more clockwise.
// The stored angles of maps and frame cannot count them (they wrap), so a keyframe says them.
struct Film_Umdrehung {
  uint8_t bereich = 0;  // the region's position, from 0
  uint8_t fkt = 0;      // 0: the region's frame; else its function of that number
  int16_t zahl = 0;
  bool operator==(const Film_Umdrehung&) const = default;
};
struct Film_Umdrehungen {
  std::vector<Film_Umdrehung> karten;  // by region and function, none of zahl 0
  int16_t kamera = 0;                  // the picture frame's
  bool operator==(const Film_Umdrehungen&) const = default;
  bool leer() const { return karten.empty() && kamera == 0; }
};
constexpr int Film_Max_Umdrehungen = 999;

// The turns of one map (fkt 0: the frame), and setting them (kept in order, 0 removes the entry;
// the count is clamped to +-Film_Max_Umdrehungen).
int Film_Umdrehungen_von(const Film_Umdrehungen& u, int bereich, int fkt);
void Film_Umdrehungen_Setzen(Film_Umdrehungen& u, int bereich, int fkt, int zahl);

struct Schluesselbild {
  double zeit = 0;                           // seconds
  std::vector<std::vector<uint8_t>> bilder;  // the packed region images, in position order
  Bildausschnitt ausschnitt;                 // the camera (always set in a keyframe)
  Bild_Einstellungen bild;
  Film_Umdrehungen umdrehungen;  // on the way to the next keyframe
  Farbtempo_Tabelle farbtempo = Farbtempo_Keine();  // the functions' own colour speeds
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

// Sets k (replacing a keyframe at the same time; a k without turns keeps the turns of the
// keyframe it replaces, so setting a keyframe again does not lose them). False, with one line and f unchanged, when the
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

// Stored form, little-endian, doubles as their IEEE bits: count (2), flags (1: bit 0 the loop,
// bit 1 turns follow each keyframe, bit 2 colour speeds do), loop seconds and fps (8 each), then
// per keyframe its time (8), the settings' length (2) and form, the frame (Ausschnitt_Groesse),
// the region count (1) and per region its length (2) and image; with bit 1 then the frame's
// turns (2, signed), the count of maps with turns (2) and per map its region (1), function (1)
// and turns (2, signed); with bit 2 then the functions' own colour speeds (Farbtempo_Kodieren).
// A film without turns or without speeds of its own is written without that bit, as it was
// before they could be said.
void Film_Kodieren(const Film& f, std::vector<uint8_t>& out);
// False when the bytes are not such a film (times out of order, a region image refused, the
// keyframes of different structure); f is then unchanged.
bool Film_Dekodieren(const uint8_t* d, size_t n, Film& f);

}  // namespace farnwerk
