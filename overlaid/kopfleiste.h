// The top bar and the small modal windows its services use: the four captions, the drop-down
// menus, messages, questions with buttons, a name entry and a scrollable list.
//
// Every modal helper here is entered with the cursor hidden and returns with it hidden; it shows
// the cursor only while it waits for the user. Each closes the window it opened over the pixels
// it saved. Window numbers: 1 the drop-down, 2 lists and the name entry, 3 messages and questions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace farnwerk {

constexpr uint8_t Fenster_Menue = 1;
constexpr uint8_t Fenster_Liste = 2;
constexpr uint8_t Fenster_Meldung = 3;

// The captions, one centred in each quarter of the top bar (UTF-8).
extern const char* const Kopf_Titel[4];

// Draws the four captions over the bar's fill colour.
void Kopfleiste_Zeichnen();

struct Menue_Eintrag {
  std::string Text;  // UTF-8
  bool Aktiv = true;
  uint8_t Hilfe = 0;  // F1 over the entry shows this topic; 0: the menu's own
};

// Geometry of the drop-down of quarter q (0..2) with n entries: window corner and size, and
// the top of entry i. Tests aim their clicks with these.
struct Menue_Lage {
  int16_t x0, y0, breite, hoehe;
};
Menue_Lage Menue_Lage_Von(int viertel, int n);
int16_t Menue_Zeile_Y(const Menue_Lage& l, int i);  // top of entry i
constexpr int16_t Menue_Zeilenhoehe = 20;

// Drops the menu down under quarter q and waits for a click: the index of an active entry
// clicked, or -1 (a click elsewhere, Esc). F1 shows the help topic hilfe over it (the top bar's
// by default).
int Menue_Waehlen(int viertel, const std::vector<Menue_Eintrag>& eintraege, uint8_t hilfe = 10);

// A one-line message (CP437) with "OK"; waits for the click or Enter/Esc.
void Meldung(const std::string& zeile);
// A question (CP437) with buttons (UTF-8); returns the index clicked. Enter picks the first
// button, Esc the last.
int Frage(const std::string& zeile, const std::vector<std::string>& knoepfe);

// The window rectangle of the centred message window and of its button k of n, for tests.
struct Knopf_Lage {
  int16_t x0, y0, x1, y1;
};
Knopf_Lage Frage_Knopf(const std::string& zeile, int n, int k);

// A name typed into the edit line of a small window (Edit in mode E_String). name holds the
// default (CP437) and the result, without blanks; returns false on "Abbrechen"/Esc or an empty
// line. At most max_laenge characters.
bool Namen_Eingeben(const std::string& titel, std::string& name, size_t max_laenge);

// A scrollable list of texts (CP437); returns the index clicked, or -1 on "Abbrechen"/Esc.
constexpr int Liste_Zeilen = 12;
int Liste_Waehlen(const std::string& titel, const std::vector<std::string>& eintraege);
// Geometry of the list window: the top of row k (0..Liste_Zeilen-1) and the scroll buttons.
struct Liste_Lage {
  int16_t x0, y0, breite, hoehe;
  int16_t zeile_y0;  // top of the first row
  Knopf_Lage hoch, runter, abbrechen;
};
Liste_Lage Liste_Lage_Holen();

// Tests: called once a modal window stands and before it waits, with a short name of the window
// ("menue", "frage", "name", "liste"), so a test can look at the screen.
extern void (*Fenster_Beobachter)(const char* fenster);
// Tests: the text (CP437) of the last message or question shown, and the entries (as given) of
// the last drop-down menu.
const std::string& Letzte_Zeile();
const std::vector<std::string>& Letztes_Menue();

// True while a key waits; reads it as a DOS code (0 + scan code for extended keys).
// Returns 0 when none waits.
int Taste_Lesen();

}  // namespace farnwerk
