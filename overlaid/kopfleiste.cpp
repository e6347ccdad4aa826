// The top bar's captions and the modal windows of the services.
//
//   Captions              Kopfleiste_Zeichnen
//   Drop-down menu        Menue_Lage_Von, Menue_Zeile_Y, Letztes_Menue, Menue_Waehlen
//   Message and question  Frage_Knopf, Letzte_Zeile, Frage, Meldung
//   Name entry            Namen_Eingeben
//   List                  Liste_Lage_Holen, Liste_Waehlen
#include "overlaid/kopfleiste.h"

#include <algorithm>
#include <cctype>

#include "screen/layout.h"
#include "screen/textfenster.h"
#include "mouse/mymouse.h"
#include "overlaid/dialoge.h"
#include "overlaid/ifs_gedit.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/keyboard.h"

namespace farnwerk {

namespace g = platform;

// Called with "menu", "frage" or "liste" once that window is fully drawn but before the cursor is
// shown and the wait for input begins; null means nobody is told.
void (*Fenster_Beobachter)(const char* fenster) = nullptr;

const char* const Kopf_Titel[4] = {"Datei", "Bild", "Optionen", "Ende"};

namespace {

// Colours: window inside, highlight, text, disabled text.
constexpr int kGrund = 10;
constexpr int kMarke = 20;
constexpr int kText = 63;
constexpr int kGrau = 36;

void Textstil(int groesse, int h, int v) {
  g::SetTextStyle(g::SmallFont, g::HorizDir, groesse);
  g::SetTextJustify(h, v);
}

// Bold is the same text drawn twice, one pixel apart, so it comes out one column wider than
// TextWidth reports; Frage_Fenster allows for that column.
void Fett(int px, int py, const std::string& s) {
  g::OutTextXY(px, py, s);
  g::OutTextXY(px + 1, py, s);
}

// Bold text cut off at the rectangle (x1, y1) .. (x2, y2).
void Fett_Begrenzt(int x1, int y1, int x2, int y2, int px, int py, const std::string& s) {
  Text_Begrenzt(x1, y1, x2, y2, px, py, s);
  Text_Begrenzt(x1, y1, x2, y2, px + 1, py, s);
}

// The border is what remains of the outer bar after the inner one is painted: one pixel at the
// left and top, two at the right and bottom. For columns 0 to 89 the inside covers 1 to 87. The
// caption is converted from UTF-8 here, whereas message lines and list entries are drawn as they
// come.
void Knopf_Zeichnen(const Knopf_Lage& k, const std::string& text_utf8) {
  g::SetFillStyle(g::SolidFill, kText);
  g::Bar(k.x0, k.y0, k.x1, k.y1);
  g::SetFillStyle(g::SolidFill, kMarke);
  g::Bar(k.x0 + 1, k.y0 + 1, k.x1 - 2, k.y1 - 2);
  g::SetColor(kText);
  Textstil(5, g::CenterText, g::CenterText);
  Fett((k.x0 + k.x1) / 2, (k.y0 + k.y1) / 2, g::Cp437(text_utf8));
}

// Both edges count as inside, in line with the inclusive corners that Bar paints.
bool Innen(const Knopf_Lage& k) { return k.x0 <= mx && mx <= k.x1 && k.y0 <= my && my <= k.y1; }

void Hilfe(uint8_t thema) { Hilfe_Zeigen(thema); }

// One event of a modal wait, with the cursor shown: a press (its position in mx, my), a key,
// or nothing yet.
enum class Ereignis { Nichts, Klick, Taste };

// Does not block: it moves the mouse on, polls once and returns, so the callers loop over it. A
// key wins over a press in the same round, and taste is 0 unless a key was read. Because mx and my
// may change here, positions have to be tested after this call.
Ereignis Warten(int& taste) {
  Mouse_bewegen();
  taste = Taste_Lesen();
  if (taste != 0) return Ereignis::Taste;
  if (ButtonPressed()) return Ereignis::Klick;
  return Ereignis::Nichts;
}

// Extended keys arrive from Taste_Lesen with 256 added, so they need the same offset in
// comparisons.
constexpr int kF1_Code = 256 + g::kF1;

void Beobachten(const char* fenster) {
  if (Fenster_Beobachter != nullptr) Fenster_Beobachter(fenster);
}

}  // namespace

// Gives 0 for no key, 1 to 255 for a character and 256 plus the second byte for an extended key,
// so a second byte of 72 yields 328. Both bytes must be taken in one call; otherwise the next call
// would read the second as an ordinary character.
int Taste_Lesen() {
  if (!g::KeyPressed()) return 0;
  const uint8_t c = g::ReadKey();
  if (c != 0) return c;
  return 256 + g::ReadKey();
}

// Captions ---------------------------------------------------------------------------------------

void Kopfleiste_Zeichnen() {
  g::SetColor(kText);
  Textstil(5, g::CenterText, g::CenterText);
  for (int q = 0; q < 4; ++q) {
    // With x = 640 the captions are centred at 80, 240, 400 and 560.
    const int mitte = q * (x / 4) + x / 8;
    Fett(mitte, Kopf_Hoehe / 2, g::Cp437(Kopf_Titel[q]));
  }
  for (int q = 1; q < 4; ++q) g::Line(q * (x / 4) - 1, 4, q * (x / 4) - 1, Kopf_Hoehe - 4);
}

// Drop-down menu ---------------------------------------------------------------------------------

Menue_Lage Menue_Lage_Von(int viertel, int n) {
  // The same x / 4 step as in Kopfleiste_Zeichnen puts the menu directly under its caption. The 8
  // extra pixels of height are 4 above the first row and 4 below the last.
  Menue_Lage l;
  l.x0 = static_cast<int16_t>(viertel * (x / 4));
  l.y0 = static_cast<int16_t>(Kopf_Hoehe + 1);
  l.breite = static_cast<int16_t>(x / 4);
  l.hoehe = static_cast<int16_t>(n * Menue_Zeilenhoehe + 8);
  return l;
}

// Drawing and hit testing both take the row position from here, so a changed offset moves them
// together.
int16_t Menue_Zeile_Y(const Menue_Lage& l, int i) {
  return static_cast<int16_t>(l.y0 + 4 + i * Menue_Zeilenhoehe);
}

namespace {

// Repaints the row's background before its text, so a highlight can be switched on or off in
// place. The cursor must be hidden while this draws. Greyed entries are set thin instead of bold.
void Menue_Zeile(const Menue_Lage& l, const Menue_Eintrag& e, int i, bool markiert) {
  const int y0 = Menue_Zeile_Y(l, i);
  g::SetFillStyle(g::SolidFill, markiert ? kMarke : kGrund);
  g::Bar(l.x0 + 3, y0, l.x0 + l.breite - 4, y0 + Menue_Zeilenhoehe - 1);
  g::SetColor(e.Aktiv ? kText : kGrau);
  Textstil(5, g::LeftText, g::CenterText);
  const std::string t = g::Cp437(e.Text);
  const int x2 = l.x0 + l.breite - 4, y2 = y0 + Menue_Zeilenhoehe - 1;
  if (e.Aktiv)
    Fett_Begrenzt(l.x0 + 3, y0, x2, y2, l.x0 + 12, y0 + Menue_Zeilenhoehe / 2, t);
  else
    Text_Begrenzt(l.x0 + 3, y0, x2, y2, l.x0 + 12, y0 + Menue_Zeilenhoehe / 2, t);
}

// Returns the row under the pointer even if it is greyed; the caller decides what that means. The
// test for a negative d has to come before the division: integer division rounds towards zero, so
// a pointer one pixel above the rows would otherwise count as row 0.
int Menue_Index_Bei(const Menue_Lage& l, int n) {
  if (mx <= l.x0 || mx >= l.x0 + l.breite - 1) return -1;
  const int d = my - Menue_Zeile_Y(l, 0);
  if (d < 0) return -1;
  const int i = d / Menue_Zeilenhoehe;
  return i < n ? i : -1;
}

}  // namespace

namespace {
// Holds copies of the texts, so they can still be read after the menu has closed, until the next
// Menue_Waehlen replaces them.
std::vector<std::string> g_letztes_menue;
}  // namespace

const std::vector<std::string>& Letztes_Menue() { return g_letztes_menue; }

// Returns the index of the chosen entry, or -1 after Esc or a press outside the rows. The cursor
// is expected hidden on entry and is hidden again on return. hilfe is the topic for F1 when the
// row under the pointer has none of its own.
int Menue_Waehlen(int viertel, const std::vector<Menue_Eintrag>& eintraege, uint8_t hilfe) {
  g_letztes_menue.clear();
  for (const Menue_Eintrag& e : eintraege) g_letztes_menue.push_back(e.Text);
  const int n = static_cast<int>(eintraege.size());
  const Menue_Lage l = Menue_Lage_Von(viertel, n);
  Open_Text_Win(Fenster_Menue, l.x0, l.y0, l.breite, l.hoehe, kGrund, Stil_Doppelt);
  for (int i = 0; i < n; ++i) Menue_Zeile(l, eintraege[i], i, false);
  Beobachten("menue");
  MouseHer();
  Entprellen();  // the press that opened the menu

  int markiert = -1, wahl = -1;
  for (;;) {
    int taste = 0;
    const Ereignis e = Warten(taste);
    // Two indices are kept apart: unter is the row under the pointer, greyed or not, and serves
    // help and clicks; neu is the row to highlight and stays -1 over a greyed one.
    const int unter = Menue_Index_Bei(l, n);
    const int neu = unter >= 0 && eintraege[unter].Aktiv ? unter : -1;
    // Rows are repainted just when the highlight moves, with the cursor taken off the screen for
    // as long as the drawing lasts.
    if (neu != markiert) {
      MouseWeg();
      if (markiert >= 0) Menue_Zeile(l, eintraege[markiert], markiert, false);
      if (neu >= 0) Menue_Zeile(l, eintraege[neu], neu, true);
      markiert = neu;
      MouseHer();
    }
    if (e == Ereignis::Taste) {
      if (taste == g::kEsc) break;
      if (taste == kF1_Code) Hilfe(unter >= 0 && eintraege[unter].Hilfe != 0 ? eintraege[unter].Hilfe : hilfe);
      continue;
    }
    if (e != Ereignis::Klick) continue;
    // A press on an active row chooses it. One outside the rows, including the narrow strips above
    // and below them, leaves wahl at -1 and closes the menu.
    if (unter >= 0) {
      if (!eintraege[unter].Aktiv) continue;  // a greyed entry does nothing
      wahl = unter;
    }
    break;
  }
  // The closing press is used up first, so that it does not count as a click on whatever lies
  // beneath the menu.
  Entprellen();
  MouseWeg();
  Close_Text_Win(Fenster_Menue, l.x0, l.y0);
  return wahl;
}

// Message and question ---------------------------------------------------------------------------

namespace {

struct Fenster_Lage {
  int16_t x0, y0, breite, hoehe;
  std::vector<std::string> zeilen;  // the text as it is drawn, one entry a line
};

constexpr int kFrage_Rand = 20;        // text margin left and right
constexpr int kFrage_Zeilenabstand = 18;

// A text too wide for the work area is broken into lines; the window grows by a line's pitch
// for each, as far as the work area has room, and what is still left over is cut off.
Fenster_Lage Frage_Fenster(const std::string& zeile, int n) {
  // The style must be set before measuring, since TextWidth depends on the current font and size.
  // It stays set on return, so callers have to choose their own style before drawing.
  Textstil(5, g::LeftText, g::TopText);
  const int max_breite = x - Arbeit_Links - 10;
  const int text = g::TextWidth(zeile) + 1 + 2 * kFrage_Rand;  // bold: one column more
  const int knoepfe = n * 100 + 20;
  // The widest need wins, up to the room there is: with a short text, two buttons ask for 220 and
  // get the minimum of 240, while three ask for 320 and get it.
  const int breite = std::min<int>(max_breite, std::max({text, knoepfe, 240}));
  std::vector<std::string> zeilen = Text_Umbrechen(zeile, breite - 2 * kFrage_Rand - 1);
  const int platz = y - Kopf_Hoehe - Streifen - 20;
  // The first line is included in the base height of 90, and further lines need 18 each. With
  // platz = 300 that allows 1 + 210 / 18 = 12 lines, which make a window 288 high.
  const int max_zeilen = 1 + (platz - 90) / kFrage_Zeilenabstand;
  if (static_cast<int>(zeilen.size()) > max_zeilen) zeilen.resize(static_cast<size_t>(max_zeilen));
  const int hoehe = 90 + kFrage_Zeilenabstand * (static_cast<int>(zeilen.size()) - 1);
  const int x0 = Arbeit_Links + (x - Arbeit_Links - breite) / 2;
  const int y0 = Kopf_Hoehe + (y - Kopf_Hoehe - Streifen - hoehe) / 2;
  return {static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(breite),
          static_cast<int16_t>(hoehe), std::move(zeilen)};
}

}  // namespace

// Works out the whole window again from the text and the button count, so both must be the same as
// those given to Frage, or the rectangle will not match the screen. With n = 2 and a window 240
// wide the buttons take 190, so they start 25 and 125 pixels from its left edge.
Knopf_Lage Frage_Knopf(const std::string& zeile, int n, int k) {
  const Fenster_Lage f = Frage_Fenster(zeile, n);
  const int gesamt = n * 90 + (n - 1) * 10;
  const int x0 = f.x0 + (f.breite - gesamt) / 2 + k * 100;
  const int y0 = f.y0 + f.hoehe - 36;
  return {static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x0 + 89),
          static_cast<int16_t>(y0 + 24)};
}

