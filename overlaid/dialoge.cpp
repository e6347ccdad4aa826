// The property dialogs: reference region, probability (with the lock dialog), colour, one
// coefficient, and the working region's name.
//
//   Colours, locks, switch elements  Schalter, DipSchalter, Dialoge_Start
//   The common frame                Warte_auf_Taste, Beenden_zeichnen, Abbrechen_OK_zeichnen
//   Reference region                Bezugsbereich_aendern
//   Probability and locks           Sperren, Wahrscheinlichkeit_aendern
//   Colour                          Funktionsfarbe
//   Name and coefficient            Zeile_Eingeben, MRFS_Name_aendern, Koeffizient_aendern
#include "overlaid/dialoge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "screen/layout.h"
#include "screen/textfenster.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "mouse/mymouse.h"
#include "overlaid/ifs_gedit.h"
#include "overlaid/kopfleiste.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "transforms/ziehen.h"
#include "screen/ansicht.h"

namespace farnwerk {

namespace pf = platform;

// Colours, locks, switch elements ----------------------------------------------------------------

// Light grey window, black text and outlines, a near-black edit frame (built-in colour table:
// 0 white .. 63 black).
Dialoge_Zustand Dialoge;

namespace {

constexpr uint8_t kKnopf = 70;        // face of the action buttons
constexpr uint8_t kKnopf_S = 25;      // face of the lock button
constexpr uint8_t kSchalter_aus = 3;  // face of a released switch
constexpr uint8_t kHebel_zu = 70;     // lever of a locked function
constexpr uint8_t kHebel_auf = 2;     // lever of an unlocked one
constexpr uint8_t kSchlitz = 45;      // slot of a switch of an existing function
constexpr uint8_t kSchlitz_leer = 18; // slot and lever of a switch without function

void Flaeche(int x1, int y1, int x2, int y2, int farbe) {
  pf::SetFillStyle(pf::SolidFill, farbe);
  pf::Bar(x1, y1, x2, y2);
}

void Fett_Mitte(int px, int py, const std::string& text, int groesse) {
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, groesse);
  pf::SetTextJustify(pf::CenterText, pf::CenterText);
  pf::OutTextXY(px, py, text);
  pf::OutTextXY(px + 1, py, text);
}

Funktions_Rec* Aktive_Funktion() {
  if (Anzahl_Bereiche == 0 || Arbeitsbereich == nullptr) return nullptr;
  if (Aktiver_Bereich < 1 || Aktiver_Bereich > 15) return nullptr;
  const uint8_t j = Aktive_Fkt[Aktiver_Bereich];
  if (j < 1 || j > Arbeitsbereich->Anzahl_Fkt || j > 15) return nullptr;
  return Arbeitsbereich->Funktion[j];
}

}  // namespace

void Schalter(int16_t x0, int16_t y0, bool an, char letter) {
  Flaeche(x0, y0, x0 + 50, y0 + 30, F_Text);
  // Released: the face stands up-left with the outline as its shadow; pressed: sunk down-right.
  if (an)
    Flaeche(x0 + 4, y0 + 4, x0 + 47, y0 + 27, kKnopf);
  else
    Flaeche(x0 + 2, y0 + 2, x0 + 45, y0 + 25, kSchalter_aus);
  pf::SetColor(F_Text);
  const int d = an ? 2 : 0;
  Fett_Mitte(x0 + 24 + d, y0 + 13 + d, std::string(1, letter), 6);
}

void DipSchalter(int16_t x0, int16_t y0, bool aktiv, bool gesperrt) {
  Flaeche(x0, y0, x0 + 20, y0 + 40, F_Text);
  Flaeche(x0 + 3, y0 + 3, x0 + 17, y0 + 37, aktiv ? kSchlitz : kSchlitz_leer);
  const int farbe = !aktiv ? kSchlitz_leer + 8 : gesperrt ? kHebel_zu : kHebel_auf;
  if (gesperrt)
    Flaeche(x0 + 5, y0 + 5, x0 + 15, y0 + 18, farbe);
  else
    Flaeche(x0 + 5, y0 + 22, x0 + 15, y0 + 35, farbe);
}

