// Adding and deleting regions.
//
//   Helpers       tree sizes, reading a parked image, the free list, shifting the tables
//   Commands      Bereich_Hinzufuegen, Bereich_Loeschen
//   Letters       Buchstaben_neu
//
// Every check that can refuse a command runs before the first change, so a refusal leaves the
// model, the frame-point store, the heap and the store as they were. Whether a parked region
// fits into the heap is read from its image (the heap is one pool, so what parking the working
// region releases adds to what is free).
#include "editing/bereich_edit.h"

#include "model/bildmodell.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/affin.h"
#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/bereich_speicher.h"
#include "model/heap.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/xms_speicher.h"

namespace farnwerk {

// Helpers ----------------------------------------------------------------------------------------

uint32_t Baum_Groesse() {
  if (Arbeitsbereich == nullptr) return 0;
  uint32_t n = Groesse_Bereich;
  for (int i = 1; i <= Arbeitsbereich->Anzahl_Fkt && i <= 15; ++i) {
    const Funktions_Rec* F = Arbeitsbereich->Funktion[i];
    if (F == nullptr) continue;
    n += Groesse_Fkt;
    if (F->Lin) n += Groesse_Lin;
    if (F->NL) n += Groesse_NL;
    if (F->Liste) n += Groesse_Liste;
  }
  return n;
}

namespace {

// The image parked at position pos (read straight from its block).
std::vector<uint8_t> Bild_lesen(uint8_t pos) {
  std::vector<uint8_t> bild(Bild_Puffer, 0);
  XMS_Kopieren(Bereich_Handle[pos], 0, 0, reinterpret_cast<uintptr_t>(bild.data()),
               Bild_Puffer / 2);
  return bild;
}

void Frei_einfuegen(char L) {
  int k = 1;
  while (k <= 15 && Freie_Buchstaben[k] != ' ' && Freie_Buchstaben[k] <= L) ++k;
  if (k > 15) return;
  for (int i = 15; i > k; --i) Freie_Buchstaben[i] = Freie_Buchstaben[i - 1];
  Freie_Buchstaben[k] = L;
}

void Frei_erstes_entfernen() {
  for (int i = 1; i < 15; ++i) Freie_Buchstaben[i] = Freie_Buchstaben[i + 1];
  Freie_Buchstaben[15] = ' ';
}

// Opens position p in the per-position tables (entries p..n move up).
void Tabellen_auf(uint8_t p, uint8_t n) {
  for (int i = n; i >= p; --i) {
    Aktive_Fkt[i + 1] = Aktive_Fkt[i];
    Bereich_Handle[i + 1] = Bereich_Handle[i];
  }
}

// Closes position p (entries p+1..n move down, the old last one becomes 0).
void Tabellen_zu(uint8_t p, uint8_t n) {
  for (int i = p; i < n; ++i) {
    Aktive_Fkt[i] = Aktive_Fkt[i + 1];
    Bereich_Handle[i] = Bereich_Handle[i + 1];
  }
  Aktive_Fkt[n] = 0;
  Bereich_Handle[n] = 0;
}

void Aktive_Rahmen(bool aktiv) {
  if (Aktiver_Bereich == 0) return;
  Bereichsrahmen_zeichnen(Aktiver_Bereich, true, aktiv, true);
  const uint8_t f = Aktive_Fkt[Aktiver_Bereich];
  if (f != 0) Fktrahmen_zeichnen(Aktiver_Bereich, f, true, aktiv, true);
}

}  // namespace

bool Passt_nach_Auslagern(uint8_t pos) {
  if (Bereich_Handle[pos] == 0) return false;
  const std::vector<uint8_t> bild = Bild_lesen(pos);
  const uint32_t bedarf = Bereich_Bild_Heapbedarf(bild.data(), Bild_Puffer);
  return bedarf != 0 && bedarf <= MaxAvail() + Baum_Groesse();
}

bool Verweise_Umleiten(char X) {
  const uint8_t n = Anzahl_Bereiche;
  const uint8_t a = Aktiver_Bereich;
  if (a == 0 || Arbeitsbereich == nullptr || Buchstabe_frei(a, X)) return true;
  // Every region is unpacked in turn: each must fit, or nothing is redirected.
  for (uint8_t i = 1; i <= n; ++i)
    if (i != a && !Passt_nach_Auslagern(i)) return false;
  if (!Bereich_Auslagern(a)) return false;
  for (uint8_t i = 1; i <= n; ++i) {
    if (!Bereich_Einlagern(i)) continue;  // checked above; cannot happen
    Bereichs_Rec& B = *Arbeitsbereich;
    for (int j = 1; j <= B.Anzahl_Fkt && j <= 15; ++j)
      if (B.Funktion[j] && B.Funktion[j]->Bereich == X) B.Funktion[j]->Bereich = B.Buchstabe;
    Bereich_Auslagern(i);
  }
  Bereich_Einlagern(a);
  return true;
}

// Where a new region goes ------------------------------------------------------------------------

namespace {

// A box in frame units.
struct Kasten {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  bool leer() const { return x0 > x1 || y0 > y1; }
  void dazu(const Rahmen_Punkt* p, int n) {
    for (int k = 0; p != nullptr && k < n; ++k) {
      if (!std::isfinite(p[k].x) || !std::isfinite(p[k].y)) continue;
      x0 = std::min(x0, p[k].x), x1 = std::max(x1, p[k].x);
      y0 = std::min(y0, p[k].y), y1 = std::max(y1, p[k].y);
    }
  }
};

double Ueberdeckung(const Kasten& a, const Kasten& b, double dx, double dy) {
  return std::max(0.0, std::min(a.x1 + dx, b.x1) - std::max(a.x0 + dx, b.x0)) *
         std::max(0.0, std::min(a.y1 + dy, b.y1) - std::max(a.y0 + dy, b.y0));
}

}  // namespace

Rahmen_Rec Freier_Rahmen() {
  Rahmen_Rec r = Vorgaben.Def_Rahmen;
  // What the loaded regions cover: per region the box of its frame and its functions' frames.
  std::vector<Kasten> belegt;
  for (uint8_t i = 1; i <= Rahmen_Slots_belegt(); ++i) {
    const Rahmen_Slot& s = Rahmen_Tab[i];
    Kasten k;
    k.dazu(s.Bereichsrahmen.get(), Rahmen_Punkte);
    for (int j = 1; j <= 15; ++j) {
      k.dazu(s.Fktrahmen[j].get(), Rahmen_Punkte);
      k.dazu(s.NL_Gitter[j].get(), Gitter_Punkte);
    }
    if (!k.leer()) belegt.push_back(k);
  }

  Rahmen_Punkt p[Rahmen_Punkte];
  Bereichsrahmen_Punkte(Affin_aus(r.Koeff), p);
  Kasten d;
  d.dazu(p, Rahmen_Punkte);
  const double W = Arbeit_Breite(), H = Arbeit_Hoehe(), M = double(Massstab);
  if (d.leer() || !(W > 0 && H > 0 && M > 0)) return r;
  // The visible part of the work area, in frame units, a little inside for the frame's shadow.
  constexpr double kRand = 3;
  const Kasten sicht{double(Scroll_X) + kRand, double(Scroll_Y) + kRand, double(Scroll_X) + W - kRand,
                     double(Scroll_Y) + H - kRand};
  // Frames a few pixels apart count as touching, so a new frame keeps a gap to the others.
  constexpr double kAbstand = 6;
  for (Kasten& k : belegt) k.x0 -= kAbstand, k.y0 -= kAbstand, k.x1 += kAbstand, k.y1 += kAbstand;
  auto bedeckt = [&](double dx, double dy) {
    double summe = 0;
    for (const Kasten& k : belegt) summe += Ueberdeckung(d, k, dx, dy);
    return summe;
  };

  // Offsets in fortieths of the visible work area, so the new frame's e and f stay round numbers:
  // the least covered place that shows the frame whole, the nearest to the default place among
  // equals.
  constexpr int kTeile = 40;
  const double schritt_x = W / kTeile, schritt_y = H / kTeile;
  const double di0 = std::ceil((sicht.x0 - d.x0) / schritt_x - 1e-9), di1 = std::floor((sicht.x1 - d.x1) / schritt_x + 1e-9);
  const double dj0 = std::ceil((sicht.y0 - d.y0) / schritt_y - 1e-9), dj1 = std::floor((sicht.y1 - d.y1) / schritt_y + 1e-9);
  // No whole place in view (a frame far off or of damaged size gives steps beyond any int).
  constexpr double kWeit = 1e6;
  if (!(std::fabs(di0) < kWeit && std::fabs(di1) < kWeit && std::fabs(dj0) < kWeit && std::fabs(dj1) < kWeit)) return r;
  const int i0 = int(di0), i1 = int(di1), j0 = int(dj0), j1 = int(dj1);
  if (i0 > i1 || j0 > j1 || i1 - i0 > 4 * kTeile || j1 - j0 > 4 * kTeile) return r;
  int bi = 0, bj = 0;
  double best = HUGE_VAL, best_weg = HUGE_VAL;
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const double b = bedeckt(i * schritt_x, j * schritt_y);
      const double weg = double(i) * i + double(j) * j;
      if (b < best * (1 - 1e-9) - 1e-9 || (b <= best * (1 + 1e-9) + 1e-9 && weg < best_weg))
        best = b, best_weg = weg, bi = i, bj = j;
    }
  r.Koeff.e = real(double(r.Koeff.e) + double(bi) / (kTeile * M));
  r.Koeff.f = real(double(r.Koeff.f) + double(bj) / (kTeile * M));
  return r;
}