namespace {
// The text as passed to Frage, before it is broken into lines or cut; messages land here too,
// because Meldung goes through Frage.
std::string g_letzte_zeile;
}  // namespace

const std::string& Letzte_Zeile() { return g_letzte_zeile; }

// Returns the index of the chosen button and accepts no other way out: a click beside the buttons
// is ignored. The list must hold at least one button. The cursor is expected hidden on entry and
// is hidden again on return.
int Frage(const std::string& zeile, const std::vector<std::string>& knoepfe) {
  g_letzte_zeile = zeile;
  const int n = static_cast<int>(knoepfe.size());
  const Fenster_Lage f = Frage_Fenster(zeile, n);
  Open_Text_Win(Fenster_Meldung, f.x0, f.y0, f.breite, f.hoehe, kGrund, extended);
  g::SetColor(kText);
  // Needed after Frage_Fenster, which leaves the text aligned left and top for its measuring.
  Textstil(5, g::CenterText, g::CenterText);
  for (size_t k = 0; k < f.zeilen.size(); ++k)
    Fett_Begrenzt(f.x0 + 2, f.y0 + 2, f.x0 + f.breite - 5, f.y0 + f.hoehe - 5,
                  f.x0 + f.breite / 2, f.y0 + 24 + kFrage_Zeilenabstand * static_cast<int>(k),
                  f.zeilen[k]);
  for (int k = 0; k < n; ++k) Knopf_Zeichnen(Frage_Knopf(zeile, n, k), knoepfe[k]);
  Beobachten("frage");
  MouseHer();
  Entprellen();
  int wahl = -1;
  while (wahl < 0) {
    int taste = 0;
    const Ereignis e = Warten(taste);
    if (e == Ereignis::Taste) {
      // Enter takes the first button and Esc the last, so the order in knoepfe decides what these
      // keys mean. With a single button both return 0.
      if (taste == g::kEnter) wahl = 0;
      if (taste == g::kEsc) wahl = n - 1;
      // A button's first letter chooses it: j, n, a for "Ja", "Nein", "Abbrechen".
      for (int k = 0; k < n && wahl < 0; ++k)
        if (!knoepfe[k].empty() && std::toupper(static_cast<unsigned char>(knoepfe[k][0])) ==
                                       std::toupper(static_cast<unsigned char>(taste)))
          wahl = k;
    } else if (e == Ereignis::Klick) {
      // The rectangles are computed from the same zeile and n as when they were drawn. They lie 10
      // pixels apart, so at most one can match.
      for (int k = 0; k < n; ++k)
        if (Innen(Frage_Knopf(zeile, n, k))) wahl = k;
    }
  }
  Entprellen();
  MouseWeg();
  Close_Text_Win(Fenster_Meldung, f.x0, f.y0);
  return wahl;
}

