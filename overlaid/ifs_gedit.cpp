// IFS_GEDIT: the dialogs' line editor. An overwrite editor over fixed cells: every change
// redraws the whole line inside a clipped viewport around the cells, so glyphs wider than a
// cell never leave traces outside the field.
#include "overlaid/ifs_gedit.h"

#include <cctype>
#include <cstdlib>

#include "mouse/mymouse.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"

namespace farnwerk {

std::string OLDTEXT;

namespace pf = platform;

namespace {

constexpr int kGroesse = 5;   // small font size of the line
constexpr int kOben = 13;     // cell rows above the baseline
constexpr int kUnten = 3;     // and below it (the cursor's underline)

void Schrift() {
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, kGroesse);
  pf::SetTextJustify(pf::LeftText, pf::BottomText);
}

std::string Ohne_Blanks_Rechts(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct Zeile {
  std::string T;
  int p = 1;
  int X = 0, Y = 0, w = 8, Laenge = 1;
  uint8_t Vorder = TEXTCOLOR, Hinter = BACKCOLOR;

  char Zeichen(int q) const {
    return q >= 1 && static_cast<size_t>(q) <= T.size() ? T[static_cast<size_t>(q - 1)] : ' ';
  }
  void Setze(int q, char c) {
    if (q < 1 || q > Laenge) return;
    if (T.size() < static_cast<size_t>(q)) T.resize(static_cast<size_t>(q), ' ');
    T[static_cast<size_t>(q - 1)] = c;
  }
  int Ende() const {  // the position after the last non-blank character
    return static_cast<int>(Ohne_Blanks_Rechts(T).size()) + 1;
  }
  // Clears the cells and draws the line, with the cursor when mit_Cursor. The cursor is hidden
  // meanwhile; the caller shows it again.
  void Zeichnen(bool mit_Cursor) const {
    MouseWeg();
    pf::ViewPortType alt{};
    pf::GetViewSettings(alt);
    pf::SetViewPort(X, Y - kOben, X + w * Laenge - 1, Y + kUnten, true);
    pf::SetFillStyle(pf::SolidFill, Hinter);
    pf::Bar(0, 0, w * Laenge - 1, kOben + kUnten);
    pf::SetColor(Vorder);
    for (int q = 1; q <= Laenge; ++q) {
      const char c = Zeichen(q);
      if (c != ' ') pf::OutTextXY(w * (q - 1), kOben, std::string(1, c));
    }
    if (mit_Cursor) pf::OutTextXY(w * (p - 1), kOben + 1, "_");
    pf::SetViewPort(alt.x1, alt.y1, alt.x2, alt.y2, alt.clip);
  }
};

}  // namespace

void IFS_GEdit_Start() { OLDTEXT.clear(); }

int16_t Edit_Zellbreite() {
  pf::TextSettingsType alt{};
  pf::GetTextSettings(alt);
  Schrift();
  const int w = pf::TextWidth("9");
  pf::SetTextStyle(alt.font, alt.direction, alt.charsize);
  pf::SetTextJustify(alt.horiz, alt.vert);
  return static_cast<int16_t>(w);
}

bool Edit_Zeichen_Erlaubt(uint8_t Modus, uint8_t c) {
  const bool ziffer = c >= '0' && c <= '9';
  switch (Modus) {
    case E_String:
      return ziffer || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.' ||
             c == ' ';
    case E_Integer:
      return ziffer || c == '+' || c == '-' || c == ' ';
    case E_Real:
      return ziffer || c == '.' || c == '+' || c == '-' || c == ' ';
    default:
      return false;
  }
}

bool Edit_Zahl(const std::string& S, uint8_t Modus, double& Wert) {
  Wert = 0;
  std::string s;
  for (char c : S)
    if (c != ' ') s.push_back(c);
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t ziffern = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++ziffern;
  if (Modus == E_Real && i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++ziffern;
  }
  if (ziffern == 0 || i != s.size() || (Modus != E_Integer && Modus != E_Real)) return false;
  Wert = std::strtod(s.c_str(), nullptr);
  return true;
}

void Edit(std::string& S, uint8_t Modus, uint8_t Laenge, int16_t X, int16_t Y, uint8_t Vorder,
          uint8_t Hinter, int16_t& Code) {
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
  z.Vorder = Vorder;
  z.Hinter = Hinter;
  z.T = S.substr(0, Laenge);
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
    if (k == pf::kBackspace) {
      if (z.p <= 1) {
        pf::Beep();
        continue;
      }
      --z.p;
      z.Setze(z.p, ' ');
    } else if (k == 0) {
      switch (pf::ReadKey()) {
        case pf::kHome: z.p = 1; break;
        case pf::kLeft: if (z.p > 1) --z.p; break;
        case pf::kRight: if (z.p < Laenge) ++z.p; break;
        case pf::kEnd: z.p = z.Ende() < Laenge ? z.Ende() : Laenge; break;
        case pf::kDel: z.Setze(z.p, ' '); break;
        default: continue;  // other extended keys mean nothing here
      }
    } else if (Edit_Zeichen_Erlaubt(Modus, k)) {
      // At the last position further characters keep replacing the last one.
      z.Setze(z.p, static_cast<char>(k));
      if (z.p < Laenge) ++z.p;
    } else {
      pf::Beep();
      continue;
    }
    z.Zeichnen(true);
    MouseHer();
  }

  if (Code != E_Esc) S = Ohne_Blanks_Rechts(z.T);
  // The line as it now stands, without the cursor.
  z.T = S.substr(0, Laenge);
  z.Zeichnen(false);
  MouseHer();

  pf::SetTextStyle(schrift_alt.font, schrift_alt.direction, schrift_alt.charsize);
  pf::SetTextJustify(schrift_alt.horiz, schrift_alt.vert);
  pf::SetColor(farbe_alt);
  pf::SetFillStyle(fuellung_alt.pattern, fuellung_alt.color);
}

}  // namespace farnwerk
