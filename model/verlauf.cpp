// The history of model changes.
//
//   State          the model around the regions (Kopf), the whole state (Zustand), and all the
//                  history keeps (Verlauf_Zustand)
//   Records        a step packed into its store block and read back
//   Keeping        limits, dropping the oldest, room for others
//   Recording      Verlauf_Schritt
//   Going          Verlauf_Zurueck, Verlauf_Vor
//
// The state after the last step is kept in ordinary memory (at most 15 images of 5,310 bytes):
// it is what a new step is compared with and what going back starts from. Every step is checked
// against it before it is applied, so a history that does not fit the model is never applied.
#include "model/verlauf.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "model/bereich_speicher.h"
#include "model/film.h"
#include "model/bildmodell.h"
#include "model/heap.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/xms_speicher.h"
#include "platform/dos.h"

namespace farnwerk {

namespace {

// State ------------------------------------------------------------------------------------------

// Packed size of a Kopf: its fixed part ends with the picture frame and the palette's flag; the
// palette's triples follow only when the model has one, so a step of a bare region stays small.
constexpr uint32_t kKopf = 76 + Bild_Einstellungen_Groesse + Ausschnitt_Groesse + 1;

struct Kopf {
  uint8_t Anzahl = 0;
  uint8_t Aktiv = 0;
  uint8_t Aktive_Fkt[16] = {};
  char Frei[16] = {};
  char Buchstabe[16] = {};  // by position
  uint8_t Schalter[16] = {};
  PString<12> Name;
  std::vector<uint8_t> Einstellungen;  // the picture settings, in their stored form
  std::vector<uint8_t> Bildmodell;     // frame, palette flag, and the palette when there is one
  std::vector<uint8_t> Farbtempo;      // the functions' own colour speeds, in their stored form
  // The film's stored form (empty without one). A step whose film did not change leaves it out
  // (Film_da false): going that step keeps the film as it is.
  std::vector<uint8_t> Film;
  bool Film_da = true;
};

using Bild = std::vector<uint8_t>;

struct Zustand {
  Kopf kopf;
  Bild bild[15];  // by letter, 'A' first; empty: the letter is not loaded
};

int Index(char c) { return c - 'A'; }

// The last image read from each position's block, with the block's stamp at the time: while
// the stamp is the same the block holds those bytes, so the image need not be read again. The
// working region (on the heap) is packed every time.
struct Gelesen {
  uint16_t handle = 0;
  uint64_t stempel = 0;
  Bild bild;
};

// A step kept in the store: its block and its kind.
struct Schritt_Info {
  uint16_t handle = 0;
  uint16_t kb = 0;
  uint8_t art = 0;
};

constexpr size_t kKeiner = static_cast<size_t>(-1);

// All the history keeps, in one place; Verlauf_Start sets it afresh.
struct Verlauf_Zustand {
  std::deque<Schritt_Info> schritte;
  size_t jetzt = 0;       // steps [0, jetzt) are done, the rest can be re-applied
  Zustand stand;          // the model after the last step
  bool stand_da = false;  // ... and whether it could be taken
  uint32_t max_schritte = Verlauf_Standard_Schritte;
  uint32_t max_kb = Verlauf_Standard_KB;
  uint32_t kb = 0;        // KB the steps' blocks hold
  // While a step is applied: its index. Only steps before it may be dropped for room.
  size_t in_arbeit = kKeiner;
  // The history's reservation in the store: one region block held from start to end. The model
  // does not start when the store cannot give it, and the regions have the room beside it that
  // they always had.
  uint16_t reserve = 0;
  Gelesen gelesen[16];    // by position
};
Verlauf_Zustand verlauf;

// The image of the region at position p (at most Bild_Puffer bytes); false when there is none.
bool Bild_holen(uint8_t p, Bild& b) {
  Gelesen& g = verlauf.gelesen[p];
  const bool geparkt = p != Aktiver_Bereich;
  const uint16_t h = geparkt ? Bereich_Handle[p] : 0;
  const uint64_t stempel = h != 0 ? XMS_Stempel(h) : 0;
  if (stempel != 0 && g.handle == h && g.stempel == stempel) {
    b = g.bild;
    return true;
  }
  uint8_t puffer[Bild_Puffer];
  const uint32_t n = Bereich_Bild_Holen(p, puffer);
  if (n == 0) return false;
  b.assign(puffer, puffer + n);
  if (stempel != 0) g = Gelesen{h, stempel, b};
  return true;
}

// The model as it is; false when a region cannot be read (then nothing is recorded).
bool Zustand_nehmen(Zustand& z, const Verlauf_Anzeige& anzeige) {
  z = Zustand{};
  Kopf& k = z.kopf;
  if (Anzahl_Bereiche > 15 || Aktiver_Bereich > Anzahl_Bereiche) return false;
  k.Anzahl = Anzahl_Bereiche;
  k.Aktiv = Aktiver_Bereich;
  k.Name = MRFS_Name;
  Bild_Einstellungen_Kodieren(Modell_Einstellungen, k.Einstellungen);
  for (int i = 1; i <= 15; ++i) {
    k.Aktive_Fkt[i] = Aktive_Fkt[i];
    k.Frei[i] = Freie_Buchstaben[i];
  }
  Ausschnitt_Kodieren(Modell_Ausschnitt, k.Bildmodell);
  k.Bildmodell.push_back(Modell_Hat_Palette ? 1 : 0);
  if (Modell_Hat_Palette)
    for (const auto& c : Modell_Palette) k.Bildmodell.insert(k.Bildmodell.end(), c.begin(), c.end());
  Farbtempo_Kodieren(Modell_Farbtempo, k.Farbtempo);
  if (!(Modell_Film == Film{})) Film_Kodieren(Modell_Film, k.Film);
  Bild bild;
  for (uint8_t p = 1; p <= k.Anzahl; ++p) {
    if (!Bild_holen(p, bild)) return false;
    const char L = static_cast<char>(bild[0]);
    if (!Ist_Buchstabe(L) || !z.bild[Index(L)].empty()) return false;
    z.bild[Index(L)].swap(bild);
    k.Buchstabe[p] = L;
    k.Schalter[p] = anzeige.Schalter[p];
  }
  return true;
}

// Equal apart from what selecting and the display switches change.
bool Gleicher_Aufbau(const Kopf& a, const Kopf& b) {
  if (a.Anzahl != b.Anzahl || a.Name.str() != b.Name.str() || a.Einstellungen != b.Einstellungen ||
      a.Bildmodell != b.Bildmodell || a.Farbtempo != b.Farbtempo || a.Film != b.Film)
    return false;
  for (int i = 1; i <= 15; ++i)
    if (a.Frei[i] != b.Frei[i] || (i <= a.Anzahl && a.Buchstabe[i] != b.Buchstabe[i])) return false;
  return true;
}

// Records ----------------------------------------------------------------------------------------
//
// A step's block: kind, number of changed regions, the Kopf before and after (76 bytes each),
// then per region its letter, a zero, the lengths of its image before and after (2 bytes each,
// 0 for none) and the two images. Padded to whole words.

struct Aenderung {
  char Buchstabe = 0;
  Bild vorher, nachher;
};

struct Satz {
  uint8_t Art = 0;
  Kopf vorher, nachher;
  std::vector<Aenderung> aenderungen;
};

// After the fixed part and the palette: the colour speeds' length (2 bytes) and their stored
// form, then the film's length (4 bytes, kOhne_Film when left out) and its bytes.
constexpr uint32_t kOhne_Film = 0xFFFFFFFF;

void Kopf_schreiben(const Kopf& k, Bild& d, bool mit_film = true) {
  const size_t o = d.size();
  d.resize(o + kKopf, 0);
  uint8_t* p = d.data() + o;
  p[0] = k.Anzahl;
  p[1] = k.Aktiv;
  for (int i = 1; i <= 15; ++i) {
    p[1 + i] = k.Aktive_Fkt[i];
    p[16 + i] = static_cast<uint8_t>(k.Frei[i]);
    p[31 + i] = static_cast<uint8_t>(k.Buchstabe[i]);
    p[46 + i] = k.Schalter[i];
  }
  p[62] = k.Name.Laenge;
  std::memcpy(p + 63, k.Name.Zeichen, 12);
  const size_t n = std::min<size_t>(k.Einstellungen.size(), Bild_Einstellungen_Groesse);
  std::copy(k.Einstellungen.begin(), k.Einstellungen.begin() + static_cast<long>(n), p + 76);
  const size_t m = std::min<size_t>(k.Bildmodell.size(), Ausschnitt_Groesse + 1);
  std::copy(k.Bildmodell.begin(), k.Bildmodell.begin() + static_cast<long>(m), p + 76 + Bild_Einstellungen_Groesse);
  if (k.Bildmodell.size() == Ausschnitt_Groesse + 1 + Palette_Groesse && k.Bildmodell[Ausschnitt_Groesse] == 1)
    d.insert(d.end(), k.Bildmodell.begin() + Ausschnitt_Groesse + 1, k.Bildmodell.end());
  else if (m == Ausschnitt_Groesse + 1)
    d[o + kKopf - 1] = 0;
  Bild tempo = k.Farbtempo;
  if (tempo.empty()) tempo.push_back(0);
  d.push_back(static_cast<uint8_t>(tempo.size() & 0xFF));
  d.push_back(static_cast<uint8_t>(tempo.size() >> 8));
  d.insert(d.end(), tempo.begin(), tempo.end());
  const bool film = mit_film && k.Film_da;
  const uint32_t n_film = film ? static_cast<uint32_t>(k.Film.size()) : kOhne_Film;
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(n_film >> (8 * i)));
  if (film) d.insert(d.end(), k.Film.begin(), k.Film.end());
}

uint32_t Film_Laenge(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The packed size of the Kopf at p (of at most n bytes); 0 when it does not fit.
size_t Kopf_Groesse(const uint8_t* p, size_t n) {
  if (n < kKopf) return 0;
  size_t g = p[kKopf - 1] == 1 ? kKopf + Palette_Groesse : kKopf;
  if (g + 2 > n) return 0;
  g += 2 + (size_t(p[g]) | size_t(p[g + 1]) << 8);
  if (g + 4 > n) return 0;
  const uint32_t f = Film_Laenge(p + g);
  const size_t gesamt = g + 4 + (f == kOhne_Film ? 0 : f);
  return gesamt <= n ? gesamt : 0;
}

Kopf Kopf_lesen(const uint8_t* p) {
  Kopf k;
  k.Anzahl = p[0];
  k.Aktiv = p[1];
  for (int i = 1; i <= 15; ++i) {
    k.Aktive_Fkt[i] = p[1 + i];
    k.Frei[i] = static_cast<char>(p[16 + i]);
    k.Buchstabe[i] = static_cast<char>(p[31 + i]);
    k.Schalter[i] = p[46 + i];
  }
  k.Name.Laenge = p[62];
  std::memcpy(k.Name.Zeichen, p + 63, 12);
  k.Einstellungen.assign(p + 76, p + 76 + Bild_Einstellungen_Groesse);
  k.Bildmodell.assign(p + 76 + Bild_Einstellungen_Groesse, p + kKopf);
  if (p[kKopf - 1] == 1) k.Bildmodell.insert(k.Bildmodell.end(), p + kKopf, p + kKopf + Palette_Groesse);
  const uint8_t* t = p + (p[kKopf - 1] == 1 ? kKopf + Palette_Groesse : kKopf);
  const size_t tn = size_t(t[0]) | size_t(t[1]) << 8;
  k.Farbtempo.assign(t + 2, t + 2 + tn);
  const uint8_t* f = t + 2 + tn;
  const uint32_t n = Film_Laenge(f);
  k.Film_da = n != kOhne_Film;
  if (k.Film_da) k.Film.assign(f + 4, f + 4 + n);
  return k;
}

void Wort(Bild& d, size_t n) {
  d.push_back(static_cast<uint8_t>(n & 0xFF));
  d.push_back(static_cast<uint8_t>(n >> 8));
}

Bild Satz_packen(const Satz& s) {
  Bild d;
  d.push_back(s.Art);
  d.push_back(static_cast<uint8_t>(s.aenderungen.size()));
  // The film goes with a step only when the step changed it.
  const bool film = s.vorher.Film_da && s.nachher.Film_da && s.vorher.Film != s.nachher.Film;
  Kopf_schreiben(s.vorher, d, film);
  Kopf_schreiben(s.nachher, d, film);
  for (const Aenderung& a : s.aenderungen) {
    d.push_back(static_cast<uint8_t>(a.Buchstabe));
    d.push_back(0);
    Wort(d, a.vorher.size());
    Wort(d, a.nachher.size());
    d.insert(d.end(), a.vorher.begin(), a.vorher.end());
    d.insert(d.end(), a.nachher.begin(), a.nachher.end());
  }
  if (d.size() % 2 != 0) d.push_back(0);
  return d;
}

bool Satz_lesen(const Schritt_Info& info, Satz& s) {
  Bild d(static_cast<size_t>(info.kb) * 1024);
  if (XMS_Kopieren(info.handle, 0, 0, reinterpret_cast<uintptr_t>(d.data()), static_cast<uint32_t>(d.size() / 2)) !=
      XMS_Ergebnis::Ok)
    return false;
  if (d.size() < 2) return false;
  const size_t g1 = Kopf_Groesse(d.data() + 2, d.size() - 2);
  const size_t g2 = g1 == 0 ? 0 : Kopf_Groesse(d.data() + 2 + g1, d.size() - 2 - g1);
  if (g2 == 0) return false;
  size_t o = 2 + g1 + g2;
  s.Art = d[0];
  s.vorher = Kopf_lesen(d.data() + 2);
  s.nachher = Kopf_lesen(d.data() + 2 + g1);
  const int n = d[1];
  for (int i = 0; i < n; ++i) {
    if (o + 6 > d.size()) return false;
    Aenderung a;
    a.Buchstabe = static_cast<char>(d[o]);
    const size_t lv = d[o + 2] | (d[o + 3] << 8), ln = d[o + 4] | (d[o + 5] << 8);
    o += 6;
    if (!Ist_Buchstabe(a.Buchstabe) || o + lv + ln > d.size()) return false;
    a.vorher.assign(d.begin() + static_cast<long>(o), d.begin() + static_cast<long>(o + lv));
    o += lv;
    a.nachher.assign(d.begin() + static_cast<long>(o), d.begin() + static_cast<long>(o + ln));
    o += ln;
    s.aenderungen.push_back(std::move(a));
  }
  return true;
}

// Keeping ----------------------------------------------------------------------------------------

const Bild kKein_Bild;

void Block_frei(const Schritt_Info& s) {
  XMS_Freigeben(s.handle);
  verlauf.kb -= s.kb;
}

void Vorne_frei() {
  Block_frei(verlauf.schritte.front());
  verlauf.schritte.pop_front();
}

void Alle_frei() {
  for (const Schritt_Info& s : verlauf.schritte) Block_frei(s);
  verlauf.schritte.clear();
  verlauf.jetzt = 0;
  verlauf.kb = 0;
}

// Drops the oldest step. A step ahead (nothing done before it) cannot go alone: the steps after
// it start from its state, so all of them go.
bool Aeltesten_entfernen() {
  if (verlauf.schritte.empty()) return false;
  if (verlauf.in_arbeit != kKeiner) {
    if (verlauf.in_arbeit == 0) return false;
    --verlauf.in_arbeit;
  }
  if (verlauf.jetzt == 0) {
    Alle_frei();
    return true;
  }
  Vorne_frei();
  --verlauf.jetzt;
  return true;
}

void Vorne_frei_bis_Grenze() {
  while (!verlauf.schritte.empty() && (verlauf.schritte.size() > verlauf.max_schritte || verlauf.kb > verlauf.max_kb))
    Aeltesten_entfernen();
}

void Voraus_frei() {
  while (verlauf.schritte.size() > verlauf.jetzt) {
    Block_frei(verlauf.schritte.back());
    verlauf.schritte.pop_back();
  }
}

uint8_t Oberste_Art() { return verlauf.jetzt == 0 ? 0 : verlauf.schritte[verlauf.jetzt - 1].art; }

// Going ------------------------------------------------------------------------------------------

// The old position of each letter in the current model.
void Positionen(const Kopf& k, uint8_t (&pos)[15]) {
  for (auto& p : pos) p = 0;
  for (uint8_t p = 1; p <= k.Anzahl; ++p)
    if (Ist_Buchstabe(k.Buchstabe[p])) pos[Index(k.Buchstabe[p])] = p;
}

bool Schreiben(uint16_t handle, const Bild& b) {
  return XMS_Kopieren(0, reinterpret_cast<uintptr_t>(b.data()), handle, 0, static_cast<uint32_t>(b.size() / 2)) ==
         XMS_Ergebnis::Ok;
}

bool Anwenden(size_t i, bool zurueck, Verlauf_Umzug& u) {
  Satz s;
  if (!Satz_lesen(verlauf.schritte[i], s)) return false;
  const Kopf& T = zurueck ? s.vorher : s.nachher;
  const Kopf& K = verlauf.stand.kopf;
  if (T.Anzahl > 15 || T.Aktiv > T.Anzahl || K.Aktiv != Aktiver_Bereich) return false;

  // The state to go to: the current one with the step's regions exchanged. The step must start
  // from the current state, or it belongs to another history.
  Zustand ziel;
  ziel.kopf = T;
  if (!T.Film_da) ziel.kopf.Film = K.Film, ziel.kopf.Film_da = true;
  Film film;
  if (!ziel.kopf.Film.empty() && !Film_Dekodieren(ziel.kopf.Film.data(), ziel.kopf.Film.size(), film)) return false;
  bool geaendert[15] = {};
  for (int L = 0; L < 15; ++L) ziel.bild[L] = verlauf.stand.bild[L];
  for (const Aenderung& a : s.aenderungen) {
    const int L = Index(a.Buchstabe);
    if (verlauf.stand.bild[L] != (zurueck ? a.nachher : a.vorher)) return false;
    ziel.bild[L] = zurueck ? a.vorher : a.nachher;
    geaendert[L] = true;
  }
  int geladen = 0;
  for (const Bild& b : ziel.bild) geladen += b.empty() ? 0 : 1;
  if (geladen != T.Anzahl) return false;
  for (uint8_t p = 1; p <= T.Anzahl; ++p)
    if (!Ist_Buchstabe(T.Buchstabe[p]) || ziel.bild[Index(T.Buchstabe[p])].empty()) return false;

  // The heap must take the new working region once the current one is gone.
  const int jetzt_L = Aktiver_Bereich != 0 ? Index(K.Buchstabe[Aktiver_Bereich]) : -1;
  uint32_t brauche = 0;
  int ziel_L = -1;
  if (T.Aktiv != 0) {
    ziel_L = Index(T.Buchstabe[T.Aktiv]);
    const Bild& b = ziel.bild[ziel_L];
    brauche = Bereich_Bild_Heapbedarf(b.data(), static_cast<uint32_t>(b.size()));
    if (brauche == 0) return false;
  }
  Bereich_Baum_Freigeben(Pruefbereich);
  uint32_t frei = MaxAvail();
  if (Arbeitsbereich != nullptr && jetzt_L >= 0) {
    const Bild& b = verlauf.stand.bild[jetzt_L];
    frei += Bereich_Bild_Heapbedarf(b.data(), static_cast<uint32_t>(b.size()));
  }
  if (brauche > frei) return false;

  // A block for every region that comes back; older steps may give way.
  uint8_t alt_pos[15];
  Positionen(K, alt_pos);
  for (uint8_t p = 1; p <= K.Anzahl; ++p)
    if (Bereich_Handle[p] == 0) return false;  // a region without a block cannot be parked
  uint16_t neu_h[15] = {};
  verlauf.in_arbeit = i;
  bool ok = true;
  for (uint8_t p = 1; p <= T.Anzahl && ok; ++p) {
    const int L = Index(T.Buchstabe[p]);
    if (alt_pos[L] != 0) continue;
    neu_h[L] = XMS_Belegen(Bereich_KB);
    ok = neu_h[L] != 0;
  }
  verlauf.in_arbeit = kKeiner;
  if (!ok) {
    for (uint16_t h : neu_h)
      if (h != 0) XMS_Freigeben(h);
    return false;
  }

  // From here on nothing can fail: every block and the heap are there.
  uint16_t handle[15] = {};
  for (int L = 0; L < 15; ++L) handle[L] = alt_pos[L] != 0 ? Bereich_Handle[alt_pos[L]] : neu_h[L];
  for (uint8_t p = 1; p <= T.Anzahl; ++p) {
    const int L = Index(T.Buchstabe[p]);
    // The working region's block has not been written since it was unpacked.
    if (neu_h[L] != 0 || geaendert[L] || L == jetzt_L) Schreiben(handle[L], ziel.bild[L]);
  }
  for (int L = 0; L < 15; ++L)
    if (alt_pos[L] != 0 && ziel.bild[L].empty()) XMS_Freigeben(handle[L]);
  Bereich_Baum_Freigeben(Arbeitsbereich);

  u = Verlauf_Umzug{};
  for (uint8_t p = 1; p <= 15; ++p) {
    const bool da = p <= T.Anzahl;
    const int L = da ? Index(T.Buchstabe[p]) : 0;
    Bereich_Handle[p] = da ? handle[L] : 0;
    Aktive_Fkt[p] = da ? T.Aktive_Fkt[p] : 0;
    Freie_Buchstaben[p] = T.Frei[p];
    if (da) {
      u.Vorher[p] = alt_pos[L];
      u.Schalter[p] = T.Schalter[p];
      u.Geaendert[p] = geaendert[L];
    }
  }
  Anzahl_Bereiche = T.Anzahl;
  Aktiver_Bereich = T.Aktiv;
  MRFS_Name = T.Name;
  Bild_Einstellungen_Dekodieren(T.Einstellungen.data(), T.Einstellungen.size(), Modell_Einstellungen);
  if (T.Bildmodell.size() >= Ausschnitt_Groesse + 1) {
    Bildausschnitt a;
    if (Ausschnitt_Dekodieren(T.Bildmodell.data(), Ausschnitt_Groesse, a)) Modell_Ausschnitt = a;
    const uint8_t* q = T.Bildmodell.data() + Ausschnitt_Groesse;
    Modell_Hat_Palette = q[0] == 1 && T.Bildmodell.size() == Ausschnitt_Groesse + 1 + Palette_Groesse;
    Modell_Palette = Farbtabelle_RGB{};
    if (Modell_Hat_Palette)
      for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) Modell_Palette[i][c] = q[1 + 3 * i + c];
  }
  Modell_Farbtempo = Farbtempo_Keine();
  Farbtempo_Dekodieren(T.Farbtempo.data(), T.Farbtempo.size(), Modell_Farbtempo);
  Modell_Film = std::move(film);
  if (ziel_L >= 0) {
    const Bild& b = ziel.bild[ziel_L];
    Arbeitsbereich = Bereich_Bild_Lesen(b.data(), static_cast<uint32_t>(b.size()));
  }
  verlauf.stand = std::move(ziel);
  return true;
}

}  // namespace

