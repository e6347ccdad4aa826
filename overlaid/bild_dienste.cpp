// The live picture and the PNG export.
//
//   Signature      Bild_Signatur
//   Live picture   Arbeitsbereich_Kamera, Attraktor_aus_Modell, Bild_Dienste_Start, Bild_Ruht
//   Export         Bild_Exportieren
//   The menu       Bild_Einstellungen_Dialog
//   Picture frame  Bildausschnitt_Menue, Bild_Menue
#include "overlaid/bild_dienste.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "screen/textfenster.h"
#include "formats/film_datei.h"
#include "formats/flame_kamera.h"
#include "formats/video_datei.h"
#include "picture/abbildung.h"
#include "picture/chaosspiel.h"
#include "picture/farbe.h"
#include "picture/film_bild.h"
#include "picture/live_bild.h"
#include "picture/rendern.h"
#include "picture/schattierung.h"
#include "picture/schnappschuss.h"
#include "picture/zeichenbar.h"
#include "geometry/ausschnitt.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "model/bereich_speicher.h"
#include "model/bildmodell.h"
#include "model/film.h"
#include "model/modell.h"
#include "mouse/mymouse.h"
#include "transforms/ziehen.h"
#include "overlaid/anzeige.h"
#include "overlaid/datei_dienste.h"
#include "formats/mrfs_datei.h"
#include "formats/png_rezept.h"
#include "overlaid/dialoge.h"
#include "overlaid/film_ansicht.h"
#include "overlaid/ifs_gedit.h"
#include "overlaid/kennzahlen_fenster.h"
#include "overlaid/kopfleiste.h"
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/png_rgb.h"

