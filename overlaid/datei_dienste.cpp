// The "Datei" menu and the saved-state tracking.
//
//   Saved state          Speicherziel, Speicherziel_Setzen, Modell_Pruefsumme, Gespeichert_Merken
//   Names                Modellname_Fuer, Dateiname_Pruefen, Ansicht_Jetzt, Dateiname_Holen
//   The menu             Datei_Menue
//   New and load         Datei_Neu, Ladbare_Dateien, Datei_Laden_Name, MRFS_Geladen_Zeigen
//   Save                 Datei_Speichern, Datei_Speichern_Unter
//   Export and defaults  Datei_Exportieren, Vorgaben_Speichern
#include "overlaid/datei_dienste.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "screen/ansicht.h"
#include "editing/bereich_edit.h"
#include "editing/ruecknehmen.h"
#include "geometry/rahmen_tab.h"
#include "formats/entwurf.h"
#include "formats/film_datei.h"
#include "formats/flame_datei.h"
#include "formats/ifs_datei.h"
#include "model/bildmodell.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "formats/mrfs_datei.h"
#include "formats/png_rezept.h"
#include "formats/vorgaben_datei.h"
#include "model/verlauf.h"
#include "mouse/mymouse.h"
#include "overlaid/anzeige.h"
#include "geometry/affin.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/galerie_fenster.h"
#include "overlaid/kopfleiste.h"
#include "overlaid/optionen.h"
#include "overlaid/rettung.h"
#include "palette/farben_tab.h"
#include "formats/flame_kamera.h"
#include "platform/austausch.h"
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/png_rgb.h"

namespace farnwerk {

namespace g = platform;

// Saved state ------------------------------------------------------------------------------------

namespace {
uint32_t g_gespeichert = 0;
// The file the model was loaded from or last saved to; empty for a new or imported model. Going
// back or forward over a load, "Neu" or an import since it was set makes the model no longer
// (only) what that file holds, so "Speichern" then asks instead of writing over it: the target
// is dropped when it is next looked at.
// The target as it was on disk when it was loaded or last saved, so that "Speichern" notices
// when someone else (another editor, another program) has written it since.
struct Datei_Stand {
  bool da = false;
  uintmax_t groesse = 0;
  int64_t zeit_ns = 0;
  uint32_t crc = 0;
};
struct Ziel_Stand {
  std::string pfad;
  uint32_t ersetzungen = 0;  // Ersetzungen_Uebergangen() when it was set
  Datei_Stand stand;         // of pfad; da false: not known (a restored copy's target)
};
Ziel_Stand g_ziel_stand;

Datei_Stand Stand_Lesen(const std::string& pfad) {
  Datei_Stand d;
  struct stat st {};
  if (stat(g::DosPath(pfad).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return d;
  std::vector<uint8_t> inhalt;
  if (Datei_Einlesen(g::DosPath(pfad), size_t(1) << 24, inhalt) != Einlesen::Ok) return d;
  d.da = true;
  d.groesse = static_cast<uintmax_t>(st.st_size);
  d.zeit_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  d.crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), inhalt.data(), static_cast<uInt>(inhalt.size())));
  return d;
}

std::string& Ziel() {
  Ziel_Stand& z = g_ziel_stand;
  if (z.ersetzungen != Ersetzungen_Uebergangen()) {
    z.pfad.clear();
    z.ersetzungen = Ersetzungen_Uebergangen();
  }
  return z.pfad;
}
}  // namespace

const std::string& Speicherziel() { return Ziel(); }

void Speicherziel_Setzen(const std::string& pfad) {
  const std::string vorn = std::string(Datei_Verzeichnis) + "/";
  const std::string rest = pfad.size() > vorn.size() ? pfad.substr(vorn.size()) : std::string();
  const bool gut = pfad.compare(0, vorn.size(), vorn) == 0 && !rest.empty() && rest[0] != '.' &&
                   rest.find('/') == std::string::npos && rest.size() <= Dateiname_Max;
  Ziel() = gut ? pfad : std::string();
  g_ziel_stand.stand = Datei_Stand{};
}