// Start and end ----------------------------------------------------------------------------------

bool Verlauf_Start() {
  // The blocks of an earlier run belong to a store that was started afresh.
  verlauf = Verlauf_Zustand{};
  verlauf.stand_da = Zustand_nehmen(verlauf.stand, Verlauf_Anzeige{});  // no region is loaded yet
  // Its oldest steps give way to a block someone else needs.
  if (!XMS_Platz_Angemeldet(&Aeltesten_entfernen)) XMS_Platz_Anmelden(&Aeltesten_entfernen);
  verlauf.reserve = XMS_Belegen(Bereich_KB);
  return verlauf.reserve != 0;
}

void Verlauf_Ende() {
  Alle_frei();
  if (verlauf.reserve != 0) XMS_Freigeben(verlauf.reserve);
  verlauf.reserve = 0;
  verlauf.stand = Zustand{};
  verlauf.stand_da = false;
  if (XMS_Platz_Angemeldet(&Aeltesten_entfernen)) XMS_Platz_Abmelden(&Aeltesten_entfernen);
}

void Verlauf_Leeren(const Verlauf_Anzeige& anzeige) {
  Alle_frei();
  verlauf.stand_da = Zustand_nehmen(verlauf.stand, anzeige);
}

void Verlauf_Grenzen(uint32_t max_schritte, uint32_t max_kb) {
  verlauf.max_schritte = max_schritte;
  verlauf.max_kb = max_kb;
  Vorne_frei_bis_Grenze();
}

