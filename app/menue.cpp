// The main screen's static drawing and the command menu.
//
//   Button looks   Bildschirm_Rahmen, Knopf_Oben, Knopf_Unten, Schalter_Bereich, Schalter_Funktion
//   Captions       Menue_Texte
//   Arrow markers  Pfeil_Rechts, Pfeil_Links, Pfeil_Hoch
//   Hit test       Menue_Index, Knopf_Ecke
//   Whole screen   Hauptbild_Zeichnen
#include "app/menue.h"

#include <string>

#include "screen/layout.h"
#include "geometry/tabelle.h"
#include "mouse/mymouse.h"
#include "overlaid/einheiten.h"
#include "platform/cp437.h"
#include "platform/graph.h"

namespace farnwerk {

namespace {

namespace g = platform;

// Seven filled rectangles over each other: insets (left/top, right/bottom) and their colours.
struct Inset {
  int lt, rb;
};
// The first four rectangles leave one-pixel rings all round. The last three share the left and top
// inset 4 and step in only at the right and bottom, so they add two more lines there and then the
// face.
constexpr Inset kInsets[7] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {4, 5}, {4, 6}};

// Paints from the outside in, since each rectangle covers the middle of the one before. The face
// wipes out the caption on it, so the text has to be drawn again afterwards.
void Knopf_Look(int16_t bx, int16_t by, const int (&farben)[7]) {
  for (int k = 0; k < 7; ++k) {
    g::SetFillStyle(g::SolidFill, farben[k]);
    g::Bar(bx + kInsets[k].lt, by + kInsets[k].lt, bx + Knopf_Breite - kInsets[k].rb,
           by + Knopf_Hoehe - kInsets[k].rb);
  }
}

void Caption_Stil() {
  g::SetTextStyle(g::SmallFont, g::HorizDir, 5);
  g::SetTextJustify(g::CenterText, g::CenterText);
  g::SetColor(63);
}

// Half a button width in from the left edges that Knopf_Ecke computes; the two must change
// together, or the captions slip off their buttons.
int Spalte_Mitte(int spalte) {
  return spalte == 0 ? Knopf_Breite / 2 + Knopf_Rand
                     : Tafel_Breite / 2 + Knopf_Rand / 2 + Knopf_Breite / 2;
}

int Zeile_Mitte(int zeile) {
  return Menue_Oben + Knopf_Rand + zeile * (Knopf_Rand + Knopf_Hoehe) + Knopf_Hoehe / 2;
}

// Writes at the fixed centre of cell 9 (column 1, row 4), wherever the caller drew the look, so
// the corner passed to the two switch procedures has to be that of cell 9.
void Schalter_Text(const char* text) {
  Caption_Stil();
  const std::string t = g::Cp437(text);
  g::OutTextXY(Spalte_Mitte(1), Zeile_Mitte(4), t);
  g::OutTextXY(Spalte_Mitte(1) + 1, Zeile_Mitte(4), t);
}

// Cell i sits in column i % 2 and row i / 2. Cells 4 and 5 are null here because their captions
// take two lines, drawn below; cell 9 gets its text from Schalter_Text.
void Captions_einmal(int dx) {
  static const char* const kEinzeilig[] = {"Hinzufügen", "Löschen", "Verschieben", "Verzerren",
                                           nullptr,      nullptr,   "Drehen",      "Spiegeln",
                                           "Rücknehmen"};
  for (int i = 0; i < 9; ++i) {
    if (kEinzeilig[i] == nullptr) continue;
    g::OutTextXY(Spalte_Mitte(i % 2) + dx, Zeile_Mitte(i / 2), g::Cp437(kEinzeilig[i]));
  }
  const int basis = Menue_Oben + Knopf_Rand + 2 * (Knopf_Rand + Knopf_Hoehe);
  // The two lines are centred at one and two thirds of the button height, less 2 pixels: at a
  // height of 30, 8 and 18 below the top edge.
  const int oben = basis + Knopf_Hoehe / 3 - 2;
  const int unten = basis + (Knopf_Hoehe / 3) * 2 - 2;
  g::OutTextXY(Spalte_Mitte(0) + dx, oben, g::Cp437("Größer/"));
  g::OutTextXY(Spalte_Mitte(0) + dx, unten, g::Cp437("Kleiner"));
  g::OutTextXY(Spalte_Mitte(1) + dx, oben, g::Cp437("Dehnen/"));
  g::OutTextXY(Spalte_Mitte(1) + dx, unten, g::Cp437("Pressen"));
}

// An arrow marker: a start point and seven relative lines.
struct Schritt {
  int dx, dy;
};
// LineRel moves the current position, so each step starts where the last one ended.
void Polylinie(int sx, int sy, const Schritt (&s)[7]) {
  g::MoveTo(sx, sy);
  for (const Schritt& k : s) g::LineRel(k.dx, k.dy);
}

int Pfeil_Groesse() { return Layout_Runden(x / 160.0); }

}  // namespace

