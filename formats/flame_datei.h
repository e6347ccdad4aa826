// Flame files (.flame): the XML parameter files of the fractal flame renderers. Export of the
// whole model as one flame; import of linear flames as an IFS or an MRFS.
//
// The mapping. Each function F of region R with reference region B becomes one xform whose map
// is R o F o B^-1 in the work area's unit coordinates (R, B the frame maps). Flame pictures have
// y pointing down, so every map is conjugated by the mirror y -> -y to keep the picture upright,
// and its coefficients are listed x-from-x, y-from-x, x-from-y, y-from-y, then the offsets: for
// (x, y) -> (a x + b y + e, c x + d y + f) that is "a c b d e f" of the mirrored map. After an
// xform of a function of R only functions whose reference region is R may follow, so xform i's
// chaos entry for xform j is 1 when B(j) = R(i) and 0 otherwise; a plain IFS (one region mapping
// into itself) gets no chaos attribute. Weight p(F), colour Farbe / 255 (the 256 palette entries
// are the flame's palette). A nonlinear function goes out as the least-squares affine fit over
// its mesh. A <farnwerk> element inside the flame keeps what a flame cannot say (letters, names,
// frames, angles, view, the functions' own coefficients and meshes), so a file of ours comes back
// as it was; flame programs skip it. A function noted there is taken only while it still gives
// its xform's map, so a flame changed by another program comes in as that program left it.
//
// Import takes a flame whose xforms are linear (variation linear only, its weight scaling the map):
// as an IFS, or as an MRFS when its chaos rows are 0/1 and group the xforms into regions as
// above. A post-transform is folded into its xform's map. <symmetry kind="n"> adds, where it
// stands, the xforms the flame renderers add for it: n - 1 turns by multiples of 360 / n degrees,
// and for a negative n first the mirror x -> -x, all of weight 1 (colours 0 to 1 in turn, the
// mirror's 1). A linear final xform F, which the renderers apply to every point they plot, is
// folded by conjugation: the attractor of {F W F^-1} is F of the attractor of {W}, and the
// colour it blends into every point plotted goes into the xforms' colours (blending commutes
// with that affine step); an F that is not invertible refuses the flame. Anything else (other variations, general chaos weights, 3-D,
// too many xforms) refuses that flame with one line saying what and where; a file may hold
// several flames, listed like the systems of an .ifs file.
//
// Colour: an xform's colour c picks palette entry min(255, floor(256 c)), the entry a flame
// renderer's stepped palette shows for it, so a function's Farbe f goes out as f / 255 and comes
// back as f. The flame's 256 <color> entries (or a hex <palette>) come with it; background,
// gamma, brightness, vibrancy, estimator radius and curve, supersampling and quality are read
// into the picture settings (brightness 4 there is our 1), and one colour speed shared by the
// xforms becomes the blend.
//
// The parser is expat, held to limits against hostile files: a size cap read before parsing, a
// depth cap, no DTD at all (so no entities to expand), and nothing is ever loaded from outside.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/mrfs_datei.h"
#include "model/film.h"
#include "model/bildmodell.h"
#include "model/kamera.h"

