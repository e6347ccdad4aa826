// Text windows and the help viewer.
//
// The saved rectangle of a window lives in one extended-memory block, cut into horizontal
// stripes of at most about 10 000 pixels; only one stripe is on the heap at a time.
//
//   1. Window table
//   2. Opening and closing
//   3. Help viewer and the help file's header lines
#include "screen/textfenster.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "screen/layout.h"
#include "model/heap.h"
#include "model/xms_speicher.h"
#include "mouse/mymouse.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/keyboard.h"

namespace farnwerk {

namespace pf = platform;

// 1. Window table ------------------------------------------------------------------------------

Fenster_Rec Fenster[Fenster_Anzahl + 1];

namespace {
std::vector<uint8_t> g_hilfe_gefragt;
}  // namespace

void Fenster_Start() {
  for (Fenster_Rec& f : Fenster) f = Fenster_Rec{};
  g_hilfe_gefragt.clear();
}

namespace {

bool Gueltig(uint8_t Nummer) { return Nummer >= 1 && Nummer <= Fenster_Anzahl; }

// The buffer is rounded up to whole words: the store copies words, and the last one may carry
// the stripe's last byte.
uint32_t Puffergroesse(uint32_t Groesse) { return Groesse + (Groesse & 1u); }

// Takes the slot's block back into the store and frees the slot.
void Slot_Freigeben(Fenster_Rec& f) {
  if (f.Handle != 0) XMS_Freigeben(f.Handle);
  f = Fenster_Rec{};
}

}  // namespace

// 2. Opening and closing -----------------------------------------------------------------------

void Open_Text_Win(uint8_t Nummer, uint16_t winx, uint16_t winy, uint16_t Breite, uint16_t Hoehe,
                   uint8_t Farbe, uint8_t Stil) {
  // A window number outside the table would write past it.
  if (!Gueltig(Nummer)) return;
  Fenster_Rec& f = Fenster[Nummer];
  // Reopening a number that is still open loses its background, but not its store block.
  Slot_Freigeben(f);

  const uint32_t P = (uint32_t{Breite} + 1) * Hoehe;
  const uint32_t anzahl = P / 10000 + 1;
  if (anzahl > 255) return;  // no window of this screen comes near; the byte field would wrap
  const uint32_t hoehe = Hoehe % anzahl == 0 ? Hoehe / anzahl : Hoehe / anzahl + 1;
  if (hoehe > 255) return;   // likewise: only a window far taller than the screen
  const uint32_t groesse = (uint32_t{Breite} + 1) * hoehe + 4;

  // A stripe that does not fit the heap is handled like a missing store block: nothing is
  // saved or drawn, the caller goes on, and closing does nothing (the program keeps its work).
  if (groesse > MaxAvail()) return;

  const uint32_t kb = static_cast<uint32_t>((uint64_t{groesse} * anzahl) / 1024 + 1);
  const uint16_t handle = kb > 0xFFFF ? 0 : XMS_Belegen(static_cast<uint16_t>(kb));
  if (handle == 0) return;

  auto* puffer = static_cast<uint8_t*>(Heap_Belegen(Puffergroesse(groesse)));
  if (puffer == nullptr) {
    XMS_Freigeben(handle);
    return;
  }
  f.Handle = handle;
  f.Groesse = groesse;
  f.Streifen_Anzahl = static_cast<uint8_t>(anzahl);
  f.Streifen_Hoehe = static_cast<uint8_t>(hoehe);

  const int x0 = winx, y0 = winy, B = Breite, H = Hoehe, sh = static_cast<int>(hoehe);
  for (uint32_t i = 0; i < anzahl; ++i) {
    const int oben = y0 + sh * static_cast<int>(i);
    pf::GetImage(x0, oben, x0 + B, oben + sh - 1, puffer);
    XMS_Kopieren(0, reinterpret_cast<uintptr_t>(puffer), handle, uintptr_t{groesse} * i,
                 (groesse + 1) / 2);
  }
  Heap_Freigeben(puffer, Puffergroesse(groesse));

  pf::SetFillStyle(pf::SolidFill, 63);
  pf::Bar(x0, y0, x0 + B - 1, y0 + H - 1);
  pf::SetFillStyle(pf::SolidFill, Farbe);
  switch (Stil) {
    case 1: pf::Bar(x0 + 2, y0 + 2, x0 + B - 3, y0 + H - 3); break;
    case 2: pf::Bar(x0 + 2, y0 + 2, x0 + B - 5, y0 + H - 5); break;
    case 3: pf::Bar(x0 + 2, y0, x0 + B - 4, y0 + H - 4); break;
    default: pf::Bar(x0 + 1, y0 + 1, x0 + B - 2, y0 + H - 2); break;
  }
}

void Close_Text_Win(uint8_t Nummer, uint16_t winx, uint16_t winy) {
  if (!Gueltig(Nummer)) return;
  Fenster_Rec& f = Fenster[Nummer];
  if (f.Handle == 0) return;
  const uint32_t groesse = Puffergroesse(f.Groesse);
  auto* puffer = static_cast<uint8_t*>(Heap_Belegen(groesse));
  if (puffer != nullptr) {
    for (uint32_t i = 0; i < f.Streifen_Anzahl; ++i) {
      XMS_Kopieren(f.Handle, uintptr_t{f.Groesse} * i, 0, reinterpret_cast<uintptr_t>(puffer),
                   (f.Groesse + 1) / 2);
      pf::PutImage(winx, winy + f.Streifen_Hoehe * static_cast<int>(i), puffer, pf::CopyPut);
    }
    Heap_Freigeben(puffer, groesse);
  }
  // Without a buffer the background cannot come back; the block is released all the same.
  Slot_Freigeben(f);
}

void Text_Begrenzt(int x1, int y1, int x2, int y2, int px, int py, const std::string& text) {
  pf::ViewPortType alt{};
  pf::GetViewSettings(alt);
  // In screen coordinates, and never wider than the viewport the caller draws in.
  int ax1 = alt.x1 + x1, ay1 = alt.y1 + y1, ax2 = alt.x1 + x2, ay2 = alt.y1 + y2;
  const int gx2 = alt.clip ? alt.x2 : pf::ScreenWidth - 1;
  const int gy2 = alt.clip ? alt.y2 : pf::ScreenHeight - 1;
  ax1 = std::max(ax1, alt.clip ? alt.x1 : 0);
  ay1 = std::max(ay1, alt.clip ? alt.y1 : 0);
  ax2 = std::min(ax2, gx2);
  ay2 = std::min(ay2, gy2);
  if (ax1 > ax2 || ay1 > ay2) return;
  pf::SetViewPort(ax1, ay1, ax2, ay2, true);
  pf::OutTextXY(alt.x1 + px - ax1, alt.y1 + py - ay1, text);
  pf::SetViewPort(alt.x1, alt.y1, alt.x2, alt.y2, alt.clip);
}

std::vector<std::string> Text_Umbrechen(const std::string& text, int breite) {
  std::vector<std::string> zeilen;
  std::string zeile;
  auto passt = [&](const std::string& s) { return pf::TextWidth(s) <= breite; };
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t ende = text.find(' ', i);
    if (ende == std::string::npos) ende = text.size();
    std::string wort = text.substr(i, ende - i);
    i = ende;
    if (wort.empty()) break;
    if (!zeile.empty() && passt(zeile + " " + wort)) {
      zeile += " " + wort;
      continue;
    }
    if (!zeile.empty()) zeilen.push_back(zeile);
    zeile.clear();
    // A word too wide for any line goes on over as many lines as it needs.
    while (!passt(wort) && wort.size() > 1) {
      size_t n = 1;
      while (n < wort.size() && passt(wort.substr(0, n + 1))) ++n;
      zeilen.push_back(wort.substr(0, n));
      wort.erase(0, n);
    }
    zeile = wort;
  }
  if (!zeile.empty() || zeilen.empty()) zeilen.push_back(zeile);
  return zeilen;
}