// Button looks -----------------------------------------------------------------------------------

void Bildschirm_Rahmen() {
  const g::PointType p[5] = {{0, 0}, {0, y}, {x, y}, {x, 0}, {0, 0}};
  g::DrawPoly(5, p);
}

void Knopf_Oben(int16_t bx, int16_t by) { Knopf_Look(bx, by, {50, 44, 38, 32, 26, 20, 15}); }

// Differs from Knopf_Oben in the last three colours only, so the outer rings stay as they are when
// a button is pressed.
void Knopf_Unten(int16_t bx, int16_t by) { Knopf_Look(bx, by, {50, 44, 38, 32, 25, 17, 11}); }

// Stands for Fkt_Modus being false: Menue_Befehl draws it just before it clears the flag.
void Schalter_Bereich(int16_t bx, int16_t by) {
  Knopf_Look(bx, by, {192, 188, 184, 180, 177, 173, 170});
  Schalter_Text("Bereich");
}

void Schalter_Funktion(int16_t bx, int16_t by) {
  Knopf_Look(bx, by, {192, 188, 184, 180, 176, 172, 165});
  Schalter_Text("Funktion");
}

// Captions ---------------------------------------------------------------------------------------

void Menue_Texte() {
  Caption_Stil();
  // Bold: all nine once, then all nine again one pixel to the right.
  Captions_einmal(0);
  Captions_einmal(1);
}

// Arrow markers ----------------------------------------------------------------------------------

void Pfeil_Rechts(int16_t px, int16_t py) {
  // With c = 5 the shaft starts at px + 5, the head spans py - 4 to py + 11 and the tip is at (px
  // + 18, py + 3), so py is the shaft's upper edge, not the arrow's axis. The last step ends one
  // pixel below the start, which closes the outline.
  const int c = Pfeil_Groesse(), d = c - 1, e = c - 2;
  Polylinie(px + c, py,
            {{c, 0}, {0, -d}, {2 * d, 2 * d - 1}, {-2 * d, 2 * d}, {0, -d}, {-c, 0}, {0, -2 * e}});
}

void Pfeil_Links(int16_t px, int16_t py) {
  const int c = Pfeil_Groesse(), d = c - 1, e = c - 2;
  Polylinie(px - c, py,
            {{-c, 0}, {0, -d}, {-2 * d, 2 * d - 1}, {2 * d, 2 * d}, {0, -d}, {c, 0}, {0, -2 * e}});
}

// With c = 5 the tip is at (px + 3, py - 18); px is the shaft's left edge, and the outline ends
// exactly on its start.
void Pfeil_Hoch(int16_t px, int16_t py) {
  const int c = Pfeil_Groesse(), d = c - 1, e = c - 2;
  Polylinie(px, py - c,
            {{0, -c}, {-d, 0}, {2 * d - 1, -2 * d}, {2 * d - 1, 2 * d}, {-d, 0}, {0, c}, {-2 * e, 0}});
}

// Hit test ---------------------------------------------------------------------------------------

uint8_t Menue_Index() {
  // Looks only at mx and my and yields a cell even outside the menu, so callers test In_Menue
  // first.
  const int spalte = mx < Tafel_Breite / 2 ? 0 : 1;
  // Counts the row boundaries above the cursor. They lie in the middle of the gaps, so a click
  // between two buttons still goes to the nearer one; the limit of 5 gives everything further down
  // to the last row.
  int k = 0;
  while (Menue_Oben + Knopf_Rand / 2 + k * (Knopf_Rand + Knopf_Hoehe) < my && k < 5) ++k;
  // With a margin of 6 and a height of 30 the boundaries lie 3, 39, 75, 111 and 147 below
  // Menue_Oben. A click 80 below it gives k = 3, thus cell 4 on the left or 5 on the right. Above
  // the first boundary k is 0, which also means the top row.
  return static_cast<uint8_t>(k == 0 ? spalte : 2 * (k - 1) + spalte);
}

