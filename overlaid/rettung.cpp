// The recovery copy.
//
//   State                  Rettung_Start
//   Writing and removing   Rettung_Sichern, Rettung_Melden, Rettung_Gespeichert
//   The poll hook          Rettung_Scharf_Schalten, Rettung_Aus
//   The start-up question  Rettung_Frage, Rettung_Anbieten
#include "overlaid/rettung.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "screen/ansicht.h"
#include "model/ifs_def.h"
#include "formats/mrfs_datei.h"
#include "model/verlauf.h"
#include "mouse/mymouse.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/datei_dienste.h"
#include "overlaid/kopfleiste.h"
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/signale.h"

namespace farnwerk {

namespace g = platform;

// State ------------------------------------------------------------------------------------------

namespace {

struct Rettung_Zustand {
  bool scharf = false;
  uint32_t abstand = Rettung_Abstand_ms;
  uint32_t geprueft = 0;               // tick of the last look at the model
  std::vector<uint8_t> geschrieben;    // the image the copy holds now; empty: no copy of ours
  std::string ziel_geschrieben;        // the save target written beside it
  std::vector<uint8_t> verlauf_geschrieben;  // the history written beside it
  bool fehler = false;                 // a copy could not be written
  int fehler_errno = 0;
  bool gemeldet = false;               // ... and the user was told (once a session)
  std::string datei = Rettung_Datei;   // this editor's copy
  int sperre = -1;                     // the lock that makes it this editor's
};

Rettung_Zustand r;

// Through the folder as it is spelt on disk (IFS/, Ifs/ ...), so the lock files land beside the copies.
std::string Platz_Datei(int k) {
  return g::DosPath(k == 1 ? std::string(Rettung_Datei) : std::string(Rettung_Datei) + "-" + std::to_string(k));
}

uint32_t Abstand_Aus_Umgebung() {
  const char* s = std::getenv("FARNWERK_RETTUNG_MS");
  if (s == nullptr || *s == '\0') return Rettung_Abstand_ms;
  char* ende = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(s, &ende, 10);
  if (errno != 0 || *ende != '\0' || v > 24ul * 3600 * 1000) return Rettung_Abstand_ms;
  return static_cast<uint32_t>(v);
}

}  // namespace

void Rettung_Start() {
  g::UnlockFile(r.sperre);  // a run before that did not end cleanly (tests)
  r = Rettung_Zustand{};
  r.abstand = Abstand_Aus_Umgebung();
}


// Writing and removing ---------------------------------------------------------------------------

namespace {

// Beside the copy: the file "Speichern" wrote to, so the restored work goes back there; and the
// undo history, so the restored work can still be taken back step by step.
std::string Ziel_Datei() { return r.datei + ".ziel"; }
std::string Verlauf_Datei() { return r.datei + ".verlauf"; }

// The history's file starts with the checksum of the copy it belongs to, so a history is never
// put back beside another copy than its own.
uint32_t Pruefsumme(const std::vector<uint8_t>& d) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), d.data(), static_cast<uInt>(d.size())));
}

void Kopie_Entfernen() {
  if (r.datei.empty()) return;
  std::error_code ec;
  std::filesystem::remove(r.datei, ec);
  std::filesystem::remove(Ziel_Datei(), ec);
  std::filesystem::remove(Verlauf_Datei(), ec);
  r.geschrieben.clear();
  r.ziel_geschrieben.clear();
  r.verlauf_geschrieben.clear();
}

void Fehler_Merken(int fehler) {
  if (!r.fehler) r.fehler_errno = fehler;
  r.fehler = true;
}

// Written before the copy, so a copy never stands with another model's target.
bool Ziel_Sichern() {
  const std::string& ziel = Speicherziel();
  std::error_code ec;
  if (ziel.empty()) {
    std::filesystem::remove(Ziel_Datei(), ec);
    r.ziel_geschrieben.clear();
    return true;
  }
  if (ziel == r.ziel_geschrieben && std::filesystem::exists(Ziel_Datei(), ec)) return true;
  int fehler = 0;
  if (!g::WriteFileAtomically(Ziel_Datei(), ziel.data(), ziel.size(), &fehler)) {
    r.ziel_geschrieben.clear();
    Fehler_Merken(fehler);
    return false;
  }
  r.ziel_geschrieben = ziel;
  return true;
}

