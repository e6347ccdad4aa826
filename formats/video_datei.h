// Films as video files through FFmpeg's libraries: .mp4 in H.264 (MPEG-4 part 2 where the
// libraries have no H.264 encoder), .webm in VP9 (else VP8), 4:2:0 colour, at the film's frame
// rate. The file is written beside the target under a temporary name and renamed over it when
// it is complete, so a cancelled or failed export leaves no half-written video.
#pragma once

#include <cstdint>
#include <string>

namespace farnwerk {

// True for a name the writer takes (.mp4 or .webm, any case).
bool Video_Name(const std::string& pfad);

struct Video;  // an open video being written

// Opens a video of breite x hoehe pixels (an odd side is padded by one pixel, repeating the
// edge) at fps frames a second. nullptr with one line in meldung on failure.
Video* Video_Oeffnen(const std::string& pfad, int breite, int hoehe, double fps, std::string& meldung);
// Adds one frame: rows from the top, kanaele 3 (RGB) or 4 (RGBA, the alpha dropped).
bool Video_Bild(Video* v, const uint8_t* rgb, int kanaele, std::string& meldung);
// Finishes the file and puts it in place; false with meldung when that fails (nothing is left).
// The video is released in either case.
bool Video_Schliessen(Video* v, std::string& meldung);
// Drops an unfinished video and its temporary file.
void Video_Verwerfen(Video* v);
// The encoder chosen ("libx264", "libvpx-vp9", ...).
std::string Video_Codec(const Video* v);

// Reads a video back, decoding every frame: their number, the picture size and the codec's name.
// False with meldung when the file cannot be read as a video.
struct Video_Info {
  int bilder = 0, breite = 0, hoehe = 0;
  std::string codec;
};
bool Video_Lesen(const std::string& pfad, Video_Info& info, std::string& meldung);

}  // namespace farnwerk