uint32_t Modell_Pruefsumme() {
  std::vector<uint8_t> bild;
  std::string meldung;
  // A fixed view, so panning and zooming count as no change of the model; the picture
  // settings are saved with it and count.
  MRFS_Ansicht fest;
  fest.Bild = Bild_Einstellungen_Jetzt();
  if (!MRFS_Kodieren(fest, bild, meldung) || bild.size() < MRFS_Pruefsumme) return 0;
  // The image ends with its own CRC; a CRC over that as well would be the same for every model.
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bild.data(),
                                     static_cast<uInt>(bild.size() - MRFS_Pruefsumme)));
}

void Gespeichert_Merken() {
  g_gespeichert = Modell_Pruefsumme();
  Rettung_Gespeichert();
}
// Any other checksum will do: no model has two.
void Ungespeichert_Merken() { g_gespeichert = Modell_Pruefsumme() ^ 1u; }
bool Ungespeichert() { return Modell_Pruefsumme() != g_gespeichert; }
void Datei_Dienste_Start() {
  g_ziel_stand = Ziel_Stand{"", Ersetzungen_Uebergangen()};
  Gespeichert_Merken();
}

std::string Fenstertitel() {
  const std::string name = Ziel().empty()
                               ? std::string("Unbenannt")
                               : std::filesystem::path(Ziel()).filename().string();
  // A plain hyphen: a window manager reads the title as UTF-8 only where the program's locale
  // lets the X library convert it, and this program keeps the C locale.
  return "Farnwerk - " + name + (Ungespeichert() ? " *" : "");
}

void Titel_Nachfuehren() { g::SetWindowTitle(Fenstertitel()); }

bool Vor_Verwerfen_Fragen() {
  if (!Ungespeichert()) return true;
  switch (Frage(g::Cp437("Änderungen speichern?"), {"Ja", "Nein", "Abbrechen"})) {
    case 0: return Datei_Speichern();
    case 1: return true;
    default: return false;
  }
}

// Names ------------------------------------------------------------------------------------------

std::string Modellname_Fuer(const std::string& datei) {
  if (datei.size() <= 12 && MRFS_Name_Gueltig(datei)) return datei;
  std::string stamm = datei.substr(0, std::min<size_t>(datei.find('.'), 8));
  const std::string name = stamm + ".mfs";
  return MRFS_Name_Gueltig(name) ? name : std::string("Noname.mfs");
}

bool Dateiname_Pruefen(std::string& name, const std::vector<std::string>& endungen,
                       std::string* fehler) {
  auto Fehler = [&](const std::string& zeile) {
    if (fehler != nullptr) *fehler = g::Cp437(zeile);
    return false;
  };
  const std::string zeichen = "Ungültiger Dateiname: nur Buchstaben, Ziffern, . _ -";
  std::string s;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || g::Cp437_Umlaut(u) || c == '.' || c == '_' || c == '-') s += c;
    else if (c != ' ') return Fehler(zeichen);  // a separator or anything else: not a plain name
  }
  // No hidden files and no ".." that would leave the folder.
  if (s.empty() || s[0] == '.' || s.find("..") != std::string::npos) return Fehler(zeichen);
  const size_t punkt = s.rfind('.');
  if (punkt == std::string::npos) {
    if (!endungen.empty()) s += endungen.front();
  } else if (!endungen.empty()) {
    std::string endung = s.substr(punkt);
    for (char& c : endung) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (std::find(endungen.begin(), endungen.end(), endung) == endungen.end()) {
      std::string liste;
      for (size_t k = 0; k < endungen.size(); ++k)
        liste += (k == 0 ? "" : k + 1 == endungen.size() ? " oder " : ", ") + endungen[k];
      return Fehler("Die Endung muss " + liste + " sein");
    }
  }
  // What the file system takes: a name of at most 255 bytes as it is written there.
  if (g::Utf8FromCp437(s).size() > Dateiname_Max)
    return Fehler("Dateiname zu lang: höchstens 255 Zeichen");
  name = s;
  return true;
}