void Dialoge_Start() { Dialoge = Dialoge_Zustand{}; }

// The common frame -------------------------------------------------------------------------------

namespace {

struct Knopf {
  int x1, y1, x2, y2;  // outline, relative to the window corner
};

struct Dialog {
  uint8_t Nummer = 2;
  uint8_t Hilfe = 255;  // the topic F1 shows in the edit line; 255: none
  bool breit = false;   // the edit line spans the window (a long text scrolls in it)
  int winx = 0, winy = 0, B = 0, H = 0;
  int16_t alt_mx = 0, alt_my = 0;
  pf::TextSettingsType schrift{};
  pf::FillSettingsType fuellung{};
  int farbe = 0;

  // Remembers the cursor, hides it and opens the window with its title (CP437). False when the window
  // could not be opened (no store block or heap for its background): then nothing was drawn,
  // and the dialog must not draw either, since nothing could put the screen back.
  bool Oeffnen(const std::string& titel) {
    alt_mx = mx;
    alt_my = my;
    pf::GetTextSettings(schrift);
    pf::GetFillSettings(fuellung);
    farbe = pf::GetColor();
    MouseWeg();
    Open_Text_Win(Nummer, static_cast<uint16_t>(winx), static_cast<uint16_t>(winy),
                  static_cast<uint16_t>(B), static_cast<uint16_t>(H), F_Fenster, extended);
    if (Fenster[Nummer].Handle == 0) return false;
    Edit_Neue_Zeile();
    pf::SetColor(F_Text);
    Fett_Mitte(winx + B / 2, winy + 20, titel, 6);
    return true;
  }

  void Knopf_zeichnen(const Knopf& k, int gesicht, const std::string& text, int tx, int ty) const {
    Flaeche(winx + k.x1, winy + k.y1, winx + k.x2, winy + k.y2, F_Text);
    Flaeche(winx + k.x1 + 2, winy + k.y1 + 2, winx + k.x2 - 5, winy + k.y2 - 5, gesicht);
    pf::SetColor(F_Text);
    Fett_Mitte(winx + tx, winy + ty, text, 5);
  }

  bool Auf(const Knopf& k) const {
    return winx + k.x1 < mx && mx < winx + k.x2 && winy + k.y1 < my && my < winy + k.y2;
  }

  void Cursor_setzen(int px, int py) const {
    mx = static_cast<int16_t>(px);
    my = static_cast<int16_t>(py);
    Fenster_Bereich();
  }

  void Fenster_Bereich() const {
    SetMouseBereich(static_cast<uint16_t>(winx), static_cast<uint16_t>(winy),
                    static_cast<uint16_t>(winx + B), static_cast<uint16_t>(winy + H));
  }

