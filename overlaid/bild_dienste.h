// The "Bild" menu: the live picture of the attractor in the work area and its PNG export.
//
// The live picture runs in the idle service in slices of a few milliseconds: the export's
// histogram at screen resolution, shaded with the document's picture settings a few times a
// second into the platform's picture layer, which shows through colour 0 of the work area, so
// frames stay on top and redraws leave it alone. A change of the model or the view (found by a
// cheap signature of the frame points, the view and the working region's function records,
// checked every 50 ms) or of the settings starts it again; once it has its samples the service
// idles. After each slice the service pauses, so the main loop keeps its pace.
#pragma once

#include <cstdint>
#include <string>

#include "model/bild_einstellungen.h"
#include "picture/kamera.h"
#include "picture/schnappschuss.h"

namespace farnwerk {

constexpr uint32_t Bild_Scheibe_ms = 2;       // work per call of the idle service
// A slice also ends after this many steps of the chaos game, so its work has a bound that does
// not depend on the clock (a fast machine reaches the 2 ms first).
constexpr uint64_t Bild_Scheibe_Schritte = uint64_t(1) << 19;
constexpr uint32_t Bild_Pause_ms = 4;         // calls after a slice that only return
constexpr uint32_t Bild_Pruefabstand_ms = 50;  // how often the signature is compared
constexpr uint32_t Bild_Schatten_ms = 150;     // how often the growing picture is shaded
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
// One slice of the live picture (cursor shown; hidden only while pixels are plotted).
void Bild_Leerlauf();
// Whether the picture rests (complete enough), and the pixels drawn since its start.
bool Bild_Ruht();
uint64_t Bild_Pixel();
// Steps of the chaos game run by the live picture since the service started (tests, benchmarks).
uint64_t Bild_Schritte();
// The document's picture settings (stored in the .mfs). Setting them starts the live picture
// again; values out of range give the defaults.
const Bild_Einstellungen& Bild_Einstellungen_Jetzt();
void Bild_Einstellungen_Setzen(const Bild_Einstellungen& e);
// The settings dialog of the "Bild" menu.
void Bild_Einstellungen_Dialog();
// The signature the picture compares; exposed for tests.
uint64_t Bild_Signatur();

// Renders the work area's picture to rgb/<name> at breite x hoehe with the quality (samples per
// pixel), with a progress window and "Abbrechen". False with a message shown on failure.
bool Bild_Exportieren(const std::string& name, int breite, int hoehe, double qualitaet);

}  // namespace farnwerk
