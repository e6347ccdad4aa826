// The MRFS file: encoding the model, checking a file image, and replacing the model by the
// regions of a checked file.
//
//   Bytes            little-endian helpers, image walking
//   Encoding         Block_Bild, MRFS_Kodieren
//   Checking         MRFS_Pruefen
//   Replacing        Modell_Ersetzen
//   Files            Datei_Einlesen, MRFS_Speichern, MRFS_Laden
#include "formats/mrfs_datei.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "model/bereich_speicher.h"
#include "model/bildmodell.h"
#include "model/heap.h"
#include "model/modell.h"
#include "model/rueck.h"
#include "model/xms_speicher.h"
#include "platform/cp437.h"
#include "platform/dos.h"

namespace farnwerk {

namespace {

// Bytes ----------------------------------------------------------------------------------------

void U16_Schreiben(uint16_t v, std::vector<uint8_t>& out) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

uint16_t U16_Lesen(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t U32_Lesen(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void U32_Schreiben(uint32_t v, std::vector<uint8_t>& out) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

uint32_t Crc(const uint8_t* p, size_t n) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), p, static_cast<uInt>(n)));
}

std::string T(const char* utf8) { return platform::Cp437(utf8); }

uint32_t Koeff_Groesse(bool linear) { return linear ? Groesse_Lin : Groesse_NL; }

// Offsets of the records of function i (1-based) inside a checked image.
struct Fkt_Stelle {
  uint32_t rec, koeff, liste;
  bool linear;
};

std::vector<Fkt_Stelle> Stellen(const uint8_t* bild) {
  std::vector<Fkt_Stelle> s;
  uint32_t off = Bild_Kopf;
  const uint8_t anzahl = Bereichs_Rec_Lesen(bild).Anzahl_Fkt;
  for (int i = 1; i <= anzahl; ++i) {
    const bool linear = Funktions_Rec_Lesen(bild + off).Linear;
    s.push_back({off, off + Groesse_Fkt, off + Groesse_Fkt + Koeff_Groesse(linear), linear});
    off += Groesse_Fkt + Koeff_Groesse(linear) + Groesse_Liste;
  }
  return s;
}

double Endlich(double v) { return std::isfinite(v) ? v : 0.0; }

// A saved file must load again, so values the loader refuses are mended in the image: a NaN angle
// or mesh point carries no information worth losing the whole save for.
void Bild_Saeubern(uint8_t* bild) {
  Bereichs_Rec kopf = Bereichs_Rec_Lesen(bild);
  kopf.Rahmen.Winkel = Endlich(kopf.Rahmen.Winkel);
  Bereichs_Rec_Schreiben(kopf, bild);
  for (const Fkt_Stelle& s : Stellen(bild)) {
    Funktions_Rec f = Funktions_Rec_Lesen(bild + s.rec);
    f.Winkel = Endlich(f.Winkel);
    Funktions_Rec_Schreiben(f, bild + s.rec);
    if (!s.linear) {
      NL_Koeff n = NL_Koeff_Lesen(bild + s.koeff);
      for (NL_Punkt& p : n.Punkt) p = {Endlich(p.x), Endlich(p.y)};
      NL_Koeff_Schreiben(n, bild + s.koeff);
    }
  }
}

// Encoding -------------------------------------------------------------------------------------

// The image of the region at position i: the working region from the heap, a parked one from its
// block. Empty when it cannot be had.
std::vector<uint8_t> Block_Bild(uint8_t i) {
  std::vector<uint8_t> bild(Bild_Puffer, 0);
  uint32_t laenge = 0;
  if (i == Aktiver_Bereich && Arbeitsbereich != nullptr) {
    laenge = Bereich_Bild_Schreiben(*Arbeitsbereich, bild.data());
  } else if (Bereich_Handle[i] != 0) {
    if (XMS_Kopieren(Bereich_Handle[i], 0, 0, reinterpret_cast<uintptr_t>(bild.data()), Bild_Puffer / 2) ==
        XMS_Ergebnis::Ok)
      laenge = Bereich_Bild_Pruefen(bild.data(), Bild_Puffer);
  }
  bild.resize(laenge);
  return bild;
}

}  // namespace

bool MRFS_Name_Gueltig(const std::string& name) {
  if (name.empty() || name.size() > 12 || name == "." || name == "..") return false;
  for (char c : name) {
    if (static_cast<uint8_t>(c) <= ' ' || std::strchr("/\\:*?\"<>|", c) != nullptr) return false;
  }
  return true;
}