// Recording --------------------------------------------------------------------------------------

bool Verlauf_Schritt(const Verlauf_Anzeige& anzeige) {
  Zustand neu;
  if (!Zustand_nehmen(neu, anzeige)) return false;
  if (!verlauf.stand_da) {
    verlauf.stand = std::move(neu);
    verlauf.stand_da = true;
    return false;
  }
  Satz s;
  s.Art = Rueck_Art;  // the command's kind; the settings alone get theirs below
  s.vorher = verlauf.stand.kopf;
  s.nachher = neu.kopf;
  for (int L = 0; L < 15; ++L) {
    if (verlauf.stand.bild[L] == neu.bild[L]) continue;
    Aenderung a;
    a.Buchstabe = static_cast<char>('A' + L);
    a.vorher = verlauf.stand.bild[L];
    a.nachher = neu.bild[L];
    s.aenderungen.push_back(std::move(a));
  }
  const bool gleich = s.aenderungen.empty() && Gleicher_Aufbau(s.vorher, s.nachher);
  verlauf.stand = std::move(neu);
  if (gleich) return false;
  Kopf umbenannt = s.vorher;
  umbenannt.Name = s.nachher.Name;
  if (s.aenderungen.empty() && Gleicher_Aufbau(umbenannt, s.nachher)) {
    // Only the model's name changed ("Speichern unter" names it after its file): no step of its
    // own, which going back would undo without anything to see; it joins the step before.
    if (verlauf.jetzt > 0) {
      Satz alt;
      const Schritt_Info& info = verlauf.schritte[verlauf.jetzt - 1];
      if (Satz_lesen(info, alt)) {
        alt.nachher.Name = s.nachher.Name;
        const Bild d = Satz_packen(alt);
        if (d.size() <= static_cast<size_t>(info.kb) * 1024) Schreiben(info.handle, d);
      }
    }
    return false;
  }
  if (s.aenderungen.empty() && s.vorher.Einstellungen != s.nachher.Einstellungen) {
    Kopf ohne = s.nachher;
    ohne.Einstellungen = s.vorher.Einstellungen;
    if (Gleicher_Aufbau(s.vorher, ohne)) s.Art = Art_Bild_Einstellungen;
  }
  if (s.aenderungen.empty() && s.vorher.Bildmodell != s.nachher.Bildmodell) {
    Kopf ohne = s.nachher;
    ohne.Bildmodell = s.vorher.Bildmodell;
    if (Gleicher_Aufbau(s.vorher, ohne)) s.Art = Art_Bildausschnitt;
  }
  if (s.aenderungen.empty() && s.vorher.Film != s.nachher.Film) {
    Kopf ohne = s.nachher;
    ohne.Film = s.vorher.Film;
    if (Gleicher_Aufbau(s.vorher, ohne)) s.Art = Art_Film;
  }

  // Steps taken without the history started would hold store blocks nobody could get back.
  if (!XMS_Platz_Angemeldet(&Aeltesten_entfernen)) platform::ProgramError("Verlauf_Schritt ohne Verlauf_Start");
  Voraus_frei();
  const Bild d = Satz_packen(s);
  const uint32_t kb = static_cast<uint32_t>((d.size() + 1023) / 1024);
  const uint16_t h = kb > 0xFFFF ? 0 : XMS_Belegen(static_cast<uint16_t>(kb));
  if (h == 0 || !Schreiben(h, d)) {
    // No room even without the older steps: they would lead to a model that never was.
    if (h != 0) XMS_Freigeben(h);
    Alle_frei();
    return false;
  }
  verlauf.schritte.push_back({h, static_cast<uint16_t>(kb), s.Art});
  verlauf.kb += kb;
  verlauf.jetzt = verlauf.schritte.size();
  Vorne_frei_bis_Grenze();
  return !verlauf.schritte.empty();
}

