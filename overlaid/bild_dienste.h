// The "Bild" menu: the live picture of the attractor in the work area and its PNG export.
//
// The live picture runs in the idle service in slices of a few milliseconds, plotting each new
// point in its function's colour on background pixels only, so frames stay on top. A change of
// the model or the view (found by a cheap signature of the frame points, the view and the
// working region's function records, checked every 50 ms) clears it and starts it again, as does
// a redraw of the work area that wiped it; once no new pixel has come for a while the service
// idles. After each slice the service pauses as long, so the main loop keeps its pace.
#pragma once

#include <cstdint>
#include <string>

namespace farnwerk {

constexpr uint32_t Bild_Scheibe_ms = 2;       // work per call of the idle service
// A slice also ends after this many steps of the chaos game, so its work has a bound that does
// not depend on the clock (a fast machine reaches the 2 ms first).
constexpr uint64_t Bild_Scheibe_Schritte = uint64_t(1) << 19;
constexpr uint32_t Bild_Pause_ms = 4;         // calls after a slice that only return
constexpr uint32_t Bild_Pruefabstand_ms = 50;  // how often the signature is compared
constexpr int Bild_Leere_Scheiben = 200;       // slices without a new pixel before it rests

void Bild_Dienste_Start();
void Bild_Menue();  // cursor hidden on entry and exit

void Attraktor_Schalten(bool an);  // cursor hidden; clears the picture when switched off
// One slice of the live picture (cursor shown; hidden only while pixels are plotted).
void Bild_Leerlauf();
// Whether the picture rests (complete enough), and the pixels drawn since its start.
bool Bild_Ruht();
uint64_t Bild_Pixel();
// Steps of the chaos game run by the live picture since the service started (tests, benchmarks).
uint64_t Bild_Schritte();
// The signature the picture compares; exposed for tests.
uint64_t Bild_Signatur();

// Renders the work area's picture to rgb/<name> at breite x hoehe with the quality (samples per
// pixel), with a progress window and "Abbrechen". False with a message shown on failure.
bool Bild_Exportieren(const std::string& name, int breite, int hoehe, double qualitaet);

}  // namespace farnwerk
