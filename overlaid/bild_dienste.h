// The "Bild" menu: the live picture of the attractor in the work area and its PNG export.
//
// The live picture is drawn beside the program on threads of its own (picture/live_bild.h): the
// export's histogram at screen resolution, a coarse pass at once and finer ones after it, each
// shaded with the document's picture settings into the platform's picture layer, which shows
// through colour 0 of the work area, so frames stay on top and redraws leave it alone. At every
// input poll (the main loop, a drag, a dialog) a cheap signature of the frame points, the view
// and the working region's function records is compared: a change starts the picture of the new
// state at once, and a finished frame is shown; nothing there waits for the picture. A change of
// the settings that leaves the samples as they are is shaded anew at once.
#pragma once

#include <cstdint>
#include <string>

#include "model/bild_einstellungen.h"
#include "picture/kamera.h"
#include "picture/schnappschuss.h"

namespace farnwerk {

constexpr int Bild_Live_Qualitaet = 60;        // samples per pixel before the picture rests

void Bild_Dienste_Start();
// The work area's camera under the current view (Massstab, Scroll_X, Scroll_Y, the layout): what
// the editor hands the picture engine, which reads no view of its own.
Kamera Arbeitsbereich_Kamera();
// The snapshot of the loaded model the engine is handed: the working region from Arbeitsbereich,
// the parked ones read from their store blocks without changing the model (one that cannot be
// read is a region without points).
Attraktor_Modell Attraktor_aus_Modell();
void Bild_Menue();  // cursor hidden on entry and exit

void Attraktor_Schalten(bool an);  // cursor hidden; clears the picture when switched off
bool Attraktor_An();
// The live picture's turn: starts the picture of a changed model and shows what is finished;
// returns at once. Runs at every input poll while the picture is on, and from the idle service.
void Bild_Leerlauf();
// Whether the picture rests (complete enough), and the pixels drawn since its start.
bool Bild_Ruht();
uint64_t Bild_Pixel();
// Whether the picture of the current state has all its samples, shown or not (tests).
bool Bild_Gezeichnet();
// Frames shown, the number of the newest job and of the job whose frame is shown (benchmarks).
struct Bild_Zaehler {
  uint64_t gezeigt = 0, auftrag = 0, auftrag_gezeigt = 0;
};
Bild_Zaehler Bild_Zaehlen();
// Steps of the chaos game run by the live picture since the service started (tests, benchmarks).
uint64_t Bild_Schritte();
// The model's picture settings (Modell_Einstellungen, stored in the .mfs). Setting them starts
// the live picture again, as does any other change of them (going back or forward); values out
// of range give the defaults.
const Bild_Einstellungen& Bild_Einstellungen_Jetzt();
void Bild_Einstellungen_Setzen(const Bild_Einstellungen& e);
// The picture frame's menu: show or hide it, move, scale or turn it with the mouse, choose its
// picture size, reset it to what the work area shows.
void Bildausschnitt_Menue();
constexpr uint8_t Hilfe_Bildausschnitt = 31;  // its help topic

// The film (model/film.h): "Schlüsselbild setzen" makes the model, its picture frame and its
// settings the keyframe at a time typed in seconds (a keyframe of another structure is refused
// with one line); "Schlüsselbilder..." lists them (go to, change the time, delete; the loop);
// "Film abspielen" plays the film in the work area in real time, as it is exported (the film's
// camera of the moment fitted into the work area), its live picture and its frames and meshes,
// until a key or a click (the arrow keys step a frame back or on, Home and End go to the first
// or last frame, then any other key ends); "Film exportieren..." asks its picture size,
// quality, frames a second, motion blur and file (a video .mp4 or .webm, or numbered PNG
// frames; the choices of the model's last export offered again) and writes it to rgb/ with a
// progress bar that "Abbrechen" or Esc stops.
void Schluesselbild_Setzen();
void Schluesselbilder_Menue();
void Film_Abspielen();
void Film_Exportieren_Dialog();
// What an export writes: pfad a video (.mp4, .webm) or a pattern of PNG frames with one %d
// (frame k is time k / fps, as farnwerk-render names them); the pictures breite x hoehe (0: the
// first keyframe's picture frame's, a keyframe's frame extended on its shorter side to another
// aspect), qualitaet samples a pixel (0: each keyframe's own), fps frames a second (0: the
// film's), unschaerfe pictures a frame spread over its time (motion blur; 1: none).
struct Film_Export {
  std::string pfad;
  int breite = 0, hoehe = 0;
  double qualitaet = 0;
  double fps = 0;
  int unschaerfe = 1;
};
constexpr int Film_Export_Min_Seite = 16, Film_Export_Max_Seite = 8192, Film_Export_Max_Unschaerfe = 64;
// False with meldung (CP437, empty when cancelled) when it fails: a cancelled or failed video
// leaves no file; frames already written stay, each whole.
bool Film_Exportieren(const Film_Export& x, std::string& meldung);
inline bool Film_Exportieren(const std::string& pfad, std::string& meldung) {
  return Film_Exportieren(Film_Export{pfad}, meldung);
}

// The settings dialog of the "Bild" menu.
void Bild_Einstellungen_Dialog();
// The signature the picture compares; exposed for tests.
uint64_t Bild_Signatur();

// Renders the work area's picture to rgb/<name> at breite x hoehe with the quality (samples per
// pixel), with a progress window and "Abbrechen". False with a message shown on failure.
// The PNG carries its recipe (formats/png_rezept.h); tiefe: bits per channel, 8 or 16.
bool Bild_Exportieren(const std::string& name, int breite, int hoehe, double qualitaet, int tiefe = 8);

}  // namespace farnwerk