// Keeping with a recovery copy -------------------------------------------------------------------
//
// "FWVL", version 1, done steps (4 bytes), steps (4 bytes); per step its kind, its size in KB
// (2 bytes) and the block's bytes; then the state after the last step: its Kopf, and per letter
// A to O the length of its image (2 bytes) and the image. Little-endian.

namespace {

constexpr uint8_t kVerlauf_Marke[4] = {'F', 'W', 'V', 'L'};

void Lang(Bild& d, uint32_t v) {
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct Leser {
  const uint8_t* d;
  size_t n, o = 0;
  bool Hat(size_t k) const { return o + k <= n; }
  uint32_t Lang() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(d[o + i]) << (8 * i);
    o += 4;
    return v;
  }
  uint32_t Wort() {
    const uint32_t v = d[o] | (d[o + 1] << 8);
    o += 2;
    return v;
  }
};

}  // namespace

bool Verlauf_Packen(std::vector<uint8_t>& d) {
  d.clear();
  if (!verlauf.stand_da) return false;
  d.insert(d.end(), kVerlauf_Marke, kVerlauf_Marke + 4);
  d.push_back(2);  // 2: the state's Kopf carries the film
  Lang(d, static_cast<uint32_t>(verlauf.jetzt));
  Lang(d, static_cast<uint32_t>(verlauf.schritte.size()));
  for (const Schritt_Info& s : verlauf.schritte) {
    d.push_back(s.art);
    Wort(d, s.kb);
    const size_t o = d.size();
    d.resize(o + static_cast<size_t>(s.kb) * 1024);
    if (XMS_Kopieren(s.handle, 0, 0, reinterpret_cast<uintptr_t>(d.data() + o), static_cast<uint32_t>(s.kb) * 512) !=
        XMS_Ergebnis::Ok)
      return false;
  }
  Kopf_schreiben(verlauf.stand.kopf, d);
  for (const Bild& b : verlauf.stand.bild) {
    Wort(d, b.size());
    d.insert(d.end(), b.begin(), b.end());
  }
  return true;
}

