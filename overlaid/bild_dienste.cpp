// The live picture and the PNG export.
//
// Sections: signature, live picture, export, the menu.
#include "overlaid/bild_dienste.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "screen/textfenster.h"
#include "picture/abbildung.h"
#include "picture/chaosspiel.h"
#include "picture/farbe.h"
#include "picture/rendern.h"
#include "picture/schnappschuss.h"
#include "picture/zeichenbar.h"
#include "geometry/rahmen_tab.h"
#include "model/modell.h"
#include "mouse/mymouse.h"
#include "overlaid/anzeige.h"
#include "overlaid/datei_dienste.h"
#include "overlaid/kopfleiste.h"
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
  bool laeuft = false;     // a run is set up
  bool ruht = true;
  bool gezeichnet = false; // pixels of the picture are on the screen
  uint64_t signatur = 0;
  uint32_t geprueft = 0;
  int leer = 0;
  uint64_t pixel = 0;
  uint64_t schritte = 0;   // steps run since the service started
  uint32_t pause_bis = 0;  // no slice before this tick: the loop gets its passes in between
  // A few plotted pixels, looked at with the signature: when most of them are background again,
  // something redrew the work area without changing the model, and the picture starts afresh.
  Bildpunkt proben[32];
  int n_proben = 0;
  Attraktor_Lauf lauf;
};

Bild_Zustand z;

