// Adding and deleting functions of the working region.
//
//   Lists       Liste_neu, Liste_anhaengen, Liste_streichen, Liste_umnummerieren
//   Commands    Fkt_Hinzufuegen, Fkt_Loeschen
//
// A list holds the region's function numbers in characters 1..37, then "(", a letter and ")".
// Numbers are matched as whole numbers between commas, so a list that lacks a number (after an
// undone deletion) never has a digit of another number taken for it.
#include "editing/fkt_edit.h"

#include "model/bildmodell.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "geometry/affin.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "geometry/tabelle.h"
#include "model/heap.h"
#include "model/modell.h"
#include "model/rueck.h"

namespace farnwerk {

// Lists ------------------------------------------------------------------------------------------

namespace {

constexpr size_t Zahlen_Laenge = 37;  // characters 1..37 hold the numbers

std::string Zahlen(const Fkt_Liste& L) { return std::string(L.Zeichen, Zahlen_Laenge); }

// Writes the numbers back, padded with blanks (or cut) to their 37 characters; the tail stays.
void Zahlen_setzen(Fkt_Liste& L, std::string z) {
  z.resize(Zahlen_Laenge, ' ');
  for (size_t i = 0; i < Zahlen_Laenge; ++i) L.Zeichen[i] = z[i];
}

// Position of the number n as a whole number in z, or npos.
size_t Zahl_finden(const std::string& z, uint8_t n) {
  const std::string p = std::to_string(n);
  for (size_t pos = z.find(p); pos != std::string::npos; pos = z.find(p, pos + 1)) {
    const bool vorn = pos == 0 || z[pos - 1] == ',';
    const size_t ende = pos + p.size();
    const bool hinten = ende >= z.size() || z[ende] == ',' || z[ende] == ' ';
    if (vorn && hinten) return pos;
  }
  return std::string::npos;
}

}  // namespace

Fkt_Liste Liste_neu(uint8_t n, char letter) {
  Fkt_Liste L;
  std::string z;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) z += ',';
    z += std::to_string(i);
  }
  Zahlen_setzen(L, z);
  L.Zeichen[37] = '(';
  L.Zeichen[38] = letter;
  L.Zeichen[39] = ')';
  return L;
}

void Liste_anhaengen(Fkt_Liste& L, uint8_t n) {
  std::string z = Zahlen(L);
  const size_t j = z.find(' ');
  const std::string neu = "," + std::to_string(n);
  // A list filled up to its tail (numbers kept through undone additions) takes no more: writing
  // on would overwrite the tail.
  if (j == std::string::npos || j + neu.size() > Zahlen_Laenge) return;
  z.replace(j, neu.size(), neu);
  Zahlen_setzen(L, z);
}

void Liste_streichen(Fkt_Liste& L, uint8_t s) {
  std::string z = Zahlen(L);
  const size_t p = Zahl_finden(z, s);
  if (p == std::string::npos) return;
  const size_t len = std::to_string(s).size();
  if (p > 0) {
    z.erase(p - 1, len + 1);  // the comma before it
  } else {
    const bool komma = len < z.size() && z[len] == ',';
    z.erase(0, len + (komma ? 1 : 0));
  }
  Zahlen_setzen(L, z);
}

void Liste_umnummerieren(Fkt_Liste& L, uint8_t s, uint8_t alt) {
  std::string z = Zahlen(L);
  for (int k = s + 1; k <= alt; ++k) {
    const size_t p = Zahl_finden(z, static_cast<uint8_t>(k));
    if (p == std::string::npos) continue;
    z.replace(p, std::to_string(k).size(), std::to_string(k - 1));
  }
  Zahlen_setzen(L, z);
}

// Commands ---------------------------------------------------------------------------------------

namespace {

void Aktive_markieren(uint8_t s, bool aktiv) {
  if (Arbeitsbereich == nullptr) return;
  if (s == 0 || Arbeitsbereich->Funktion[s] == nullptr) return;
  if (Fkt_scroll) Tabellenzeile(*Arbeitsbereich->Funktion[s], aktiv, Tab_Oben);
  Fktrahmen_zeichnen(Aktiver_Bereich, s, true, aktiv, true);
}

}  // namespace