bool Modell_Bilder(std::vector<std::vector<uint8_t>>& bilder, std::string& meldung) {
  bilder.clear();
  const uint8_t anzahl = Anzahl_Bereiche > 15 ? 15 : Anzahl_Bereiche;
  for (uint8_t i = 1; i <= anzahl; ++i) {
    bilder.push_back(Block_Bild(i));
    if (bilder.back().empty()) {
      meldung = T("Bereich ") + Get_Bereichsnummer(i) + T(" kann nicht gelesen werden");
      bilder.clear();
      return false;
    }
  }
  return true;
}

bool MRFS_Kodieren(const MRFS_Ansicht& ansicht, std::vector<uint8_t>& out, std::string& meldung) {
  std::vector<std::vector<uint8_t>> bilder;
  if (!Modell_Bilder(bilder, meldung)) return false;
  return MRFS_Aus_Bildern(MRFS_Name.str(), ansicht, std::move(bilder), out, meldung);
}

bool MRFS_Aus_Bildern(const std::string& name, const MRFS_Ansicht& ansicht, std::vector<std::vector<uint8_t>> bilder,
                      std::vector<uint8_t>& out, std::string& meldung) {
  std::vector<uint8_t> d(MRFS_Magie, MRFS_Magie + 4);
  U16_Schreiben(MRFS_Version, d);
  if (bilder.size() > 15) {
    meldung = T("Mehr als 15 Bereiche");
    return false;
  }
  if (!MRFS_Name_Gueltig(name)) {
    meldung = T("Ungültiger Dateiname: ") + name;
    return false;
  }
  d.push_back(static_cast<uint8_t>(name.size()));
  for (int k = 0; k < 12; ++k) d.push_back(k < static_cast<int>(name.size()) ? name[k] : 0);
  uint8_t r[6];
  ansicht.Massstab.ToBytes(r);
  d.insert(d.end(), r, r + 6);
  U16_Schreiben(static_cast<uint16_t>(ansicht.Scroll_X), d);
  U16_Schreiben(static_cast<uint16_t>(ansicht.Scroll_Y), d);
  d.push_back(static_cast<uint8_t>(bilder.size()));
  for (std::vector<uint8_t>& bild : bilder) {
    Bild_Saeubern(bild.data());
    U16_Schreiben(static_cast<uint16_t>(bild.size()), d);
    d.insert(d.end(), bild.begin(), bild.end());
  }
  U16_Schreiben(static_cast<uint16_t>(Bild_Einstellungen_Groesse), d);
  Bild_Einstellungen_Kodieren(ansicht.Bild, d);
  U16_Schreiben(static_cast<uint16_t>(Ausschnitt_Groesse), d);
  Ausschnitt_Kodieren(Modell_Ausschnitt, d);
  U16_Schreiben(static_cast<uint16_t>(Modell_Hat_Palette ? Palette_Groesse : 0), d);
  if (Modell_Hat_Palette)
    for (const auto& c : Modell_Palette) d.insert(d.end(), c.begin(), c.end());
  // The film only when there is one, so a model without keyframes is the file it always was;
  // the functions' own colour speeds after it (a film of length 0 when there is none).
  const bool tempo = Farbtempo_Eigene(Modell_Farbtempo);
  if (!(Modell_Film == Film{}) || tempo) {
    std::vector<uint8_t> f;
    if (!(Modell_Film == Film{})) Film_Kodieren(Modell_Film, f);
    U32_Schreiben(static_cast<uint32_t>(f.size()), d);
    d.insert(d.end(), f.begin(), f.end());
  }
  if (tempo) {
    std::vector<uint8_t> t;
    Farbtempo_Kodieren(Modell_Farbtempo, t);
    U16_Schreiben(static_cast<uint16_t>(t.size()), d);
    d.insert(d.end(), t.begin(), t.end());
  }
  const uint32_t crc = Crc(d.data(), d.size());
  for (int k = 0; k < 4; ++k) d.push_back(static_cast<uint8_t>(crc >> (8 * k)));
  // What cannot be loaded again is not written: an inconsistent model is reported instead.
  std::string warum;
  if (!MRFS_Pruefen(d.data(), d.size(), nullptr, warum)) {
    meldung = T("Modell ist fehlerhaft: ") + warum;
    return false;
  }
  out.swap(d);
  return true;
}

// Checking -------------------------------------------------------------------------------------