// Commands ---------------------------------------------------------------------------------------

void Bereich_Hinzufuegen() {
  const uint8_t n = Anzahl_Bereiche;
  if (n >= 15) return;
  // Room first: a store block, and the record once the working region is parked.
  if (static_cast<uint32_t>(Groesse_Bereich) > MaxAvail() + Baum_Groesse()) return;
  const uint16_t h = XMS_Belegen(Bereich_KB);
  if (h == 0) return;

  const Rahmen_Rec rahmen = Freier_Rahmen();
  const uint8_t alt = Aktiver_Bereich;
  Aktive_Rahmen(false);
  char L;
  uint8_t p;
  const bool aus_liste = Freie_Buchstaben[1] != ' ';
  if (aus_liste) {
    L = Freie_Buchstaben[1];
    p = static_cast<uint8_t>(L - 'A' + 1);
  } else {
    p = static_cast<uint8_t>(n + 1);
    L = static_cast<char>('A' + p - 1);
  }

  // Undoes what was done so far and marks the working region again.
  auto abbrechen = [&](bool geparkt) {
    if (geparkt) {
      Tabellen_zu(p, static_cast<uint8_t>(n + 1));
      Bereich_Einlagern(alt);
    }
    XMS_Freigeben(h);
    Arbeitsbereich_zeichnen(Aktiver_Bereich, Aktive_Fkt[Aktiver_Bereich], true, true);
  };

  if (alt != 0 && !Bereich_Auslagern(alt)) return abbrechen(false);
  Tabellen_auf(p, n);
  Bereich_Handle[p] = h;
  Aktive_Fkt[p] = 0;
  Bereichs_Rec* B = Bereich_Neu();
  if (B == nullptr) return abbrechen(alt != 0);
  if (!Bereich_einfuegen(p)) {
    Heap_Freigeben(B, Groesse_Bereich);
    return abbrechen(alt != 0);
  }

  Anzahl_Bereiche = static_cast<uint8_t>(n + 1);
  if (aus_liste) Frei_erstes_entfernen();
  B->Buchstabe = L;
  B->Name.set("noname.ifs");
  B->Kennzeichen = 1;
  B->Rahmen = rahmen;
  B->Anzahl_Fkt = 0;
  Arbeitsbereich = B;
  Aktiver_Bereich = p;
  Aktive_Fkt[p] = 0;
  Rahmen_Slot& s = Rahmen_Tab[p];
  s.Zeige_Bereich = s.Zeige_Fkt = s.Zeige_Fixpunkt = true;
  Bereichsrahmen_berechnen(*B, p);

  // The whole picture once more, so the frames lie as after a full redraw.
  Arbeitsbereich_zeichnen(p, 0, true, true);
  Titelkasten();
  Titel_zeigen(L, "noname.ifs");
  Tabellenkasten();
  if (Fkt_scroll) {
    if (Tab_Seite == 1)
      Kopf_pF(0, Tab_Oben);
    else
      Kopf_af(0, Tab_Oben);
  }
  Rueck_Art = 11;
}