  // Closes the window and hands back the cursor where it was, confined to the screen again.
  void Schliessen(bool zeigen) const {
    Entprellen();
    MouseWeg();
    Close_Text_Win(Nummer, static_cast<uint16_t>(winx), static_cast<uint16_t>(winy));
    mx = alt_mx;
    my = alt_my;
    SetMouseBereich(0, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    pf::SetTextStyle(schrift.font, schrift.direction, schrift.charsize);
    pf::SetTextJustify(schrift.horiz, schrift.vert);
    pf::SetFillStyle(fuellung.pattern, fuellung.color);
    pf::SetColor(farbe);
    if (zeigen) MouseHer();
  }
};

// Waits for a press (0, its position in mx, my) or a key (its code, Taste_Lesen's form).
int Warte_auf_Taste() {
  for (;;) {
    Mouse_bewegen();
    if (ButtonPressed()) return 0;
    if (const int taste = Taste_Lesen()) return taste;
  }
}

// The bottom rows: one wide "Beenden", or "Abbrechen" left of "OK". Each draws its buttons and
// hands them back for the hit tests.
Knopf Beenden_zeichnen(const Dialog& d) {
  const Knopf beenden{50, d.H - 50, d.B - 50, d.H - 20};
  d.Knopf_zeichnen(beenden, kKnopf, "Beenden", d.B / 2, d.H - 37);
  return beenden;
}

void Abbrechen_OK_zeichnen(const Dialog& d, Knopf& abbrechen, Knopf& ok) {
  abbrechen = {20, d.H - 50, d.B / 2 - 10, d.H - 20};
  ok = {d.B / 2 + 10, d.H - 50, d.B - 20, d.H - 20};
  d.Knopf_zeichnen(abbrechen, kKnopf, "Abbrechen", d.B / 4, d.H - 37);
  d.Knopf_zeichnen(ok, kKnopf, "OK", 3 * (d.B / 4), d.H - 37);
}

}  // namespace

// Reference region -------------------------------------------------------------------------------

void Bezugsbereich_aendern() {
  Funktions_Rec* F = Aktive_Funktion();
  if (F == nullptr) return;
  Dialog d;
  d.Nummer = 2;
  d.winx = 150;
  d.winy = 160;
  d.B = 400;
  d.H = 180 + 50 * ((Anzahl_Bereiche - 1) / 5);
  if (!d.Oeffnen(pf::Cp437("Funktion bezieht sich auf Bereich:"))) {
    MouseHer();
    return;
  }
  const Knopf beenden = Beenden_zeichnen(d);

  auto ecke_x = [&](int i) { return d.winx + 37 + 68 * ((i - 1) % 5); };
  auto ecke_y = [&](int i) { return d.winy + 60 + 50 * ((i - 1) / 5); };
  const char R = F->Bereich;
  int N = 0;
  for (int i = 1; i <= Anzahl_Bereiche; ++i) {
    const char L = Get_Bereichsnummer(static_cast<uint8_t>(i));
    Schalter(static_cast<int16_t>(ecke_x(i)), static_cast<int16_t>(ecke_y(i)), L == R, L);
    if (L == R) N = i;
  }

  d.Cursor_setzen(d.winx + (3 * d.B) / 4, d.winy + d.H - 40);
  MouseHer();
  // The click that opened the dialog must not count inside it.
  Entprellen();
  for (;;) {
    const int taste = Warte_auf_Taste();
    if (taste == pf::kEnter) break;
    if (taste == pf::kEsc) {
      F->Bereich = R;  // the reference the function had
      break;
    }
    if (taste != 0) continue;
    if (d.Auf(beenden)) break;
    for (int i = 1; i <= Anzahl_Bereiche; ++i) {
      if (!(ecke_x(i) < mx && mx < ecke_x(i) + 50 && ecke_y(i) < my && my < ecke_y(i) + 30))
        continue;
      const char L = Get_Bereichsnummer(static_cast<uint8_t>(i));
      F->Bereich = L;
      MouseWeg();
      if (N != 0)
        Schalter(static_cast<int16_t>(ecke_x(N)), static_cast<int16_t>(ecke_y(N)), false,
                 Get_Bereichsnummer(static_cast<uint8_t>(N)));
      Schalter(static_cast<int16_t>(ecke_x(i)), static_cast<int16_t>(ecke_y(i)), true, L);
      N = i;
      MouseHer();
    }
    Entprellen();
  }
  d.Schliessen(true);
}

// Probability and locks --------------------------------------------------------------------------

namespace {

// Below this the rest left to the unlocked functions counts as nothing.
constexpr double kKein_Rest = 1e-9;

// The edit box of the dialogs with an edit line; the line stands at (winx + 50, winy + 70).
// The edit line's cells: from x0, so many cells; the box lies 5 pixels around them.
int Editfeld_X(const Dialog& d) { return d.winx + (d.breit ? 20 : 50); }
int Editfeld_Zellen(const Dialog& d, uint8_t Laenge) {
  if (!d.breit) return Laenge;
  return std::min<int>(Laenge, (d.B - 40) / std::max<int>(1, Edit_Zellbreite()));
}

void Editkasten(const Dialog& d) {
  pf::SetColor(F_Linie);
  if (d.breit)
    pf::Rectangle(d.winx + 15, d.winy + 55, d.winx + d.B - 15, d.winy + 75);
  else
    pf::Rectangle(d.winx + 45, d.winy + 55, d.winx + 195, d.winy + 75);
}

void Editfeld_loeschen(const Dialog& d) {
  MouseWeg();
  if (d.breit)
    Flaeche(d.winx + 20, d.winy + 56, d.winx + d.B - 20, d.winy + 74, F_Fenster);
  else
    Flaeche(d.winx + 50, d.winy + 56, d.winx + 190, d.winy + 74, F_Fenster);
}

// Edits T until a mouse button goes down (then waits for its release), Enter or Esc; returns
// Edit's code.
int16_t Editieren(const Dialog& d, std::string& T, uint8_t Modus, uint8_t Laenge = 12) {
  Editfeld_loeschen(d);
  int16_t Code = 0;
  for (;;) {
    Edit(T, Modus, Laenge, static_cast<int16_t>(Editfeld_X(d)), static_cast<int16_t>(d.winy + 70),
         F_Text, F_Fenster, Code, static_cast<uint8_t>(Editfeld_Zellen(d, Laenge)));
    if (Code != E_Hilfe) break;
    if (d.Hilfe == 255) continue;
    // The help window's button lies outside the dialog: the cursor is free while it is open.
    SetMouseBereich(0, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    Hilfe_Zeigen(d.Hilfe);
    d.Fenster_Bereich();
  }
  if (Code == E_Maus) Entprellen();
  return Code;
}

std::string Zahl_Text(double v) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%12.10f", v);
  return buf;
}

// The largest probability the active function a may take: what the other locked functions
// leave of 1, so that no function is scaled below 0.
double Hoechstens(const Bereichs_Rec& B, uint8_t a) {
  const int n = B.Anzahl_Fkt > 15 ? 15 : B.Anzahl_Fkt;
  double s = 0;
  for (int i = 1; i <= n; ++i)
    if (i != a && Sperre[i] && B.Funktion[i] != nullptr) s += double(B.Funktion[i]->Wahrscheinlichkeit);
  return std::clamp(1.0 - s, 0.0, 1.0);
}

// Sets the active function a to the value of T and scales the unlocked functions so that the
// sum stays 1. A value below 0 or above what the locks leave is refused: false, nothing changed.
bool Anwenden(Bereichs_Rec& B, uint8_t a, const std::string& T) {
  const int n = B.Anzahl_Fkt > 15 ? 15 : B.Anzahl_Fkt;
  double neu = 0;
  Edit_Zahl(T, E_Real, neu);  // not a number: 0
  if (!(neu >= 0.0 && neu <= Hoechstens(B, a) + kKein_Rest)) return false;
  Sperre[a] = true;
  auto gesperrt_summe = [&]() {
    double s = 0;
    for (int i = 1; i <= n; ++i)
      if (Sperre[i] && B.Funktion[i] != nullptr) s += double(B.Funktion[i]->Wahrscheinlichkeit);
    return s;
  };
  const double P_alt = 1.0 - gesperrt_summe();
  B.Funktion[a]->Wahrscheinlichkeit = real(neu);
  const double P_neu = 1.0 - gesperrt_summe();

  int frei = 0;
  for (int i = 1; i <= n; ++i) frei += !Sperre[i] && B.Funktion[i] != nullptr;
  // With nothing left to scale (every unlocked function at 0, or all of them locked) the
  // unlocked functions share the rest equally; a rest that is not positive leaves them at 0.
  const bool teilen = P_alt < kKein_Rest && P_alt > -kKein_Rest;
  const double anteil = frei > 0 && P_neu > 0 ? P_neu / frei : 0.0;
  for (int i = 1; i <= n; ++i) {
    Funktions_Rec* G = B.Funktion[i];
    if (Sperre[i] || G == nullptr) continue;
    // A rest a rounding below 0 leaves the functions at 0, never negative.
    G->Wahrscheinlichkeit =
        real(std::max(0.0, teilen ? anteil : double(G->Wahrscheinlichkeit) * P_neu / P_alt));
  }
  return true;
}

// The line under the edit box that says which values the dialog takes (empty: cleared).
void Bereich_Zeile(const Dialog& d, const std::string& text) {
  MouseWeg();
  Flaeche(d.winx + 10, d.winy + 80, d.winx + d.B - 75, d.winy + 104, F_Fenster);
  if (!text.empty()) {
    pf::SetColor(F_Text);
    Fett_Mitte(d.winx + (d.B - 65) / 2, d.winy + 92, text, 5);
  }
}

}  // namespace

void Sperren() {
  if (Arbeitsbereich == nullptr) return;
  Dialog d;
  d.Nummer = 3;
  d.winx = x / 4 + 100;
  d.winy = 250;
  d.B = 400;
  d.H = 160;
  if (!d.Oeffnen(pf::Cp437("Funktion gegen Udate sperren:"))) return;
  const Knopf ok{20, d.H - 50, d.B - 20, d.H - 20};
  d.Knopf_zeichnen(ok, kKnopf, "OK", d.B / 2, d.H - 37);
  d.Cursor_setzen(d.winx + d.B / 2, d.winy + d.H - 35);
  MouseHer();
  Entprellen();

  const int n = Arbeitsbereich->Anzahl_Fkt > 15 ? 15 : Arbeitsbereich->Anzahl_Fkt;
  auto sx = [&](int i) { return d.winx + 12 + 24 * (i - 1); };
  MouseWeg();
  for (int i = 1; i <= 15; ++i)
    DipSchalter(static_cast<int16_t>(sx(i)), static_cast<int16_t>(d.winy + 50), i <= n, Sperre[i]);
  MouseHer();

  bool vorher[16];
  for (int i = 0; i < 16; ++i) vorher[i] = Sperre[i];
  for (;;) {
    const int taste = Warte_auf_Taste();
    if (taste == pf::kEnter) break;
    if (taste == pf::kEsc) {
      for (int i = 0; i < 16; ++i) Sperre[i] = vorher[i];
      break;
    }
    if (taste != 0) continue;
    Entprellen();
    if (d.winy + 50 < my && my < d.winy + 90) {
      for (int i = 1; i <= n; ++i) {
        if (!(sx(i) < mx && mx < sx(i) + 20)) continue;
        Sperre[i] = my < d.winy + 70;
        MouseWeg();
        DipSchalter(static_cast<int16_t>(sx(i)), static_cast<int16_t>(d.winy + 50), true, Sperre[i]);
        MouseHer();
      }
    }
    if (d.Auf(ok)) break;
  }
  // The probability dialog's edit line shows the cursor again.
  d.Schliessen(false);
}

void Wahrscheinlichkeit_aendern() {
  Funktions_Rec* F = Aktive_Funktion();
  if (F == nullptr) return;
  for (bool& s : Sperre) s = false;
  Dialog d;
  d.Nummer = 2;
  d.winx = x / 4 + 50;
  d.winy = 160;
  d.B = 300;
  d.H = 160;
  d.Hilfe = Hilfe_Wahrscheinlichkeit;
  if (!d.Oeffnen(pf::Cp437("Wahrscheinlichkeit ändern:"))) {
    MouseHer();
    return;
  }
  Knopf abbrechen, ok;
  Abbrechen_OK_zeichnen(d, abbrechen, ok);
  const Knopf s{d.B - 70, d.H - 115, d.B - 20, d.H - 65};
  d.Knopf_zeichnen(s, kKnopf_S, "S", d.B - 45, d.H - 90);
  Entprellen();

  std::string T = Zahl_Text(double(F->Wahrscheinlichkeit));
  Editkasten(d);
  d.Cursor_setzen(d.winx + 4 * (d.B / 5), d.winy + d.H - 40);

  const uint8_t a = Aktive_Fkt[Aktiver_Bereich];
  for (;;) {
    // Enter takes the line as "OK" does, Esc drops it as "Abbrechen" does.
    const int16_t Code = Editieren(d, T, E_Real);
    const bool maus = Code == E_Maus;
    if (maus && d.Auf(s)) {
      Sperren();
      d.Fenster_Bereich();
      continue;
    }
    if (Code == E_Esc || (maus && d.Auf(abbrechen))) break;
    if (Code == E_Enter || d.Auf(ok)) {
      if (!Anwenden(*Arbeitsbereich, a, T)) {
        // Rounded down, so that the bound as shown is taken.
        const double h = std::floor(Hoechstens(*Arbeitsbereich, a) * 1e4) / 1e4;
        char bis[32];
        std::snprintf(bis, sizeof bis, "%.4f", h);
        std::string b = bis;
        while (b.back() == '0') b.pop_back();
        if (b.back() == '.') b.pop_back();
        Bereich_Zeile(d, pf::Cp437("Nur Werte von 0 bis " + b));
        continue;
      }
      if (Fkt_scroll) {
        MouseWeg();
        for (int i = 1; i <= Arbeitsbereich->Anzahl_Fkt && i <= 15; ++i)
          if (Arbeitsbereich->Funktion[i] != nullptr)
            update_pF(*Arbeitsbereich->Funktion[i], i == a);
      }
      break;
    }
  }
  d.Schliessen(true);
}

// Colour -----------------------------------------------------------------------------------------

namespace {

// The 3-pixel frame around the square of colour c + 64 (lines are one pixel wide here, so
// three nested rectangles).
void Farbrahmen(const Dialog& d, int c, int farbe) {
  const int x1 = d.winx + 18 + 25 * (c % 16), y1 = d.winy + 38 + 25 * (c / 16);
  pf::SetColor(farbe);
  for (int k = -1; k <= 1; ++k) pf::Rectangle(x1 - k, y1 - k, x1 + 24 + k, y1 + 24 + k);
}

}  // namespace

void Funktionsfarbe() {
  Funktions_Rec* F = Aktive_Funktion();
  if (F == nullptr) return;
  Dialog d;
  d.Nummer = 2;
  d.winx = 150;
  d.winy = 160;
  d.B = 440;
  d.H = 400;
  if (!d.Oeffnen(pf::Cp437("Farbe der Funktion:"))) {
    MouseHer();
    return;
  }
  const Knopf beenden = Beenden_zeichnen(d);
  for (int i = 0; i <= 191; ++i) {
    const int qx = d.winx + 20 + 25 * (i % 16), qy = d.winy + 40 + 25 * (i / 16);
    Flaeche(qx, qy, qx + 20, qy + 20, i + 64);
  }
  // A colour below 64 has no square: no frame then (it would land outside the window), and the
  // colour stays unless one is chosen.
  int c = F->Farbe >= 64 ? F->Farbe - 64 : -1;
  if (c >= 0) Farbrahmen(d, c, F_Text);

  d.Cursor_setzen(d.winx + 2 * (d.B / 3), d.winy + d.H - 40);
  MouseHer();
  Entprellen();
  const int c_alt = c;
  for (;;) {
    const int taste = Warte_auf_Taste();
    if (taste == pf::kEnter) break;
    if (taste == pf::kEsc) {
      c = c_alt;
      break;
    }
    if (taste != 0) continue;
    if (d.Auf(beenden)) break;
    if (d.winx + 20 < mx && mx < d.winx + 415 && d.winy + 40 < my && my < d.winy + 335) {
      MouseWeg();
      if (c >= 0) Farbrahmen(d, c, F_Fenster);
      c = ((my - d.winy - 40) / 25) * 16 + (mx - d.winx - 20) / 25;
      Farbrahmen(d, c, F_Linie);
      MouseHer();
    }
    Entprellen();
  }
  if (c >= 0) F->Farbe = static_cast<uint8_t>(c + 64);
  pf::SetLineStyle(pf::SolidLn, 0, pf::NormWidth);
  d.Schliessen(true);
}

// Name and coefficient ---------------------------------------------------------------------------

bool Zeile_Eingeben(int16_t winx, const std::string& titel, std::string& T, uint8_t Modus,
                    uint8_t Laenge, uint8_t hilfe) {
  Dialog d;
  d.Nummer = 2;
  d.Hilfe = hilfe;
  d.breit = Laenge > 12;
  d.winx = winx;
  d.winy = 160;
  d.B = 300;
  d.H = 160;
  if (!d.Oeffnen(titel)) {
    MouseHer();
    return false;
  }
  Knopf abbrechen, ok;
  Abbrechen_OK_zeichnen(d, abbrechen, ok);
  Entprellen();
  Editkasten(d);
  d.Cursor_setzen(d.winx + 4 * (d.B / 5), d.winy + d.H - 40);
  if (Fenster_Beobachter != nullptr) Fenster_Beobachter("zeile");
  std::string text = T;
  bool angenommen = false;
  for (;;) {
    const int16_t Code = Editieren(d, text, Modus, Laenge);
    if (Code == E_Esc) break;
    if (Code == E_Enter || d.Auf(ok)) {
      angenommen = true;
      break;
    }
    if (d.Auf(abbrechen)) break;
  }
  d.Schliessen(true);
  if (angenommen) T = text;
  return angenommen;
}

namespace {

// A coefficient as text: as many decimals (up to 10) as fit the 12 characters of the line.
std::string Koeff_Zahl_Text(double v) {
  for (int stellen = 10; stellen > 0; --stellen) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", stellen, v);
    if (std::string(buf).size() <= 12) return buf;
  }
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

real& Koeffizient(Lin_Koeff& K, uint8_t k) {
  switch (k) {
    case 0: return K.a;
    case 1: return K.b;
    case 2: return K.c;
    case 3: return K.d;
    case 4: return K.e;
    default: return K.f;
  }
}

}  // namespace

void MRFS_Name_aendern() {
  if (Anzahl_Bereiche == 0 || Arbeitsbereich == nullptr) return;
  std::string T = Arbeitsbereich->Name.str();
  if (!Zeile_Eingeben(150, pf::Cp437("Name des IFS-Bereiches:"), T, E_String, 12)) return;
  Arbeitsbereich->Name.set(T);
  // The name stands in the title box.
  MouseWeg();
  Titelkasten();
  Titel_zeigen(Arbeitsbereich->Buchstabe, Arbeitsbereich->Name.str());
  MouseHer();
}

bool Koeffizient_aendern(uint8_t k) {
  Funktions_Rec* F = Aktive_Funktion();
  if (F == nullptr || !F->Linear || F->Lin == nullptr || k > 5) return false;
  const std::string vorher = Koeff_Zahl_Text(double(Koeffizient(*F->Lin, k)));
  std::string T = vorher;
  const std::string titel = std::string("Koeffizient ") + char('a' + k) + " ändern:";
  if (!Zeile_Eingeben(static_cast<int16_t>(x / 4 + 50), pf::Cp437(titel), T, E_Real, 12,
                      Hilfe_Koeffizienten))
    return false;
  double v = 0;
  // An unchanged text keeps the exact value (the text may be rounded); a text that is no
  // number changes nothing.
  if (T == vorher || !Edit_Zahl(T, E_Real, v)) return false;

  const uint8_t r = Aktiver_Bereich, j = Aktive_Fkt[r];
  MouseWeg();
  Fktrahmen_zeichnen(r, j, false, false, true);
  Koeffizient(*F->Lin, k) = real(v);
  Fkt_Punkte_berechnen(r, j);
  Wahrscheinlichkeiten_berechnen();
  Rueck_Art = 3;  // a function changed
  Arbeitsbereich_zeichnen(r, j, true, true);
  MouseHer();
  return true;
}

}  // namespace farnwerk
