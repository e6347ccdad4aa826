// IFS_GEDIT: the dialogs' line editor. An insert editor over fixed cells: every change
// redraws the whole line inside a clipped viewport around the cells, so glyphs wider than a
// cell never leave traces outside the field.
#include "overlaid/ifs_gedit.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "mouse/mymouse.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"

namespace farnwerk {

std::string OLDTEXT;

namespace pf = platform;

namespace {

constexpr int kGroesse = 5;   // small font size of the line
constexpr int kOben = 13;     // cell rows above the baseline
constexpr int kUnten = 3;     // and below it

void Schrift() {
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, kGroesse);
  pf::SetTextJustify(pf::LeftText, pf::BottomText);
}

std::string Ohne_Blanks_Rechts(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Where the last call stopped on a mouse button, so that the next call for the same line goes
// on from there instead of selecting the text again.
struct Fortsetzung {
  bool gueltig = false;
  int X = 0, Y = 0;
  std::string S;
  size_t p = 0;
  size_t erstes = 0;   // the first character shown
  bool alles = false;  // the line was still selected (left for help)
  bool klick = false;  // left for a click, not for help
};
Fortsetzung g_weiter;

struct Zeile {
  std::string T;       // the text, at most Laenge characters
  size_t p = 0;        // the cursor: the number of characters before it
  bool alles = false;  // the whole text is selected
  int X = 0, Y = 0, w = 8, Laenge = 1;
  int Sichtbar = 1;    // cells shown; a longer text scrolls so the cursor stays in view
  size_t erstes = 0;   // the first character shown
  uint8_t Vorder = TEXTCOLOR, Hinter = BACKCOLOR;

  // Scrolls so that the cursor's cell is shown, and no more of the line's end is empty than
  // needed.
  void Einpassen() {
    if (Sichtbar >= Laenge) {  // the whole line fits: it never moves
      erstes = 0;
      return;
    }
    const size_t n = static_cast<size_t>(Sichtbar);
    if (p < erstes) erstes = p;
    if (p >= erstes + n) erstes = p - n + 1;
    const size_t rest = T.size() + 1 > n ? T.size() + 1 - n : 0;
    if (erstes > rest) erstes = rest;
  }

  // Clears the cells and draws the line, with the cursor when mit_Cursor. The cursor is hidden
  // meanwhile; the caller shows it again.
  void Zeichnen(bool mit_Cursor) {
    Einpassen();
    MouseWeg();
    pf::ViewPortType alt{};
    pf::GetViewSettings(alt);
    const int breite = w * Sichtbar;
    const size_t ende = std::min(T.size(), erstes + static_cast<size_t>(Sichtbar));
    pf::SetViewPort(X, Y - kOben, X + breite - 1, Y + kUnten, true);
    pf::SetFillStyle(pf::SolidFill, Hinter);
    pf::Bar(0, 0, breite - 1, kOben + kUnten);
    const bool invers = mit_Cursor && alles && !T.empty();
    if (invers) {
      pf::SetFillStyle(pf::SolidFill, Vorder);
      pf::Bar(0, 0, w * static_cast<int>(ende - erstes) - 1, kOben + kUnten);
    }
    pf::SetColor(invers ? Hinter : Vorder);
    for (size_t q = erstes; q < ende; ++q)
      if (T[q] != ' ') pf::OutTextXY(w * static_cast<int>(q - erstes), kOben, std::string(1, T[q]));
    if (mit_Cursor && !invers) {
      // A bar on the first column of the cell the next character goes into (glyphs start one
      // column in); on the last column when the line is full.
      const int cx = std::min(w * static_cast<int>(p - erstes), breite - 1);
      pf::SetColor(Vorder);
      pf::Line(cx, 1, cx, kOben + kUnten - 1);
    }
    pf::SetViewPort(alt.x1, alt.y1, alt.x2, alt.y2, alt.clip);
  }

  // The key k (a DOS code; 0 means an extended key, read next); false when it is refused.
  bool Taste(uint8_t k, uint8_t Modus) {
    if (k == pf::kBackspace) {
      if (alles) return Leeren();
      if (p == 0) return false;
      T.erase(--p, 1);
      return true;
    }
    if (k == 0) {
      switch (pf::ReadKey()) {
        case pf::kHome: p = 0; break;
        case pf::kEnd: p = T.size(); break;
        case pf::kLeft: p = alles ? 0 : p > 0 ? p - 1 : 0; break;
        case pf::kRight: p = alles ? T.size() : p < T.size() ? p + 1 : p; break;
        case pf::kDel:
          if (alles) return Leeren();
          if (p >= T.size()) return false;
          T.erase(p, 1);
          break;
        case pf::kF1: hilfe = true; return true;
        default: return true;  // other extended keys mean nothing here
      }
      alles = false;
      return true;
    }
    if (Modus == E_Real && k == ',') k = '.';  // the German decimal comma
    if (!Edit_Zeichen_Erlaubt(Modus, k)) return false;
    if (alles) Leeren();
    if (T.size() >= static_cast<size_t>(Laenge)) return false;
    T.insert(p++, 1, static_cast<char>(k));
    return true;
  }

  bool hilfe = false;  // F1 was pressed

  bool Leeren() {
    T.clear();
    p = 0;
    alles = false;
    return true;
  }
};

}  // namespace

void Edit_Neue_Zeile() { g_weiter = Fortsetzung{}; }

void IFS_GEdit_Start() {
  OLDTEXT.clear();
  Edit_Neue_Zeile();
}

int16_t Edit_Zellbreite() {
  pf::TextSettingsType alt{};
  pf::GetTextSettings(alt);
  Schrift();
  const int w = pf::TextWidth("9");
  pf::SetTextStyle(alt.font, alt.direction, alt.charsize);
  pf::SetTextJustify(alt.horiz, alt.vert);
  return static_cast<int16_t>(w);
}

void Edit(std::string& S, uint8_t Modus, uint8_t Laenge, int16_t X, int16_t Y, uint8_t Vorder,
          uint8_t Hinter, int16_t& Code, uint8_t Sichtbar) {
  OLDTEXT = S;
  if (Laenge < 1) Laenge = 1;
  pf::TextSettingsType schrift_alt{};
  pf::GetTextSettings(schrift_alt);
  const int farbe_alt = pf::GetColor();
  pf::FillSettingsType fuellung_alt{};
  pf::GetFillSettings(fuellung_alt);
  Schrift();

  Zeile z;
  z.X = X;
  z.Y = Y;
  z.w = pf::TextWidth("9");
  z.Laenge = Laenge;
  z.Sichtbar = Sichtbar == 0 || Sichtbar > Laenge ? Laenge : Sichtbar;
  z.Vorder = Vorder;
  z.Hinter = Hinter;
  z.T = Ohne_Blanks_Rechts(S.substr(0, Laenge));
  const bool weiter = g_weiter.gueltig && g_weiter.X == X && g_weiter.Y == Y && g_weiter.S == S;
  if (weiter) {
    z.p = g_weiter.p < z.T.size() ? g_weiter.p : z.T.size();
    z.alles = g_weiter.alles && !z.T.empty();
    z.erstes = g_weiter.erstes;
    // The click that ended the last call, when it was on the line, places the cursor.
    if (g_weiter.klick && my >= Y - kOben && my <= Y + kUnten && mx >= X && mx < X + z.w * z.Sichtbar) {
      const size_t q = static_cast<size_t>((mx - X + z.w / 2) / z.w) + z.erstes;
      z.p = q < z.T.size() ? q : z.T.size();
    }
  } else {
    z.p = z.T.size();
    z.alles = !z.T.empty();
  }
  g_weiter.gueltig = false;
  z.Zeichnen(true);
  MouseHer();

  for (;;) {
    Mouse_bewegen();
    if (ButtonPressed()) {
      Code = E_Maus;
      break;
    }
    if (!pf::KeyPressed()) continue;
    const uint8_t k = pf::ReadKey();
    if (k == pf::kEnter) {
      Code = E_Enter;
      break;
    }
    if (k == pf::kEsc) {
      Code = E_Esc;
      break;
    }
    if (!z.Taste(k, Modus)) {
      pf::Beep();
      continue;
    }
    if (z.hilfe) {
      Code = E_Hilfe;
      break;
    }
    z.Zeichnen(true);
    MouseHer();
  }

  if (Code != E_Esc) S = Ohne_Blanks_Rechts(z.T);
  if (Code == E_Maus || Code == E_Hilfe) {
    g_weiter.gueltig = true;
    g_weiter.X = X;
    g_weiter.Y = Y;
    g_weiter.S = S;
    g_weiter.p = z.p;
    g_weiter.alles = Code == E_Hilfe && z.alles;
    g_weiter.klick = Code == E_Maus;
    g_weiter.erstes = z.erstes;
  }
  // The line as it now stands, without the cursor (its start, unless it goes on).
  z.T = S.substr(0, Laenge);
  if (Code != E_Maus && Code != E_Hilfe) z.erstes = z.p = 0;
  z.alles = false;
  z.Zeichnen(false);
  MouseHer();

  pf::SetTextStyle(schrift_alt.font, schrift_alt.direction, schrift_alt.charsize);
  pf::SetTextJustify(schrift_alt.horiz, schrift_alt.vert);
  pf::SetColor(farbe_alt);
  pf::SetFillStyle(fuellung_alt.pattern, fuellung_alt.color);
}

}  // namespace farnwerk