// With one button there is nothing to tell apart, so the result is dropped.
void Meldung(const std::string& zeile) { Frage(zeile, {"OK"}); }

// Name entry -------------------------------------------------------------------------------------

bool Namen_Eingeben(const std::string& titel, std::string& name, size_t max_laenge) {
  // Limited before the cast, because 300 would otherwise wrap round to 44 in a uint8_t.
  const uint8_t laenge = static_cast<uint8_t>(std::min<size_t>(max_laenge, 255));
  // Editing happens on a copy, so name keeps its old value when the entry is cancelled or left
  // empty.
  std::string text = name.substr(0, laenge);
  // The dialog hides the cursor itself and hands it back shown.
  MouseHer();
  const bool ok = Zeile_Eingeben(static_cast<int16_t>(x / 4 + 50), titel, text, E_String, laenge);
  MouseWeg();
  // Blanks count for nothing in a name: the line keeps the cells of characters taken out.
  std::string s;
  // Blanks inside the name go as well: "A B" becomes "AB".
  for (char c : text)
    if (c != ' ') s += c;
  // An entry made up of blanks alone is treated like a cancelled one.
  if (!ok || s.empty()) return false;
  name = s;
  return true;
}

// List -------------------------------------------------------------------------------------------

Liste_Lage Liste_Lage_Holen() {
  // Drawing and hit testing share this one layout. The rows begin 36 below the window's top and
  // "Abbrechen" starts 12 pixels under the last row, so a change to either offset must be matched
  // in hoehe.
  Liste_Lage l;
  l.breite = 300;
  l.hoehe = static_cast<int16_t>(40 + Liste_Zeilen * Menue_Zeilenhoehe + 44);
  l.x0 = static_cast<int16_t>(Arbeit_Links + (x - Arbeit_Links - l.breite) / 2);
  l.y0 = static_cast<int16_t>(Kopf_Hoehe + 20);
  l.zeile_y0 = static_cast<int16_t>(l.y0 + 36);
  const int16_t rx = static_cast<int16_t>(l.x0 + l.breite - 34);
  l.hoch = {rx, l.zeile_y0, static_cast<int16_t>(rx + 24), static_cast<int16_t>(l.zeile_y0 + 24)};
  // First pixel below the rows; the lower scroll button ends one above it, flush with the last
  // row.
  const int16_t unten = static_cast<int16_t>(l.zeile_y0 + Liste_Zeilen * Menue_Zeilenhoehe);
  l.runter = {rx, static_cast<int16_t>(unten - 25), static_cast<int16_t>(rx + 24),
              static_cast<int16_t>(unten - 1)};
  const int16_t ax = static_cast<int16_t>(l.x0 + (l.breite - 100) / 2);
  l.abbrechen = {ax, static_cast<int16_t>(l.y0 + l.hoehe - 36), static_cast<int16_t>(ax + 99),
                 static_cast<int16_t>(l.y0 + l.hoehe - 12)};
  return l;
}