bool Verlauf_Auspacken(const uint8_t* d, size_t n) {
  Leser l{d, n};
  if (!l.Hat(13) || std::memcmp(d, kVerlauf_Marke, 4) != 0 || d[4] != 2) return false;
  l.o = 5;
  const uint32_t jetzt = l.Lang(), anzahl = l.Lang();
  if (jetzt > anzahl) return false;
  struct Roh {
    uint8_t art;
    uint16_t kb;
    size_t o;
  };
  std::vector<Roh> roh;
  for (uint32_t i = 0; i < anzahl; ++i) {
    if (!l.Hat(3)) return false;
    const uint8_t art = d[l.o++];
    const uint32_t kb = l.Wort();
    if (kb == 0 || !l.Hat(static_cast<size_t>(kb) * 1024)) return false;
    roh.push_back({art, static_cast<uint16_t>(kb), l.o});
    l.o += static_cast<size_t>(kb) * 1024;
  }
  const size_t kopf = Kopf_Groesse(d + l.o, n - l.o);
  if (kopf == 0) return false;
  Zustand stand;
  stand.kopf = Kopf_lesen(d + l.o);
  l.o += kopf;
  for (Bild& b : stand.bild) {
    if (!l.Hat(2)) return false;
    const uint32_t len = l.Wort();
    if (len > Bild_Puffer || !l.Hat(len)) return false;
    b.assign(d + l.o, d + l.o + len);
    l.o += len;
  }
  if (l.o != n || stand.kopf.Anzahl > 15) return false;

  // Every block first; when the store cannot give them all, the history stays as it was.
  std::deque<Schritt_Info> schritte;
  uint32_t kb_summe = 0;
  bool ok = true;
  for (const Roh& r : roh) {
    const uint16_t h = XMS_Belegen(r.kb);
    if (h == 0) {
      ok = false;
      break;
    }
    const XMS_Ergebnis e = XMS_Kopieren(0, reinterpret_cast<uintptr_t>(d + r.o), h, 0, static_cast<uint32_t>(r.kb) * 512);
    schritte.push_back({h, r.kb, r.art});
    kb_summe += r.kb;
    if (e != XMS_Ergebnis::Ok) {
      ok = false;
      break;
    }
  }
  if (!ok) {
    for (const Schritt_Info& s : schritte) XMS_Freigeben(s.handle);
    return false;
  }
  Alle_frei();
  verlauf.schritte = std::move(schritte);
  verlauf.kb = kb_summe;
  verlauf.jetzt = jetzt;
  verlauf.stand = std::move(stand);
  verlauf.stand_da = true;
  Vorne_frei_bis_Grenze();
  Rueck_Art = Oberste_Art();
  return true;
}