bool MRFS_Pruefen(const uint8_t* daten, size_t laenge, MRFS_Inhalt* inhalt, std::string& meldung) {
  if (laenge < MRFS_Kopf + MRFS_Pruefsumme) {
    meldung = T(laenge >= 4 && std::memcmp(daten, MRFS_Magie, 4) == 0
                    ? "MRFS-Datei ist unvollständig"
                    : "Keine MRFS-Datei");
    return false;
  }
  if (std::memcmp(daten, MRFS_Magie, 4) != 0) {
    meldung = T("Keine MRFS-Datei");
    return false;
  }
  const uint16_t version = U16_Lesen(daten + 4);
  if (version < 1 || version > 3) {
    meldung = T("MRFS-Version ") + std::to_string(U16_Lesen(daten + 4)) +
              T(" wird nicht unterstützt");
    return false;
  }
  const uint8_t anzahl = daten[29];
  if (anzahl > 15) {
    meldung = T("MRFS-Datei enthält zu viele Bereiche");
    return false;
  }
  // The region lengths must add up to the file exactly; walking them reads only inside it.
  std::vector<std::pair<size_t, uint32_t>> bilder;  // offset, length
  size_t off = MRFS_Kopf;
  for (int i = 0; i < anzahl; ++i) {
    if (off + 2 > laenge - MRFS_Pruefsumme) {
      meldung = T("MRFS-Datei ist unvollständig");
      return false;
    }
    const uint32_t n = U16_Lesen(daten + off);
    off += 2;
    if (n < Bild_Kopf || n > Bild_Groesste) {
      meldung = T("MRFS-Datei: Bereich ") + std::to_string(i + 1) + T(" hat eine falsche Größe");
      return false;
    }
    if (off + n > laenge - MRFS_Pruefsumme) {
      meldung = T("MRFS-Datei ist unvollständig");
      return false;
    }
    bilder.emplace_back(off, n);
    off += n;
  }
  // Version 2 on: the picture settings between the regions and the checksum, in the form of
  // their version.
  size_t bild_off = 0, bild_n = 0;
  if (version >= 2 && off + 2 <= laenge - MRFS_Pruefsumme) {
    const size_t n = U16_Lesen(daten + off);
    // Version 3 first had no tone: such files read in our own.
    const bool passt = version == 2 ? n == Bild_Einstellungen_Groesse_Alt
                                    : n == Bild_Einstellungen_Groesse || n == Bild_Einstellungen_Groesse_Ohne_Ton;
    if (passt && off + 2 + n <= laenge - MRFS_Pruefsumme) {
      bild_n = n;
      bild_off = off + 2;
      off += 2 + n;
    }
  }
  // Version 3: the picture frame and the palette (its length 0 when the model has none).
  size_t rahmen_off = 0, palette_off = 0;
  if (version >= 3 && bild_off != 0 && off + 2 <= laenge - MRFS_Pruefsumme &&
      U16_Lesen(daten + off) == Ausschnitt_Groesse && off + 2 + Ausschnitt_Groesse <= laenge - MRFS_Pruefsumme) {
    rahmen_off = off + 2;
    off += 2 + Ausschnitt_Groesse;
    if (off + 2 <= laenge - MRFS_Pruefsumme) {
      const size_t n = U16_Lesen(daten + off);
      if ((n == 0 || n == Palette_Groesse) && off + 2 + n <= laenge - MRFS_Pruefsumme) {
        palette_off = n == 0 ? 1 : off + 2;  // 1: read, no palette
        off += 2 + n;
      }
    }
  }
  // Then the film, when the model has one: its length (4 bytes) and its stored form.
  size_t film_off = 0, film_n = 0, tempo_off = 0, tempo_n = 0;
  if (palette_off != 0 && off + 4 <= laenge - MRFS_Pruefsumme) {
    const size_t n = U32_Lesen(daten + off);
    if (n <= laenge - MRFS_Pruefsumme - off - 4) {
      film_off = n == 0 ? 0 : off + 4;  // length 0: no film, the colour speeds follow
      film_n = n;
      off += 4 + n;
      // Then the functions' own colour speeds, their length (2 bytes) and their stored form.
      if (off + 2 <= laenge - MRFS_Pruefsumme) {
        const size_t t = U16_Lesen(daten + off);
        if (off + 2 + t <= laenge - MRFS_Pruefsumme) {
          tempo_off = off + 2;
          tempo_n = t;
          off += 2 + t;
        }
      }
    }
  }
  if (off != laenge - MRFS_Pruefsumme || (version >= 2 && bild_off == 0) ||
      (version >= 3 && (rahmen_off == 0 || palette_off == 0))) {
    meldung = T("MRFS-Datei hat eine falsche Länge");
    return false;
  }
  if (Crc(daten, off) != U32_Lesen(daten + off)) {
    meldung = T("MRFS-Datei ist beschädigt (Prüfsumme falsch)");
    return false;
  }
  if (!MRFS_Name_Gueltig(std::string(reinterpret_cast<const char*>(daten + 7), std::min<uint8_t>(daten[6], 13)))) {
    meldung = T("MRFS-Datei: Name ist ungültig");
    return false;
  }
  Bild_Einstellungen bild_e;
  if (bild_off != 0 && !Bild_Einstellungen_Dekodieren(daten + bild_off, bild_n, bild_e)) {
    meldung = T("MRFS-Datei: Bildeinstellungen sind ungültig");
    return false;
  }
  Bildausschnitt rahmen;
  if (rahmen_off != 0 && !Ausschnitt_Dekodieren(daten + rahmen_off, Ausschnitt_Groesse, rahmen)) {
    meldung = T("MRFS-Datei: Bildausschnitt ist ungültig");
    return false;
  }
  Film film;
  if (film_off != 0 && !Film_Dekodieren(daten + film_off, film_n, film)) {
    meldung = T("MRFS-Datei: Schlüsselbilder sind ungültig");
    return false;
  }
  Farbtempo_Tabelle tempo = Farbtempo_Keine();
  if (tempo_off != 0 && !Farbtempo_Dekodieren(daten + tempo_off, tempo_n, tempo)) {
    meldung = T("MRFS-Datei: Farbtempi sind ungültig");
    return false;
  }
  const real massstab = real::FromBytes(daten + 19);
  if (!(static_cast<double>(massstab) > 0.0)) {
    meldung = T("MRFS-Datei: Maßstab ist ungültig");
    return false;
  }

  char letzter = 0;
  bool geladen[256] = {};
  for (int i = 0; i < anzahl; ++i) {
    const uint8_t* bild = daten + bilder[i].first;
    const uint32_t n = bilder[i].second;
    const std::string nr = std::to_string(i + 1);
    if (Bereich_Bild_Pruefen(bild, n) != n) {
      meldung = T("MRFS-Datei: Bereich ") + nr + T(" ist fehlerhaft");
      return false;
    }
    const Bereichs_Rec kopf = Bereichs_Rec_Lesen(bild);
    if (kopf.Buchstabe <= letzter) {
      // Positions run in ascending letter order, so a letter out of order is also a duplicate.
      meldung = T("MRFS-Datei: Buchstabe ") + kopf.Buchstabe + T(" doppelt oder nicht geordnet");
      return false;
    }
    letzter = kopf.Buchstabe;
    geladen[static_cast<uint8_t>(kopf.Buchstabe)] = true;
    if (bild[1] > 12) {
      meldung = T("MRFS-Datei: Name von Bereich ") + kopf.Buchstabe + T(" ist zu lang");
      return false;
    }
    bool endlich = std::isfinite(kopf.Rahmen.Winkel);
    for (const Fkt_Stelle& s : Stellen(bild)) {
      const Funktions_Rec f = Funktions_Rec_Lesen(bild + s.rec);
      // A probability below 0 has no meaning for the chaos game and no export could carry it.
      if (!(double(f.Wahrscheinlichkeit) >= 0.0 && std::isfinite(double(f.Wahrscheinlichkeit)))) {
        meldung = T("MRFS-Datei: negative Wahrscheinlichkeit in Bereich ") + kopf.Buchstabe;
        return false;
      }
      endlich = endlich && std::isfinite(f.Winkel);
      if (!s.linear) {
        const NL_Koeff nl = NL_Koeff_Lesen(bild + s.koeff);
        for (const NL_Punkt& p : nl.Punkt) endlich = endlich && std::isfinite(p.x) && std::isfinite(p.y);
      }
    }
    if (!endlich) {
      meldung = T("MRFS-Datei: ungültige Zahl in Bereich ") + kopf.Buchstabe;
      return false;
    }
  }
  // References need every letter first.
  for (int i = 0; i < anzahl; ++i) {
    const uint8_t* bild = daten + bilder[i].first;
    for (const Fkt_Stelle& s : Stellen(bild)) {
      const char ziel = Funktions_Rec_Lesen(bild + s.rec).Bereich;
      if (!geladen[static_cast<uint8_t>(ziel)]) {
        meldung = T("MRFS-Datei: Bereich ") + static_cast<char>(bild[0]) +
                  T(" verweist auf fehlenden Bereich ") + ziel;
        return false;
      }
    }
  }

  if (inhalt != nullptr) {
    inhalt->Name.assign(reinterpret_cast<const char*>(daten + 7), daten[6]);
    inhalt->Ansicht.Massstab = massstab;
    inhalt->Ansicht.Scroll_X = static_cast<int16_t>(U16_Lesen(daten + 25));
    inhalt->Ansicht.Scroll_Y = static_cast<int16_t>(U16_Lesen(daten + 27));
    inhalt->Ansicht.Bild = bild_e;
    inhalt->Ausschnitt = rahmen;
    inhalt->Hat_Palette = palette_off > 1;
    inhalt->Palette = Farbtabelle_RGB{};
    if (inhalt->Hat_Palette)
      for (size_t i = 0; i < Palette_Groesse; ++i) inhalt->Palette[i / 3][i % 3] = daten[palette_off + i];
    inhalt->Schluesselbilder = std::move(film);
    inhalt->Farbtempo = tempo;
    inhalt->Bilder.clear();
    for (const auto& [o, n] : bilder) inhalt->Bilder.emplace_back(daten + o, daten + o + n);
  }
  return true;
}