void Bereich_Loeschen() {
  const uint8_t n = Anzahl_Bereiche;
  const uint8_t a = Aktiver_Bereich;
  if (n == 0 || a == 0 || Arbeitsbereich == nullptr) return;
  const char X = Arbeitsbereich->Buchstabe;
  // The region that becomes the working one must fit once this one is released.
  const uint8_t folgt = a == n ? static_cast<uint8_t>(a - 1) : static_cast<uint8_t>(a + 1);
  if (folgt != 0 && !Passt_nach_Auslagern(folgt)) return;

  if (!Verweise_Umleiten(X)) return;

  const uint16_t h = Bereich_Handle[a];
  const uint8_t fkt = Arbeitsbereich->Anzahl_Fkt;
  Bereich_Baum_Freigeben(Arbeitsbereich);
  XMS_Freigeben(h);
  Farbtempo_Bereich_Geloescht(X);
  Tabellen_zu(a, n);

  for (uint8_t j = 1; j <= fkt; ++j) Fktrahmen_zeichnen(a, j, false, false, true);
  Bereichsrahmen_zeichnen(a, false, false, true);
  Bereich_entfernen(a);

  if (a == n) Aktiver_Bereich = static_cast<uint8_t>(a - 1);
  Anzahl_Bereiche = static_cast<uint8_t>(n - 1);
  if (Aktiver_Bereich != 0) Bereich_Einlagern(Aktiver_Bereich);
  Frei_einfuegen(X);

  Titelkasten();
  if (Aktiver_Bereich != 0 && Arbeitsbereich != nullptr) {
    Arbeitsbereich_zeichnen(Aktiver_Bereich, Aktive_Fkt[Aktiver_Bereich], true, true);
    Titel_zeigen(Arbeitsbereich->Buchstabe, Arbeitsbereich->Name.str());
    Tabelle_oder_Liste(*Arbeitsbereich, Aktive_Fkt[Aktiver_Bereich]);
  } else {
    Titel_zeigen('*', "Kein IFS    ");
    Tabellenkasten();
  }
  Arbeitsrand_zeichnen();
  Rueck_Art = 12;
}

// Letters ----------------------------------------------------------------------------------------

void Buchstaben_neu() {
  for (int i = 1; i <= 15; ++i) Freie_Buchstaben[i] = ' ';
  int k = 0;
  for (uint8_t i = 1; i <= Anzahl_Bereiche && i <= 15; ++i) {
    // The letter is the image's first byte; the working region's is on the heap.
    char letter;
    if (i == Aktiver_Bereich && Arbeitsbereich != nullptr) {
      letter = Arbeitsbereich->Buchstabe;
    } else {
      uint8_t wort[2] = {0, 0};
      XMS_Kopieren(Bereich_Handle[i], 0, 0, reinterpret_cast<uintptr_t>(wort), 1);
      letter = static_cast<char>(wort[0]);
    }
    while (k < 15) {
      const char c = static_cast<char>('A' + i - 1 + k);
      if (c == letter || c > 'O') break;
      Freie_Buchstaben[++k] = c;
    }
  }
}

}  // namespace farnwerk