// 3. Help viewer -------------------------------------------------------------------------------

namespace {

// One header field: leading blanks, then decimal digits to the end of the field.
bool Feld_Lesen(const std::string& feld, uint32_t& wert) {
  size_t i = 0;
  while (i < feld.size() && feld[i] == ' ') ++i;
  if (i == feld.size()) return false;
  wert = 0;
  for (; i < feld.size(); ++i) {
    if (feld[i] < '0' || feld[i] > '9') return false;
    wert = wert * 10 + static_cast<uint32_t>(feld[i] - '0');
  }
  return true;
}

constexpr int Knopf_X1 = 440, Knopf_Y1 = 530, Knopf_X2 = 600, Knopf_Y2 = 560;

void Knopf_Zeichnen() {
  pf::SetFillStyle(pf::SolidFill, 63);
  pf::Bar(Knopf_X1, Knopf_Y1, Knopf_X2, Knopf_Y2);
  pf::SetFillStyle(pf::SolidFill, 69);
  pf::Bar(442, 532, 595, 555);
  pf::SetTextStyle(pf::SmallFont, pf::HorizDir, 6);
  pf::SetTextJustify(pf::CenterText, pf::CenterText);
  pf::SetColor(63);
  pf::OutTextXY(520, 545, "Beenden");
  pf::OutTextXY(521, 545, "Beenden");
}

// Finds the topic and draws its lines; false when the file, a header or the topic is missing.
bool Thema_Zeigen(uint8_t Thema) {
  pf::TextFile datei;
  if (!pf::ResetText(datei, "help.hlp")) return false;
  std::string zeile;
  uint8_t nummer = 0, zeilen = 0;
  // A header on the file's last line has no text: its topic counts as not found.
  bool gefunden = pf::ReadLnText(datei, zeile) && !pf::EofText(datei) &&
                  Hilfe_Kopf_Lesen(zeile, nummer, zeilen);
  while (gefunden && nummer != Thema) {
    // Skip the topic's text and read the next header.
    for (int i = 0; i <= zeilen && gefunden; ++i) gefunden = pf::ReadLnText(datei, zeile);
    gefunden = gefunden && !pf::EofText(datei) && Hilfe_Kopf_Lesen(zeile, nummer, zeilen);
  }
  if (gefunden) {
    for (int i = 1; i <= zeilen; ++i) {
      if (!pf::ReadLnText(datei, zeile)) break;  // a short topic shows what it has
      const int zy = i == 1 ? 45 : 20 * i + 40;
      // A line too long for the window ends at its frame.
      const int x1 = Arbeit_Links + 2, y1 = Kopf_Hoehe + 2;
      const int x2 = Arbeit_Links + 549 - 3, y2 = Kopf_Hoehe + 549 - 3;
      Text_Begrenzt(x1, y1, x2, y2, 260, zy, zeile);
      Text_Begrenzt(x1, y1, x2, y2, 261, zy, zeile);
    }
  }
  pf::CloseText(datei);
  return gefunden;
}

bool Auf_Knopf() { return my > Knopf_Y1 && my < Knopf_Y2 && mx > Knopf_X1 && mx < Knopf_X2; }

}  // namespace