// Replacing ------------------------------------------------------------------------------------

bool Modell_Ersetzen(const std::vector<std::vector<uint8_t>>& bilder, std::string& meldung) {
  const size_t anzahl = bilder.size();
  if (anzahl > 15) {
    meldung = T("Zu viele Bereiche");
    return false;
  }
  // New blocks first, filled; the old ones stay until everything new is in place.
  uint16_t neu[16] = {};
  auto Bloecke_frei = [&neu]() {
    for (uint16_t& h : neu) {
      if (h != 0) XMS_Freigeben(h);
      h = 0;
    }
  };
  std::vector<uint8_t> puffer(Bild_Puffer);
  for (size_t i = 0; i < anzahl; ++i) {
    const std::vector<uint8_t>& b = bilder[i];
    if (b.size() > Bild_Puffer || Bereich_Bild_Pruefen(b.data(), static_cast<uint32_t>(b.size())) != b.size()) {
      Bloecke_frei();
      meldung = T("Bereich ") + std::to_string(i + 1) + T(" ist fehlerhaft");
      return false;
    }
    neu[i + 1] = XMS_Belegen(Bereich_KB);
    if (neu[i + 1] == 0) {
      Bloecke_frei();
      meldung = T("Nicht genug Erweiterungsspeicher");
      return false;
    }
    std::fill(puffer.begin(), puffer.end(), 0);
    std::memcpy(puffer.data(), b.data(), b.size());
    if (XMS_Kopieren(0, reinterpret_cast<uintptr_t>(puffer.data()), neu[i + 1], 0, Bild_Puffer / 2) !=
        XMS_Ergebnis::Ok) {
      Bloecke_frei();
      meldung = T("Erweiterungsspeicher kann nicht beschrieben werden");
      return false;
    }
  }

  // The new working region's tree. When the heap cannot hold it beside the old one but can once
  // the old one is gone, the old working region is kept as an image, released, and built again
  // should the new one still fail. The heap is one pool, so an image's length is its tree's size.
  Bereichs_Rec* baum = nullptr;
  if (anzahl > 0) {
    const std::vector<uint8_t>& b = bilder[0];
    const uint32_t bedarf = Bereich_Bild_Heapbedarf(b.data(), static_cast<uint32_t>(b.size()));
    std::vector<uint8_t> alt(Bild_Puffer);
    const uint32_t alt_n =
        Arbeitsbereich != nullptr ? Bereich_Bild_Schreiben(*Arbeitsbereich, alt.data()) : 0;
    if (bedarf <= MaxAvail()) {
      baum = Bereich_Bild_Lesen(b.data(), static_cast<uint32_t>(b.size()));
    } else if (alt_n != 0 && bedarf <= MaxAvail() + alt_n) {
      Bereich_Baum_Freigeben(Arbeitsbereich);
      Bereich_Baum_Freigeben(Pruefbereich);
      baum = Bereich_Bild_Lesen(b.data(), static_cast<uint32_t>(b.size()));
      if (baum == nullptr) Arbeitsbereich = Bereich_Bild_Lesen(alt.data(), alt_n);
    }
    if (baum == nullptr) {
      Bloecke_frei();
      meldung = T("Nicht genug Speicher für die Bereiche");
      return false;
    }
  }

  // Everything new is had: release the old model and take the new one.
  Bereich_Baum_Freigeben(Arbeitsbereich);
  Bereich_Baum_Freigeben(Pruefbereich);
  for (int i = 1; i <= Anzahl_Bereiche && i <= 15; ++i) {
    if (Bereich_Handle[i] != 0) XMS_Freigeben(Bereich_Handle[i]);
  }
  Anzahl_Bereiche = static_cast<uint8_t>(anzahl);
  Aktiver_Bereich = anzahl > 0 ? 1 : 0;
  Arbeitsbereich = baum;
  char hoechster = 'A' - 1;
  bool benutzt[16] = {};
  for (int i = 1; i <= 15; ++i) {
    Bereich_Handle[i] = neu[i];
    Aktive_Fkt[i] = 0;
    if (static_cast<size_t>(i) <= anzahl) {
      const Bereichs_Rec kopf = Bereichs_Rec_Lesen(bilder[i - 1].data());
      Aktive_Fkt[i] = kopf.Anzahl_Fkt > 0 ? 1 : 0;
      benutzt[kopf.Buchstabe - 'A'] = true;
      hoechster = kopf.Buchstabe;
    }
  }
  // The free letters are the unused ones below the highest used letter, ascending.
  int k = 1;
  for (int i = 1; i <= 15; ++i) Freie_Buchstaben[i] = ' ';
  for (char c = 'A'; c < hoechster; ++c) {
    if (!benutzt[c - 'A']) Freie_Buchstaben[k++] = c;
  }
  // No command's kind carries over to the model that replaced the old one; frame and palette
  // were the old model's.
  Rueck_Art = 0;
  Bildmodell_Start();
  return true;
}