// Going ------------------------------------------------------------------------------------------

bool Verlauf_Zurueck(const Verlauf_Anzeige& anzeige, Verlauf_Umzug& u) {
  Verlauf_Schritt(anzeige);
  if (verlauf.jetzt == 0 || !verlauf.stand_da) return false;
  if (!Anwenden(verlauf.jetzt - 1, true, u)) return false;
  --verlauf.jetzt;
  Rueck_Art = Oberste_Art();
  return true;
}

bool Verlauf_Vor(const Verlauf_Anzeige& anzeige, Verlauf_Umzug& u) {
  Verlauf_Schritt(anzeige);
  if (verlauf.jetzt >= verlauf.schritte.size() || !verlauf.stand_da) return false;
  if (!Anwenden(verlauf.jetzt, false, u)) return false;
  ++verlauf.jetzt;
  Rueck_Art = Oberste_Art();
  return true;
}

size_t Verlauf_Zurueck_Moeglich() { return verlauf.jetzt; }
size_t Verlauf_Vor_Moeglich() { return verlauf.schritte.size() - verlauf.jetzt; }
uint8_t Verlauf_Art(size_t i) { return i < verlauf.schritte.size() ? verlauf.schritte[i].art : 0; }
uint32_t Verlauf_KB() { return verlauf.kb; }
uint32_t Verlauf_Bloecke() { return static_cast<uint32_t>(verlauf.schritte.size()); }

const std::vector<uint8_t>& Verlauf_Bild(uint8_t p) {
  const Kopf& k = verlauf.stand.kopf;
  if (!verlauf.stand_da || p < 1 || p > k.Anzahl || !Ist_Buchstabe(k.Buchstabe[p])) return kKein_Bild;
  return verlauf.stand.bild[Index(k.Buchstabe[p])];
}

}  // namespace farnwerk