// Written after the copy, with the copy's checksum; a history that cannot be written is no
// failure of the copy: the work itself is kept.
void Verlauf_Sichern() {
  std::vector<uint8_t> d;
  if (!Verlauf_Packen(d)) {
    std::error_code ec;
    std::filesystem::remove(Verlauf_Datei(), ec);
    r.verlauf_geschrieben.clear();
    return;
  }
  const uint32_t summe = Pruefsumme(r.geschrieben);
  for (int i = 0; i < 4; ++i) d.insert(d.begin() + i, static_cast<uint8_t>(summe >> (8 * i)));
  std::error_code ec;
  if (d == r.verlauf_geschrieben && std::filesystem::exists(Verlauf_Datei(), ec)) return;
  int fehler = 0;
  if (g::WriteFileAtomically(Verlauf_Datei(), d.data(), d.size(), &fehler))
    r.verlauf_geschrieben = std::move(d);
  else
    r.verlauf_geschrieben.clear();
}

// Puts the history kept beside the copy (whose bytes are kopie) back, when it is the copy's.
bool Verlauf_Holen(const std::vector<uint8_t>& kopie) {
  std::vector<uint8_t> d;
  if (Datei_Einlesen(Verlauf_Datei(), size_t(Verlauf_Standard_KB) * 1024 + (1u << 20), d) != Einlesen::Ok ||
      d.size() < 4)
    return false;
  uint32_t summe = 0;
  for (int i = 0; i < 4; ++i) summe |= static_cast<uint32_t>(d[i]) << (8 * i);
  return summe == Pruefsumme(kopie) && Verlauf_Auspacken(d.data() + 4, d.size() - 4);
}

std::string Ziel_Lesen() {
  std::vector<uint8_t> d;
  if (Datei_Einlesen(Ziel_Datei(), 1024, d) != Einlesen::Ok) return {};
  return std::string(d.begin(), d.end());
}

}  // namespace

bool Rettung_Sichern() {
  if (!Ungespeichert()) {
    Kopie_Entfernen();
    return true;
  }
  if (r.datei.empty()) return false;  // no place of its own: another editor's copy is not ours to write
  std::vector<uint8_t> bild;
  std::string meldung;
  if (!MRFS_Kodieren(Ansicht_Jetzt(), bild, meldung)) return false;
  if (!Ziel_Sichern()) return false;
  // Written again when someone took it away (another editor in this folder discarded it).
  std::error_code ec;
  if (bild == r.geschrieben && std::filesystem::exists(r.datei, ec)) {
    Verlauf_Sichern();  // a step back or forward changes the history, not always the model
    return true;
  }
  // Beside its place and renamed over it: a kill in the middle leaves the older copy whole.
  int fehler = 0;
  if (!g::WriteFileAtomically(r.datei, bild.data(), bild.size(), &fehler)) {
    r.geschrieben.clear();
    Fehler_Merken(fehler);
    return false;
  }
  r.geschrieben = std::move(bild);
  Verlauf_Sichern();
  return true;
}

void Rettung_Melden() {
  if (!r.fehler || r.gemeldet) return;
  r.gemeldet = true;
  const char* grund = "Schreibfehler";
  switch (r.fehler_errno) {
    case EACCES:
    case EPERM:
    case EROFS: grund = "kein Schreibrecht in ifs"; break;
    case ENOSPC:
    case EDQUOT: grund = "Datenträger voll"; break;
    default: break;
  }
  MouseWeg();
  Meldung(g::Cp437(std::string("Wiederherstellungskopie nicht möglich: ") + grund));
  MouseHer();
}

void Rettung_Gespeichert() {
  if (r.scharf) Kopie_Entfernen();
}

// The poll hook ----------------------------------------------------------------------------------

namespace {

// Runs after every input poll, so neither a long drag nor a waiting dialog delays the copy.
void Rettung_Abfrage() {
  if (g::EndSignalReceived() != 0) {
    // Whatever the program was waiting for, the work is kept and the program ends; no question,
    // since nobody may be there to answer it.
    g::TakeEndSignal();
    Rettung_Sichern();
    g::HaltNow(0);
  }
  const uint32_t jetzt = g::TicksMs();
  if (jetzt - r.geprueft < r.abstand) return;
  r.geprueft = jetzt;
  Rettung_Sichern();
}

}  // namespace

void Rettung_Scharf_Schalten() {
  r.scharf = true;
  r.geprueft = g::TicksMs();
  g::AddPollHook(&Rettung_Abfrage);
  g::DeferEndSignals(true);
}

void Rettung_Aus() {
  g::DeferEndSignals(false);
  g::RemovePollHook(&Rettung_Abfrage);
  if (r.scharf) Kopie_Entfernen();
  r.scharf = false;
  g::UnlockFile(r.sperre);
}

// The start-up question --------------------------------------------------------------------------