// Files ----------------------------------------------------------------------------------------

Einlesen Datei_Einlesen(const std::string& pfad, size_t max_laenge, std::vector<uint8_t>& out) {
  std::FILE* f = platform::OpenRegularForReading(pfad);
  if (f == nullptr) return Einlesen::Nicht_Lesbar;
  std::vector<uint8_t> d;
  uint8_t block[8192];
  Einlesen ergebnis = Einlesen::Ok;
  for (;;) {
    const size_t n = std::fread(block, 1, sizeof block, f);
    if (d.size() + n > max_laenge) {
      ergebnis = Einlesen::Zu_Gross;
      break;
    }
    d.insert(d.end(), block, block + n);
    if (n < sizeof block) {
      if (std::ferror(f) != 0) ergebnis = Einlesen::Nicht_Lesbar;  // a directory, for one
      break;
    }
  }
  std::fclose(f);
  if (ergebnis == Einlesen::Ok) out.swap(d);
  return ergebnis;
}

bool MRFS_Speichern(const std::string& pfad, const MRFS_Ansicht& ansicht, std::string& meldung) {
  std::vector<uint8_t> d;
  if (!MRFS_Kodieren(ansicht, d, meldung)) return false;
  int fehler = 0;
  if (!platform::WriteFileAtomically(pfad, d.data(), d.size(), &fehler)) {
    meldung = T("Nicht gespeichert: ") + platform::WriteFailureText(pfad, fehler);
    return false;
  }
  return true;
}

