// The "Datei" menu: new, load (.mfs, classic .ifs and .flame from "ifs"), save, save as, export
// as classic IFS or as a flame, save the defaults; and the question before unsaved changes are
// thrown away.
//
// Unsaved changes are found by a checksum of the model's encoded file image (name and regions,
// not the view), taken when the model was last saved, loaded or made new.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace farnwerk {

constexpr const char* Datei_Verzeichnis = "ifs";
constexpr const char* Bild_Verzeichnis = "rgb";  // where the pictures go

// Resets the saved-state checksum to the model as it is now (the start's empty model); no file
// to save to yet.
void Datei_Dienste_Start();
// The file "Speichern" writes to: the one the model was loaded from or last saved to ("ifs/..."),
// empty for a new or imported model, where "Speichern" asks as "Speichern unter..." does.
const std::string& Speicherziel();
// Sets it for a restored model: a plain file name in "ifs" as Speicherziel gives it; anything
// else (the value comes from a file on disk) leaves none, so "Speichern" asks.
void Speicherziel_Setzen(const std::string& pfad);
// "Farnwerk - farn.mfs *": the file's name ("Unbenannt" without one) and a mark for unsaved
// changes (UTF-8); Titel_Nachfuehren hands it to the window.
std::string Fenstertitel();
void Titel_Nachfuehren();
uint32_t Modell_Pruefsumme();
bool Ungespeichert();
void Gespeichert_Merken();
// The model as it is now counts as unsaved, whatever was saved before (a restored copy).
void Ungespeichert_Merken();

// Asks "Änderungen speichern?" when there are unsaved changes: true when the caller may go on
// (saved, or "Nein"), false on "Abbrechen" or a failed save. Cursor hidden.
bool Vor_Verwerfen_Fragen();

// The menu behind the first quarter; cursor hidden on entry and exit.
void Datei_Menue();

// The single services (cursor hidden).
void Datei_Neu();
void Datei_Laden();
bool Datei_Speichern();
bool Datei_Speichern_Unter();
void Datei_Exportieren();
void Vorgaben_Speichern();

// Loads ifs/<name> (.mfs, or .ifs with a list of its systems); false with a message shown when
// it fails. The model is unchanged then.
bool Datei_Laden_Name(const std::string& name);
// An example of the gallery: ifs/<name> loaded as a file is, but with no file to save to, so
// "Speichern" asks for a name instead of writing over the example. One step of the history.
bool Beispiel_Laden(const std::string& name);
// "Zufall": a random design (in region mode an MRFS of 2 or 3 regions) replaces the model with
// its picture settings, palette and picture frame; one step of the history, no file to save to.
void Datei_Zufall();
// Replaces the model's regions by checked images (a variation), keeping its name, settings,
// frame and palette, with the view as it is; one step of the history. False, with a message
// shown, when the store or the heap cannot take them. Without zeichnen nothing is drawn (a window
// stands over the screen; its caller redraws when it closes).
bool Bilder_Einsetzen(const std::vector<std::vector<uint8_t>>& bilder, bool zeichnen = true);
// After MRFS_Laden replaced the model: its view where it can be shown, nothing to undo, the
// frame points and the whole screen afresh.
struct MRFS_Ansicht;
void MRFS_Geladen_Zeigen(const MRFS_Ansicht& ansicht);
// The view as a file stores it: scale, scroll and the picture's settings as they are now.
MRFS_Ansicht Ansicht_Jetzt();
// Files of "ifs" the load list shows (.mfs, .ifs and .flame), sorted.
std::vector<std::string> Ladbare_Dateien();
// The longest file name the file system takes, in bytes as written there (UTF-8).
constexpr size_t Dateiname_Max = 255;
// The name a model keeps in its own 12-character field for a file name (CP437): the name itself
// when it fits, else its stem cut to 8 characters and ".mfs".
std::string Modellname_Fuer(const std::string& datei);
// A typed file name made safe: only a plain name of letters (umlauts too), digits, '.', '_' and
// '-' inside its folder, at most Dateiname_Max bytes. endungen lists the extensions the dialog takes (".ifs", lower case); the first is added
// when the name has none, a name with another one is refused. False when the name is not
// usable; then fehler (when given) holds the one line (CP437) that says why.
bool Dateiname_Pruefen(std::string& name, const std::vector<std::string>& endungen,
                       std::string* fehler = nullptr);
// Asks for a file name (default in name) until it is usable; asks before an existing file in
// verzeichnis is replaced. False on "Abbrechen".
bool Dateiname_Holen(const std::string& titel, const std::string& verzeichnis, std::string& name,
                     const std::vector<std::string>& endungen);

}  // namespace farnwerk
