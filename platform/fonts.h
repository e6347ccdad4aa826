// Font loading for InitGraph (internal to the platform layer).
#pragma once

#include <string>

namespace farnwerk::platform {

// Loads the stroked fonts from dir; grOk, or grFileNotFound when a needed font file is missing
// or cannot be parsed.
int LoadFonts(const std::string& dir);
// Drops the loaded fonts and resets the text settings (CloseGraph, ResetGraphics).
void UnloadFonts();

}  // namespace farnwerk::platform