namespace farnwerk {

namespace g = platform;

namespace {

struct Bild_Zustand {
  bool an = false;
  bool laeuft = false;     // a job is set (or the picture rests on a kept frame)
  bool ruht = true;
  uint64_t signatur = 0;
  uint64_t pixel = 0;      // pixels the picture covers
  Bild_Einstellungen einstellungen;  // the model's settings the picture was last set up with
  Bild_Einstellungen live_e;         // the job's: one cell a pixel, no alpha
  Palette_RGB palette{};             // the job's
  Bild_Abbildung abbildung;          // the job's
  uint64_t auftrag = 0;              // the job's number
  Bild_Zaehler zaehler;
  // The last pictures at rest and what they show, newest first: the model coming back to one of
  // them (a drag dropped with the right button, an undo) shows it again at once.
  struct Ruhebild {
    uint64_t signatur = 0;
    Bild_Einstellungen e;
    Palette_RGB palette{};
    Live_Stand stand;
  };
  std::vector<Ruhebild> ruhe;
};

constexpr size_t kRuhebilder = 4;

// The one state of the live picture. The export reads only the settings from it, so exporting
// leaves the run and its histogram as they are.
Bild_Zustand z;

// FNV-1a over raw bytes, eight at a time: it runs at every input poll while the picture is on.
struct Hash {
  uint64_t h = 1469598103934665603ull;
  void add(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, b + i, 8);
      h = (h ^ w) * 1099511628211ull;
    }
    for (; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void wert(const T& v) {
    add(&v, sizeof v);
  }
};

}  // namespace

// Signature --------------------------------------------------------------------------------------

uint64_t Bild_Signatur() {
  Hash h;
  h.wert(Anzahl_Bereiche);
  h.wert(Aktiver_Bereich);
  h.wert(Scroll_X);
  h.wert(Scroll_Y);
  h.wert(double(Massstab));
  const uint8_t n = Rahmen_Slots_belegt();
  for (uint8_t r = 1; r <= n; ++r) {
    const Rahmen_Slot& s = Rahmen_Tab[r];
    // Bereichsrahmen is read without a test, so each slot counted by Rahmen_Slots_belegt must own
    // its block. The blocks of the functions may be missing and are tested first.
    h.add(s.Bereichsrahmen.get(), sizeof(Rahmen_Punkt) * Rahmen_Punkte);
    for (uint8_t j = 1; j <= 15; ++j) {
      if (s.Fktrahmen[j]) h.add(s.Fktrahmen[j].get(), sizeof(Rahmen_Punkt) * Rahmen_Punkte);
      if (s.NL_Gitter[j]) h.add(s.NL_Gitter[j].get(), sizeof(Rahmen_Punkt) * Gitter_Punkte);
      // Marks the position, so the same block under another function gives another hash: a block
      // at 2 feeds 1, block, 2, 3, while at 3 it feeds 1, 2, block, 3.
      h.wert(j);
    }
  }
  // What the frame points do not show: probabilities, colours and references.
  if (Arbeitsbereich != nullptr) {
    for (uint8_t j = 1; j <= Arbeitsbereich->Anzahl_Fkt; ++j) {
      const Funktions_Rec* F = Arbeitsbereich->Funktion[j];
      if (F == nullptr) continue;
      h.wert(F->Bereich);
      h.wert(F->Farbe);
      h.wert(F->Linear);
      h.wert(double(F->Wahrscheinlichkeit));
    }
  }
  return h.h;
}

// Live picture -----------------------------------------------------------------------------------

Kamera Arbeitsbereich_Kamera() {
  return Kamera_Arbeitsbereich(double(Massstab), Scroll_X, Scroll_Y, static_cast<int>(Arbeit_Breite()),
                               static_cast<int>(Arbeit_Hoehe()));
}

Attraktor_Modell Attraktor_aus_Modell() {
  std::vector<Attraktor_Roh> roh;
  const int n = std::min<int>(Anzahl_Bereiche, 15);
  for (int pos = 1; pos <= n; ++pos) {
    if (pos == Aktiver_Bereich && Arbeitsbereich) {
      roh.push_back(Attraktor_Roh_aus(Arbeitsbereich));
    } else if (Bereich_Kopieren(static_cast<uint8_t>(pos))) {
      // The scratch copy serves only this read; the model itself is left as it was.
      roh.push_back(Attraktor_Roh_aus(Pruefbereich));
      Bereich_Baum_Freigeben(Pruefbereich);
    } else {
      Attraktor_Roh leer;  // unreadable: a region without points
      leer.da = true;
      leer.buchstabe = Get_Bereichsnummer(static_cast<uint8_t>(pos));
      roh.push_back(leer);
    }
  }
  return Attraktor_aus_Roh(roh, Arbeitsbereich ? Aktiver_Bereich - 1 : -1);
}

namespace {

// The worker threads of the live picture, started when it is first switched on.
Live_Bild& Live() {
  static Live_Bild live;
  return live;
}
bool live_da = false;

void Export_Vergessen();  // the film export's remembered choices (below)

}  // namespace

void Bild_Dienste_Start() {
  Export_Vergessen();
  Ausschnitt_Start();
  if (live_da) Live().Anhalten();
  g::RemovePollHook(&Bild_Leerlauf);
  z = Bild_Zustand{};
  g::PictureLayerOff();
}

bool Bild_Ruht() { return z.ruht; }
uint64_t Bild_Pixel() { return z.pixel; }
Bild_Zaehler Bild_Zaehlen() { return z.zaehler; }
bool Bild_Gezeichnet() { return z.ruht || (live_da && Live().Fertig()); }
uint64_t Bild_Schritte() { return live_da ? Live().Schritte() : 0; }

const Bild_Einstellungen& Bild_Einstellungen_Jetzt() { return Modell_Einstellungen; }

namespace {

// The colours the pictures are drawn in: the model's palette when it has one (a flame's), else
// the screen's table.
Palette_RGB Bild_Palette() {
  Palette_RGB pal{};
  for (int i = 0; i < 256; ++i) {
    if (Modell_Hat_Palette) {
      const auto& c = Modell_Palette[static_cast<size_t>(i)];
      pal[static_cast<size_t>(i)] = {c[0], c[1], c[2]};
      continue;
    }
    const g::Rgb6 c = g::GetRGBPalette(i);
    pal[static_cast<size_t>(i)] = Farbe_aus_6bit(c.r, c.g, c.b);
  }
  return pal;
}

// The export's look at the screen's resolution; the screen has no alpha, so a transparent
// background shows as the work area's.
Bild_Einstellungen Live_Einstellungen(Bild_Einstellungen e) {
  e.ueberabtastung = 1;
  if (e.hintergrund == Bild_Hintergrund::Transparent) e.hintergrund = Bild_Hintergrund::Palette;
  return e;
}

bool Gleich(const Bild_Einstellungen& a, const Bild_Einstellungen& b) {
  std::vector<uint8_t> x, y;
  Bild_Einstellungen_Kodieren(a, x);
  Bild_Einstellungen_Kodieren(b, y);
  return x == y;
}

void Zeigen(const Live_Stand& st) {
  const Farbe_RGB& hg = st.hg;
  g::PictureLayerShow(Arbeit_Links, Kopf_Hoehe, st.breite, st.hoehe, st.rgb.data(),
                      (uint32_t(hg.r) << 16) | (uint32_t(hg.g) << 8) | hg.b);
  z.pixel = st.pixel;
}

void Neu_Starten() {
  z.signatur = Bild_Signatur();
  z.laeuft = true;
  const Attraktor_Modell m = Attraktor_aus_Modell();
  z.abbildung = Abbildung_Arbeitsbereich(m, Arbeitsbereich_Kamera());
  z.palette = Bild_Palette();
  z.einstellungen = Modell_Einstellungen;
  z.live_e = Live_Einstellungen(z.einstellungen);
  if (Attraktor_leer(m) || z.abbildung.breite <= 0 || z.abbildung.hoehe <= 0) {
    if (live_da) Live().Anhalten();
    z.ruht = true;
    z.pixel = 0;
    g::PictureLayerOff();
    return;
  }
  for (const auto& r : z.ruhe)
    if (r.signatur == z.signatur && Gleich(r.e, z.live_e) &&
        std::memcmp(r.palette.data(), z.palette.data(), sizeof z.palette) == 0) {
      if (live_da) Live().Anhalten();
      Zeigen(r.stand);
      z.ruht = true;
      return;
    }
  Live_Auftrag a;
  a.modell = m;
  a.abbildung = z.abbildung;
  a.palette = z.palette;
  a.einstellungen = z.live_e;
  a.qualitaet = Bild_Live_Qualitaet;
  live_da = true;
  z.auftrag = Live().Setzen(std::move(a));
  z.zaehler.auftrag = z.auftrag;
  z.ruht = false;
}

}  // namespace

bool Attraktor_An() { return z.an; }

namespace {

// The picture in the model's settings as they are now.
void Einstellungen_Uebernehmen() {
  z.einstellungen = Modell_Einstellungen;
  if (!z.an || !z.laeuft) {
    z.laeuft = false;  // the live picture starts again in the new look
    return;
  }
  // Only the shading changed: the same samples shaded anew, shown at once.
  const Bild_Einstellungen neu = Live_Einstellungen(z.einstellungen);
  if (live_da && Gleicher_Kern(neu, z.live_e) && Live().Neu_Schattieren(neu)) {
    z.live_e = neu;
    z.ruht = false;
    Bild_Leerlauf();
  } else {
    Neu_Starten();
  }
}

}  // namespace

void Bild_Einstellungen_Setzen(const Bild_Einstellungen& e) {
  Modell_Einstellungen = Bild_Einstellungen_Gueltig(e) ? e : Bild_Einstellungen{};
  Einstellungen_Uebernehmen();
}

void Attraktor_Schalten(bool an) {
  if (an == z.an) return;
  z.an = an;
  if (an) {
    Neu_Starten();
    // The picture follows the model in every loop that waits for input: drags, dialogs.
    g::AddPollHook(&Bild_Leerlauf);
  } else {
    g::RemovePollHook(&Bild_Leerlauf);
    if (live_da) Live().Anhalten();
    g::PictureLayerOff();
    z.laeuft = false;
    z.ruht = true;
  }
}

void Bild_Leerlauf() {
  if (!z.an) return;
  // Going back or forward may change the settings alone: the new look at once.
  if (!(z.einstellungen == Modell_Einstellungen)) Einstellungen_Uebernehmen();
  // Cheap enough for every poll, so a drag's step is drawn from the next poll on.
  if (!z.laeuft || Bild_Signatur() != z.signatur) Neu_Starten();
  if (!live_da || z.ruht) return;
  Live_Stand st;
  // A frame of an older state is shown too: during a drag it is the newest picture there is.
  if (Live().Holen(st) && st.auftrag <= z.auftrag) {
    Zeigen(st);
    ++z.zaehler.gezeigt;
    z.zaehler.auftrag_gezeigt = st.auftrag;
    if (st.fertig && st.auftrag == z.auftrag) {
      std::erase_if(z.ruhe, [](const Bild_Zustand::Ruhebild& r) { return r.signatur == z.signatur; });
      z.ruhe.insert(z.ruhe.begin(), {z.signatur, z.live_e, z.palette, std::move(st)});
      if (z.ruhe.size() > kRuhebilder) z.ruhe.resize(kRuhebilder);
    }
  }
  z.ruht = Live().Ruht();
}

// Export -----------------------------------------------------------------------------------------

namespace {

constexpr int16_t kFort_B = 320, kFort_H = 100;

struct Fortschritt_Lage {
  int16_t x0, y0;
  Knopf_Lage abbrechen;
};

// Drawing and hit test both use the corners computed here, so the button reacts exactly where it
// was placed. It spans f.x0 + 110 to f.x0 + 209 and f.y0 + 64 to f.y0 + 88.
Fortschritt_Lage Fortschritt_Fenster() {
  Fortschritt_Lage f;
  f.x0 = static_cast<int16_t>(Arbeit_Links + (x - Arbeit_Links - kFort_B) / 2);
  f.y0 = static_cast<int16_t>(Kopf_Hoehe + 200);
  const int16_t ax = static_cast<int16_t>(f.x0 + (kFort_B - 100) / 2);
  f.abbrechen = {ax, static_cast<int16_t>(f.y0 + kFort_H - 36), static_cast<int16_t>(ax + 99),
                 static_cast<int16_t>(f.y0 + kFort_H - 12)};
  return f;
}

// The progress window with its heading (UTF-8) and "Abbrechen"; the bar is drawn by Balken.
Fortschritt_Lage Fortschritt_Oeffnen(const char* ueberschrift) {
  const Fortschritt_Lage f = Fortschritt_Fenster();
  Open_Text_Win(Fenster_Meldung, f.x0, f.y0, kFort_B, kFort_H, 10, extended);
  g::SetColor(63);
  g::SetTextStyle(g::SmallFont, g::HorizDir, 5);
  g::SetTextJustify(g::CenterText, g::CenterText);
  g::OutTextXY(f.x0 + kFort_B / 2, f.y0 + 16, g::Cp437(ueberschrift));
  g::SetFillStyle(g::SolidFill, 63);
  g::Bar(f.abbrechen.x0, f.abbrechen.y0, f.abbrechen.x1, f.abbrechen.y1);
  g::SetFillStyle(g::SolidFill, 20);
  g::Bar(f.abbrechen.x0 + 1, f.abbrechen.y0 + 1, f.abbrechen.x1 - 2, f.abbrechen.y1 - 2);
  g::OutTextXY((f.abbrechen.x0 + f.abbrechen.x1) / 2, (f.abbrechen.y0 + f.abbrechen.y1) / 2, "Abbrechen");
  return f;
}

void Balken(const Fortschritt_Lage& f, double anteil) {
  const int x0 = f.x0 + 20, x1 = f.x0 + kFort_B - 24, y0 = f.y0 + 30, y1 = f.y0 + 46;
  g::SetFillStyle(g::SolidFill, 63);
  g::Bar(x0, y0, x1, y1);
  g::SetFillStyle(g::SolidFill, 0);
  g::Bar(x0 + 1, y0 + 1, x1 - 1, y1 - 1);
  // The inside offers 274 pixels of travel: a share of 0.5 adds 137, and 1.0 ends at x1 - 1, just
  // inside the border. Shares outside 0 to 1 are clamped.
  const int bis = x0 + 1 + static_cast<int>((x1 - x0 - 2) * std::min(1.0, std::max(0.0, anteil)));
  // Below one pixel nothing is filled, as Bar would still paint a column at the left edge.
  if (bis > x0 + 1) {
    g::SetFillStyle(g::SolidFill, 160);
    g::Bar(x0 + 1, y0 + 1, bis, y1 - 1);
  }
}

}  // namespace

bool Bild_Exportieren(const std::string& name, int breite, int hoehe, double qualitaet, int tiefe) {
  const Attraktor_Modell m = Attraktor_aus_Modell();
  // The picture frame when the model has one (this size, its shorter side extended), else what
  // the work area shows.
  const Kamera kamera = Kamera_Einpassen(Modell_Ausschnitt.gesetzt ? Modell_Ausschnitt.kamera : Arbeitsbereich_Kamera(),
                                         breite, hoehe);
  const Bild_Abbildung a = Modell_Ausschnitt.gesetzt ? Abbildung_Kamera(m, kamera)
                                                     : Abbildung_Arbeitsbild(m, Arbeitsbereich_Kamera(), breite, hoehe);
  // The recipe the PNG carries: the model as it would be saved, and how it is drawn.
  PNG_Rezept rezept;
  {
    std::string meldung;
    if (!MRFS_Kodieren(Ansicht_Jetzt(), rezept.mfs, meldung)) {
      Meldung(meldung);
      return false;
    }
  }
  rezept.kamera = kamera;
  rezept.kamera.breite = breite;
  rezept.kamera.hoehe = hoehe;
  rezept.qualitaet = qualitaet;
  rezept.tiefe = tiefe == 16 ? 16 : 8;
  // The renderer's own check, so neither writes a picture that shows nothing.
  if (const std::string grund = Attraktor_Pruefen(m, a); !grund.empty()) {
    Meldung(g::Cp437("Kein Bild: ") + grund);
    return false;
  }
  const Palette_RGB pal = Bild_Palette();

  const Fortschritt_Lage f = Fortschritt_Oeffnen("Bild wird berechnet...");
  Balken(f, 0);

  std::atomic<bool> abbrechen{false};
  std::atomic<double> anteil{0};
  std::atomic<bool> fertig{false};
  std::vector<uint8_t> rgb;
  Render_Ergebnis erg = Render_Ergebnis::Leer;
  Render_Optionen opt;
  opt.qualitaet = qualitaet;
  opt.bild = Modell_Einstellungen;
  opt.tiefe = rezept.tiefe;
  opt.abbrechen = &abbrechen;
  opt.fortschritt = [&anteil](double a) { anteil = a; };
  // The render runs beside the window's loop, so the cursor moves and "Abbrechen" answers.
  std::thread arbeit([&] {
    erg = Attraktor_Rendern(m, a, pal, opt, rgb);
    fertig = true;
  });
  MouseHer();
  double gezeigt = 0;
  while (!fertig) {
    Mouse_bewegen();
    if (ButtonPressed() && f.abbrechen.x0 <= mx && mx <= f.abbrechen.x1 && f.abbrechen.y0 <= my &&
        my <= f.abbrechen.y1)
      abbrechen = true;
    if (Taste_Lesen() == g::kEsc) abbrechen = true;
    if (anteil - gezeigt >= 0.01) {
      gezeigt = anteil;
      MouseWeg();
      Balken(f, gezeigt);
      MouseHer();
    }
    g::DelayMs(1);
  }
  arbeit.join();
  Entprellen();
  MouseWeg();
  Close_Text_Win(Fenster_Meldung, f.x0, f.y0);

  switch (erg) {
    case Render_Ergebnis::Fertig: break;
    case Render_Ergebnis::Abgebrochen: return false;
    case Render_Ergebnis::KeinSpeicher:
      Meldung(g::Cp437("Nicht genug Speicher für dieses Bild"));
      return false;
    case Render_Ergebnis::Leer:
      Meldung(g::Cp437("Kein Bild: keine Funktion zeichnet"));
      return false;
  }
  std::string fehler;
  const bool alpha = opt.bild.hintergrund == Bild_Hintergrund::Transparent;
  g::Png_Bild png;
  png.breite = breite;
  png.hoehe = hoehe;
  png.kanaele = alpha ? 4 : 3;
  png.tiefe = rezept.tiefe;
  png.pixel8 = rgb.data();
  png.pixel16 = reinterpret_cast<const uint16_t*>(rgb.data());
  png.texte = {{PNG_Rezept_Schluessel, PNG_Rezept_Text(rezept)}};
  if (!g::WritePng(g::DosPath(std::string("rgb/") + g::Utf8FromCp437(name)), png, &fehler)) {
    Meldung(g::Cp437("Bild nicht gespeichert: ") + fehler);
    return false;
  }
  // Said as a save says it, so the user knows where the picture went.
  Meldung("Bild gespeichert: rgb/" + name);
  return true;
}

// The menu ---------------------------------------------------------------------------------------

namespace {

std::string Zahl(const char* format, double v) {
  char t[64];
  std::snprintf(t, sizeof t, format, v);
  std::string s = t;
  return s;  // with a point, as the table, the rulers and the files write decimals
}

// A number typed into the edit line; out of range is refused with one line. False when the
// entry was cancelled or refused.
bool Zahl_Eingeben(const char* name, Bild_Bereich b, double& wert) {
  const std::string bereich = Zahl("%g", b.lo) + " bis " + Zahl("%g", b.hi);
  std::string text = Zahl("%g", wert);
  MouseHer();
  const bool ok = Zeile_Eingeben(static_cast<int16_t>(x / 4 + 50), g::Cp437(std::string(name) + " (" + bereich + "):"),
                                 text, E_Real, 12, Hilfe_Bildeinstellungen);
  MouseWeg();
  if (!ok) return false;
  double v = 0;
  if (!Edit_Zahl(text, E_Real, v) || !(v >= b.lo && v <= b.hi)) {
    Meldung(g::Cp437(std::string(name) + ": eine Zahl von " + bereich + " erwartet"));
    return false;
  }
  wert = v;
  return true;
}

bool Farbe_Eingeben(Bild_Einstellungen& e) {
  char t[8];
  std::snprintf(t, sizeof t, "%02X%02X%02X", e.hg_r, e.hg_g, e.hg_b);
  std::string text = t;
  MouseHer();
  const bool ok = Zeile_Eingeben(static_cast<int16_t>(x / 4 + 50), g::Cp437("Hintergrund RRGGBB:"), text, E_String, 6,
                                 Hilfe_Bildeinstellungen);
  MouseWeg();
  if (!ok) return false;
  unsigned rgb = 0;
  char rest = 0;
  if (text.size() != 6 || std::sscanf(text.c_str(), "%6x%c", &rgb, &rest) != 1 ||
      text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    Meldung(g::Cp437("Hintergrund: sechs Hexadezimalziffern RRGGBB erwartet"));
    return false;
  }
  e.hintergrund = Bild_Hintergrund::Farbe;
  e.hg_r = static_cast<uint8_t>(rgb >> 16);
  e.hg_g = static_cast<uint8_t>(rgb >> 8);
  e.hg_b = static_cast<uint8_t>(rgb);
  return true;
}

std::string Hintergrund_Text(const Bild_Einstellungen& e) {
  switch (e.hintergrund) {
    case Bild_Hintergrund::Palette: return "Farbe 0";
    case Bild_Hintergrund::Transparent: return "durchsichtig";
    case Bild_Hintergrund::Farbe: break;
  }
  char t[8];
  std::snprintf(t, sizeof t, "%02X%02X%02X", e.hg_r, e.hg_g, e.hg_b);
  return t;
}

}  // namespace

void Bild_Einstellungen_Dialog() {
  // Each change shows at once in the live picture; the settings belong to the document (saved
  // with it) and are no undo steps, as the view is none.
  enum Zeile {
    Mischung, Raum, Gamma, Helligkeit, Leuchtkraft, Hintergrund, Schaetzer, Kurve, Ueberabtastung, Qualitaet, Ton,
    Schwelle, Lichter, Vorgaben, Fertig
  };
  for (;;) {
    Bild_Einstellungen e = Modell_Einstellungen;
    const bool flam3 = e.ton == Bild_Ton::Flam3;
    std::vector<Menue_Eintrag> eintraege = {
        {"Farbmischung: " + Zahl("%.2f", e.mischung)},
        {std::string("Mischen: ") + (e.mischraum == Bild_Mischraum::Palette ? "entlang der Palette" : "RGB")},
        {"Gamma: " + Zahl("%.2f", e.gamma)},
        {"Helligkeit: " + Zahl("%.2f", e.helligkeit)},
        {"Leuchtkraft: " + Zahl("%.2f", e.vibrancy)},
        {"Hintergrund: " + Hintergrund_Text(e)},
        {"Dichteschätzung: " + (e.schaetzer > 0 ? Zahl("%.1f", e.schaetzer) + " Pixel" : std::string("aus"))},
        {"Schätzkurve: " + Zahl("%.2f", e.kurve)},
        {"Überabtastung: " + std::to_string(e.ueberabtastung) + " x " + std::to_string(e.ueberabtastung)},
        {"Qualität: " + Zahl("%g", e.qualitaet) + " Punkte je Pixel"},
        {std::string("Ton: ") + (flam3 ? "wie flam3" : "eigener")},
    };
    // The flame renderers' tone has two settings of its own.
    std::vector<Zeile> zeilen = {Mischung, Raum,     Gamma,          Helligkeit, Leuchtkraft, Hintergrund,
                                 Schaetzer, Kurve,   Ueberabtastung, Qualitaet,  Ton};
    if (flam3) {
      eintraege.push_back({"Gamma linear bis: " + Zahl("%.3f", e.gamma_schwelle)});
      eintraege.push_back({"Lichter: " + (e.lichter < 0 ? std::string("je Kanal begrenzt") : Zahl("%.2f", e.lichter))});
      zeilen.push_back(Schwelle);
      zeilen.push_back(Lichter);
    }
    eintraege.push_back({"Vorgaben"});
    eintraege.push_back({"Fertig"});
    zeilen.push_back(Vorgaben);
    zeilen.push_back(Fertig);
    const int k = Menue_Waehlen(1, eintraege, Hilfe_Bildeinstellungen);
    if (k < 0 || k >= static_cast<int>(zeilen.size()) || zeilen[size_t(k)] == Fertig) return;
    bool neu = false;
    switch (zeilen[size_t(k)]) {
      case Mischung: neu = Zahl_Eingeben("Farbmischung", Bild_Mischung, e.mischung); break;
      case Raum: {
        const int r = Frage(g::Cp437("Farben mischen"), {"Entlang der Palette", "RGB", "Abbrechen"});
        if (r == 0 || r == 1) {
          e.mischraum = r == 0 ? Bild_Mischraum::Palette : Bild_Mischraum::RGB;
          neu = true;
        }
        break;
      }
      case Gamma: neu = Zahl_Eingeben("Gamma", Bild_Gamma, e.gamma); break;
      case Helligkeit: neu = Zahl_Eingeben("Helligkeit", Bild_Helligkeit, e.helligkeit); break;
      case Leuchtkraft: neu = Zahl_Eingeben("Leuchtkraft", Bild_Vibrancy, e.vibrancy); break;
      case Hintergrund: {
        const int h = Frage(g::Cp437("Hintergrund des Bildes"), {"Farbe 0", "Eigene Farbe", "Durchsichtig", "Abbrechen"});
        if (h == 0 || h == 2) {
          e.hintergrund = h == 0 ? Bild_Hintergrund::Palette : Bild_Hintergrund::Transparent;
          neu = true;
        } else if (h == 1) {
          neu = Farbe_Eingeben(e);
        }
        break;
      }
      case Schaetzer: neu = Zahl_Eingeben("Dichteschätzung", Bild_Schaetzer, e.schaetzer); break;
      case Kurve: neu = Zahl_Eingeben("Schätzkurve", Bild_Kurve, e.kurve); break;
      case Ueberabtastung: {
        const int u = Frage(g::Cp437("Überabtastung"), {"1 x 1", "2 x 2", "3 x 3", "4 x 4", "Abbrechen"});
        if (u >= 0 && u < 4) {
          e.ueberabtastung = u + 1;
          neu = true;
        }
        break;
      }
      case Qualitaet: neu = Zahl_Eingeben("Qualität", Bild_Qualitaet, e.qualitaet); break;
      case Ton: {
        const int t = Frage(g::Cp437("Ton des Bildes"), {"Eigener", "Wie flam3", "Abbrechen"});
        if (t == 0 || t == 1) {
          e.ton = t == 0 ? Bild_Ton::Farnwerk : Bild_Ton::Flam3;
          neu = true;
        }
        break;
      }
      case Schwelle: neu = Zahl_Eingeben("Gamma linear bis", Bild_Gamma_Schwelle, e.gamma_schwelle); break;
      case Lichter: neu = Zahl_Eingeben("Lichter (-1 je Kanal begrenzt)", Bild_Lichter, e.lichter); break;
      case Vorgaben:
        e = Bild_Einstellungen{};
        neu = true;
        break;
      case Fertig: break;
    }
    if (neu) Bild_Einstellungen_Setzen(e);
  }
}

// Picture frame --------------------------------------------------------------------------------

namespace {

// What the work area shows, as a frame of this size around its middle, as large as fits inside
// the work area with a margin of 12 pixels, so all of it can be seen and taken by the mouse.
Bildausschnitt Ausschnitt_Arbeitsbereich(int breite, int hoehe) {
  const Kamera k = Arbeitsbereich_Kamera();
  Bildausschnitt a{true, k};
  a.kamera.streckung = 1;  // the picture's pixels are square
  a.kamera.breite = breite;
  a.kamera.hoehe = hoehe;
  // The work area spans W x H pixels of unit size X_Pixel(1) x Y_Pixel(1).
  const double innen_x = (Arbeit_Breite() - 24) / X_Pixel(1), innen_y = (Arbeit_Hoehe() - 24) / Y_Pixel(1);
  a.kamera.massstab = std::max(breite / innen_x, hoehe / innen_y);
  return a;
}

// The services return with the cursor hidden, as the loop calls them.
void Ausschnitt_Neu_Zeigen() {
  MouseWeg();
  Alles_Neu_Zeichnen();
}

enum class Ausschnitt_Zug { Verschieben, Skalieren, Drehen };

// A point of unit coordinates on the screen, and a screen motion in unit coordinates.
void Auf_Schirm(const Rahmen_Punkt& u) {
  mx = Schirm_X(X_Pixel(u.x));
  my = Schirm_Y(Y_Pixel(u.y));
}

Rahmen_Punkt Griff(Ausschnitt_Zug art, const Kamera& k) {
  if (art == Ausschnitt_Zug::Verschieben) return {k.mitte_x, k.mitte_y};
  if (art == Ausschnitt_Zug::Drehen) return Ausschnitt_Oben(k);
  Rahmen_Punkt e[4];
  Ausschnitt_Ecken(k, e);
  return e[2];
}

// One step of a drag: the handle follows the motion; the frame moves with it, grows or shrinks
// about its centre by the handle's distance from it, or turns about its centre with it.
void Ausschnitt_Schritt(Ausschnitt_Zug art, Kamera& k, int16_t dx, int16_t dy) {
  const double du = dx / X_Pixel(1), dv = -dy / Y_Pixel(1);
  if (art == Ausschnitt_Zug::Verschieben) {
    k.mitte_x += du;
    k.mitte_y += dv;
    return;
  }
  // In frame units, where the screen's pixels are square.
  const Rahmen_Punkt g = Griff(art, k);
  const double gx = X_Pixel(g.x - k.mitte_x), gy = Y_Pixel(g.y - k.mitte_y);
  const double nx = gx + dx, ny = gy - dy;
  if (art == Ausschnitt_Zug::Skalieren) {
    const double alt = std::hypot(gx, gy), neu = std::hypot(nx, ny);
    if (alt > 0 && neu > 2 && std::isfinite(k.massstab * alt / neu)) k.massstab *= alt / neu;
    return;
  }
  const double w = (std::atan2(ny, nx) - std::atan2(gy, gx)) * (180 / M_PI);
  if (std::isfinite(w)) k.drehung = std::remainder(k.drehung - w, 360.0);
}

// The drag protocol of the transforms: the cursor jumps onto the handle, every motion is a step,
// the next press ends it, the right button dropping the change. One history step, as any command.
void Ausschnitt_Ziehen(Ausschnitt_Zug art) {
  if (!Modell_Ausschnitt.gesetzt || !Ausschnitt_Sichtbar) return;
  const Bildausschnitt alt = Modell_Ausschnitt;
  const int16_t mx0 = mx, my0 = my;
  MouseWeg();
  Auf_Schirm(Griff(art, Modell_Ausschnitt.kamera));
  Maus_Festhalten(true);
  MouseHer();
  int16_t dx = 0, dy = 0;
  Mouse_Mickeys(dx, dy);
  Entprellen();
  while (!ButtonPressed()) {
    Mouse_Mickeys(dx, dy);
    if (dx == 0 && dy == 0) continue;
    MouseWeg();
    Ausschnitt_zeichnen(false);
    Kamera k = Modell_Ausschnitt.kamera;
    Ausschnitt_Schritt(art, k, dx, dy);
    if (Ausschnitt_Gueltig({true, k})) Modell_Ausschnitt.kamera = k;
    Arbeitsfeld_Neu_Zeichnen();
    Auf_Schirm(Griff(art, Modell_Ausschnitt.kamera));
    MouseHer();
  }
  Maus_Festhalten(false);
  MouseWeg();
  if (RightButton()) Modell_Ausschnitt = alt;
  Alles_Neu_Zeichnen();
  Entprellen();
  mx = mx0;
  my = my0;
}

// The picture sizes offered for a frame.
constexpr int kFormate[][2] = {{800, 600}, {1600, 1200}, {1600, 900}, {1920, 1080}, {1000, 1000}, {900, 1600}};

void Ausschnitt_Format() {
  std::vector<Menue_Eintrag> e;
  for (const auto& f : kFormate) e.push_back({std::to_string(f[0]) + " x " + std::to_string(f[1]), true});
  const int k = Menue_Waehlen(1, e);
  if (k < 0) return;
  // The frame stays as it is, its shorter side extended to the new aspect.
  Modell_Ausschnitt.kamera = Kamera_Einpassen(Modell_Ausschnitt.kamera, kFormate[k][0], kFormate[k][1]);
  Ausschnitt_Neu_Zeigen();
}

}  // namespace

void Bildausschnitt_Menue() {
  const bool an = Ausschnitt_Sichtbar && Modell_Ausschnitt.gesetzt;
  const std::vector<Menue_Eintrag> e = {
      {an ? "Verbergen" : "Zeigen", Anzahl_Bereiche > 0 || Modell_Ausschnitt.gesetzt},
      {"Verschieben", an},
      {"Größer/Kleiner", an},
      {"Drehen", an},
      {"Format...", an},
      {"Zurücksetzen", Anzahl_Bereiche > 0 || Modell_Ausschnitt.gesetzt},
  };
  const int k = Menue_Waehlen(1, e, Hilfe_Bildausschnitt);
  const Kamera& jetzt = Modell_Ausschnitt.kamera;
  switch (k) {
    case 0:
      // A model without a frame gets the one its exports showed until now.
      if (!an && !Modell_Ausschnitt.gesetzt) Modell_Ausschnitt = Ausschnitt_Arbeitsbereich(Flame_Breite, Flame_Hoehe);
      Ausschnitt_Sichtbar = !an;
      Ausschnitt_Neu_Zeigen();
      break;
    case 1: Ausschnitt_Ziehen(Ausschnitt_Zug::Verschieben); break;
    case 2: Ausschnitt_Ziehen(Ausschnitt_Zug::Skalieren); break;
    case 3: Ausschnitt_Ziehen(Ausschnitt_Zug::Drehen); break;
    case 4: Ausschnitt_Format(); break;
    case 5:
      Modell_Ausschnitt = Modell_Ausschnitt.gesetzt ? Ausschnitt_Arbeitsbereich(jetzt.breite, jetzt.hoehe)
                                                    : Ausschnitt_Arbeitsbereich(Flame_Breite, Flame_Hoehe);
      Ausschnitt_Sichtbar = true;
      Ausschnitt_Neu_Zeigen();
      break;
    default: break;
  }
}

void Bild_Menue() {
  const std::vector<Menue_Eintrag> e = {
      {z.an ? "Attraktor verbergen" : "Attraktor zeigen", true},
      {"Bild speichern...", Anzahl_Bereiche > 0},
      {"Bildeinstellungen...", true, Hilfe_Bildeinstellungen},
      {Kennzahlen_Offen() ? "Kennzahlen schließen" : "Kennzahlen", true, Hilfe_Kennzahlen},
      {"Schrittweise", Anzahl_Bereiche > 0, Hilfe_Schrittweise},
      {"Bildausschnitt...", Anzahl_Bereiche > 0 || Modell_Ausschnitt.gesetzt, Hilfe_Bildausschnitt},
      {"Schlüsselbild setzen", Anzahl_Bereiche > 0},
      {"Schlüsselbilder...", !Modell_Film.bilder.empty()},
      {"Film abspielen", !Modell_Film.bilder.empty()},
      {"Film exportieren...", !Modell_Film.bilder.empty()},
  };
  const int k = Menue_Waehlen(1, e);
  if (k == 6) Schluesselbild_Setzen();
  if (k == 7) Schluesselbilder_Menue();
  if (k == 8) Film_Abspielen();
  if (k == 9) Film_Exportieren_Dialog();
  if (k == 5) Bildausschnitt_Menue();
  if (k == 0) Attraktor_Schalten(!z.an);
  if (k == 2) Bild_Einstellungen_Dialog();
  if (k == 3) Kennzahlen_Schalten();
  if (k == 4) Schrittweise();
  if (k != 1) return;

  // Named after the model's file, whole, or else after the model.
  std::string name = Speicherziel().empty() ? MRFS_Name.str()
                                            : g::Cp437(std::filesystem::path(Speicherziel()).filename().string());
  name = name.substr(0, name.find('.')) + ".png";
  if (!Dateiname_Holen("Bild speichern", "rgb", name, {".png"})) return;
  // With a picture frame its own size comes first; the others keep the frame, the shorter side
  // extended.
  std::vector<std::array<int, 2>> groessen = {{800, 600}, {1600, 1200}, {3200, 2400}};
  if (Modell_Ausschnitt.gesetzt)
    groessen.insert(groessen.begin(), {Modell_Ausschnitt.kamera.breite, Modell_Ausschnitt.kamera.hoehe});
  std::vector<std::string> wahl;
  for (const auto& g : groessen) wahl.push_back(std::to_string(g[0]) + " x " + std::to_string(g[1]));
  wahl.push_back("Abbrechen");
  const int gr = Frage(g::Cp437("Größe des Bildes"), wahl);
  if (gr < 0 || gr >= static_cast<int>(groessen.size())) return;
  static const double kQualitaet[3] = {10, 50, 200};
  const int q = Frage(g::Cp437("Qualität"), {"Entwurf", "Normal", "Fein", "Abbrechen"});
  if (q < 0 || q > 2) return;
  const int t = Frage(g::Cp437("Farbtiefe"), {"8 Bit", "16 Bit (Druck)", "Abbrechen"});
  if (t < 0 || t > 1) return;
  Bild_Exportieren(name, groessen[static_cast<size_t>(gr)][0], groessen[static_cast<size_t>(gr)][1], kQualitaet[q],
                   t == 1 ? 16 : 8);
}

}  // namespace farnwerk