Lin_Koeff Neue_Fkt_Lage(const Bereichs_Rec& B, const Lin_Koeff& K) {
  // Places on a 3 x 3 grid, as fractions of the room the copy leaves in the unit square:
  // corners first, then the centre and the edge middles, then four quarter points and two more.
  static constexpr double kPlatz[15][2] = {
      {0, 0},       {1, 0},    {0, 1},       {1, 1},       {0.5, 0.5},
      {0.5, 0},     {0, 0.5},  {1, 0.5},     {0.5, 1},     {0.25, 0.25},
      {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.5, 0.25}, {0.5, 0.75}};
  const Affin A = Affin_aus(K);
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  static constexpr double kEcken[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const auto& p : kEcken) {
    const Rahmen_Punkt q = Abbilden(A, p[0], p[1]);
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  if (!std::isfinite(x0 + x1 + y0 + y1)) return K;
  auto gleich = [](const Lin_Koeff& p, const Lin_Koeff& q) {
    return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.e == q.e && p.f == q.f;
  };
  // A mesh counts as the same when it is the mesh a new nonlinear function of L would get.
  auto frei = [&](const Lin_Koeff& L) {
    NL_Koeff N;
    Gitter_aus_Lin(L, N);
    for (int i = 1; i <= B.Anzahl_Fkt && i <= 15; ++i) {
      const Funktions_Rec* F = B.Funktion[i];
      if (F == nullptr) continue;
      if (F->Linear && F->Lin != nullptr && gleich(*F->Lin, L)) return false;
      if (!F->Linear && F->NL != nullptr) {
        bool anders = false;
        for (int k = 0; k < 16 && !anders; ++k)
          anders = F->NL->Punkt[k].x != N.Punkt[k].x || F->NL->Punkt[k].y != N.Punkt[k].y;
        if (!anders) return false;
      }
    }
    return true;
  };
  // The defaults as they are, while no function has them yet.
  if (frei(K)) return K;
  for (const auto& platz : kPlatz) {
    Lin_Koeff L = K;
    L.e = real(double(K.e) + platz[0] * (1 - (x1 - x0)) - x0);
    L.f = real(double(K.f) + platz[1] * (1 - (y1 - y0)) - y0);
    if (frei(L)) return L;
  }
  return K;
}

void Gitter_aus_Lin(const Lin_Koeff& K, NL_Koeff& N) {
  const Affin A = Affin_aus(K);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const Rahmen_Punkt p = Abbilden(A, j / 3.0, i / 3.0);
      N.Punkt[4 * i + j] = {p.x, p.y};
    }
}