namespace {

// A copy that cannot be read keeps its bytes under another name, so nothing of it is lost and
// the next start does not ask again.
void Kopie_Beiseite(const std::string& meldung) {
  const std::string neu = r.datei + ".defekt";
  std::error_code ec;
  std::filesystem::rename(r.datei, neu, ec);
  std::filesystem::remove(Verlauf_Datei(), ec);
  Meldung(g::Cp437("Wiederherstellung nicht möglich: ") + meldung);
}

// A kill while a copy was written leaves its temporary file (WriteFileAtomically's ".<name>.XXXXXX"
// beside it); the place's lock says nobody writes there now.
void Reste_Entfernen() {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> weg;
  for (const std::string& datei : {r.datei, Ziel_Datei(), Verlauf_Datei()}) {
    const fs::path p(datei);
    const std::string anfang = "." + p.filename().string() + ".";
    for (fs::directory_iterator it(p.parent_path(), ec), ende; !ec && it != ende; it.increment(ec)) {
      const std::string n = it->path().filename().string();
      if (n.size() == anfang.size() + 6 && n.compare(0, anfang.size(), anfang) == 0) weg.push_back(it->path());
    }
  }
  for (const fs::path& p : weg) fs::remove(p, ec);
  // A target or a history without its copy belongs to nothing.
  if (!fs::exists(r.datei, ec)) {
    fs::remove(Ziel_Datei(), ec);
    fs::remove(Verlauf_Datei(), ec);
  }
}

// Every editor in a folder keeps its copy in a place of its own, held by a lock that ends with
// the editor however it ends. A starting editor takes the first free place that holds a copy
// left behind, else the first free place; a place whose lock is held belongs to an editor still
// running, and its copy is neither offered nor written. There are as many places as editors
// run: the search ends at the first place nobody has used yet. Without a lock (a folder that
// takes no lock file) the editor has no place and writes no copy.
void Platz_Nehmen() {
  std::error_code ec;
  int leer = 0, leer_sperre = -1;
  for (int k = 1;; ++k) {
    const std::string datei = Platz_Datei(k);
    const bool kopie = std::filesystem::exists(datei, ec);
    const bool benutzt = kopie || std::filesystem::exists(datei + ".sperre", ec);
    if (!benutzt && leer != 0) break;
    int sperre = -1;
    if (!g::TryLockFile(datei + ".sperre", sperre)) {
      if (benutzt) continue;  // a running editor's
      Fehler_Merken(errno);
      break;
    }
    if (kopie) {
      g::UnlockFile(leer_sperre);
      r.datei = datei;
      r.sperre = sperre;
      return;
    }
    if (leer == 0) {
      leer = k;
      leer_sperre = sperre;
    } else {
      g::UnlockFile(sperre);
    }
    if (!benutzt) break;
  }
  r.datei = leer != 0 ? Platz_Datei(leer) : std::string();
  r.sperre = leer_sperre;
}

}  // namespace

std::string Rettung_Frage(const std::string& kopie, const std::string& ziel) {
  const std::string datei = ziel.empty() ? std::string("einem neuen Modell")
                                         : std::filesystem::path(ziel).filename().string();
  std::string wann;
  g::DateTime t, heute;
  if (g::GetFileTime(kopie, t)) {
    g::GetNow(heute);
    char buf[48];
    if (t.Year == heute.Year && t.Month == heute.Month && t.Day == heute.Day)
      std::snprintf(buf, sizeof buf, " von %02d:%02d", t.Hour, t.Min);
    else
      std::snprintf(buf, sizeof buf, " vom %d.%d.%d, %02d:%02d", t.Day, t.Month, t.Year, t.Hour, t.Min);
    wann = buf;
  }
  return g::Cp437("Ungespeicherte Änderungen an " + datei + wann + " wiederherstellen?");
}

bool Rettung_Anbieten() {
  Platz_Nehmen();
  if (r.sperre < 0) return false;
  Reste_Entfernen();
  std::error_code ec;
  if (!std::filesystem::exists(r.datei, ec)) return false;
  bool verlauf = false;
  Titel_Nachfuehren();  // the main loop names the window only after this question
  MouseWeg();
  const int wahl = Frage(Rettung_Frage(r.datei, Ziel_Lesen()), {"Ja", "Verwerfen"});
  if (wahl == 0) {
    MRFS_Ansicht ansicht;
    std::string meldung;
    std::vector<uint8_t> kopie;
    if (Datei_Einlesen(r.datei, 64u << 20, kopie) == Einlesen::Ok && MRFS_Laden(r.datei, ansicht, meldung)) {
      MRFS_Geladen_Zeigen(ansicht);
      verlauf = Verlauf_Holen(kopie);
      Speicherziel_Setzen(Ziel_Lesen());
      // None of it is in a file yet.
      Ungespeichert_Merken();
      Titel_Nachfuehren();
    } else {
      Kopie_Beiseite(meldung);
    }
  } else {
    Kopie_Entfernen();
  }
  MouseHer();
  return verlauf;
}

}  // namespace farnwerk