// Film -------------------------------------------------------------------------------------------

namespace farnwerk {

namespace {

std::string Sekunden(double s) {
  char t[32];
  std::snprintf(t, sizeof t, "%g", s);
  return t;
}

// A time in seconds typed by the user; false when dropped or not a time.
bool Zeit_Eingeben(const std::string& titel, double& s) {
  std::string text = Sekunden(s);
  // The edit line shows the cursor and leaves it shown; the services return with it hidden.
  MouseHer();
  const bool ok = Zeile_Eingeben(static_cast<int16_t>(x / 4 + 50), g::Cp437(titel), text, E_Real, 12);
  MouseWeg();
  if (!ok) return false;
  double v = 0;
  if (!Edit_Zahl(text, E_Real, v) || !(v >= 0 && v <= Film_Max_Zeit)) {
    Meldung(g::Cp437("Zeit 0 bis " + Sekunden(Film_Max_Zeit) + " Sekunden"));
    return false;
  }
  s = v;
  return true;
}

// The model as it is now at time s: its regions, its picture frame (what the work area shows
// where it has none) and its picture settings.
bool Schluesselbild_Jetzt(double s, Schluesselbild& k, std::string& meldung) {
  k.zeit = s;
  if (!Modell_Bilder(k.bilder, meldung)) return false;
  k.ausschnitt = Modell_Ausschnitt.gesetzt ? Modell_Ausschnitt : Ausschnitt_Arbeitsbereich(Flame_Breite, Flame_Hoehe);
  k.bild = Modell_Einstellungen;
  k.farbtempo = Modell_Farbtempo;
  return true;
}

// The whole turns a map makes beyond the short way on the way from keyframe k to the next: the
// working region's active function (when linear), its frame or the picture frame, as chosen.
void Umdrehungen_Eingeben(Schluesselbild& k) {
  const int bereich = Aktiver_Bereich - 1;
  std::vector<std::string> karten;
  std::vector<int> fkt;  // per button: the function number, 0 the frame, -1 the picture frame
  if (Arbeitsbereich && bereich >= 0) {
    const std::string L(1, Arbeitsbereich->Buchstabe);
    const int a = Aktive_Fkt[Aktiver_Bereich];
    if (a >= 1 && a <= Arbeitsbereich->Anzahl_Fkt && Arbeitsbereich->Funktion[a] && Arbeitsbereich->Funktion[a]->Linear) {
      karten.push_back("Funktion " + L + std::to_string(a));
      fkt.push_back(a);
    }
    karten.push_back("Rahmen " + L);
    fkt.push_back(0);
  }
  karten.push_back("Bildausschnitt");
  fkt.push_back(-1);
  karten.push_back("Abbrechen");
  const int w = Frage(g::Cp437("Ganze Umdrehungen bis zum nächsten Schlüsselbild für"), karten);
  if (w < 0 || w >= static_cast<int>(fkt.size())) return;
  const int f = fkt[static_cast<size_t>(w)];
  const int jetzt = f < 0 ? k.umdrehungen.kamera : Film_Umdrehungen_von(k.umdrehungen, bereich, f);
  std::string text = std::to_string(jetzt);
  if (!Zeile_Eingeben(static_cast<int16_t>(x / 4 + 50), g::Cp437("Umdrehungen (+ links, - rechts):"), text, E_Integer, 5))
    return;
  double v = 0;
  if (!Edit_Zahl(text, E_Integer, v) || !(std::fabs(v) <= Film_Max_Umdrehungen)) {
    Meldung(g::Cp437("Umdrehungen -" + std::to_string(Film_Max_Umdrehungen) + " bis " +
                     std::to_string(Film_Max_Umdrehungen)));
    return;
  }
  if (f < 0) k.umdrehungen.kamera = static_cast<int16_t>(v);
  else Film_Umdrehungen_Setzen(k.umdrehungen, bereich, f, static_cast<int>(v));
}

// The frame and its time in the work area's top-left corner, over the dimmed margin when the
// picture frame leaves one there, so a frame stepped to can be named.
void Film_Zeit_Zeigen(int bild, double s) {
  char t[48];
  std::snprintf(t, sizeof t, "Bild %d  %.2f s", bild, s);
  g::SetViewPort(Arbeit_Links + 1, Kopf_Hoehe + 1, x - 1, y - Streifen - 1, true);
  g::SetColor(63);
  g::SetTextStyle(g::SmallFont, g::HorizDir, 4);
  g::SetTextJustify(g::LeftText, g::TopText);
  g::OutTextXY(6, 4, t);
  g::SetViewPort(0, 0, x, y, true);
}

}  // namespace

void Schluesselbild_Setzen() {
  double s = Modell_Film.bilder.empty() ? 0 : Modell_Film.bilder.back().zeit + 1;
  if (!Zeit_Eingeben("Schlüsselbild bei Sekunde:", s)) return;
  Schluesselbild k;
  std::string meldung;
  if (!Schluesselbild_Jetzt(s, k, meldung) || !Film_Setzen(Modell_Film, k, meldung)) Meldung(meldung);
}

void Schluesselbilder_Menue() {
  std::vector<std::string> e;
  for (const Schluesselbild& k : Modell_Film.bilder) e.push_back(Sekunden(k.zeit) + " s");
  e.push_back(Modell_Film.schleife ? "Schleife aus" : "Schleife an");
  const int k = Liste_Waehlen(g::Cp437("Schlüsselbilder"), e);
  if (k < 0) return;
  if (static_cast<size_t>(k) == Modell_Film.bilder.size()) {
    Modell_Film.schleife = !Modell_Film.schleife;
    // The return takes as long as the keyframes' mean distance.
    const auto& b = Modell_Film.bilder;
    if (b.size() >= 2) Modell_Film.schleife_dauer = (b.back().zeit - b.front().zeit) / double(b.size() - 1);
    return;
  }
  const Schluesselbild kb = Modell_Film.bilder[static_cast<size_t>(k)];
  int w = Frage(g::Cp437("Schlüsselbild bei " + Sekunden(kb.zeit) + " s"),
                {"Gehe zu", g::Cp437("Zeit ändern"), "Umdrehungen", g::Cp437("Löschen"), "Abbrechen"});
  if (w == 2) {
    Umdrehungen_Eingeben(Modell_Film.bilder[static_cast<size_t>(k)]);
    return;
  }
  if (w > 2) --w;
  std::string meldung;
  if (w == 0) {
    // The keyframe becomes the model (one step back gives the model before); the film stays.
    const Film film = Modell_Film;
    if (!Modell_Ersetzen(kb.bilder, meldung)) {
      Meldung(meldung);
      return;
    }
    Modell_Film = film;
    Modell_Ausschnitt = kb.ausschnitt;
    Modell_Farbtempo = kb.farbtempo;
    MRFS_Ansicht a = Ansicht_Jetzt();
    a.Bild = kb.bild;
    MRFS_Geladen_Zeigen(a);
  } else if (w == 1) {
    double s = kb.zeit;
    if (Zeit_Eingeben("Neue Zeit in Sekunden:", s) && !Film_Zeit_Aendern(Modell_Film, static_cast<size_t>(k), s, meldung))
      Meldung(meldung);
  } else if (w == 2) {
    Film_Loeschen(Modell_Film, static_cast<size_t>(k));
  }
}

void Film_Abspielen() {
  const Film& film = Modell_Film;
  if (film.bilder.empty()) {
    Meldung(g::Cp437("Der Film hat keine Schlüsselbilder"));
    return;
  }
  // The film at the size it is exported at, its camera then scaled into the work area, so the
  // work area shows the export's picture.
  const Kamera arbeit = Arbeitsbereich_Kamera();
  const Kamera& ausschnitt = film.bilder.front().ausschnitt.kamera;
  Film_Lauf lauf;
  std::string meldung;
  if (!Film_Vorbereiten(film, ausschnitt.breite, ausschnitt.hoehe, lauf, meldung)) {
    Meldung(meldung);
    return;
  }
  const bool war_an = z.an;
  Attraktor_Schalten(true);
  g::RemovePollHook(&Bild_Leerlauf);  // the film's pictures, not the model's
  const double fps = film.fps;
  const int erstes = Film_Erstes(film, fps), letztes = Film_Letztes(film, fps);
  const int anzahl = letztes - erstes + 1;
  const Palette_RGB pal = Bild_Palette();
  // The editor's working region and function stay marked, as it draws them.
  const int aktiv = Arbeitsbereich ? Aktiver_Bereich - 1 : -1;
  const int aktive_fkt = Arbeitsbereich ? Aktive_Fkt[Aktiver_Bereich] : 0;
  Film_Ansicht ansicht;
  MouseWeg();
  Entprellen();
  const auto t0 = std::chrono::steady_clock::now();
  int gezeigt = -1, schritt = -1;  // schritt >= 0: stepping by the arrow keys, the frame shown
  uint64_t auftrag = 0;
  for (;;) {
    const int taste = Taste_Lesen();
    if (taste == 256 + g::kLeft || taste == 256 + g::kRight) {
      const int jetzt = schritt >= 0 ? schritt : std::max(gezeigt, erstes);
      schritt = jetzt + (taste == 256 + g::kRight ? 1 : -1);
      schritt = film.schleife ? erstes + ((schritt - erstes) % anzahl + anzahl) % anzahl : std::clamp(schritt, erstes, letztes);
    } else if (taste == 256 + g::kHome || taste == 256 + g::kEnd) {
      schritt = taste == 256 + g::kHome ? erstes : letztes;  // stepping from the film's first or last frame
    } else if (taste != 0 || ButtonPressed()) {
      break;
    }
    int k = schritt;
    if (k < 0) {
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      k = erstes + static_cast<int>(s * fps);
      if (k > letztes) {
        if (!film.schleife) break;
        k = erstes + (k - erstes) % anzahl;
      }
    }
    if (k != gezeigt) {
      gezeigt = k;
      const Film_Zustand st = Film_Zeitpunkt(lauf, k / fps);
      Live_Auftrag a;
      ansicht = Film_Ansicht_Bauen(st.kamera, arbeit.breite, arbeit.hoehe);
      a.modell = st.m;
      a.abbildung = Film_Ansicht_Abbildung(st.m, ansicht);
      a.palette = pal;
      a.einstellungen = Live_Einstellungen(st.bild);
      a.qualitaet = schritt >= 0 ? Bild_Live_Qualitaet : 4;
      a.grob = 1;
      live_da = true;
      auftrag = Live().Setzen(std::move(a));
      Film_Rahmen_Zeichnen(st.m, ansicht, aktiv, aktive_fkt);
      Film_Zeit_Zeigen(k, k / fps);
      ++z.zaehler.gezeigt;
    }
    Live_Stand stand;
    // An older frame too, while the newest is not drawn yet: the picture lags a frame at most.
    if (Live().Holen(stand) && stand.auftrag <= auftrag) {
      Film_Ansicht_Abblenden(ansicht, stand);
      Zeigen(stand);
    }
    g::DelayMs(1);
  }
  Entprellen();
  // The model's own picture and frames again.
  z.laeuft = false;
  g::AddPollHook(&Bild_Leerlauf);
  if (!war_an) Attraktor_Schalten(false);
  Alles_Neu_Zeichnen();  // the cursor stays hidden: the caller shows it
}

bool Film_Exportieren(const Film_Export& x, std::string& meldung) {
  const Film film = Modell_Film;
  if (film.bilder.empty()) {
    meldung = g::Cp437("Der Film hat keine Schlüsselbilder");
    return false;
  }
  const Kamera& erster = film.bilder.front().ausschnitt.kamera;
  const int breite = x.breite > 0 ? x.breite : erster.breite, hoehe = x.hoehe > 0 ? x.hoehe : erster.hoehe;
  const bool muster = Ist_Bildmuster(x.pfad);
  if (muster && !Bildmuster_Gueltig(x.pfad)) {
    meldung = "Das Muster der Bildnamen braucht genau ein %d (etwa %04d)";
    return false;
  }
  Film_Lauf lauf;
  if (!Film_Vorbereiten(film, breite, hoehe, lauf, meldung)) return false;
  const double fps = x.fps > 0 ? x.fps : film.fps;
  const int erstes = Film_Erstes(film, fps), letztes = Film_Letztes(film, fps);
  const Palette_RGB pal = Bild_Palette();
  Video* video = nullptr;
  if (!muster) {
    video = Video_Oeffnen(x.pfad, breite, hoehe, fps, meldung);
    if (!video) {
      meldung = g::Cp437(meldung);
      return false;
    }
  }
  const Fortschritt_Lage f = Fortschritt_Oeffnen("Film wird berechnet...");
  Balken(f, 0);
  std::atomic<bool> abbrechen{false}, fertig{false};
  std::atomic<int> bild{0};
  bool ok = true;
  std::string fehler;
  // The frames are drawn beside the window's loop, so "Abbrechen" answers.
  std::thread arbeit([&] {
    Render_Optionen opt;
    opt.qualitaet = x.qualitaet;
    opt.abbrechen = &abbrechen;
    std::vector<uint8_t> rgb;
    for (int k = erstes; k <= letztes && ok && !abbrechen; ++k) {
      const Render_Ergebnis e =
          Film_Bild_Rendern(lauf, k, fps, std::clamp(x.unschaerfe, 1, Film_Export_Max_Unschaerfe), pal, opt, nullptr, rgb);
      if (e == Render_Ergebnis::Abgebrochen) break;
      if (e != Render_Ergebnis::Fertig) {
        ok = false;
        fehler = "Nicht genug Speicher für diesen Film";
        break;
      }
      const bool alpha = rgb.size() == size_t(breite) * hoehe * 4;
      if (video) {
        if (!Video_Bild(video, rgb.data(), alpha ? 4 : 3, fehler)) ok = false;
      } else {
        g::Png_Bild png;
        png.breite = breite;
        png.hoehe = hoehe;
        png.kanaele = alpha ? 4 : 3;
        png.pixel8 = rgb.data();
        const std::string name = Bildname(x.pfad, k);
        if (!g::WritePng(name, png, &fehler)) {
          fehler = name + ": " + g::Utf8FromCp437(fehler);
          ok = false;
        }
      }
      bild = k - erstes + 1;
    }
    fertig = true;
  });
  MouseHer();
  int gezeigt = 0;
  while (!fertig) {
    Mouse_bewegen();
    if (ButtonPressed() && f.abbrechen.x0 <= mx && mx <= f.abbrechen.x1 && f.abbrechen.y0 <= my && my <= f.abbrechen.y1)
      abbrechen = true;
    if (Taste_Lesen() == g::kEsc) abbrechen = true;
    if (bild != gezeigt) {
      gezeigt = bild;
      MouseWeg();
      Balken(f, double(gezeigt) / (letztes - erstes + 1));
      MouseHer();
    }
    g::DelayMs(1);
  }
  arbeit.join();
  Entprellen();
  MouseWeg();
  Close_Text_Win(Fenster_Meldung, f.x0, f.y0);
  if (abbrechen || !ok) {
    Video_Verwerfen(video);
    meldung = abbrechen ? "" : g::Cp437(fehler);
    return false;
  }
  if (video && !Video_Schliessen(video, fehler)) {
    meldung = g::Cp437(fehler);
    return false;
  }
  return true;
}

namespace {

// The export dialog's choices; the file's name in CP437, in rgb/: a video's whole, or for PNG
// frames the name they begin with, the frame's number and ".png" following.
struct Export_Wahl {
  int breite = 0, hoehe = 0;
  double qualitaet = 0;  // 0: the keyframes' own
  double fps = 30;
  int unschaerfe = 1;
  std::string name;
  bool einzelbilder = false;
  bool gefragt = false;  // replacing an existing file was asked when the name was chosen
};

// The frames' pattern: at least four digits, as many as the last frame's number needs.
std::string Exportmuster(const Export_Wahl& w) {
  if (!w.einzelbilder) return w.name;
  const int stellen = std::max<int>(4, static_cast<int>(std::to_string(std::max(0, Film_Letztes(Modell_Film, w.fps))).size()));
  return w.name + "%0" + std::to_string(stellen) + "d.png";
}

// "1280 x 720" (x or X, blanks around it or none) into two sides in range.
bool Groesse_Lesen(const std::string& text, int& breite, int& hoehe) {
  std::string t;
  for (char c : text)
    if (c != ' ') t += c;
  const size_t mal = t.find_first_of("xX");
  if (mal == 0 || mal == std::string::npos || mal + 1 >= t.size() || mal > 5 || t.size() - mal - 1 > 5 ||
      t.find_first_not_of("0123456789", mal + 1) != std::string::npos || t.find_first_not_of("0123456789") != mal)
    return false;
  const int w = std::stoi(t.substr(0, mal)), h = std::stoi(t.substr(mal + 1));
  if (w < Film_Export_Min_Seite || w > Film_Export_Max_Seite || h < Film_Export_Min_Seite || h > Film_Export_Max_Seite)
    return false;
  breite = w;
  hoehe = h;
  return true;
}

std::string Zahl_Text(double v) {
  char t[32];
  std::snprintf(t, sizeof t, "%g", v);
  return t;
}

// The file: a video by the file dialog, frames by the name they begin with. False when dropped
// or refused (then with its line shown).
bool Exportdatei_Waehlen(Export_Wahl& w) {
  const int art = Frage(g::Cp437("Film speichern als"), {"MP4-Video", "WebM-Video", "Einzelbilder (PNG)", "Abbrechen"});
  if (art < 0 || art > 2) return false;
  std::string stamm = w.einzelbilder ? w.name : w.name.substr(0, w.name.rfind('.'));
  if (art < 2) {
    std::string name = stamm + (art == 0 ? ".mp4" : ".webm");
    if (!Dateiname_Holen("Film exportieren", "rgb", name, {art == 0 ? ".mp4" : ".webm"})) return false;
    w.name = name;
    w.einzelbilder = false;
    w.gefragt = true;
    return true;
  }
  MouseHer();
  const bool ok = Zeile_Eingeben(static_cast<int16_t>(x / 4 + 50), g::Cp437("Bilder: Name vor der Nummer (bild: bild0000.png ...)"),
                                 stamm, E_String, 200);
  MouseWeg();
  if (!ok) return false;
  if (stamm.size() > 4 && (stamm.substr(stamm.size() - 4) == ".png" || stamm.substr(stamm.size() - 4) == ".PNG"))
    stamm.resize(stamm.size() - 4);
  std::string erstes = stamm + "0000.png", fehler;
  if (stamm.empty() || !Dateiname_Pruefen(erstes, {".png"}, &fehler) || erstes != stamm + "0000.png") {
    Meldung(fehler.empty() ? g::Cp437("Bilder: ein Name aus Buchstaben, Ziffern, '_', '.' und '-'") : fehler);
    return false;
  }
  w.name = stamm;
  w.einzelbilder = true;
  w.gefragt = false;
  return true;
}

// The choices of the last export started, for the next one of the same model: a draft and then
// the final film need only what differs. What was left as offered (the picture frame's size, the
// film's rate) follows the model.
struct Export_Gedaechtnis {
  bool da = false;
  Export_Wahl w, angeboten;
};
Export_Gedaechtnis g_export;

void Export_Vergessen() { g_export = Export_Gedaechtnis{}; }

}  // namespace

void Film_Exportieren_Dialog() {
  if (Modell_Film.bilder.empty()) return;
  Export_Wahl w;
  const Kamera& erster = Modell_Film.bilder.front().ausschnitt.kamera;
  w.breite = erster.breite;
  w.hoehe = erster.hoehe;
  w.fps = Modell_Film.fps;
  w.name = Speicherziel().empty() ? MRFS_Name.str() : g::Cp437(std::filesystem::path(Speicherziel()).filename().string());
  w.name = w.name.substr(0, w.name.find('.')) + ".mp4";
  if (std::string n = w.name; !Dateiname_Pruefen(n, {".mp4"}) || n != w.name) w.name = "film.mp4";
  const Export_Wahl angeboten = w;
  if (g_export.da && g_export.angeboten.name == angeboten.name) {
    const Export_Wahl& a = g_export.w;
    if (a.breite != g_export.angeboten.breite || a.hoehe != g_export.angeboten.hoehe) {
      w.breite = a.breite;
      w.hoehe = a.hoehe;
    }
    if (a.fps != g_export.angeboten.fps) w.fps = a.fps;
    w.qualitaet = a.qualitaet;
    w.unschaerfe = a.unschaerfe;
    w.name = a.name;
    w.einzelbilder = a.einzelbilder;
  }
  // Until the quality is changed, each keyframe draws at its own (shown when they share one).
  const double q0 = Modell_Film.bilder.front().bild.qualitaet;
  bool eine_qualitaet = true;
  for (const Schluesselbild& k : Modell_Film.bilder) eine_qualitaet = eine_qualitaet && k.bild.qualitaet == q0;
  for (;;) {
    const int von = Film_Erstes(Modell_Film, w.fps), bis = Film_Letztes(Modell_Film, w.fps);
    const std::string muster = Exportmuster(w);
    const std::vector<Menue_Eintrag> e = {
        {"Größe: " + std::to_string(w.breite) + " x " + std::to_string(w.hoehe)},
        {"Qualität: " + (w.qualitaet > 0 ? Zahl_Text(w.qualitaet) : eine_qualitaet ? Zahl_Text(q0) : "je Schlüsselbild")},
        {"Bilder je Sekunde: " + Zahl_Text(w.fps)},
        {"Bewegungsunschärfe: " + (w.unschaerfe > 1 ? std::to_string(w.unschaerfe) + " je Bild" : std::string("aus"))},
        {"Datei: rgb/" + g::Utf8FromCp437(w.einzelbilder ? Bildname(muster, von) + " ..." : w.name)},
        {"Exportieren (" + std::to_string(bis - von + 1) + " Bilder)"},
        {"Abbrechen"},
    };
    const int k = Menue_Waehlen(1, e);
    if (k < 0 || k == 6) return;
    if (k == 0) {
      std::string text = std::to_string(w.breite) + " x " + std::to_string(w.hoehe);
      MouseHer();
      const bool ok = Zeile_Eingeben(static_cast<int16_t>(x / 4 + 50), g::Cp437("Größe (Breite x Höhe):"), text,
                                     E_String, 13);
      MouseWeg();
      if (ok && !Groesse_Lesen(text, w.breite, w.hoehe))
        Meldung(g::Cp437("Größe: Breite x Höhe, etwa 1280 x 720, jede Seite " + std::to_string(Film_Export_Min_Seite) +
                         " bis " + std::to_string(Film_Export_Max_Seite) + " Pixel"));
    } else if (k == 1) {
      double v = w.qualitaet > 0 ? w.qualitaet : q0;
      if (Zahl_Eingeben("Qualität", Bild_Qualitaet, v)) w.qualitaet = v;
    } else if (k == 2) {
      double v = w.fps;
      if (Zahl_Eingeben("Bilder je Sekunde", Bild_Bereich{1, Film_Max_Fps}, v)) w.fps = v;
    } else if (k == 3) {
      // Pictures a frame spread over its time, each at that share of the quality.
      double v = w.unschaerfe;
      if (Zahl_Eingeben("Teilbilder je Bild", Bild_Bereich{1, double(Film_Export_Max_Unschaerfe)}, v)) {
        if (v == std::floor(v)) w.unschaerfe = static_cast<int>(v);
        else Meldung(g::Cp437("Teilbilder je Bild: eine ganze Zahl erwartet"));
      }
    } else if (k == 4) {
      Exportdatei_Waehlen(w);
    } else if (k == 5) {
      const std::string pfad = "rgb/" + g::Utf8FromCp437(muster);
      const std::string ziel = w.einzelbilder ? Bildname(pfad, von) : pfad;
      std::error_code ec;
      if (!w.gefragt && std::filesystem::exists(ziel, ec) &&
          Frage("Datei " + g::Cp437(std::filesystem::path(ziel).filename().string()) + g::Cp437(" überschreiben?"),
                {"Ja", "Nein"}) != 0)
        continue;
      g_export = {true, w, angeboten};
      Film_Export x;
      x.pfad = pfad;
      x.breite = w.breite;
      x.hoehe = w.hoehe;
      x.qualitaet = w.qualitaet;
      x.fps = w.fps;
      x.unschaerfe = w.unschaerfe;
      std::string meldung;
      if (Film_Exportieren(x, meldung)) {
        Meldung(w.einzelbilder ? std::to_string(bis - von + 1) + " Bilder gespeichert: rgb/" + Bildname(muster, von) +
                                     " bis " + Bildname(muster, bis)
                               : g::Cp437("Film gespeichert: rgb/") + w.name);
        return;
      }
      // Failed or cancelled: the choices stay for another try.
      if (!meldung.empty()) Meldung(meldung);
      w.gefragt = false;
    }
  }
}

}  // namespace farnwerk
