// A flame's camera and the work area's view: an exported flame shows what the work area shows,
// fitted into its picture as the command-line renderer fits it; an imported flame's camera
// becomes the view whose work area shows the middle of the flame's picture.
#pragma once

#include "formats/flame_datei.h"
#include "formats/mrfs_datei.h"
#include "picture/farbe.h"
#include "picture/kamera.h"

namespace farnwerk {

// The picture an exported flame asks for: the command-line renderer's default size.
constexpr int Flame_Breite = 800, Flame_Hoehe = 600;

// The camera of a breite x hoehe picture of the work area seen through its camera
// (Kamera_Arbeitsbereich).
Flame_Kamera Kamera_Arbeitsbild(const Kamera& arbeitsbereich, int breite, int hoehe);
// The view of a work area of arbeit_breite x arbeit_hoehe pixels under which Kamera_Arbeitsbild
// gives this camera again (up to the whole pixels of the pan); a scale outside what the editor
// shows becomes 1.
MRFS_Ansicht Ansicht_aus_Kamera(const Flame_Kamera& k, int arbeit_breite, int arbeit_hoehe);

Flame_Palette Flame_Palette_aus(const Palette_RGB& p);

}  // namespace farnwerk
