// The view and mode state: which objects the menu commands act on, which page and form the left
// panel shows, the pan and scale of the work area, and the flags the overlaid services set for
// the main loop. All of it is one record, Ansicht, reset by Ansicht_Start; the units read and
// write its fields by their own names (the references below).
#pragma once

#include <cstdint>

#include "model/real6.h"

namespace farnwerk {

struct Ansicht_Zustand {
  bool Fkt_Modus = false;      // true: commands and picks act on functions, false: on regions
  uint8_t Tab_Seite = 0;       // 0 = a b c d e f, 1 = c d e f p(F) ->B
  int16_t Scroll_X = 0;        // pan of the work area in pixels
  int16_t Scroll_Y = 0;
  real Massstab = Eins();      // view scale of the frame units
  bool Fkt_scroll = true;      // true: coefficient table, false: formula list
  bool Rahmen_Buchstaben = false;  // every region frame shows its region's letter
  bool Rahmen_Neu = false;     // the work area was drawn over; the next command redraws it first
  bool Programm_Ende = false;  // the main loop ends after the pass that set it
  bool Leerlauf_Aktiv = true;  // the polled service runs once per pass while set

  // 1.0 as a constant, so the record needs no other unit before main.
  static constexpr real Eins() {
    real r;
    r.bytes[0] = 129;
    return r;
  }
};
extern Ansicht_Zustand Ansicht;

inline bool& Fkt_Modus = Ansicht.Fkt_Modus;
inline uint8_t& Tab_Seite = Ansicht.Tab_Seite;
inline int16_t& Scroll_X = Ansicht.Scroll_X;
inline int16_t& Scroll_Y = Ansicht.Scroll_Y;
inline real& Massstab = Ansicht.Massstab;
inline bool& Fkt_scroll = Ansicht.Fkt_scroll;
inline bool& Rahmen_Buchstaben = Ansicht.Rahmen_Buchstaben;
inline bool& Rahmen_Neu = Ansicht.Rahmen_Neu;
inline bool& Programm_Ende = Ansicht.Programm_Ende;
inline bool& Leerlauf_Aktiv = Ansicht.Leerlauf_Aktiv;

// Start values: region mode, page 0, no pan, scale 1, coefficient table, no frame letters, idle
// service on.
void Ansicht_Start();

// The scales the view can show (the zoom doubles or halves within them).
constexpr double Massstab_Min = 1.0 / 64;
constexpr double Massstab_Max = 64;
// A stored scale as the view takes it: one outside the range above (or not a number) becomes 1,
// so a file never opens on a view that cannot be shown. The editor and the renderer both use it.
real Massstab_Berichtigt(real s);

}  // namespace farnwerk
