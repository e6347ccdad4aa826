// The recovery copy: while the model has unsaved changes, a copy of it stands in "ifs" so that a
// killed or crashed editor loses at most the last few seconds of work.
//
// The copy is an ordinary MRFS image, written beside its place and renamed over it, at most
// Rettung_Abstand_ms after a change and at once when an end signal (SIGTERM, SIGHUP, SIGINT)
// arrives; the program then ends with exit code 0 without asking. A save and a clean end remove
// it. At the next start the user is asked once whether to restore it.
#pragma once

#include <cstdint>
#include <string>

namespace farnwerk {

constexpr const char* Rettung_Datei = "ifs/.farnwerk-rettung";
constexpr uint32_t Rettung_Abstand_ms = 10000;
// Editors running in the same folder keep copies of their own: the first in Rettung_Datei, the
// others in Rettung_Datei + "-2" and so on, as many as run, each held by a lock file beside it
// (".sperre"); a copy whose lock is held is never offered or written by another editor.

// Resets the unit: not armed, nothing written. The interval is Rettung_Abstand_ms unless the
// environment variable FARNWERK_RETTUNG_MS gives another (tests shorten it).
void Rettung_Start();

// At start, before the main loop (cursor shown): takes this editor's place for its copy (the
// first free one that holds a copy left behind, else the first free one) and, when there is a
// copy, asks whether to restore it.
// Enter restores: the model is the copy's and counts as unsaved, and the undo history kept with
// the copy comes back with it. Esc discards the copy. A copy that cannot be read is named in one
// line and set aside, never deleted. True when a history came back.
bool Rettung_Anbieten();
// The start-up question (CP437) for the copy at kopie: which file the work belongs to (ziel, the
// save target kept beside it; none: a new model) and when the copy was written, e.g.
// "Ungespeicherte Änderungen an farn.mfs von 10:42 wiederherstellen?" (another day: "vom
// 3.1.2027, 10:42").
std::string Rettung_Frage(const std::string& kopie, const std::string& ziel);

// From now on the copy follows the model and the end signals are answered with it (a poll hook
// of the platform, so this also holds while a command or a dialog waits for input).
void Rettung_Scharf_Schalten();
// The clean end: the hook off, the copy removed; an end signal now ends the program at once.
void Rettung_Aus();

// Brings the copy up to date now: written when the model has unsaved changes and differs from
// what was written last, removed when there are none. False when it could not be written.
bool Rettung_Sichern();
// From the idle service (cursor shown): when a copy could not be written, says so in one line,
// once a session, so nobody relies on a copy that is not there.
void Rettung_Melden();
// The model was saved (or replaced by a loaded one): the copy goes at once. Only while armed, so
// the start's own reset does not take a copy away before the user was asked.
void Rettung_Gespeichert();

}  // namespace farnwerk