bool Hilfe_Kopf_Lesen(const std::string& zeile, uint8_t& Thema, uint8_t& Zeilen) {
  uint32_t nummer = 0, n = 0;
  if (!Feld_Lesen(zeile.substr(0, 2), nummer)) return false;
  if (zeile.size() < 4 || !Feld_Lesen(zeile.substr(3, 2), n)) return false;
  if (n < 1) return false;
  Thema = static_cast<uint8_t>(nummer % 256);
  Zeilen = static_cast<uint8_t>(n % 256);
  return true;
}

const std::vector<uint8_t>& Hilfe_Gefragt() { return g_hilfe_gefragt; }

void Hilfe_Zeigen(uint8_t Thema) {
  g_hilfe_gefragt.push_back(Thema);
  const int16_t alt_x = mx, alt_y = my;
  MouseWeg();
  Open_Text_Win(5, static_cast<uint16_t>(Arbeit_Links), static_cast<uint16_t>(Kopf_Hoehe), 549, 549,
                160, 1);
  Knopf_Zeichnen();
  pf::SetTextJustify(pf::LeftText, pf::TopText);

  bool sichtbar = false;
  if (Thema_Zeigen(Thema)) {
    mx = 570;
    my = 540;
    MouseHer();
    sichtbar = true;
    // Esc and Enter close the window too; other keys are read and pass.
    for (;;) {
      Mouse_bewegen();
      if (ButtonPressed() && Auf_Knopf()) break;
      if (!pf::KeyPressed()) continue;
      const uint8_t k = pf::ReadKey();
      if (k == pf::kEsc || k == pf::kEnter) break;
      if (k == 0) pf::ReadKey();  // an extended key's scan code
    }
    Entprellen();
  }

  if (sichtbar) MouseWeg();
  Close_Text_Win(5, static_cast<uint16_t>(Arbeit_Links), static_cast<uint16_t>(Kopf_Hoehe));
  mx = alt_x;
  my = alt_y;
  MouseHer();
}

}  // namespace farnwerk