namespace farnwerk {

constexpr size_t Flame_Max_Dateigroesse = 8u << 20;  // larger files are refused unread
constexpr int Flame_Max_Tiefe = 256;                 // element nesting (edit histories nest)
constexpr size_t Flame_Max_Flammen = 1000;           // flames in one file
constexpr size_t Flame_Max_Xforms = 15 * 15;         // 15 regions of 15 functions

// The camera of a flame: picture size, centre in flame coordinates (y downward), pixels per unit
// (zoom included), and the picture's turn (rotate, in degrees).
struct Flame_Kamera {
  int breite = 800, hoehe = 600;
  double mitte_x = 0, mitte_y = 0;
  double massstab = 100;
  double drehung = 0;
};

using Flame_Palette = std::array<std::array<uint8_t, 3>, 256>;

// A flame's camera as a picture frame and back, exactly: flame y points down, and a flame turns
// its picture clockwise where our camera turns the plane counter-clockwise.
Kamera Kamera_aus_Flame(const Flame_Kamera& f);
Flame_Kamera Flame_aus_Kamera(const Kamera& k);

struct Flame_Xform {
  // In our convention and orientation: (x, y) -> (a x + b y + e, c x + d y + f), y upward.
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  double gewicht = 1;
  double farbe = 0;           // 0..1 along the palette
  double tempo = 0.5;         // colour speed: how far a point's colour moves towards farbe
  bool symmetrie = false;     // added for <symmetry>
  std::vector<double> chaos;  // as written; missing entries count as 1
  int zeile = 0;
};

// Our own notes in a flame.
struct Flame_Bereich_Angabe {
  char Buchstabe = 'A';
  std::string Name;  // CP437
  double Rahmen[6] = {1, 0, 0, 1, 0, 0};
  double Winkel = 0;
};
struct Flame_Fkt_Angabe {
  char Bereich = 'A', Bezug = 'A';
  double Winkel = 0;
  // The function itself, used when it still gives the xform's map: six coefficients, or the 16
  // points of a mesh (x, y in turn). Empty when not noted.
  std::vector<double> Koeff, Netz;
};
struct Flame_Angaben {
  bool vorhanden = false;
  MRFS_Ansicht Ansicht;
  int Hintergrund = -1;  // the settings' kind of background (Bild_Hintergrund), -1 not noted
  bool Ausschnitt = false;  // the camera was the model's picture frame
  bool Eigener_Ton = false;  // drawn in our own tone (Bild_Ton::Farnwerk) ...
  double Helligkeit = 0;     // ... at this brightness of ours (0: the flame's, read as ours)
  // The palette as drawn in our tone, when the flame's is it darkened by Farbfaktor for the
  // flame renderers (Flame_Dunkler): taken while the flame's palette is still that.
  bool Hat_Palette = false;
  Flame_Palette Palette{};
  double Farbfaktor = 1;
  std::vector<Flame_Bereich_Angabe> Bereiche;
  std::vector<Flame_Fkt_Angabe> Fkt;  // one per xform, in order
  // In an animation file of ours: this flame is a loop's return to its first (<film return="1">),
  // and the whole turns its keyframe says (<film frame_turns="n"> and <turn region="position from 1"
  // function="number, 0 the frame" count="n">).
  bool Rueckkehr = false;
  Film_Umdrehungen Umdrehungen;
  // A flame we put between two keyframes so that the animators follow whole turns in steps
  // (<film between="1">); not a keyframe.
  bool Zwischen = false;
};

struct Flame_System {
  std::string Name;  // CP437
  int Zeile = 0;     // line of its <flame>
  // Its time attribute: in an animation file the frame it is the keyframe of.
  bool Hat_Zeit = false;
  double Zeit = 0;
  std::vector<Flame_Xform> Xforms;
  Flame_Kamera Kamera;
  Flame_Angaben Angaben;
  bool hat_palette = false;  // all 256 entries given
  Flame_Palette Palette{};
  Bild_Einstellungen Bild;   // background, tone and quality as the flame asks for them
  // The regions its chaos rows describe (when usable): their number, and per xform its region
  // and its reference region as indices in letter order.
  int Bereiche = 0;
  std::vector<int> Bereich, Bezug;
  std::string Fehler;  // empty, or why it cannot be loaded (one CP437 line)
};

struct Flame_Datei {
  std::vector<Flame_System> Systeme;
};

// Parses the text of a file. False, with one line in meldung, when the file as a whole is
// refused (too large, not well-formed XML, a DTD, nested too deep, no flame); datei is then
// unchanged.
bool Flame_Text_Lesen(std::string_view text, Flame_Datei& datei, std::string& meldung);
// Reads and parses a file of at most Flame_Max_Dateigroesse bytes.
bool Flame_Datei_Lesen(const std::string& pfad, Flame_Datei& datei, std::string& meldung);

// A palette darkened by the factor f (0..1), each channel rounded.
Flame_Palette Flame_Dunkler(const Flame_Palette& p, double f);

// The palette entry of an xform's colour c (0..1): the one a stepped palette shows.
uint8_t Flame_Farbindex(double c);

// A flame as region images, without touching the model. With our notes, and when they agree
// with the xforms and chaos rows, the regions come back with their letters, names, frames and
// angles and the stored view (ansicht_gespeichert); otherwise the regions are lettered from A in
// order of their first xform and each frame is fitted around its region's attractor, and the
// caller takes the view from the flame's camera. False with a message when the flame is refused
// or has no bounded attractor.
struct Flame_Modell {
  std::vector<std::vector<uint8_t>> Bilder;
  bool ansicht_gespeichert = false;
  MRFS_Ansicht Ansicht;  // its picture settings are the flame's in any case
  bool hat_palette = false;
  Flame_Palette Palette{};
  // The flame's camera as the picture frame; not set for a flame of ours whose model had none.
  Bildausschnitt Ausschnitt;
  // The colour speeds of the xforms that differ from the blend (the settings' mischung).
  Farbtempo_Tabelle Farbtempo = Farbtempo_Keine();
};
bool Flame_Bilder(const Flame_System& sys, Flame_Modell& out, std::string& meldung);
// Replaces the model by the flame's regions (as MRFS_Laden does, nothing to undo), its picture
// frame and palette by the flame's; on failure nothing changes. out gets the view as Flame_Bilder
// gives it, without the images.
bool Flame_Importieren(const Flame_System& sys, Flame_Modell& out, std::string& meldung);

// Export. meldung_out names, in one line, what the flame cannot show exactly: the nonlinear
// functions approximated, and regions that a flame renderer's chain can never reach.
struct Flame_Export {
  std::string Text;
  std::string Meldung;
};
// The flame of region images in position order, named name (CP437). False with a message when
// there is nothing to export or a map cannot be formed (a reference to a missing region, a
// degenerate frame of a region referred to).
// ausschnitt: the camera is the model's picture frame (noted, so that it comes back as one).
bool Flame_Text_Bauen(const std::vector<std::vector<uint8_t>>& bilder, const std::string& name,
                      const MRFS_Ansicht& ansicht, const Flame_Kamera& kamera,
                      const Flame_Palette& palette, Flame_Export& out, bool ausschnitt = true);
// The name a flame of these regions goes by: the regions' name when they share one, else sonst.
std::string Flame_Systemname(const std::vector<std::vector<uint8_t>>& bilder, const std::string& sonst);
// The loaded model's flame under its system's name (Flame_Systemname, else MRFS_Name's stem), written atomically to pfad. False, with
// meldung, when nothing can be exported (nothing is written) or the file cannot be written (an
// old file stays as it was). On success meldung holds the export's notes, or is empty.
bool Flame_Exportieren(const std::string& pfad, const MRFS_Ansicht& ansicht,
                       const Flame_Kamera& kamera, const Flame_Palette& palette,
                       std::string& meldung);

}  // namespace farnwerk
