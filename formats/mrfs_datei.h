// The MRFS file (.mfs): the whole model in one small versioned little-endian binary.
//
// Layout (all integers little-endian):
//   0   4   magic "FWMR"
//   4   2   format version (3; versions 1 and 2 are read too)
//   6  13   MRFS name: length byte + 12 characters (CP437)
//  19   6   view scale Massstab (6-byte real)
//  25   2   Scroll_X (signed)
//  27   2   Scroll_Y (signed)
//  29   1   region count, 0..15
//  30       per region, in position order: image length (2 bytes), then the region's packed
//           image in the layout of the region store (model/bereich_speicher.h)
//           version 2 on: the picture settings, their length (2 bytes) and their stored form
//           (model/bild_einstellungen.h): version 3 the current form (or the one before the tone),
//           version 2 the oldest
//           (read as blending RGB); a version 1 file gets the default settings
//           version 3: the picture frame, its length (2 bytes) and its stored form, then the
//           model's palette, its length (2 bytes: 0 for none, or 768) and its RGB triples
//           (model/bildmodell.h); older files have no frame and no palette
//           then, only for a model with keyframes, the film: its length (4 bytes) and its
//           stored form (model/film.h); length 0 (no film) when only colour speeds follow
//           then, only when functions have colour speeds of their own, their length (2 bytes)
//           and their stored form (model/bildmodell.h)
//  end  4   CRC-32 (zlib) over every byte before it
//
// Reading validates everything into an MRFS_Inhalt before the model is touched: a file that
// fails any check leaves the model as it was and yields one German line (CP437) for a window.
//
// After a successful MRFS_Laden (or Modell_Ersetzen) the model holds the loaded regions with
// position 1 as the working region, the first function of every region active, the free
// letters rebuilt and nothing to undo. The caller
// then, as after any service that replaces the model:
//   - calls Rueck_Setzen(0) and Buchstaben_neu() (both already hold; calling them is harmless),
//   - applies the returned view (Massstab, Scroll_X, Scroll_Y) to the view state,
//   - rebuilds the frame-point store's slots for positions 1..Anzahl_Bereiche and redraws fully.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/bild_einstellungen.h"
#include "model/bildmodell.h"
#include "model/film.h"
#include "model/ifs_def.h"
#include "model/real6.h"

namespace farnwerk {

constexpr uint8_t MRFS_Magie[4] = {'F', 'W', 'M', 'R'};
constexpr uint16_t MRFS_Version = 3;       // written; 1 to 3 are read
constexpr uint32_t MRFS_Kopf = 30;          // bytes before the first region
constexpr uint32_t MRFS_Pruefsumme = 4;     // the CRC at the end
constexpr size_t MRFS_Max_Datei = 64u << 20;  // a larger file is refused unread (a long film fits)
// The settings, the frame and the palette as written, at most.
constexpr uint32_t MRFS_Bildteil = 2 + Bild_Einstellungen_Groesse + 2 + Ausschnitt_Groesse + 2 + Palette_Groesse;

// The view values as plain numbers: model/ keeps no view state; the caller applies them.
struct MRFS_Ansicht {
  real Massstab = 1.0;
  int16_t Scroll_X = 0;
  int16_t Scroll_Y = 0;
  Bild_Einstellungen Bild;  // how the picture is shaded
};

// A decoded, fully checked file, not yet in the model.
struct MRFS_Inhalt {
  std::string Name;                        // CP437, at most 12 characters
  MRFS_Ansicht Ansicht;
  std::vector<std::vector<uint8_t>> Bilder;  // one packed region image per position
  Bildausschnitt Ausschnitt;                 // the picture frame (not set before version 3)
  bool Hat_Palette = false;
  Farbtabelle_RGB Palette{};
  farnwerk::Film Schluesselbilder;  // the film (none before version 3 or without keyframes)
  Farbtempo_Tabelle Farbtempo = Farbtempo_Keine();  // the functions' own colour speeds
};

// A name that names a file in a directory and nothing else: 1 to 12 characters, none of them a
// blank, a control character or one of / \ : * ? " < > |, and not "." or "..". The stored name
// becomes MRFS_Name, which the save services join to their directory, so a file may not carry
// a path in it.
bool MRFS_Name_Gueltig(const std::string& name);

// Encodes the loaded model (the working region from the heap, the parked ones from their
// blocks) under the name MRFS_Name. False, with a message, when a region cannot be read or the
// name is not valid (MRFS_Name_Gueltig); the
// encoded bytes are checked with MRFS_Pruefen before they are returned, so a file written from
// them always loads again. Non-finite angles and mesh points are written as 0.
bool MRFS_Kodieren(const MRFS_Ansicht& ansicht, std::vector<uint8_t>& out, std::string& meldung);

// The same file from region images in position order (a model that was never loaded, as a
// converter has it), under the stored name given, with the model's picture frame and palette
// (Modell_Ausschnitt, Modell_Palette) and its functions' colour speeds (Modell_Farbtempo); checked as above.
bool MRFS_Aus_Bildern(const std::string& name, const MRFS_Ansicht& ansicht, std::vector<std::vector<uint8_t>> bilder,
                      std::vector<uint8_t>& out, std::string& meldung);

// The packed images of all loaded regions in position order: the working region's from the
// heap, the parked ones read from their blocks. False, with a message, when one cannot be read.
bool Modell_Bilder(std::vector<std::vector<uint8_t>>& bilder, std::string& meldung);

// Checks a file image completely. On success fills inhalt (when not null); otherwise meldung
// holds one line. Touches no model state.
bool MRFS_Pruefen(const uint8_t* daten, size_t laenge, MRFS_Inhalt* inhalt, std::string& meldung);

// Replaces the model by checked region images (ascending letters, references inside the set).
// Store blocks and the working region's tree are had before the old model is released; when
// either cannot be had the old model stays as it was and the result is false with a message.
bool Modell_Ersetzen(const std::vector<std::vector<uint8_t>>& bilder, std::string& meldung);

// Saves the model to pfad through a temporary file renamed over the target. A failed save leaves
// an existing file as it was; meldung then names the cause (platform::WriteFailureText).
bool MRFS_Speichern(const std::string& pfad, const MRFS_Ansicht& ansicht, std::string& meldung);

// Loads pfad: checks it, replaces the model, sets MRFS_Name, the picture frame, the model's
// palette and its film to the stored ones and returns the
// stored view in ansicht. On any failure the model, MRFS_Name and ansicht are unchanged. (A
// caller that wants the chosen file's own name may set MRFS_Name afterwards.)
bool MRFS_Laden(const std::string& pfad, MRFS_Ansicht& ansicht, std::string& meldung);
// The same from a file's bytes (a PNG's recipe holds them).
bool MRFS_Laden_Daten(const std::vector<uint8_t>& daten, MRFS_Ansicht& ansicht, std::string& meldung);

// Reads a whole file of at most max_laenge bytes into out (unchanged on failure).
enum class Einlesen { Ok, Nicht_Lesbar, Zu_Gross };
Einlesen Datei_Einlesen(const std::string& pfad, size_t max_laenge, std::vector<uint8_t>& out);

}  // namespace farnwerk