namespace {

// Clears the whole pane first, so nothing of the previous position shows through when fewer
// entries are left than rows. The cursor must be hidden while this draws.
void Liste_Zeilen_Zeichnen(const Liste_Lage& l, const std::vector<std::string>& e, int erste) {
  g::SetFillStyle(g::SolidFill, 0);
  g::Bar(l.x0 + 10, l.zeile_y0, l.hoch.x0 - 6, l.zeile_y0 + Liste_Zeilen * Menue_Zeilenhoehe - 1);
  g::SetColor(kText);
  Textstil(5, g::LeftText, g::CenterText);
  // A long name ends at the edge of the rows, before the scroll buttons.
  for (int k = 0; k < Liste_Zeilen && erste + k < static_cast<int>(e.size()); ++k) {
    const int y0 = l.zeile_y0 + k * Menue_Zeilenhoehe;
    Fett_Begrenzt(l.x0 + 10, y0, l.hoch.x0 - 6, y0 + Menue_Zeilenhoehe - 1, l.x0 + 16,
                  y0 + Menue_Zeilenhoehe / 2, e[erste + k]);
  }
}

}  // namespace

// Returns the index into eintraege, or -1 when cancelled by Esc or the button. The cursor is
// expected hidden on entry and is hidden again on return.
int Liste_Waehlen(const std::string& titel, const std::vector<std::string>& eintraege) {
  const Liste_Lage l = Liste_Lage_Holen();
  const int n = static_cast<int>(eintraege.size());
  // Highest first row that still fills the pane: 25 entries over 10 rows would give 15. A short or
  // empty list gives 0, which also keeps the bounds of std::clamp below in order.
  const int letzte_erste = std::max(0, n - Liste_Zeilen);
  int erste = 0;
  Open_Text_Win(Fenster_Liste, l.x0, l.y0, l.breite, l.hoehe, kGrund, extended);
  g::SetColor(kText);
  Textstil(5, g::CenterText, g::CenterText);
  Fett_Begrenzt(l.x0 + 2, l.y0 + 2, l.x0 + l.breite - 5, l.zeile_y0 - 1, l.x0 + l.breite / 2,
                l.y0 + 18, titel);
  Knopf_Zeichnen(l.hoch, "");
  Knopf_Zeichnen(l.runter, "");
  g::SetColor(kText);
  // Arrow heads on the scroll buttons.
  const int hx = (l.hoch.x0 + l.hoch.x1) / 2;
  // Six lines, from 1 to 11 pixels wide, build each head from its tip: downwards on the upper
  // button, upwards on the lower.
  for (int d = 0; d < 6; ++d) {
    g::Line(hx - d, l.hoch.y0 + 7 + d, hx + d, l.hoch.y0 + 7 + d);
    g::Line(hx - d, l.runter.y1 - 8 - d, hx + d, l.runter.y1 - 8 - d);
  }
  Knopf_Zeichnen(l.abbrechen, "Abbrechen");
  Liste_Zeilen_Zeichnen(l, eintraege, erste);
  Beobachten("liste");
  MouseHer();
  Entprellen();
  // -2 stands for "still open", since -1 is already the result for cancelling.
  int wahl = -2;
  while (wahl == -2) {
    int taste = 0;
    const Ereignis e = Warten(taste);
    int neu_erste = erste;
    if (e == Ereignis::Taste) {
      if (taste == g::kEsc) wahl = -1;
      if (taste == 256 + g::kUp) neu_erste = erste - 1;
      if (taste == 256 + g::kDown) neu_erste = erste + 1;
      if (taste == 256 + g::kPgUp) neu_erste = erste - Liste_Zeilen;
      if (taste == 256 + g::kPgDn) neu_erste = erste + Liste_Zeilen;
    } else if (e == Ereignis::Klick) {
      if (Innen(l.abbrechen)) {
        wahl = -1;
      } else if (Innen(l.hoch)) {
        neu_erste = erste - 1;
      } else if (Innen(l.runter)) {
        neu_erste = erste + 1;
      } else if (mx > l.x0 + 10 && mx < l.hoch.x0 - 6 && my >= l.zeile_y0 &&
                 my < l.zeile_y0 + Liste_Zeilen * Menue_Zeilenhoehe) {
        // Rows on screen are counted from the scroll position. Empty rows below a short list give
        // a k of n or more and are ignored.
        const int k = erste + (my - l.zeile_y0) / Menue_Zeilenhoehe;
        if (k < n) wahl = k;
      }
      // Waiting here makes a held scroll button move the list by one line per press. If a choice
      // was made, the call after the loop does this instead.
      if (wahl == -2) Entprellen();
    }
    // Keys and buttons may ask for positions past either end; they are brought back here, and a
    // request that changes nothing causes no redraw.
    neu_erste = std::clamp(neu_erste, 0, letzte_erste);
    if (neu_erste != erste) {
      erste = neu_erste;
      MouseWeg();
      Liste_Zeilen_Zeichnen(l, eintraege, erste);
      MouseHer();
    }
  }
  // As with the menu, the choosing press is used up before the window goes.
  Entprellen();
  MouseWeg();
  Close_Text_Win(Fenster_Liste, l.x0, l.y0);
  return wahl;
}

}  // namespace farnwerk