// FNV-1a over raw bytes.
struct Hash {
  uint64_t h = 1469598103934665603ull;
  void add(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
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
    h.add(s.Bereichsrahmen.get(), sizeof(Rahmen_Punkt) * Rahmen_Punkte);
    for (uint8_t j = 1; j <= 15; ++j) {
      if (s.Fktrahmen[j]) h.add(s.Fktrahmen[j].get(), sizeof(Rahmen_Punkt) * Rahmen_Punkte);
      if (s.NL_Gitter[j]) h.add(s.NL_Gitter[j].get(), sizeof(Rahmen_Punkt) * Gitter_Punkte);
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

void Bild_Dienste_Start() {
  z.an = false;
  z.laeuft = false;
  z.ruht = true;
  z.gezeichnet = false;
  z.leer = 0;
  z.pixel = 0;
  z.schritte = 0;
  z.pause_bis = 0;
  z.n_proben = 0;
  z.lauf = Attraktor_Lauf{};
}

bool Bild_Ruht() { return z.ruht; }
uint64_t Bild_Pixel() { return z.pixel; }
uint64_t Bild_Schritte() { return z.schritte; }

namespace {

void Neu_Starten() {
  z.signatur = Bild_Signatur();
  z.geprueft = g::TicksMs();
  Attraktor_Modell m = Attraktor_aus_Modell();
  Bild_Abbildung a = Abbildung_Arbeitsbereich(m);
  Lauf_Start(z.lauf, std::move(m), std::move(a));
  z.laeuft = true;
  z.ruht = Attraktor_leer(z.lauf.modell);
  z.leer = 0;
  z.pixel = 0;
  z.pause_bis = 0;
  z.n_proben = 0;
}

// True when most of the sample pixels are background again.
bool Bild_Geloescht() {
  if (!z.gezeichnet || z.n_proben == 0) return false;
  int weg = 0;
  for (int i = 0; i < z.n_proben; ++i) {
    const Bildpunkt& p = z.proben[i];
    if (g::GetPixel(Arbeit_Links + p.x, Kopf_Hoehe + p.y) == 0) ++weg;
  }
  return 2 * weg > z.n_proben;
}

// Takes the picture off the screen: the work area drawn afresh.
void Bild_Wegnehmen() {
  if (!z.gezeichnet) return;
  Arbeitsfeld_Neu_Zeichnen();
  z.gezeichnet = false;
}

}  // namespace

void Attraktor_Schalten(bool an) {
  if (an == z.an) return;
  z.an = an;
  if (an) {
    Neu_Starten();
  } else {
    Bild_Wegnehmen();
    z.laeuft = false;
    z.ruht = true;
  }
}

void Bild_Leerlauf() {
  if (!z.an) return;
  const uint32_t jetzt = g::TicksMs();
  if (!z.laeuft || jetzt - z.geprueft >= Bild_Pruefabstand_ms) {
    z.geprueft = jetzt;
    if (!z.laeuft || Bild_Signatur() != z.signatur || Bild_Geloescht()) {
      if (z.gezeichnet) {
        MouseWeg();
        Bild_Wegnehmen();
        MouseHer();
      }
      Neu_Starten();
    }
  }
  if (z.ruht) return;
  // Slices and pauses alternate, so the loop keeps about half of its passes for the mouse.
  if (static_cast<int32_t>(jetzt - z.pause_bis) < 0) return;

  std::vector<Bildpunkt> neu;
  constexpr uint64_t Stueck = 2048;
  static_assert(Bild_Scheibe_Schritte % Stueck == 0);
  const uint32_t start = g::TicksMs();
  uint64_t getan = 0;
  do {
    Lauf_Schritte(z.lauf, Stueck, neu);
    getan += Stueck;
  } while (neu.size() < 4000 && getan < Bild_Scheibe_Schritte &&
           g::TicksMs() - start < Bild_Scheibe_ms);
  z.schritte += getan;
  z.pause_bis = g::TicksMs() + Bild_Pause_ms;
  if (neu.empty()) {
    if (++z.leer >= Bild_Leere_Scheiben) z.ruht = true;
    return;
  }
  z.leer = 0;
  MouseWeg();
  for (const Bildpunkt& p : neu) {
    const int sx = Arbeit_Links + p.x, sy = Kopf_Hoehe + p.y;
    // Background only: frames, marks and the border stay on top.
    if (g::GetPixel(sx, sy) == 0) {
      g::PutPixel(sx, sy, p.farbe);
      ++z.pixel;
      if (z.n_proben < 32 && p.farbe != 0) z.proben[z.n_proben++] = p;
    }
  }
  z.gezeichnet = true;
  MouseHer();
}

// Export -----------------------------------------------------------------------------------------

namespace {

constexpr int16_t kFort_B = 320, kFort_H = 100;

struct Fortschritt_Lage {
  int16_t x0, y0;
  Knopf_Lage abbrechen;
};

Fortschritt_Lage Fortschritt_Fenster() {
  Fortschritt_Lage f;
  f.x0 = static_cast<int16_t>(Arbeit_Links + (x - Arbeit_Links - kFort_B) / 2);
  f.y0 = static_cast<int16_t>(Kopf_Hoehe + 200);
  const int16_t ax = static_cast<int16_t>(f.x0 + (kFort_B - 100) / 2);
  f.abbrechen = {ax, static_cast<int16_t>(f.y0 + kFort_H - 36), static_cast<int16_t>(ax + 99),
                 static_cast<int16_t>(f.y0 + kFort_H - 12)};
  return f;
}

void Balken(const Fortschritt_Lage& f, double anteil) {
  const int x0 = f.x0 + 20, x1 = f.x0 + kFort_B - 24, y0 = f.y0 + 30, y1 = f.y0 + 46;
  g::SetFillStyle(g::SolidFill, 63);
  g::Bar(x0, y0, x1, y1);
  g::SetFillStyle(g::SolidFill, 0);
  g::Bar(x0 + 1, y0 + 1, x1 - 1, y1 - 1);
  const int bis = x0 + 1 + static_cast<int>((x1 - x0 - 2) * std::min(1.0, std::max(0.0, anteil)));
  if (bis > x0 + 1) {
    g::SetFillStyle(g::SolidFill, 160);
    g::Bar(x0 + 1, y0 + 1, bis, y1 - 1);
  }
}

}  // namespace

bool Bild_Exportieren(const std::string& name, int breite, int hoehe, double qualitaet) {
  const Attraktor_Modell m = Attraktor_aus_Modell();
  const Bild_Abbildung a = Abbildung_Arbeitsbild(m, breite, hoehe);
  // The renderer's own check, so neither writes a picture that shows nothing.
  if (const std::string grund = Attraktor_Pruefen(m, a); !grund.empty()) {
    Meldung(g::Cp437("Kein Bild: ") + grund);
    return false;
  }
  Palette_RGB pal{};
  for (int i = 0; i < 256; ++i) {
    const g::Rgb6 c = g::GetRGBPalette(i);
    pal[static_cast<size_t>(i)] = Farbe_aus_6bit(c.r, c.g, c.b);
  }

  const Fortschritt_Lage f = Fortschritt_Fenster();
  Open_Text_Win(Fenster_Meldung, f.x0, f.y0, kFort_B, kFort_H, 10, extended);
  g::SetColor(63);
  g::SetTextStyle(g::SmallFont, g::HorizDir, 5);
  g::SetTextJustify(g::CenterText, g::CenterText);
  g::OutTextXY(f.x0 + kFort_B / 2, f.y0 + 16, g::Cp437("Bild wird berechnet..."));
  g::SetFillStyle(g::SolidFill, 63);
  g::Bar(f.abbrechen.x0, f.abbrechen.y0, f.abbrechen.x1, f.abbrechen.y1);
  g::SetFillStyle(g::SolidFill, 20);
  g::Bar(f.abbrechen.x0 + 1, f.abbrechen.y0 + 1, f.abbrechen.x1 - 2, f.abbrechen.y1 - 2);
  g::OutTextXY((f.abbrechen.x0 + f.abbrechen.x1) / 2, (f.abbrechen.y0 + f.abbrechen.y1) / 2,
               "Abbrechen");
  Balken(f, 0);

  std::atomic<bool> abbrechen{false};
  std::atomic<double> anteil{0};
  std::atomic<bool> fertig{false};
  std::vector<uint8_t> rgb;
  Render_Ergebnis erg = Render_Ergebnis::Leer;
  Render_Optionen opt;
  opt.qualitaet = qualitaet;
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
  if (!g::WritePngRgb(std::string("rgb/") + name, breite, hoehe, rgb.data(), &fehler)) {
    Meldung(g::Cp437("Bild nicht gespeichert: ") + fehler);
    return false;
  }
  return true;
}

// The menu ---------------------------------------------------------------------------------------

void Bild_Menue() {
  const std::vector<Menue_Eintrag> e = {
      {z.an ? "Attraktor verbergen" : "Attraktor zeigen", true},
      {"Bild speichern...", Anzahl_Bereiche > 0},
  };
  const int k = Menue_Waehlen(1, e);
  if (k == 0) Attraktor_Schalten(!z.an);
  if (k != 1) return;

  std::string name = MRFS_Name.str();
  name = name.substr(0, std::min<size_t>(name.find('.'), 8)) + ".png";
  if (!Dateiname_Holen("Bild speichern", "rgb", name, {".png"})) return;
  static const int kGroessen[3][2] = {{800, 600}, {1600, 1200}, {3200, 2400}};
  const int gr = Frage(g::Cp437("Größe des Bildes"), {"800 x 600", "1600 x 1200", "3200 x 2400", "Abbrechen"});
  if (gr < 0 || gr > 2) return;
  static const double kQualitaet[3] = {10, 50, 200};
  const int q = Frage(g::Cp437("Qualität"), {"Entwurf", "Normal", "Fein", "Abbrechen"});
  if (q < 0 || q > 2) return;
  Bild_Exportieren(name, kGroessen[gr][0], kGroessen[gr][1], kQualitaet[q]);
}

}  // namespace farnwerk
