// The browser build has no FFmpeg: films are written as frames there, never as video.
#include "formats/video_datei.h"

namespace farnwerk {

struct Video {};

bool Video_Name(const std::string&) { return false; }
Video* Video_Oeffnen(const std::string&, int, int, double, std::string& meldung) {
  meldung = "Video wird hier nicht unterstützt";
  return nullptr;
}
bool Video_Bild(Video*, const uint8_t*, int, std::string&) { return false; }
bool Video_Schliessen(Video*, std::string&) { return false; }
void Video_Verwerfen(Video*) {}
std::string Video_Codec(const Video*) { return ""; }
bool Video_Lesen(const std::string&, Video_Info&, std::string& meldung) {
  meldung = "Video wird hier nicht unterstützt";
  return false;
}

}  // namespace farnwerk
