// Zeilen_Edit: a fixed-pitch line editor drawn in the default font at size 2. Each character
// has its own cell w pixels wide, so a change redraws one cell: the old glyph is drawn again in
// colour 0 and the new one in colour 15.
#include "farbtopf/zeilen_edit.h"

#include "platform/eingabe.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"

namespace farnwerk {

namespace gr = farnwerk::platform;

namespace {

constexpr int Farbe_Schrift = 15;
constexpr int Farbe_Loeschen = 0;
constexpr size_t Mindestlaenge = 6;
constexpr int Cursor_Tiefer = 3;  // pixels below the baseline

struct Editor {
  std::string T;
  int p = 1;
  int X = 0, Y = 0, w = 8;

  // The character at cursor position q; positions past the end read as blanks.
  char Zeichen(int q) const {
    return q >= 1 && static_cast<size_t>(q) <= T.size() ? T[static_cast<size_t>(q - 1)] : ' ';
  }
  void Setze(int q, char c) {
    if (q < 1) return;
    if (T.size() < static_cast<size_t>(q)) T.resize(static_cast<size_t>(q), ' ');
    T[static_cast<size_t>(q - 1)] = c;
  }
  int Nicht_Blanks() const {
    int n = 0;
    for (char c : T) n += c != ' ';
    return n;
  }
  void Zeichne(int q, char c, int farbe) const {
    if (c == ' ') return;
    gr::SetColor(farbe);
    gr::OutTextXY(X + w * q, Y, std::string(1, c));
  }
  // The cursor stands a little below the line, clear of the glyph it underlines: an underscore
  // on the baseline would join an "F" into an "E".
  void Strich(int farbe) const {
    gr::SetColor(farbe);
    gr::OutTextXY(X + w * p, Y + Cursor_Tiefer, "_");
  }
  void Cursor_Her() const { Strich(Farbe_Schrift); }
  void Cursor_Weg() const {
    Strich(Farbe_Loeschen);
    Zeichne(p, Zeichen(p), Farbe_Schrift);
  }
  void Gehe_Zu(int q) {
    Cursor_Weg();
    p = q;
    Cursor_Her();
  }
};

}  // namespace

void Zeilen_Edit(std::string& Text, uint8_t Laenge, uint8_t Modus, int16_t X, int16_t Y,
                 int16_t& Code) {
  Code = 0;
  gr::TextSettingsType alt{};
  gr::GetTextSettings(alt);
  gr::SetTextStyle(gr::DefaultFont, gr::HorizDir, 2);
  gr::SetTextJustify(gr::LeftText, gr::BottomText);

  Editor e;
  e.X = X;
  e.Y = Y;
  e.w = gr::TextWidth("9");
  e.T = Text;
  if (e.T.size() < Mindestlaenge) e.T.resize(Mindestlaenge, ' ');
  gr::SetColor(Farbe_Schrift);
  gr::OutTextXY(X + e.w, Y, e.T);
  e.p = 1;
  e.Cursor_Her();

  bool abbruch = false;
  for (;;) {
    const uint8_t k = gr::ReadKey();
    if (k == gr::kEnter) break;
    if (k == gr::kEsc) {
      abbruch = true;
      break;
    }
    if (k == gr::kBackspace) {
      if (e.p <= 1) {
        gr::Beep();
        continue;
      }
      e.Zeichne(e.p - 1, e.Zeichen(e.p - 1), Farbe_Loeschen);
      e.Strich(Farbe_Loeschen);
      e.Zeichne(e.p, e.Zeichen(e.p), Farbe_Schrift);
      --e.p;
      if (e.p == e.Nicht_Blanks() + 1 && !e.T.empty()) e.T.pop_back();
      if (static_cast<size_t>(e.p) <= e.T.size()) e.Setze(e.p, ' ');
      e.Cursor_Her();
      continue;
    }
    if (k == 0) {
      const uint8_t scan = gr::ReadKey();
      switch (scan) {
        case gr::kHome: e.Gehe_Zu(1); break;
        case gr::kLeft: e.Gehe_Zu(e.p > 1 ? e.p - 1 : 1); break;
        case gr::kRight: e.Gehe_Zu(e.p < Laenge ? e.p + 1 : e.p); break;
        case gr::kEnd: e.Gehe_Zu(e.Nicht_Blanks() + 1); break;
        case gr::kDel:
          e.Zeichne(e.p, e.Zeichen(e.p), Farbe_Loeschen);
          if (static_cast<size_t>(e.p) <= e.T.size()) e.Setze(e.p, ' ');
          e.Cursor_Her();
          break;
        default: break;  // other extended keys mean nothing here
      }
      continue;
    }
    if (!gr::Edit_Zeichen_Erlaubt(Modus, k)) {
      gr::Beep();
      continue;
    }
    if (e.p > Laenge) continue;
    e.Strich(Farbe_Loeschen);
    e.Zeichne(e.p, e.Zeichen(e.p), Farbe_Loeschen);
    // A position past the end (reached with Right) lengthens the line, so the character counts.
    e.Setze(e.p, static_cast<char>(k));
    e.Zeichne(e.p, static_cast<char>(k), Farbe_Schrift);
    if (e.p < Laenge) {
      if (static_cast<size_t>(e.p) == e.T.size()) e.T.push_back(' ');
      ++e.p;
    }
    e.Cursor_Her();
  }

  if (abbruch) {
    Code = -1;
  } else if (double zahl; Modus == gr::E_String || gr::Edit_Zahl(e.T, Modus, zahl)) {
    Text = e.T;
  }

  gr::SetTextStyle(alt.font, alt.direction, alt.charsize);
  gr::SetTextJustify(alt.horiz, alt.vert);
}

}  // namespace farnwerk