namespace {

// The folder found whatever its case, as the start-up check finds it. Names are held in CP437
// and written to the file system in UTF-8, so "Grün.mfs" reads right in any file manager.
std::string Pfad(const std::string& name) {
  return g::DosPath(std::string(Datei_Verzeichnis) + "/" + g::Utf8FromCp437(name));
}

// A name of the load list: in IFS, or a picture with its folder.
std::string Lade_Pfad(const std::string& name) {
  const std::string vorn = std::string(Bild_Verzeichnis) + "/";
  if (name.compare(0, vorn.size(), vorn) == 0) return g::DosPath(g::Utf8FromCp437(name));
  return Pfad(name);
}

std::string Kleinbuchstaben(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool Endet_Mit(const std::string& s, const std::string& e) {
  const std::string k = Kleinbuchstaben(s);
  return k.size() >= e.size() && k.compare(k.size() - e.size(), e.size(), e) == 0;
}

std::string Stamm(const std::string& name) { return name.substr(0, name.find('.')); }

enum class Einpassen { Nie, Immer, Wenn_Verdeckt };

// After anything that replaced the model: one step of the history (going back gives the model
// before), letters rebuilt, every frame point from the records, the view fitted to the model as
// asked, the whole screen afresh.
void Nach_Ersetzen(Einpassen e = Einpassen::Nie) {
  Rueck_Setzen(Art_Modell_Ersetzt);
  Buchstaben_neu();
  Punkte_Neu_Aufbauen();
  if (e == Einpassen::Immer || (e == Einpassen::Wenn_Verdeckt && !Alles_Sichtbar()))
    Ansicht_Einpassen();
  Alles_Neu_Zeichnen();
}

}  // namespace

MRFS_Ansicht Ansicht_Jetzt() {
  MRFS_Ansicht a;
  a.Massstab = Massstab;
  a.Scroll_X = Scroll_X;
  a.Scroll_Y = Scroll_Y;
  a.Bild = Bild_Einstellungen_Jetzt();
  return a;
}

// A name typed by the user, checked; asks before an existing file is replaced.
bool Dateiname_Holen(const std::string& titel, const std::string& verzeichnis, std::string& name,
                     const std::vector<std::string>& endungen) {
  for (;;) {
    std::string s = name;
    if (!Namen_Eingeben(g::Cp437(titel), s, Dateiname_Max)) return false;
    std::string fehler;
    if (!Dateiname_Pruefen(s, endungen, &fehler)) {
      Meldung(fehler);
      continue;
    }
    std::error_code ec;
    if (std::filesystem::exists(g::DosPath(verzeichnis + "/" + g::Utf8FromCp437(s)), ec) &&
        Frage(g::Cp437("Datei " + s + " überschreiben?"), {"Ja", "Nein"}) != 0)
      continue;
    name = s;
    return true;
  }
}

// The menu ---------------------------------------------------------------------------------------

void Datei_Menue() {
  const bool bereich = Aktiver_Bereich != 0 && Arbeitsbereich != nullptr;
  const std::vector<Menue_Eintrag> e = {
      {"Neu", true},
      {"Laden...", true},
      {"Speichern", true},
      {"Speichern unter...", true},
      {"Exportieren...", Anzahl_Bereiche > 0},
      {"Vorgaben speichern", bereich},
  };
  // In the browser the folders live in its storage: two more entries move files to and from
  // the user's disk.
  std::vector<Menue_Eintrag> alle = e;
  if (g::Austausch_Moeglich()) {
    alle.push_back({"Hochladen...", true});
    alle.push_back({"Herunterladen...", true});
  }
  // The ways to a design of someone else's come last, so the entries above keep their places.
  const int beispiele = static_cast<int>(alle.size());
  alle.push_back({"Beispiele...", true});
  alle.push_back({"Zufall", true});
  alle.push_back({"Mutieren...", Anzahl_Bereiche > 0});
  const int wahl = Menue_Waehlen(0, alle);
  if (wahl >= beispiele) {
    if (wahl == beispiele) Beispiele_Zeigen();
    if (wahl == beispiele + 1) Datei_Zufall();
    if (wahl == beispiele + 2) Mutieren_Zeigen();
    return;
  }
  switch (wahl) {
    case 0: Datei_Neu(); break;
    case 1: Datei_Laden(); break;
    case 2: Datei_Speichern(); break;
    case 3: Datei_Speichern_Unter(); break;
    case 4: Datei_Exportieren(); break;
    case 5: Vorgaben_Speichern(); break;
    case 6: g::Hochladen_Anbieten(); break;
    case 7: g::Herunterladen_Anbieten(); break;
    default: break;
  }
}

// New and load -----------------------------------------------------------------------------------

void Datei_Neu() {
  if (!Vor_Verwerfen_Fragen()) return;
  std::string meldung;
  if (!Modell_Ersetzen({}, meldung)) {
    Meldung(meldung);
    return;
  }
  MRFS_Name.set("Noname.mfs");
  Ziel().clear();
  Bild_Einstellungen_Setzen(Bild_Einstellungen{});
  Nach_Ersetzen();
  Gespeichert_Merken();
  Titel_Nachfuehren();
}

std::vector<std::string> Ladbare_Dateien() {
  constexpr size_t kMax = 512;
  std::vector<std::string> aus;
  // The model files of IFS, then the pictures that carry their recipe, of IFS and of the
  // pictures' folder (named with it: "rgb/farn.png").
  for (const char* ordner : {Datei_Verzeichnis, Bild_Verzeichnis}) {
    std::vector<std::string> namen(kMax);
    size_t n = 0;
    if (!g::ListDirectory(ordner, namen.data(), kMax, n)) continue;
    namen.resize(n);
    const bool bilder = ordner == Bild_Verzeichnis;
    for (const std::string& s : namen) {
      // Shown and typed in CP437: a name with characters beyond it could not be opened again.
      const std::string c = g::Cp437(s);
      if (g::Utf8FromCp437(c) != s) continue;
      if (!bilder && (Endet_Mit(c, ".mfs") || Endet_Mit(c, ".ifs") || Endet_Mit(c, ".flame"))) aus.push_back(c);
      if (!Endet_Mit(c, ".png")) continue;
      const std::string name = bilder ? std::string(Bild_Verzeichnis) + "/" + c : c;
      std::string text;
      if (g::ReadPngText(Lade_Pfad(name), PNG_Rezept_Schluessel, text) == g::Png_Text_Ergebnis::Ok) aus.push_back(name);
    }
  }
  return aus;
}

namespace {

// The system of a file of several to load: one of a list that shows why a system is refused;
// the only one without asking. -1 when the list is left.
template <typename System>
int System_Waehlen(const char* titel, const std::vector<System>& systeme) {
  if (systeme.size() <= 1) return 0;
  std::vector<std::string> zeilen;
  for (const System& s : systeme) {
    const std::string name = s.Name.empty() ? g::Cp437("(ohne Namen)") : s.Name;
    zeilen.push_back(s.Fehler.empty() ? name : name + " (" + s.Fehler + ")");
  }
  return Liste_Waehlen(g::Cp437(titel), zeilen);
}

bool IFS_Laden(const std::string& name) {
  IFS_Datei datei;
  std::string meldung;
  if (!IFS_Datei_Lesen(Pfad(name), datei, meldung)) {
    Meldung(meldung);
    return false;
  }
  if (datei.Systeme.empty()) {
    Meldung(g::Cp437("Die Datei enthält kein System"));
    return false;
  }
  const int wahl = System_Waehlen("System laden", datei.Systeme);
  if (wahl < 0) return false;
  const IFS_System& sys = datei.Systeme[static_cast<size_t>(wahl)];
  if (!sys.Fehler.empty()) {
    Meldung(sys.Fehler);
    return false;
  }
  if (!IFS_Importieren(sys, meldung)) {
    Meldung(meldung);
    return false;
  }
  // The model's name follows the file; it is no file to save to, that is asked at the first save.
  MRFS_Name.set(Modellname_Fuer(Stamm(name) + ".mfs"));
  Ziel().clear();
  Bild_Einstellungen_Setzen(Bild_Einstellungen{});
  // An imported system comes in its own coordinates: show all of it.
  Nach_Ersetzen(Einpassen::Immer);
  Gespeichert_Merken();
  Titel_Nachfuehren();
  return true;
}

// A flame comes in with its own view when it is one of ours, else with the view that shows the
// middle of its camera's picture. An animation file comes in as a film: its first keyframe the
// model, every flame a keyframe.
bool Flame_Laden(const std::string& name) {
  Flame_Datei datei;
  std::string meldung;
  if (!Flame_Datei_Lesen(Pfad(name), datei, meldung)) {
    Meldung(meldung);
    return false;
  }
  Film film;
  const bool ist_film = Flame_Ist_Film(datei);
  int wahl = -1;
  if (ist_film) {
    bool hat_palette = false;
    Flame_Palette palette{};
    if (!Film_aus_Flammen(datei, Film{}.fps, film, hat_palette, palette, meldung)) {
      Meldung(meldung);
      return false;
    }
    wahl = 0;
    for (size_t i = 1; i < datei.Systeme.size(); ++i)
      if (datei.Systeme[i].Zeit < datei.Systeme[static_cast<size_t>(wahl)].Zeit) wahl = static_cast<int>(i);
  } else {
    wahl = System_Waehlen("Flamme laden", datei.Systeme);
  }
  if (wahl < 0) return false;
  const Flame_System& sys = datei.Systeme[static_cast<size_t>(wahl)];
  Flame_Modell fm;
  if (!Flame_Importieren(sys, fm, meldung)) {
    Meldung(meldung);
    return false;
  }
  if (ist_film) Modell_Film = std::move(film);
  MRFS_Name.set(Modellname_Fuer(Stamm(name) + ".mfs"));
  Ziel().clear();  // imported, so no file of its own to save to
  MRFS_Ansicht ansicht = fm.ansicht_gespeichert ? fm.Ansicht : Ansicht_aus_Kamera(sys.Kamera, static_cast<int>(Arbeit_Breite()), static_cast<int>(Arbeit_Hoehe()));
  ansicht.Bild = fm.Ansicht.Bild;
  MRFS_Geladen_Zeigen(ansicht);
  Gespeichert_Merken();
  Titel_Nachfuehren();
  return true;
}

// A picture opens as the model it was drawn from: its regions, settings, view, frame and
// palette, as the .mfs it carries. The model's name follows the picture; it has no file of its
// own to save to.
bool Bild_Laden(const std::string& name) {
  PNG_Rezept r;
  std::string meldung;
  if (!PNG_Rezept_Laden(Lade_Pfad(name), r, meldung)) {
    Meldung(meldung);
    return false;
  }
  MRFS_Ansicht ansicht;
  if (!MRFS_Laden_Daten(r.mfs, ansicht, meldung)) {
    Meldung(meldung);
    return false;
  }
  const std::string datei = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
  MRFS_Name.set(Modellname_Fuer(Stamm(datei) + ".mfs"));
  Ziel().clear();  // drawn from a model, so no file of its own to save to
  Massstab = Massstab_Berichtigt(ansicht.Massstab);
  Scroll_X = ansicht.Scroll_X;
  Scroll_Y = ansicht.Scroll_Y;
  Bild_Einstellungen_Setzen(ansicht.Bild);
  Nach_Ersetzen(Einpassen::Wenn_Verdeckt);
  Gespeichert_Merken();
  Titel_Nachfuehren();
  return true;
}

}  // namespace

bool Datei_Laden_Name(const std::string& name) {
  if (Endet_Mit(name, ".ifs")) return IFS_Laden(name);
  if (Endet_Mit(name, ".flame")) return Flame_Laden(name);
  if (Endet_Mit(name, ".png")) return Bild_Laden(name);
  MRFS_Ansicht ansicht;
  std::string meldung;
  if (!MRFS_Laden(Pfad(name), ansicht, meldung)) {
    Meldung(meldung);
    return false;
  }
  // The stored view when it shows the whole model; otherwise all of it is brought into view.
  Massstab = Massstab_Berichtigt(ansicht.Massstab);
  Scroll_X = ansicht.Scroll_X;
  Scroll_Y = ansicht.Scroll_Y;
  Bild_Einstellungen_Setzen(ansicht.Bild);  // the file's own look, not the one before it
  Nach_Ersetzen(Einpassen::Wenn_Verdeckt);
  Ziel() = Pfad(name);
  g_ziel_stand.stand = Stand_Lesen(Ziel());
  Gespeichert_Merken();
  Titel_Nachfuehren();
  return true;
}

bool Beispiel_Laden(const std::string& name) {
  if (!Datei_Laden_Name(name)) return false;
  Ziel().clear();
  Titel_Nachfuehren();
  return true;
}

void Datei_Zufall() {
  const uint64_t seed = (uint64_t(g::Random(1 << 30)) << 30) ^ uint64_t(g::Random(1 << 30));
  const Entwurf e = Entwurf_Zufall(seed, Fkt_Modus ? 1 : 2 + g::Random(2));
  std::vector<std::vector<uint8_t>> bilder;
  MRFS_Ansicht ansicht;
  Bildausschnitt rahmen;
  std::string meldung;
  if (!Entwurf_Bilder(e, bilder, ansicht, rahmen, meldung) || !Modell_Ersetzen(bilder, meldung)) {
    Meldung(g::Cp437(meldung));
    return;
  }
  MRFS_Name.set("Zufall.mfs");
  Ziel().clear();
  Modell_Ausschnitt = rahmen;
  Modell_Hat_Palette = e.hat_palette;
  Modell_Palette = e.palette;
  Massstab = Massstab_Berichtigt(ansicht.Massstab);
  Scroll_X = ansicht.Scroll_X;
  Scroll_Y = ansicht.Scroll_Y;
  Bild_Einstellungen_Setzen(ansicht.Bild);
  Nach_Ersetzen(Einpassen::Wenn_Verdeckt);
  Titel_Nachfuehren();
}

bool Bilder_Einsetzen(const std::vector<std::vector<uint8_t>>& bilder, bool zeichnen) {
  // Modell_Ersetzen starts the model afresh; what lies around the regions stays.
  const PString<12> name = MRFS_Name;
  const Bild_Einstellungen bild = Bild_Einstellungen_Jetzt();
  const Bildausschnitt rahmen = Modell_Ausschnitt;
  const bool hat = Modell_Hat_Palette;
  const Farbtabelle_RGB palette = Modell_Palette;
  std::string meldung;
  if (!Modell_Ersetzen(bilder, meldung)) {
    Meldung(meldung);
    return false;
  }
  MRFS_Name = name;
  Modell_Ausschnitt = rahmen;
  Modell_Hat_Palette = hat;
  Modell_Palette = palette;
  Bild_Einstellungen_Setzen(bild);
  if (zeichnen) {
    Nach_Ersetzen();
    Titel_Nachfuehren();
  } else {
    Rueck_Setzen(Art_Modell_Ersetzt);
    Buchstaben_neu();
    Punkte_Neu_Aufbauen();
  }
  return true;
}

void MRFS_Geladen_Zeigen(const MRFS_Ansicht& ansicht) {
  // The stored scale is used only when it can be shown; the points are built for it.
  Massstab = Massstab_Berichtigt(ansicht.Massstab);
  Scroll_X = ansicht.Scroll_X;
  Scroll_Y = ansicht.Scroll_Y;
  Bild_Einstellungen_Setzen(ansicht.Bild);
  Nach_Ersetzen();
}

void Datei_Laden() {
  if (!Vor_Verwerfen_Fragen()) return;
  const std::vector<std::string> namen = Ladbare_Dateien();
  if (namen.empty()) {
    Meldung(g::Cp437("Keine Dateien im Verzeichnis IFS"));
    return;
  }
  const int k = Liste_Waehlen(g::Cp437("Laden"), namen);
  if (k >= 0) Datei_Laden_Name(namen[static_cast<size_t>(k)]);
}

// Save -------------------------------------------------------------------------------------------

namespace {

// Writes the model to pfad; it becomes the file "Speichern" writes to. Says in one line what
// happened, and on a failure why (the old file stays as it was).
bool Speichern_Nach(const std::string& pfad) {
  std::string meldung;
  if (!MRFS_Speichern(pfad, Ansicht_Jetzt(), meldung)) {
    Meldung(meldung.empty() ? g::Cp437("Speichern fehlgeschlagen") : meldung);
    return false;
  }
  Ziel() = pfad;
  g_ziel_stand.stand = Stand_Lesen(pfad);
  Gespeichert_Merken();
  Titel_Nachfuehren();
  // A name longer than the model's own field is kept whole on disk; the model's stored copy is
  // shortened, and the message says so.
  const std::string datei = g::Cp437(std::filesystem::path(pfad).filename().string());
  std::string zusatz;
  if (datei.size() > 12 && MRFS_Name.str() == Modellname_Fuer(datei))
    zusatz = g::Cp437(" (im Modell gekürzt: ") + MRFS_Name.str() + ")";
  Meldung(g::Cp437("Gespeichert: ") + datei + zusatz);
  return true;
}

}  // namespace

namespace {

// Before "Speichern" replaces its file: a file that someone wrote since it was loaded or saved
// here (its size, or its time and checksum, differ), or one that is write-protected, is
// replaced only after "Ja". A file that is gone is written anew without a question.
bool Ueberschreiben_Erlaubt(const std::string& pfad) {
  const Datei_Stand jetzt = Stand_Lesen(pfad);
  if (!jetzt.da) return true;
  const Datei_Stand& alt = g_ziel_stand.stand;
  const std::string name = g::Cp437(std::filesystem::path(pfad).filename().string());
  const bool geaendert =
      alt.da && (jetzt.groesse != alt.groesse || (jetzt.zeit_ns != alt.zeit_ns && jetzt.crc != alt.crc));
  if (geaendert) return Frage(name + g::Cp437(" wurde inzwischen geändert. Überschreiben?"), {"Ja", "Nein"}) == 0;
  struct stat st {};
  const std::string datei = g::DosPath(pfad);
  const bool geschuetzt = stat(datei.c_str(), &st) == 0 &&
                          ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(datei.c_str(), W_OK) != 0);
  if (geschuetzt) return Frage(name + g::Cp437(" ist schreibgeschützt. Überschreiben?"), {"Ja", "Nein"}) == 0;
  return true;
}

}  // namespace