bool MRFS_Laden(const std::string& pfad, MRFS_Ansicht& ansicht, std::string& meldung) {
  std::vector<uint8_t> d;
  const Einlesen e = Datei_Einlesen(pfad, MRFS_Max_Datei, d);
  if (e != Einlesen::Ok) {
    meldung = T(e == Einlesen::Zu_Gross ? "MRFS-Datei ist zu groß" : "Datei kann nicht gelesen werden");
    return false;
  }
  return MRFS_Laden_Daten(d, ansicht, meldung);
}

bool MRFS_Laden_Daten(const std::vector<uint8_t>& d, MRFS_Ansicht& ansicht, std::string& meldung) {
  MRFS_Inhalt inhalt;
  if (!MRFS_Pruefen(d.data(), d.size(), &inhalt, meldung)) return false;
  if (!Modell_Ersetzen(inhalt.Bilder, meldung)) return false;
  MRFS_Name.set(inhalt.Name);
  Modell_Ausschnitt = inhalt.Ausschnitt;
  Modell_Hat_Palette = inhalt.Hat_Palette;
  Modell_Palette = inhalt.Palette;
  Modell_Film = inhalt.Schluesselbilder;
  Modell_Farbtempo = inhalt.Farbtempo;
  ansicht = inhalt.Ansicht;
  return true;
}

}  // namespace farnwerk
