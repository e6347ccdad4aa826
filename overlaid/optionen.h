// The "Optionen" menu: zoom in and out about the work area's centre, the working region's frame
// and fixed points on or off, coefficient table or formula list, the region's name, making the
// active function nonlinear, the kind of new functions, the whole model in view, and the first
// walk-through in help.
#pragma once

#include <cstdint>

#include "screen/ansicht.h"  // the scale limits of the zoom, Massstab_Min and Massstab_Max

namespace farnwerk {

// The help topic of the first walk-through, opened from the menu.
constexpr uint8_t Hilfe_Erste_Schritte = 16;

void Optionen_Menue();  // cursor hidden on entry and exit

// Multiplies Massstab by faktor (2 or 0.5) keeping the work area's centre in place; false, with
// nothing changed, at the scale limits or when the pan would leave its 16-bit range.
bool Zoomen(double faktor);
// The same about the screen point (px, py) (the wheel's zoom about the pointer), and about the
// viewport point (vx, vy): pixels from the work area's left edge and from its bottom edge.
bool Zoomen_Bei(double faktor, int16_t px, int16_t py);
bool Zoomen_Um(double faktor, double vx, double vy);
// Scale and pan so that every frame and mesh of every loaded region fits the work area with a
// margin around it, centred; the frame points follow, nothing is drawn. False, with the view
// unchanged, when no region is loaded. The scale stays within the zoom's limits.
bool Ansicht_Einpassen();
// True when every frame and mesh of the loaded regions lies inside the work area (or none is
// loaded).
bool Alles_Sichtbar();
// "Alles zeigen": the view fitted, then everything drawn afresh.
void Alles_Zeigen();
void Zeige_Bereich_Umschalten();
void Zeige_Fixpunkt_Umschalten();
// Every region frame with its letter, or none (a switch of the view, for all regions at once).
void Rahmen_Buchstaben_Umschalten();
void Tabelle_Formeln_Umschalten();
// The active linear function becomes the mesh of the images of (column/3, row/3), undo kind 4.
// False (nothing changed) without an active linear function or when the heap is short.
bool Nichtlinear_Machen();

}  // namespace farnwerk