void Knopf_Ecke(uint8_t i, int16_t& bx, int16_t& by) {
  const int zeile = i / 2;
  bx = static_cast<int16_t>(i % 2 == 0 ? Knopf_Rand : Tafel_Breite / 2 + Knopf_Rand / 2);
  by = static_cast<int16_t>(Menue_Oben + Knopf_Rand + zeile * (Knopf_Rand + Knopf_Hoehe));
}

// Whole screen -----------------------------------------------------------------------------------

void Hauptbild_Zeichnen() {
  g::SetColor(63);
  g::SetLineStyle(g::SolidLn, 0, g::NormWidth);
  Bildschirm_Rahmen();
  // The area tests of the main loop compare strictly against the same layout values, so this line
  // belongs to neither the top bar nor the work area.
  g::Line(0, Kopf_Hoehe, x, Kopf_Hoehe);
  g::Line(Tafel_Breite, y - Streifen, x, y - Streifen);
  g::Line(Tafel_Breite, Kopf_Hoehe, Tafel_Breite, y);
  g::Line(Arbeit_Links, Kopf_Hoehe, Arbeit_Links, y);
  g::Line(0, Menue_Oben, Tafel_Breite, Menue_Oben);
  g::Line(Streifen, Tab_Unten, Streifen, Menue_Oben);
  g::Line(Tafel_Breite - Streifen, Tab_Unten, Tafel_Breite - Streifen, Menue_Oben);
  // The diagonal splits the corner box into two scroll fields: Scroll_Feld returns 6 above it and
  // 3 below.
  g::Line(Tafel_Breite, y, Arbeit_Links, y - Streifen);

  g::SetFillStyle(g::SolidFill, 20);
  // One pixel in on all sides, because Bar fills its edges too and would cover the lines just
  // drawn.
  g::Bar(1, 1, x - 1, Kopf_Hoehe - 1);
  g::SetFillStyle(g::SolidFill, 17);
  g::Bar(Streifen + 1, Tab_Unten + 1, Tafel_Breite - Streifen - 1, Menue_Oben - 1);

  Tabellenkasten();
  Titelkasten();

  int16_t bx, by;
  // Cells 0 to 8 are plain buttons, cell 9 is the mode switch. The captions follow only when all
  // faces stand.
  for (uint8_t i = 0; i < 9; ++i) {
    Knopf_Ecke(i, bx, by);
    Knopf_Oben(bx, by);
  }
  Knopf_Ecke(9, bx, by);
  Schalter_Bereich(bx, by);
  Menue_Texte();

  Zeige_Scroll_X();
  Zeige_Scroll_Y();

  // The arrows take the drawing colour; the rulers may have left another one set.
  g::SetColor(63);
  g::SetLineStyle(g::SolidLn, 0, g::NormWidth);
  Pfeil_Rechts(static_cast<int16_t>(x - Streifen), static_cast<int16_t>(y - (2 * Streifen) / 3));
  Pfeil_Hoch(static_cast<int16_t>(Streifen / 3 + Tafel_Breite + 1),
             static_cast<int16_t>(Kopf_Hoehe + Streifen));
  Pfeil_Rechts(static_cast<int16_t>(Tafel_Breite - Streifen),
               static_cast<int16_t>(Menue_Oben - (2 * Streifen) / 3));
  // Takes the right edge of its field, as this marker is drawn leftwards from px.
  Pfeil_Links(Streifen, static_cast<int16_t>(Menue_Oben - (2 * Streifen) / 3));

  Start_Zeichnen();
  Titel_zeigen('*', g::Cp437("Kein IFS"));
  Kopf_af(0, Tab_Oben);

  // Set again because the drawing since Menue_Texte may have changed the text style, the alignment
  // or the colour.
  Caption_Stil();
  const std::string scroll = g::Cp437("S c r o l l e n");
  g::OutTextXY(Tafel_Breite / 2, Streifen / 2 + Tab_Unten, scroll);
  g::OutTextXY(Tafel_Breite / 2 + 1, Streifen / 2 + Tab_Unten, scroll);
}

}  // namespace farnwerk
