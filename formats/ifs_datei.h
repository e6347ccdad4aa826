// The classic text IFS format (.ifs): import of one system as region A, export of the regions
// that are plain IFS.
//
//   name {            ; a comment runs to the end of its line
//     a b c d e f p   ; one map: (x, y) -> (a x + b y + e, c x + d y + f), chosen with p
//     ...
//   }
//
// Any whitespace separates numbers; a file holds several systems. A system marked "(3D)" after
// its name, or whose numbers come in rows of 13, is three-dimensional and is refused. Faults in the
// structure (a brace missing or out of place, numbers outside a block) refuse the whole file;
// faults inside one block (a malformed number, a wrong count of numbers, more than 15 maps, no
// map, a negative probability) refuse only that system, which is still listed with its reason.
//
// Coordinates: the file's world coordinates are the unit coordinates of the work area. An
// imported system's frame is fitted around its attractor there (so a system far from the unit
// square needs the view moved or scaled by the caller); exporting maps back with the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/ifs_def.h"

namespace farnwerk {

constexpr size_t IFS_Max_Dateigroesse = 1u << 20;  // larger files are refused unread
constexpr double IFS_Rand = 0.05;                  // margin around the attractor, per side
constexpr int IFS_Huellschritte = 20000;           // chaos-game steps for the bounding box

struct IFS_Abbildung {
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, p = 0;
};

struct IFS_System {
  std::string Name;                   // as in the file (CP437)
  int Zeile = 0;                      // line of its name
  std::vector<IFS_Abbildung> Abb;     // its maps, when it is usable
  std::string Fehler;                 // empty, or why it cannot be loaded (one CP437 line)
};

struct IFS_Datei {
  std::vector<IFS_System> Systeme;
};

// Parses the text of a file. False, with one line in meldung, when the file as a whole is
// malformed; then datei is unchanged.
bool IFS_Text_Lesen(std::string_view text, IFS_Datei& datei, std::string& meldung);
// Reads and parses a file of at most IFS_Max_Dateigroesse bytes.
bool IFS_Datei_Lesen(const std::string& pfad, IFS_Datei& datei, std::string& meldung);

// The frame fitted around a system's attractor: a square (aspect kept) around its bounding box,
// estimated by a chaos game with a fixed seed, with the margin IFS_Rand. False when the system
// has no bounded attractor.
bool IFS_Rahmen_Einpassen(const IFS_System& sys, Lin_Koeff& rahmen, std::string& meldung);

// The packed image (model/bereich_speicher.h) of the system as region A, as the import builds
// it, without touching the model (for the command-line renderer). False with a message when the
// system is refused or has no bounded attractor.
bool IFS_Bereich_Bild(const IFS_System& sys, std::vector<uint8_t>& bild, std::string& meldung);

// Replaces the model by the system as region A: named after it (its first 12 characters), its
// frame fitted, each map w converted into the frame's coordinates (Rahmen^-1 o w o Rahmen), its
// probabilities kept. On failure nothing changes. Afterwards the caller does what it does after
// an MRFS load (model/mrfs_datei.h), keeping its view.
bool IFS_Importieren(const IFS_System& sys, std::string& meldung);

// Export: every region whose functions are all linear and all map into the region itself
// becomes one system in world coordinates (Rahmen o F o Rahmen^-1). Regions left out, with the
// reason, are listed; meldung names them in one line (empty when none was left out).
struct IFS_Ausgelassen {
  char Buchstabe;
  std::string Grund;  // CP437
};
struct IFS_Export {
  std::string Text;                       // the file's content
  int Systeme = 0;                        // systems written
  std::vector<IFS_Ausgelassen> Ausgelassen;
  std::string Meldung;
};
// Builds the export of the loaded model. False when a parked region cannot be read.
bool IFS_Export_Bauen(IFS_Export& out);
// The same from checked region images in position order (for the command-line converter).
void IFS_Export_Aus_Bildern(const std::vector<std::vector<uint8_t>>& bilder, IFS_Export& out);
// Writes the export atomically to pfad. False, with meldung, when no region can be exported
// (nothing is written) or the file cannot be written (an old file stays as it was). On success
// meldung names the regions left out, or is empty.
bool IFS_Exportieren(const std::string& pfad, std::string& meldung);

// Writes one system in the classic format.
std::string IFS_System_Text(const std::string& name, const std::vector<IFS_Abbildung>& abb);

// The list an imported function gets: the numbers 1..n of its region, then "(letter)".
Fkt_Liste Fkt_Liste_Neu(int n, char letter);

// The palette colour an imported system gives its map i of n (1-based).
uint8_t IFS_Farbe(int i, int n);

}  // namespace farnwerk
