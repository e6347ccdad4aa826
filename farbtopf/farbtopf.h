// Farbtopf: the palette editor. Shows the 256 palette entries as bars, changes the red, green
// and blue of one entry at a time with single keys and writes the colour table back on request.
#pragma once

#include <cstdint>
#include <string>

namespace farnwerk {

extern std::string Datei_Name;  // the table's file name as edited (blanks included)
extern int16_t Farbnummer;      // the entry being edited, 0..255

// The whole program: start, editing loop, save question. Ends through platform::Halt for the
// exit codes other than 0 (1 without a mouse driver, or when it ends without saving after a save
// failed; 100 for a table file that is too short). A failed save shows why and goes back to
// editing with the edits kept.
void Farbtopf_Programm();
// The line the last failed save showed (CP437), empty when none failed.
const std::string& Farbtopf_Meldung();

// Start procedure: resets the unit's state as at program start.
void Farbtopf_Start();

// The pieces, for tests ---------------------------------------------------------------------------

// Draws the 256 bars and the labels under every tenth one.
void Farbtopf_Balken();
// How often the editing loop looks whether the table's file was changed by someone else.
constexpr uint32_t Farbtopf_Nachsehen_ms = 1000;
// "<Farbnummer>   <red> <green> <blue>" of the current entry.
std::string Farbtopf_Infozeile();
// Acts on one key byte of the editing loop (an extended key's scan code counts as a key of its
// own), then clears the info area and writes the info line.
void Farbtopf_Taste(uint8_t Taste);
// The name the file is opened under: trailing blanks are not part of it, as on DOS.
std::string Farbtopf_Dateiname(const std::string& Name);

}  // namespace farnwerk