void Fkt_Hinzufuegen() {
  if (Anzahl_Bereiche == 0 || Arbeitsbereich == nullptr) return;
  // A nonlinear function takes its mesh in place of the linear record.
  const bool linear = Neu_Linear != 0;
  const uint32_t koeff = linear ? Groesse_Lin : Groesse_NL;
  if (MaxAvail() < static_cast<uint32_t>(Groesse_Fkt) + koeff + Groesse_Liste) return;
  Bereichs_Rec& B = *Arbeitsbereich;
  const uint8_t r = Aktiver_Bereich;
  const uint8_t alt_aktiv = Aktive_Fkt[r];
  // At the limit nothing is drawn: unmarking and marking again would only leave the old active
  // frame over whatever crosses it.
  if (B.Anzahl_Fkt >= 15) return;
  const uint8_t n = static_cast<uint8_t>(B.Anzahl_Fkt + 1);

  // Everything the function needs is had before the model changes, so a refusal leaves no trace.
  Funktions_Rec* F = Fkt_Neu();
  Lin_Koeff* K = F && linear ? Heap_Neu<Lin_Koeff>(Groesse_Lin) : nullptr;
  NL_Koeff* N = F && !linear ? Heap_Neu<NL_Koeff>(Groesse_NL) : nullptr;
  Fkt_Liste* L = K || N ? Heap_Neu<Fkt_Liste>(Groesse_Liste) : nullptr;
  if (L == nullptr || !(linear ? Lin_einfuegen(r, n) : NL_einfuegen(r, n))) {
    if (F != nullptr) {
      F->Lin = K;
      F->NL = N;
      F->Liste = L;
    }
    Fkt_Frei(F);
    return;
  }
  Aktive_markieren(alt_aktiv, false);
  const Lin_Koeff lage = Neue_Fkt_Lage(B, Vorgaben.Def_Lin);
  if (linear) *K = lage;
  else Gitter_aus_Lin(lage, *N);
  *L = Liste_neu(n, B.Buchstabe);
  F->Nummer = n;
  F->Linear = linear;
  F->Bereich = B.Buchstabe;
  F->Lin = K;
  F->NL = N;
  F->Winkel = Vorgaben.Def_Winkel;
  F->Farbe = 128;
  F->Liste = L;
  B.Funktion[n] = F;
  B.Anzahl_Fkt = n;
  Aktive_Fkt[r] = n;
  if (B.Buchstabe >= 'A' && B.Buchstabe <= 'O') Modell_Farbtempo[B.Buchstabe - 'A'][n] = -1;  // blends as the picture does

  if (linear)
    Fktrahmen_berechnen(r, n, B.Rahmen.Koeff, *K);
  else
    NL_Gitter_berechnen(r, n, B.Rahmen.Koeff, *N);
  Wahrscheinlichkeiten_berechnen();
  for (int i = 1; i < n; ++i) Liste_anhaengen(*B.Funktion[i]->Liste, n);

  // The whole picture once more, so the frames lie in the same order as after a full redraw
  // (the unmarked frame must not stay on top of the active region's frame).
  Arbeitsbereich_zeichnen(r, n, true, true);
  if (Fkt_scroll) {
    if (Tab_Seite == 1) {
      Tabelle_zeigen(B, n);  // p(F) changed on every row
    } else {
      // Page 0 shows the start of p(F) where the panel cuts the rows off, so every row is
      // redrawn, not only the new one; the box itself stays.
      for (int i = 1; i <= n; ++i) Tabellenzeile(*B.Funktion[i], i == n, Tab_Oben);
    }
  } else {
    Formel_zeigen(B, n);
  }

  Rueck_Art = 1;
}

void Fkt_Loeschen() {
  if (Anzahl_Bereiche == 0 || Arbeitsbereich == nullptr) return;
  Bereichs_Rec& B = *Arbeitsbereich;
  const uint8_t r = Aktiver_Bereich;
  const uint8_t s = Aktive_Fkt[r];
  if (s == 0 || s > B.Anzahl_Fkt || B.Funktion[s] == nullptr) return;
  Funktions_Rec* F = B.Funktion[s];
  const bool linear = F->Linear;
  const uint8_t alt = B.Anzahl_Fkt;

  Fkt_Frei(F);

  for (int i = 1; i <= alt; ++i)
    if (i != s && B.Funktion[i] && B.Funktion[i]->Liste) Liste_streichen(*B.Funktion[i]->Liste, s);

  for (int i = s; i < alt; ++i) {
    B.Funktion[i] = B.Funktion[i + 1];
    B.Funktion[i]->Nummer = static_cast<uint8_t>(i);
  }
  B.Funktion[alt] = nullptr;
  Farbtempo_Fkt_Geloescht(B.Buchstabe, s);
  if (s == alt) Aktive_Fkt[r] = static_cast<uint8_t>(s - 1);
  B.Anzahl_Fkt = static_cast<uint8_t>(alt - 1);

  Fktrahmen_zeichnen(r, s, false, false, true);
  if (linear)
    Lin_entfernen(r, s);
  else
    NL_entfernen(r, s);
  Arbeitsbereich_zeichnen(r, Aktive_Fkt[r], true, true);

  Wahrscheinlichkeiten_berechnen();
  for (int i = 1; i <= B.Anzahl_Fkt; ++i)
    if (B.Funktion[i]->Liste) Liste_umnummerieren(*B.Funktion[i]->Liste, s, alt);

  Arbeitsrand_zeichnen();
  Tabelle_oder_Liste(*Arbeitsbereich, Aktive_Fkt[r]);
  Rueck_Art = 2;
}

}  // namespace farnwerk
