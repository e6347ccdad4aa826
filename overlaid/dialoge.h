// The property dialogs of the active function of the working region (reference region,
// probability with its lock dialog, colour, one coefficient) and the name of the working region.
//
// Each dialog is modal: it opens a saved window over the main screen, runs its own mouse loop
// and closes the window again, leaving the cursor where it was and shown (Sperren: hidden).
// The dialogs change the model directly, draw nothing outside their windows except the p(F)
// cells after a probability change, and record nothing for undo, except the coefficient dialog,
// which records undo kind 3 like any change of a function's coefficients.
#pragma once

#include <cstdint>
#include <string>

namespace farnwerk {

// What the dialogs keep between calls, in one record, Dialoge, reset by Dialoge_Start; the units
// use its fields by their own names (the references below).
struct Dialoge_Zustand {
  // Window colours.
  uint8_t F_Fenster = 6;  // background
  uint8_t F_Text = 63;    // texts and button outlines
  uint8_t F_Linie = 55;   // the edit box frame and the colour selection frame
  // Lock flags of the probability dialog, one per function number ([1..15]; [0] unused).
  bool Sperre[16] = {};
};
extern Dialoge_Zustand Dialoge;

inline uint8_t& F_Fenster = Dialoge.F_Fenster;
inline uint8_t& F_Text = Dialoge.F_Text;
inline uint8_t& F_Linie = Dialoge.F_Linie;
inline bool (&Sperre)[16] = Dialoge.Sperre;

// The switch elements: a 50 x 30 toggle with a letter, shown pressed when an; a 20 x 40 lever,
// up when gesperrt, drawn dim when the function does not exist (aktiv false).
void Schalter(int16_t x, int16_t y, bool an, char letter);
void DipSchalter(int16_t x, int16_t y, bool aktiv, bool gesperrt);

// The dialogs. Each leaves at once, drawing nothing, when no region is loaded (the function
// dialogs also when there is no active function). They return with the cursor shown.
void Bezugsbereich_aendern();
void Wahrscheinlichkeit_aendern();
void Sperren();  // inside the probability dialog; returns with the cursor hidden
void Funktionsfarbe();
void MRFS_Name_aendern();
// Edits coefficient k (0..5 for a..f) of the active function, which must be linear. True when
// the coefficient changed (the caller redraws the frames and the table); then undo kind 3 holds
// the function as it was.
bool Koeffizient_aendern(uint8_t k);

// A window of one edit line (Edit in mode Modus, at most Laenge characters) with "Abbrechen"
// and "OK", its corner at (winx, 160), its title in CP437. Enter takes the line as "OK" does, Esc
// drops it as "Abbrechen" does. True, with the edited line in T, after "OK". Cursor shown on
// entry and exit; it goes back where it was.
// A line longer than 12 characters spans the window and scrolls in it. F1 shows the help topic
// hilfe (none: 255).
bool Zeile_Eingeben(int16_t winx, const std::string& titel, std::string& T, uint8_t Modus,
                    uint8_t Laenge, uint8_t hilfe = 255);

// Help topics of the dialogs (F1 in them).
constexpr uint8_t Hilfe_Koeffizienten = 12, Hilfe_Bildeinstellungen = 17, Hilfe_Wahrscheinlichkeit = 18;

// Start procedure: colours as built in, all locks off.
void Dialoge_Start();

}  // namespace farnwerk
