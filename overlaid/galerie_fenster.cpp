// The gallery window and the mutation grid.
//
//   Pictures     a cell's picture by the engine, pasted into the window's picture layer
//   Drawing      window, cells, names and buttons
//   Gallery      Beispiele_Zeigen
//   Mutation     Mutieren_Zeigen
//
// The pictures are drawn roughly first and refined one cell per turn of the wait, so the window
// stands at once and sharpens while the user looks.
#include "overlaid/galerie_fenster.h"

#include <algorithm>
#include <filesystem>

#include "editing/ruecknehmen.h"
#include "formats/entwurf.h"
#include "formats/galerie.h"
#include "formats/mrfs_datei.h"
#include "model/bildmodell.h"
#include "model/modell.h"
#include "mouse/mymouse.h"
#include "overlaid/anzeige.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/datei_dienste.h"
#include "overlaid/kopfleiste.h"
#include "picture/kamera.h"
#include "picture/rendern.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "screen/textfenster.h"

namespace farnwerk {

namespace g = platform;

namespace {

constexpr int kGrund = 10, kMarke = 20, kText = 63;
constexpr uint32_t kLeer_Farbe = 0x101014;  // the picture layer outside the cells

// Pictures -------------------------------------------------------------------------------------

// What a cell shows: a model's regions with its look, through its picture frame (or around its
// attractor when it has none).
struct Bild_Quelle {
  std::vector<std::vector<uint8_t>> bilder;
  Bild_Einstellungen bild;
  Bildausschnitt rahmen;
  bool hat_palette = false;
  Farbtabelle_RGB palette{};
};

struct Zelle {
  Zellen_Lage lage;  // the picture's rectangle on the screen
  Bild_Quelle quelle;
  std::string name;   // CP437
  std::string datei;  // the example's file in ifs/
  int stufe = 0;      // 0 not drawn, 1 rough, 2 refined
};

struct Gitterfenster {
  int x0 = 0, y0 = 0, breite = 0, hoehe = 0;
  std::vector<uint8_t> rgb;  // the layer over the whole window
  std::vector<Zelle> zellen;
};
Gitterfenster g_fenster;
Zellen_Lage g_galerie[32];
int g_galerie_n = 0;
Zellen_Lage g_gitter[9], g_staerke[4], g_uebernehmen, g_abbrechen;

Palette_RGB Palette_Fuer(const Bild_Quelle& q) {
  Palette_RGB pal{};
  for (int i = 0; i < 256; ++i) {
    if (q.hat_palette) {
      pal[size_t(i)] = {q.palette[size_t(i)][0], q.palette[size_t(i)][1], q.palette[size_t(i)][2]};
    } else {
      const g::Rgb6 c = g::GetRGBPalette(i);
      pal[size_t(i)] = Farbe_aus_6bit(c.r, c.g, c.b);
    }
  }
  return pal;
}

// Draws cell z at the quality of its next step into the window's layer.
void Zelle_Zeichnen(Gitterfenster& f, Zelle& z) {
  const int w = z.lage.x1 - z.lage.x0 + 1, h = z.lage.y1 - z.lage.y0 + 1;
  const Attraktor_Modell m = Bilder_Modell(z.quelle.bilder);
  Bildausschnitt r = z.quelle.rahmen;
  if (!r.gesetzt && !Rahmen_um_Attraktor(m, w, h, 0.9, r)) return;
  Render_Optionen opt;
  opt.qualitaet = z.stufe == 0 ? 6 : 40;
  opt.bild = z.quelle.bild;
  opt.bild.ueberabtastung = 1;
  std::vector<uint8_t> rgb;
  const Palette_RGB pal = Palette_Fuer(z.quelle);
  if (Attraktor_Rendern(m, Kamera_Einpassen(r.kamera, w, h), pal, opt, rgb) == Render_Ergebnis::KeinSpeicher) return;
  const size_t kanal = rgb.size() / (size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &rgb[kanal * (size_t(y) * w + x)];
      uint8_t* q = &f.rgb[3 * (size_t(z.lage.y0 - f.y0 + y) * f.breite + (z.lage.x0 - f.x0 + x))];
      q[0] = p[0], q[1] = p[1], q[2] = p[2];
    }
  ++z.stufe;
}

void Ebene_Zeigen(const Gitterfenster& f) {
  g::PictureLayerShow(f.x0, f.y0, f.breite, f.hoehe, f.rgb.data(), kLeer_Farbe);
}

// One cell's step per turn: all rough first, then refined. False when nothing was left.
bool Verfeinern(Gitterfenster& f) {
  for (int stufe = 0; stufe < 2; ++stufe)
    for (Zelle& z : f.zellen)
      if (z.stufe == stufe) {
        Zelle_Zeichnen(f, z);
        Ebene_Zeigen(f);
        return true;
      }
  return false;
}

// Drawing --------------------------------------------------------------------------------------

void Textstil(int groesse, int h, int v) {
  g::SetTextStyle(g::SmallFont, g::HorizDir, groesse);
  g::SetTextJustify(h, v);
}

void Knopf(const Zellen_Lage& k, const std::string& utf8, bool markiert = false) {
  g::SetFillStyle(g::SolidFill, kText);
  g::Bar(k.x0, k.y0, k.x1, k.y1);
  g::SetFillStyle(g::SolidFill, markiert ? kText : kMarke);
  g::Bar(k.x0 + 1, k.y0 + 1, k.x1 - 2, k.y1 - 2);
  g::SetColor(markiert ? kGrund : kText);
  Textstil(5, g::CenterText, g::CenterText);
  const std::string t = g::Cp437(utf8);
  g::OutTextXY((k.x0 + k.x1) / 2, (k.y0 + k.y1) / 2, t);
  g::OutTextXY((k.x0 + k.x1) / 2 + 1, (k.y0 + k.y1) / 2, t);
}

bool Innen(const Zellen_Lage& k) { return k.x0 <= mx && mx <= k.x1 && k.y0 <= my && my <= k.y1; }

// The window, its title and its cells: each a hole of colour 0 for the layer, a line around it
// and its name below.
void Fenster_Oeffnen(Gitterfenster& f, const std::string& titel_utf8) {
  Open_Text_Win(Fenster_Liste, uint16_t(f.x0), uint16_t(f.y0), uint16_t(f.breite), uint16_t(f.hoehe), kGrund, extended);
  g::SetColor(kText);
  Textstil(5, g::CenterText, g::CenterText);
  const std::string t = g::Cp437(titel_utf8);
  g::OutTextXY(f.x0 + f.breite / 2, f.y0 + 14, t);
  g::OutTextXY(f.x0 + f.breite / 2 + 1, f.y0 + 14, t);
  f.rgb.assign(size_t(f.breite) * f.hoehe * 3, 0);
  for (size_t i = 0; i < f.rgb.size(); i += 3)
    f.rgb[i] = uint8_t(kLeer_Farbe >> 16), f.rgb[i + 1] = uint8_t(kLeer_Farbe >> 8), f.rgb[i + 2] = uint8_t(kLeer_Farbe);
}

void Zelle_Rahmen(const Zelle& z, bool markiert) {
  g::SetFillStyle(g::SolidFill, 0);
  g::Bar(z.lage.x0, z.lage.y0, z.lage.x1, z.lage.y1);
  g::SetColor(markiert ? kText : kMarke);
  g::Rectangle(z.lage.x0 - 1, z.lage.y0 - 1, z.lage.x1 + 1, z.lage.y1 + 1);
  if (!z.name.empty()) {
    g::SetColor(kText);
    Textstil(4, g::CenterText, g::TopText);
    Text_Begrenzt(z.lage.x0, z.lage.y1 + 2, z.lage.x1, z.lage.y1 + 16, (z.lage.x0 + z.lage.x1) / 2, z.lage.y1 + 3, z.name);
  }
}

void Schliessen(Gitterfenster& f) {
  g::PictureLayerOff();
  Close_Text_Win(Fenster_Liste, uint16_t(f.x0), uint16_t(f.y0));
  f.zellen.clear();
}

// One event of the wait, refining a picture between polls: a press (at mx, my), a key or none.
enum class Ereignis { Nichts, Klick, Taste };
Ereignis Warten(Gitterfenster& f, int& taste) {
  Mouse_bewegen();
  taste = Taste_Lesen();
  if (taste != 0) return Ereignis::Taste;
  if (ButtonPressed()) return Ereignis::Klick;
  if (Verfeinern(f)) {
    // The layer changed under the cursor: let it be drawn again over the new picture.
    MouseWeg();
    MouseHer();
  }
  return Ereignis::Nichts;
}

void Beobachten(const char* name) {
  if (Fenster_Beobachter != nullptr) Fenster_Beobachter(name);
}

// The live picture of the work area gives the layer to the window while it stands.
struct Bild_Pause {
  bool war_an = Attraktor_An();
  Bild_Pause() {
    if (war_an) Attraktor_Schalten(false);
  }
  void Ende() {
    Alles_Neu_Zeichnen();
    if (war_an) Attraktor_Schalten(true);
  }
};

bool Quelle_Lesen(const std::string& pfad, Bild_Quelle& q) {
  std::vector<uint8_t> d;
  if (Datei_Einlesen(pfad, 16 * 8192, d) != Einlesen::Ok) return false;
  MRFS_Inhalt in;
  std::string meldung;
  if (!MRFS_Pruefen(d.data(), d.size(), &in, meldung)) return false;
  q.bilder = std::move(in.Bilder);
  q.bild = in.Ansicht.Bild;
  q.rahmen = in.Ausschnitt;
  q.hat_palette = in.Hat_Palette;
  q.palette = in.Palette;
  return true;
}

}  // namespace

// Gallery ----------------------------------------------------------------------------------------

std::vector<std::string> Beispiel_Namen() {
  std::vector<std::string> n;
  std::error_code ec;
  for (const Entwurf& e : Galerie_Entwuerfe())
    if (std::filesystem::is_regular_file(g::DosPath(std::string(Datei_Verzeichnis) + "/" + e.name + ".mfs"), ec))
      n.push_back(e.name + ".mfs");
  return n;
}

Zellen_Lage Beispiel_Zelle(int i) { return i >= 0 && i < g_galerie_n ? g_galerie[i] : Zellen_Lage{0, 0, -1, -1}; }

bool Beispiele_Zeigen() {
  const std::vector<std::string> namen = Beispiel_Namen();
  if (namen.empty()) {
    Meldung(g::Cp437("Keine Beispiele im Verzeichnis IFS"));
    return false;
  }
  Bild_Pause pause;
  Gitterfenster& f = g_fenster;
  f = Gitterfenster{};
  constexpr int spalten = 6, zw = 120, zh = 90, abstand_x = 8, abstand_y = 26;
  const int n = std::min<int>(int(namen.size()), 30);
  const int zeilen = (n + spalten - 1) / spalten;
  f.breite = spalten * (zw + abstand_x) + 16;
  f.hoehe = 30 + zeilen * (zh + abstand_y) + 36;
  f.x0 = (g::ScreenWidth - f.breite) / 2;
  f.y0 = std::max(0, (g::ScreenHeight - f.hoehe) / 2);
  Fenster_Oeffnen(f, "Beispiele");
  g_galerie_n = 0;
  for (int i = 0; i < n; ++i) {
    Zelle z;
    // A file that does not load (changed on disk since) is left out.
    if (!Quelle_Lesen(std::string(Datei_Verzeichnis) + "/" + namen[size_t(i)], z.quelle)) continue;
    const int k = int(f.zellen.size());
    const int16_t x = int16_t(f.x0 + 12 + (k % spalten) * (zw + abstand_x));
    const int16_t y = int16_t(f.y0 + 30 + (k / spalten) * (zh + abstand_y));
    z.lage = {x, y, int16_t(x + zw - 1), int16_t(y + zh - 1)};
    z.datei = namen[size_t(i)];
    for (const Entwurf& e : Galerie_Entwuerfe())
      if (e.name + ".mfs" == namen[size_t(i)]) z.name = g::Cp437(e.titel);
    g_galerie[g_galerie_n++] = z.lage;
    Zelle_Rahmen(z, false);
    f.zellen.push_back(z);
  }
  g_abbrechen = Zellen_Lage{int16_t(f.x0 + f.breite / 2 - 50), int16_t(f.y0 + f.hoehe - 32), int16_t(f.x0 + f.breite / 2 + 50),
                 int16_t(f.y0 + f.hoehe - 8)};
  Knopf(g_abbrechen, "Abbrechen");
  Ebene_Zeigen(f);
  Beobachten("beispiele");
  MouseHer();
  Entprellen();
  int wahl = -2;
  while (wahl == -2) {
    int taste = 0;
    const Ereignis e = Warten(f, taste);
    if (e == Ereignis::Taste && taste == g::kEsc) wahl = -1;
    if (e != Ereignis::Klick) continue;
    if (Innen(g_abbrechen)) wahl = -1;
    for (size_t i = 0; i < f.zellen.size(); ++i)
      if (Innen(f.zellen[i].lage)) wahl = int(i);
    if (wahl == -2) Entprellen();
  }
  Entprellen();
  MouseWeg();
  const std::string datei = wahl >= 0 ? f.zellen[size_t(wahl)].datei : std::string();
  Schliessen(f);
  const bool geladen = !datei.empty() && Beispiel_Laden(datei);
  pause.Ende();
  return geladen;
}

// Mutation ---------------------------------------------------------------------------------------

Zellen_Lage Mutieren_Zelle(int i) { return i >= 0 && i < 9 ? g_gitter[i] : Zellen_Lage{0, 0, -1, -1}; }
Zellen_Lage Mutieren_Staerke_Knopf(int k) { return k >= 0 && k < 4 ? g_staerke[k] : Zellen_Lage{0, 0, -1, -1}; }
Zellen_Lage Mutieren_Uebernehmen_Knopf() { return g_uebernehmen; }
Zellen_Lage Mutieren_Abbrechen_Knopf() { return g_abbrechen; }

namespace {

constexpr const char* kStaerke_Namen[4] = {"fein", "mittel", "stark", "wild"};
constexpr double kStaerke[4] = {0.12, 0.3, 0.6, 1.0};

// The middle and eight variations of it; the cells' pictures start afresh.
void Gitter_Fuellen(Gitterfenster& f, const Bild_Quelle& mitte, int staerke, uint64_t& seed) {
  for (int i = 0; i < 9; ++i) {
    Zelle& z = f.zellen[size_t(i)];
    z.quelle = mitte;
    // Each cell shows its design whole: a variation may have grown or moved out of the frame.
    z.quelle.rahmen.gesetzt = false;
    z.stufe = 0;
    if (i != 4) Bilder_Mutieren(mitte.bilder, ++seed, kStaerke[staerke], z.quelle.bilder);
    Zelle_Rahmen(z, i == 4);
  }
  for (int k = 0; k < 4; ++k) Knopf(g_staerke[k], kStaerke_Namen[k], k == staerke);
}

}  // namespace

bool Mutieren_Zeigen() {
  if (Anzahl_Bereiche == 0) return false;
  Bild_Quelle mitte;
  std::string meldung;
  if (!Modell_Bilder(mitte.bilder, meldung)) {
    Meldung(meldung);
    return false;
  }
  mitte.bild = Bild_Einstellungen_Jetzt();
  mitte.rahmen = Modell_Ausschnitt;
  mitte.hat_palette = Modell_Hat_Palette;
  mitte.palette = Modell_Palette;
  Bild_Pause pause;
  Gitterfenster& f = g_fenster;
  f = Gitterfenster{};
  constexpr int zw = 200, zh = 150, ab = 8;
  f.breite = 3 * (zw + ab) + 16;
  f.hoehe = 30 + 3 * (zh + ab) + 44;
  f.x0 = (g::ScreenWidth - f.breite) / 2;
  f.y0 = std::max(0, (g::ScreenHeight - f.hoehe) / 2);
  Fenster_Oeffnen(f, "Mutieren");
  f.zellen.resize(9);
  for (int i = 0; i < 9; ++i) {
    const int16_t x = int16_t(f.x0 + 12 + (i % 3) * (zw + ab)), y = int16_t(f.y0 + 28 + (i / 3) * (zh + ab));
    g_gitter[i] = f.zellen[size_t(i)].lage = {x, y, int16_t(x + zw - 1), int16_t(y + zh - 1)};
  }
  const int16_t ky0 = int16_t(f.y0 + f.hoehe - 34), ky1 = int16_t(f.y0 + f.hoehe - 10);
  for (int k = 0; k < 4; ++k)
    g_staerke[k] = {int16_t(f.x0 + 12 + k * 72), ky0, int16_t(f.x0 + 12 + k * 72 + 66), ky1};
  g_uebernehmen = {int16_t(f.x0 + f.breite - 232), ky0, int16_t(f.x0 + f.breite - 122), ky1};
  g_abbrechen = {int16_t(f.x0 + f.breite - 114), ky0, int16_t(f.x0 + f.breite - 12), ky1};
  Knopf(g_uebernehmen, "Übernehmen");
  Knopf(g_abbrechen, "Abbrechen");
  int staerke = 1;
  // A seed of the clock's generator, so each opening shows other variations; each set draws on.
  uint64_t seed = uint64_t(g::Random(1 << 30)) << 16;
  Gitter_Fuellen(f, mitte, staerke, seed);
  Ebene_Zeigen(f);
  Beobachten("mutieren");
  MouseHer();
  Entprellen();
  int schritte = 0;
  enum { Offen, Behalten, Zurueck } ende = Offen;
  while (ende == Offen) {
    int taste = 0;
    const Ereignis e = Warten(f, taste);
    if (e == Ereignis::Taste && taste == g::kEsc) ende = Zurueck;
    if (e == Ereignis::Taste && taste == g::kEnter) ende = Behalten;
    if (e != Ereignis::Klick) continue;
    if (Innen(g_uebernehmen)) ende = Behalten;
    if (Innen(g_abbrechen)) ende = Zurueck;
    int neu_staerke = staerke, gewaehlt = -1;
    for (int k = 0; k < 4; ++k)
      if (Innen(g_staerke[k])) neu_staerke = k;
    for (int i = 0; i < 9; ++i)
      if (i != 4 && Innen(g_gitter[i])) gewaehlt = i;
    if (gewaehlt >= 0) {
      // The variation becomes the model, one step of the history, and the middle.
      const Bild_Quelle neu = f.zellen[size_t(gewaehlt)].quelle;
      MouseWeg();
      if (Bilder_Einsetzen(neu.bilder, false)) {
        Verlauf_Schritt();
        ++schritte;
        mitte = neu;
      }
      Gitter_Fuellen(f, mitte, staerke, seed);
      MouseHer();
    } else if (neu_staerke != staerke) {
      staerke = neu_staerke;
      MouseWeg();
      Gitter_Fuellen(f, mitte, staerke, seed);
      MouseHer();
    }
    if (ende == Offen) Entprellen();
  }
  Entprellen();
  MouseWeg();
  Schliessen(f);
  // Esc: the steps taken here are taken back (and can be made again).
  if (ende == Zurueck)
    for (int i = 0; i < schritte; ++i) Ruecknehmen();
  pause.Ende();
  return ende == Behalten && schritte > 0;
}

}  // namespace farnwerk