bool Datei_Speichern() {
  // A model from no file of its own (new, imported) asks where it goes.
  if (Ziel().empty()) return Datei_Speichern_Unter();
  if (!Ueberschreiben_Erlaubt(Ziel())) return false;
  return Speichern_Nach(Ziel());
}

bool Datei_Speichern_Unter() {
  std::string name = Ziel().empty() ? MRFS_Name.str() : g::Cp437(std::filesystem::path(Ziel()).filename().string());
  if (!Dateiname_Holen("Speichern unter", Datei_Verzeichnis, name, {".mfs"})) return false;
  // The model is named after the file it is saved as.
  const PString<12> alt = MRFS_Name;
  MRFS_Name.set(Modellname_Fuer(name));
  if (!Speichern_Nach(Pfad(name))) {
    MRFS_Name = alt;
    return false;
  }
  return true;
}

// Export and defaults ----------------------------------------------------------------------------

void Datei_Exportieren() {
  // Named after the file the model came from, whole, or else after the model.
  const std::string von = Ziel().empty() ? MRFS_Name.str() : g::Cp437(std::filesystem::path(Ziel()).filename().string());
  std::string name = Stamm(von) + ".ifs";
  if (!Dateiname_Holen("Exportieren", Datei_Verzeichnis, name, {".ifs", ".flame"})) return;
  std::string meldung;
  bool ok = false;
  if (Endet_Mit(name, ".flame")) {
    // The model's palette when it has one, and its picture frame as the camera.
    Palette_RGB p;
    for (int i = 0; i < 256; ++i) p[i] = Farbe_aus_6bit(Farben_Tab[i].r, Farben_Tab[i].g, Farben_Tab[i].b);
    const Flame_Palette palette = Modell_Hat_Palette ? Modell_Palette : Flame_Palette_aus(p);
    const Flame_Kamera kamera = Modell_Ausschnitt.gesetzt
                                    ? Flame_aus_Kamera(Modell_Ausschnitt.kamera)
                                    : Kamera_Arbeitsbild(Arbeitsbereich_Kamera(), Flame_Breite, Flame_Hoehe);
    if (Modell_Film.bilder.empty()) {
      ok = Flame_Exportieren(Pfad(name), Ansicht_Jetzt(), kamera, palette, meldung);
    } else {
      // A film goes out as an animation file, its pictures the first keyframe's size.
      const Kamera& k0 = Modell_Film.bilder.front().ausschnitt.kamera;
      std::string text;
      ok = Film_Flame_Text(Modell_Film, Modell_Film.fps, Stamm(name), palette, k0.breite, k0.hoehe, text, meldung);
      int fehler = 0;
      if (ok && !g::WriteFileAtomically(Pfad(name), text.data(), text.size(), &fehler)) {
        meldung = g::Cp437("Nicht exportiert: ") + g::WriteFailureText(Pfad(name), fehler);
        ok = false;
      }
    }
  } else {
    ok = IFS_Exportieren(Pfad(name), meldung);
  }
  // Like a save, an export says where it went (or what it left out, or why it failed).
  if (ok && meldung.empty()) Meldung("Exportiert: " + name);
  else if (!ok || !meldung.empty()) Meldung(meldung.empty() ? g::Cp437("Export fehlgeschlagen") : meldung);
}

void Vorgaben_Speichern() {
  if (Aktiver_Bereich == 0 || Arbeitsbereich == nullptr) return;
  Vorgaben_Rec v = Vorgaben;
  v.Def_Rahmen = Arbeitsbereich->Rahmen;
  const uint8_t j = Aktive_Nummer();
  if (j != 0 && Arbeitsbereich->Funktion[j] != nullptr) {
    const Funktions_Rec& F = *Arbeitsbereich->Funktion[j];
    if (F.Linear && F.Lin != nullptr) {
      v.Def_Lin = *F.Lin;
      v.Def_Winkel = F.Winkel;
    }
  }
  v.Def_Merker = true;
  int fehler = 0;
  if (!Vorgaben_Datei_Schreiben("Defaults.def", v, &fehler))
    Meldung(g::Cp437("Defaults.def nicht geschrieben: ") + g::ErrnoText(fehler));
}

}  // namespace farnwerk
