// What every fuzz target shares: one headless editor per process, started in a private run
// directory, and the checks run on whatever a loader accepted (drawn, saved, exported: each
// must succeed and load again). A failed check prints one line and traps, which libFuzzer
// reports as a crash with the input that caused it.
//
// A new loader's target: include this header, define LLVMFuzzerTestOneInput, call
// Fuzz_Editor() once and Fuzz_Neu() first in every run, load the input, then call
// Fuzz_Zeichnen_Speichern_Exportieren(). Add it to fuzz/CMakeLists.txt with a corpus folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace farnwerk::fuzz {

// Starts the editor once (graphics, model, cursor, windows, the overlaid units) in a fresh
// folder with bgi/, ifs/ and rgb/, which is removed at exit. Later calls do nothing.
void Fuzz_Editor();
// An empty model, the start view and the built-in defaults, no script left: every input starts
// where the one before did.
void Fuzz_Neu();
// Writes data to the file name in the run folder (the loaders read files).
void Fuzz_Datei(const std::string& name, const uint8_t* data, size_t size);
// Draws the loaded model (frame points, screen, the live picture and a small rendering), saves
// it and loads the saved file again, exports it and reads the export back.
void Fuzz_Zeichnen_Speichern_Exportieren();
// Prints the line and traps when ok is false.
void Fuzz_Pruefen(bool ok, const std::string& zeile);

}  // namespace farnwerk::fuzz
