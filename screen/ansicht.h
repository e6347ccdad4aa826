// The view and mode state: which objects the menu commands act on, which page and form the left
// panel shows, the pan and scale of the work area, and the flags the overlaid services set for
// the main loop. Plain globals, reset by Ansicht_Start.
#pragma once

#include <cstdint>

#include "model/real6.h"

namespace farnwerk {

extern bool Fkt_Modus;       // true: commands and picks act on functions, false: on regions
extern uint8_t Tab_Seite;    // 0 = a b c d e f, 1 = c d e f p(F) ->B
extern int16_t Scroll_X;     // pan of the work area in pixels
extern int16_t Scroll_Y;
extern real Massstab;        // view scale of the frame units
extern bool Fkt_scroll;      // true: coefficient table, false: formula list
extern bool Rahmen_Neu;      // the work area was drawn over; the next command redraws it first
extern bool Programm_Ende;   // the main loop ends after the pass that set it
extern bool Leerlauf_Aktiv;  // the polled service runs once per pass while set

// Start values: region mode, page 0, no pan, scale 1, coefficient table, idle service on.
void Ansicht_Start();

// The scales the view can show (the zoom doubles or halves within them).
constexpr double Massstab_Min = 1.0 / 64;
constexpr double Massstab_Max = 64;
// A stored scale as the view takes it: one outside the range above (or not a number) becomes 1,
// so a file never opens on a view that cannot be shown. The editor and the renderer both use it.
real Massstab_Berichtigt(real s);

}  // namespace farnwerk
