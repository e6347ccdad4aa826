// Films in files and frames: a flame animation file (several flames with time attributes) as a
// film and a film as one, and the frames of a film drawn by the picture engine. Shared by the
// command-line renderer and the editor's export.
//
// In a flame animation file time counts frames, as the flame renderers' animator reads it:
// keyframes at times 0 and 10 give frames 0 to 10, frame k being time k. A film keeps seconds,
// so a file read at fps frames a second puts the keyframe of time t at t / fps seconds, and a
// film written at fps puts the keyframe at s seconds at time s * fps. A loop is written with its
// first keyframe once more at its return, which is how such a file says it; read back, a last
// flame that our note marks as the return, while it is still the first flame again, makes the
// film a loop again (a file without the mark keeps all its flames as keyframes). Whole turns,
// which the animators cannot say (they turn maps and camera the short way), go into our note in
// the keyframe's flame; so that they follow them, the film's own pictures between the keyframes
// are added as flames a quarter turn apart at most, marked in our note and passed over when read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/flame_datei.h"
#include "model/film.h"
#include "picture/farbe.h"
#include "picture/film_bild.h"
#include "picture/rendern.h"

namespace farnwerk {

// True when the file is an animation: at least two flames, every one with a time.
bool Flame_Ist_Film(const Flame_Datei& d);
// The film of an animation file. False with one line (CP437) when a flame is refused, two share
// a time, or their structures differ (the first difference named). The palette and whether there
// is one come from the first flame.
bool Film_aus_Flammen(const Flame_Datei& d, double fps, Film& film, bool& hat_palette, Flame_Palette& palette,
                      std::string& meldung);
// The animation file of a film, its pictures breite x hoehe. False with one line (CP437) when a
// keyframe cannot be exported.
bool Film_Flame_Text(const Film& film, double fps, const std::string& name, const Flame_Palette& palette, int breite,
                     int hoehe, std::string& text, std::string& meldung);

// Frame k of a film at fps frames a second: its time k / fps, or with unschaerfe > 1 that many
// sub-frames spread over the frame's time (centred on it), their samples (the quality shared
// among them) summed into one histogram and shaded once at the settings of the frame's time, so
// a still film blurred is the picture unblurred and a faint trail adds up before it is rounded.
// Sub-frames that cannot share a histogram, or with gemittelt (the way it was, for comparison),
// are each drawn at 1 / unschaerfe of the quality and the pictures averaged. Every frame's chaos
// game starts from opt.seed, so a still stretch of the film is the same picture frame after
// frame, and any frame is the same in whichever run it is drawn. einstellen, when given,
// changes each picture's settings (the renderer's options). rgb gets the picture as
// Attraktor_Rendern gives it; a frame in which nothing draws is the background.
Render_Ergebnis Film_Bild_Rendern(const Film_Lauf& lauf, int k, double fps, int unschaerfe, const Palette_RGB& palette,
                                  Render_Optionen opt, const std::function<void(Bild_Einstellungen&)>& einstellen,
                                  std::vector<uint8_t>& rgb, bool gemittelt = false);

// The frames' names: a printf-style pattern with exactly one integer conversion (%d, %5d, %05d;
// %% for a percent sign) in its file name, not in its folders. Empty when it is no such pattern.
bool Bildmuster_Gueltig(const std::string& muster);
bool Ist_Bildmuster(const std::string& name);  // has a % (a picture named so is taken for a pattern)
std::string Bildname(const std::string& muster, int k);

}  // namespace farnwerk
